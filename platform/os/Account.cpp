/*
 * Finds the account name of the effective or injected user id and tests it against the guest
 * names.
 */
#include "Account.h"

#include <QFile>

#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace os
{

CAccount::CAccount(NameLookup pfnLookup, std::optional<uid_t> uid)
    : m_pfnLookup(std::move(pfnLookup)), m_uid(uid)
{
}

std::optional<QString> CAccount::GetUserName() const
{
    // Without an injected id the effective one is read on each call, not kept from construction.
    const uid_t uid = m_uid ? *m_uid : ::geteuid();
    return m_pfnLookup ? m_pfnLookup(uid) : LookupUserName(uid);
}

bool CAccount::IsGuest() const
{
    const std::optional<QString> strName = GetUserName();
    return strName && IsGuestName(*strName);
}

bool CAccount::IsGuestName(const QString& strName)
{
    // The match is case-sensitive: "guest-x1" passes, "guests" and "Guest" do not.
    return strName == QLatin1String("guest") || strName.startsWith(QLatin1String("guest-"));
}

std::optional<QString> CAccount::LookupUserName(uid_t uid)
{
    long nSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (nSize <= 0)
        nSize = 16384;
    std::vector<char> buffer(static_cast<size_t>(nSize));
    for (;;)
    {
        struct passwd pw
        {
        };
        struct passwd* pResult = nullptr;
        const int nError = ::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &pResult);
        // The size from sysconf is only a hint, so the buffer doubles on ERANGE, from 16384 up to
        // 1 MiB; a failure at that size counts as unresolved.
        if (nError == ERANGE && buffer.size() < 1024 * 1024)
        {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // An unknown id is no error for getpwuid_r: it returns 0 and leaves pResult null.
        if (nError != 0 || !pResult || !pResult->pw_name)
            return std::nullopt;
        return QFile::decodeName(pResult->pw_name);
    }
}

} // namespace os
