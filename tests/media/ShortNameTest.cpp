/*
 * Tests how an upper-case 8.3 name is made for a long file name so that it is unique among the
 * children of a folder node. The table test builds a folder, adds children whose short or alt
 * names are already taken, and compares MakeShortName's result with the expected string. Further
 * tests cover the node being named, children without a short name, and the upper-casing by itself.
 */
#include "media/CFileNode.h"
#include "media/ShortName.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace
{

struct ShortNameCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    QString strLongName;
    QStringList siblings;    // short names of the other children of the parent
    QStringList altSiblings; // alt names of further children (short name unrelated)
    bool bUnderscore;
    QString strExpected;
};

std::unique_ptr<CFileNode> MakeFolder()
{
    auto pFolder = std::make_unique<CFileNode>();
    pFolder->m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
    pFolder->GetFolder(true);
    return pFolder;
}

// The node joins the parent's list before release() gives up ownership; the returned pointer is
// for further set-up or for naming the node itself.
CFileNode* AddChild(CFileNode& folder, const QString& strShort, const QString& strAlt = {})
{
    auto pChild = std::make_unique<CFileNode>();
    pChild->m_strName = strShort.toLower();
    pChild->m_strShortName = strShort;
    pChild->m_strAltName = strAlt;
    pChild->m_pParent = &folder;
    folder.GetFolder(false)->m_children.AddTail(pChild.get());
    return pChild.release();
}

class MakeShortNameTest : public ::testing::TestWithParam<ShortNameCase>
{
};

TEST_P(MakeShortNameTest, GivesTheUniqueEightDotThreeName)
{
    const ShortNameCase& c = GetParam();
    auto pParent = MakeFolder();
    for (const QString& s : c.siblings)
        AddChild(*pParent, s);
    // The short name is built from the length of the alt name, "HOLIDA~1.JPE" giving OTHER12, so
    // it cannot collide with the name under test.
    for (const QString& s : c.altSiblings)
        AddChild(*pParent, QStringLiteral("OTHER%1").arg(s.size()), s);
    EXPECT_EQ(MakeShortName(c.strLongName, pParent.get(), nullptr, c.bUnderscore), c.strExpected);
}

// Both ends are included: Taken(1, 9) uses up every one-digit tail. Base and tail share eight
// characters, so HOLIDA~9 is followed by HOLID~10.
QStringList Taken(int nFrom, int nTo)
{
    QStringList out;
    for (int i = nFrom; i <= nTo; ++i)
        out << QStringLiteral("HOLIDA~%1.JPE").arg(i);
    return out;
}

// The base gets a tail when it is longer than eight characters, when a character in it is dropped,
// or when the plain name is taken: "abcdefghi.j" keeps six characters and becomes ABCDEF~1.J.
// Extra dots in the extension vanish without a tail, so "a.b.cde" gives A.BCD.
INSTANTIATE_TEST_SUITE_P(
    Names, MakeShortNameTest,
    ::testing::Values(
        ShortNameCase{"SpaceCutWithBase", "holiday photo.jpeg", {}, {}, false, "HOLIDA~1.JPE"},
        ShortNameCase{"AlreadyShort", "abc.txt", {}, {}, false, "ABC.TXT"},
        ShortNameCase{"NoExtension", "readme", {}, {}, false, "README"},
        ShortNameCase{"LeadingDotSkipped", ".profile", {}, {}, false, "PROFIL~1"},
        ShortNameCase{
            "SiblingHasTheFirst", "holiday photo.jpeg", Taken(1, 1), {}, false, "HOLIDA~2.JPE"},
        ShortNameCase{"TwoDigitCounterCutsTheBase",
                      "holiday photo.jpeg",
                      Taken(1, 9),
                      {},
                      false,
                      "HOLID~10.JPE"},
        ShortNameCase{"UnderscoreTail", "holiday photo.jpeg", {}, {}, true, "HOLIDA_1.JPE"},
        // The underscore form compares alt names, the tilde form short names.
        ShortNameCase{"UnderscoreComparesAltNames",
                      "holiday photo.jpeg",
                      {"HOLIDA_1.JPE"},
                      {"HOLIDA_1.JPE"},
                      true,
                      "HOLIDA_2.JPE"},
        ShortNameCase{"TildeIgnoresAltNames",
                      "holiday photo.jpeg",
                      {},
                      {"HOLIDA~1.JPE"},
                      false,
                      "HOLIDA~1.JPE"},
        ShortNameCase{"ShortNameTakenGetsATail", "abc.txt", {"ABC.TXT"}, {}, false, "ABC~1.TXT"},
        ShortNameCase{"ComparedExactly", "abc.txt", {"abc.txt"}, {}, false, "ABC.TXT"},
        ShortNameCase{"EightCharactersFit", "abcdefgh", {}, {}, false, "ABCDEFGH"},
        ShortNameCase{"NineCharactersDoNot", "abcdefghi.j", {}, {}, false, "ABCDEF~1.J"},
        ShortNameCase{"DroppedCharacterNeedsATail", "a+b.txt", {}, {}, false, "AB~1.TXT"},
        ShortNameCase{"ExtensionFromTheFirstDot", "a.b.cde", {}, {}, false, "A.BCD"},
        ShortNameCase{"ExtensionUpperCasedWidely",
                      QString::fromUtf8("x.j\u00e9p"),
                      {},
                      {},
                      false,
                      QString::fromUtf8("X.J\u00c9P")},
        ShortNameCase{"BaseUpperCasesOnlyAtoZ",
                      QString::fromUtf8("\u00e9t\u00e9.txt"),
                      {},
                      {},
                      false,
                      QString::fromUtf8("\u00e9T\u00e9.TXT")},
        ShortNameCase{"LeadingDotsAreSkippedToo", "+++.txt", {}, {}, false, "TXT~1"},
        ShortNameCase{"NothingAllowed", "+++", {}, {}, false, "~1"},
        ShortNameCase{"Empty", "", {}, {}, false, ""}, ShortNameCase{"Dot", ".", {}, {}, false, ""},
        ShortNameCase{"DotDot", "..", {}, {}, false, ""},
        ShortNameCase{"TooLong", QString(256, u'a'), {}, {}, false, ""},
        ShortNameCase{"LongestAllowed", QString(255, u'a'), {}, {}, false, "AAAAAA~1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeShortNameExtraTest, TheNodeBeingNamedDoesNotCollideWithItself)
{
    auto pParent = MakeFolder();
    CFileNode* pSelf = AddChild(*pParent, "HOLIDA~1.JPE");
    // Passed as the third argument, the node's own HOLIDA~1.JPE may be given again; with nullptr
    // the same child counts as a sibling and pushes the number to 2.
    EXPECT_EQ(MakeShortName("holiday photo.jpeg", pParent.get(), pSelf, false), "HOLIDA~1.JPE");
    EXPECT_EQ(MakeShortName("holiday photo.jpeg", pParent.get(), nullptr, false), "HOLIDA~2.JPE");
}

TEST(MakeShortNameExtraTest, ChildrenWithoutShortNamesCompareTheirUpperCaseLongNames)
{
    auto pParent = MakeFolder();
    // The empty short name makes MakeShortName derive one from m_strName and store it, so naming
    // one node can modify its siblings.
    CFileNode* pChild = AddChild(*pParent, "");
    pChild->m_strName = "readme";
    EXPECT_EQ(MakeShortName("ReadMe", pParent.get(), nullptr, false), "README~1");
    EXPECT_EQ(pChild->m_strShortName, "README") << "filled on demand";
}

TEST(UpperCaseNameTest, KeepsOneCharacterForEachCharacter)
{
    // A full Unicode conversion would turn U+00DF into SS and lengthen the string; here it stays,
    // while U+00FF still maps to U+0178, outside Latin-1.
    EXPECT_EQ(UpperCaseName(QString::fromUtf8("stra\u00dfe \u00ff \u00e9")),
              QString::fromUtf8("STRA\u00dfE \u0178 \u00c9"));
}

} // namespace
