/*
 * Answers Windows version questions from optional version records, which are absent on this
 * platform. The two record getters feed the decision functions, which take their records as
 * parameters and so also work on made-up ones. With no record, the classic test is false and the
 * system name is empty.
 */
#include "OsVersion.h"

namespace os
{

std::optional<OsVersionRecord> GetVersionExRecord()
{
    return std::nullopt;
}

std::optional<OsVersionRecord> GetVersionPlainRecord()
{
    return std::nullopt;
}

bool IsClassicWindows(const std::optional<OsVersionRecord>& extended,
                      const std::optional<OsVersionRecord>& plain)
{
    // The extended record wins whenever it is present: with extended 6 and plain 5 the answer is
    // false.
    const std::optional<OsVersionRecord>& version = extended ? extended : plain;
    return version && version->dwMajorVersion == 5;
}

bool IsClassicWindows()
{
    static const bool s_bClassic = IsClassicWindows(GetVersionExRecord(), GetVersionPlainRecord());
    return s_bClassic;
}

QString SystemNameFor(const std::optional<OsVersionRecord>& version, bool bWow64,
                      WORD wArchitecture)
{
    if (!version)
        return {};
    enum Column
    {
        // These values index pszNames, so their order must match the order of the names in each
        // row.
        X86,
        Amd64,
        Ia64
    };
    Column column = X86;
    if (bWow64)
    {
        // The architecture counts only when bWow64 is set; otherwise even AMD64 stays in the X86
        // column.
        if (wArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
            column = Amd64;
        else if (wArchitecture == PROCESSOR_ARCHITECTURE_IA64)
            column = Ia64;
        else
            return {};
    }
    struct Row
    {
        DWORD dwMajor;
        DWORD dwMinor;
        int nProduct; // -1 any, 0 workstation, 1 server or domain controller
        const char* pszNames[3];
    };
    static constexpr Row s_rows[] = {
        {5, 0, -1, {"w2k_X86", "", ""}},
        {5, 1, -1, {"Xp_X86", "", ""}},
        {5, 2, 0, {"2003_X86", "Xp_Edition64", "2003_ia64"}},
        {5, 2, 1, {"2003_X86", "2003_AMD64", "2003_ia64"}},
        {6, 0, 0, {"Vista_X86", "Vista_AMD64", "Vista_ia64"}},
        {6, 0, 1, {"2008_X86", "2008_AMD64", "2008_ia64"}},
        {6, 1, 0, {"Win7_X86", "Win7_AMD64", "Win7_ia64"}},
        {6, 2, 0, {"Win8_X86", "Win8_AMD64", "Win8_ia64"}},
    };
    // Any type but VER_NT_WORKSTATION becomes 1, so version 6.1 on a domain controller matches no
    // row and gives an empty name.
    const int nProduct = version->wProductType == VER_NT_WORKSTATION ? 0 : 1;
    for (const Row& row : s_rows)
    {
        if (row.dwMajor == version->dwMajorVersion && row.dwMinor == version->dwMinorVersion &&
            (row.nProduct < 0 || row.nProduct == nProduct))
            return QString::fromLatin1(row.pszNames[column]);
    }
    return {};
}

QString GetSystemName()
{
    std::optional<OsVersionRecord> version = GetVersionExRecord();
    if (!version)
        version = GetVersionPlainRecord();
    return SystemNameFor(version, false, PROCESSOR_ARCHITECTURE_INTEL);
}

} // namespace os
