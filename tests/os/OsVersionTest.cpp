/*
 * Checks how a Windows version record is turned into a system name and into the classic-look
 * decision. The records are built by hand, so most checks do not depend on the host; a table of
 * rows drives the name lookup through one parameterised test. The last test calls the functions
 * without arguments, which on Linux find no record and so give no name and no classic look.
 */
#include "os/OsVersion.h"

#include <gtest/gtest.h>

using namespace os;

namespace
{

struct NameCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* pszName;
    DWORD dwMajor;
    DWORD dwMinor;
    BYTE wProductType;
    bool bWow64;
    WORD wArchitecture;
    // Empty where the lookup has no name for the combination.
    const char* pszExpected;
};

class SystemNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(SystemNameTest, FollowsTheTable)
{
    const NameCase& c = GetParam();
    const OsVersionRecord record{c.dwMajor, c.dwMinor, c.wProductType};
    EXPECT_EQ(SystemNameFor(record, c.bWow64, c.wArchitecture), QString::fromLatin1(c.pszExpected));
}

constexpr WORD kX86 = PROCESSOR_ARCHITECTURE_INTEL;
constexpr WORD kX64 = PROCESSOR_ARCHITECTURE_AMD64;
constexpr WORD kIa64 = PROCESSOR_ARCHITECTURE_IA64;
constexpr BYTE kWork = VER_NT_WORKSTATION;
constexpr BYTE kServer = VER_NT_SERVER;
constexpr BYTE kDc = VER_NT_DOMAIN_CONTROLLER;

// Version numbers alone do not decide: 5.2 is Xp_Edition64 for a workstation but 2003 for a server
// or domain controller, and 6.0 splits into Vista and 2008 the same way. The architecture counts
// only with bWow64 set, so 6.1 with AMD64 gives Win7_AMD64 when it is true and Win7_X86 when it is
// false.
INSTANTIATE_TEST_SUITE_P(
    Windows, SystemNameTest,
    ::testing::Values(NameCase{"Win7_32", 6, 1, kWork, false, kX86, "Win7_X86"},
                      NameCase{"Win7_64", 6, 1, kWork, true, kX64, "Win7_AMD64"},
                      // Not under emulation, a 64-bit processor still takes the 32-bit column.
                      NameCase{"Win7_native64", 6, 1, kWork, false, kX64, "Win7_X86"},
                      NameCase{"Win7_Itanium", 6, 1, kWork, true, kIa64, "Win7_ia64"},
                      NameCase{"Win7_Server", 6, 1, kServer, false, kX86, ""},
                      NameCase{"Xp64", 5, 2, kWork, true, kX64, "Xp_Edition64"},
                      NameCase{"Server2003_64", 5, 2, kServer, true, kX64, "2003_AMD64"},
                      NameCase{"Server2003_32", 5, 2, kDc, false, kX86, "2003_X86"},
                      NameCase{"Xp_64bitColumnEmpty", 5, 1, kWork, true, kX64, ""},
                      NameCase{"Win2000", 5, 0, kServer, false, kX86, "w2k_X86"},
                      NameCase{"Vista", 6, 0, kWork, true, kX64, "Vista_AMD64"},
                      NameCase{"Server2008", 6, 0, kDc, false, kX86, "2008_X86"},
                      NameCase{"Win8", 6, 2, kWork, false, kX86, "Win8_X86"},
                      NameCase{"Win8_Server", 6, 2, kServer, true, kX64, ""},
                      NameCase{"Win10", 10, 0, kWork, false, kX86, ""},
                      // The plain record carries no product type: never a workstation.
                      NameCase{"PlainVista", 6, 0, 0, false, kX86, "2008_X86"},
                      NameCase{"UnknownArchitecture", 6, 1, kWork, true, 5, ""}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.pszName; });

// The first argument is the extended record, the second the plain one. Only the major version
// differs in effect here: 5.1 is classic, 6.1 is not.
TEST(OsVersionTest, ClassicLookNeedsMajorVersionFive)
{
    const OsVersionRecord xp{5, 1, kWork};
    const OsVersionRecord seven{6, 1, kWork};
    EXPECT_TRUE(IsClassicWindows(xp, std::nullopt));
    EXPECT_FALSE(IsClassicWindows(seven, std::nullopt));
    // The extended record wins over the plain one; the plain one stands in when it failed.
    EXPECT_FALSE(IsClassicWindows(seven, xp));
    // With the extended record absent the plain 5.1 decides; with both absent the answer is no.
    EXPECT_TRUE(IsClassicWindows(std::nullopt, xp));
    EXPECT_FALSE(IsClassicWindows(std::nullopt, std::nullopt));
}

TEST(OsVersionTest, LinuxHasNoWindowsVersion)
{
    EXPECT_FALSE(GetVersionExRecord().has_value());
    EXPECT_FALSE(GetVersionPlainRecord().has_value());
    EXPECT_FALSE(IsClassicWindows());
    EXPECT_TRUE(GetSystemName().isEmpty());
    // Without a record the other two arguments cannot produce a name, not even a valid 64-bit
    // pair.
    EXPECT_TRUE(SystemNameFor(std::nullopt, true, kX64).isEmpty());
}

} // namespace
