#pragma once
// The Windows version questions the system asks: whether it runs the classic (major version 5)
// look, and the short system name sent to the maker's server. Linux has no Windows version: the
// version records are absent, so the look is never classic and the system name is empty. The
// decisions are pure functions over a version record so that their tables can be tested.

#include "WinTypes.h"

#include <QString>

#include <optional>

namespace os
{

// OSVERSIONINFOEX's product types.
constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
constexpr BYTE VER_NT_SERVER = 3;

// SYSTEM_INFO's processor architectures.
constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr WORD PROCESSOR_ARCHITECTURE_IA64 = 6;
constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;

struct OsVersionRecord
{
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    BYTE wProductType = 0; // 0 in the plain record, which carries no product type
};

// What this system reports: no extended and no plain version record on Linux.
std::optional<OsVersionRecord> GetVersionExRecord();
std::optional<OsVersionRecord> GetVersionPlainRecord();

// Major version 5 by the extended record, else the plain one; neither counts as not classic.
bool IsClassicWindows(const std::optional<OsVersionRecord>& extended,
                      const std::optional<OsVersionRecord>& plain);
// The answer for this system, computed once.
bool IsClassicWindows();

// The system name table ("Win7_X86", "Xp_Edition64", ...): bWow64 picks the column of
// wArchitecture, otherwise the 32-bit column; empty for versions, editions and architectures
// the table does not name, and without a record.
QString SystemNameFor(const std::optional<OsVersionRecord>& version, bool bWow64,
                      WORD wArchitecture);
// The name for this system: empty on Linux.
QString GetSystemName();

} // namespace os
