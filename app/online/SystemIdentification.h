#pragma once
// Which installation and which system a request comes from: the installer's identifier, and
// whether the program runs as a 32-bit process on a 64-bit system. The short system name is
// os::GetSystemName (platform/os/OsVersion), a table over the Windows version record that Linux
// does not have.

#include <QString>

// The value "Identification" of the installer's machine settings; empty when it is missing.
QString GetInstallationId();

// IsWow64Process for this process: a 32-bit build running on a 64-bit kernel.
bool IsWow64();
// The same question over a process word size in bits and the kernel's machine name (uname -m).
bool IsWow64For(int nProcessBits, const QString& strMachine);
