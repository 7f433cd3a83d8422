#pragma once
// The Guest test of the account the program runs under: the account of the effective user id.
// Guest when its name is "guest" or starts with "guest-" (the display managers' guest sessions);
// a user id whose name does not resolve counts as not Guest.

#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace os
{

class CAccount
{
public:
    // The account name of a user id; nullopt when it does not resolve.
    using NameLookup = std::function<std::optional<QString>(uid_t)>;

    // pfnLookup empty: the system's user database (getpwuid_r).
    explicit CAccount(NameLookup pfnLookup = {}, std::optional<uid_t> uid = std::nullopt);

    // The name of the effective user (or of the injected uid); nullopt when it does not resolve.
    std::optional<QString> GetUserName() const;
    bool IsGuest() const;

    static bool IsGuestName(const QString& strName);
    static std::optional<QString> LookupUserName(uid_t uid);

private:
    NameLookup m_pfnLookup;
    std::optional<uid_t> m_uid;
};

} // namespace os
