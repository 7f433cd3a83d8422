/*
 * Runs ValidateFileName over a table of names, one test per row, and expects 0 for an accepted
 * name, the character itself for a forbidden one and a negative code for a reserved, empty or
 * overlong name.
 */
#include "controls/ValidateFileName.h"

#include <gtest/gtest.h>

namespace
{

struct NameCase
{
    const char* pszLabel;
    QString strName;
    int nExpected;
};

class ValidateFileNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(ValidateFileNameTest, GivesTheNamesCode)
{
    EXPECT_EQ(ValidateFileName(GetParam().strName), GetParam().nExpected);
}

// Numbered ports carry their digit in the code: Com3 gives 42 - 51 = -9 and LPT1 gives 33 - 49 =
// -16. Names of 255 characters pass, 256 do not.
const NameCase kCases[] = {
    {"DeviceWithExtension", "con.txt", -4},
    {"ComPortAnyCase", "Com3.jpg", 42 - '3'},
    {"VerticalBar", "a|b", '|'},
    {"Printer", "prn.txt", -6},
    {"Lpt1", "LPT1", 33 - '1'},
    {"Clock", "clock$", -2},
    {"Aux", "AUX", -3},
    {"NulPlain", "nul", -5},
    {"ControlCharacter", QStringLiteral("a\tb"), '\t'},
    {"Colon", "a:b", ':'},
    {"DotsOnly", "...", '.'},
    {"Empty", "", -1},
    {"Com0Accepted", "COM0", 0},
    {"ConsoleAccepted", "console", 0},
    {"Nul1Accepted", "nul1", 0},
    {"LptAccepted", "LPT", 0},
    {"ComXAccepted", "COMX", 0},
    {"Com10Accepted", "com10", 0},
    {"LeadingDotAccepted", ".hidden", 0},
    {"Longest", QString(255, QLatin1Char('a')), 0},
    {"TooLong", QString(256, QLatin1Char('a')), -1},
    {"UnicodeAccepted", QStringLiteral("Fotos \u00e9t\u00e9 \u65e5\u672c.jpg"), 0},
};

INSTANTIATE_TEST_SUITE_P(Names, ValidateFileNameTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.pszLabel); });

TEST(ValidateFileNameNullTest, NullIsRefused)
{
    // The cast gives nullptr a character type; null answers -1 like an empty name.
    EXPECT_EQ(ValidateFileName(static_cast<const char16_t*>(nullptr)), -1);
}

} // namespace
