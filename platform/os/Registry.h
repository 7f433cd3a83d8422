#pragma once
// The machine-wide values the installer writes under HKLM\Software\Zel Corporation\Lumarch: on
// Linux the system-scope settings of "Zel Corporation"/"Lumarch" (/etc/xdg/Zel Corporation/
// Lumarch.conf). The program only reads them; tests point the system scope elsewhere with
// QSettings::setPath.

#include <QString>

#include <optional>

namespace os
{

// The string value strName of Lumarch's machine key; nullopt when the key or the value is missing
// or the value is not a string.
std::optional<QString> RegQueryLumarchValue(const QString& strName);

} // namespace os
