/*
 * Checks whom CAccount takes for a guest and which user it asks about. A lookup function passed to
 * the constructor supplies the name, so the guest rules can be tested without such accounts on the
 * machine.
 */
#include "os/Account.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace os;

namespace
{

CAccount::NameLookup NameIs(std::optional<QString> strName)
{
    return [strName](uid_t) { return strName; };
}

TEST(AccountTest, GuestNames)
{
    // The name must be "guest" itself or begin with "guest-". "guestroom" lacks the hyphen and
    // "Guest" differs in case.
    EXPECT_TRUE(CAccount(NameIs(QStringLiteral("guest"))).IsGuest());
    EXPECT_TRUE(CAccount(NameIs(QStringLiteral("guest-4XbG7c"))).IsGuest());
    EXPECT_FALSE(CAccount(NameIs(QStringLiteral("guestroom"))).IsGuest());
    EXPECT_FALSE(CAccount(NameIs(QStringLiteral("anna"))).IsGuest());
    EXPECT_FALSE(CAccount(NameIs(QStringLiteral("Guest"))).IsGuest());
}

TEST(AccountTest, NameThatDoesNotResolveIsNotGuest)
{
    EXPECT_FALSE(CAccount(NameIs(std::nullopt)).IsGuest());
}

TEST(AccountTest, LooksUpTheEffectiveUser)
{
    // Starts as a value that is no user's id, so a lookup that was not called would show.
    uid_t seen = static_cast<uid_t>(-1);
    const CAccount account(
        [&seen](uid_t uid)
        {
            seen = uid;
            return std::optional<QString>(QStringLiteral("anna"));
        });
    EXPECT_EQ(account.GetUserName(), QStringLiteral("anna"));
    EXPECT_EQ(seen, ::geteuid());

    // The real user database knows root as "root", and an unused id not at all.
    EXPECT_EQ(CAccount::LookupUserName(0), QStringLiteral("root"));
    EXPECT_FALSE(CAccount::LookupUserName(static_cast<uid_t>(4000000000u)).has_value());
    EXPECT_FALSE(CAccount({}, static_cast<uid_t>(4000000000u)).IsGuest());
}

} // namespace
