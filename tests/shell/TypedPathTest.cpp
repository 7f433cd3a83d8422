/*
 * Checks how typed text becomes a place to open. NormalizeFolderPath only rewrites text, while
 * ResolveTypedPath also weighs the current place and the names of My Computer and returns a kind
 * with a path. A FOLDER result does not promise that the folder exists; IsExistingFolder answers
 * that separately. An empty path stands for My Computer, both as the current place and as the
 * parent of the root. The resolving tests use a real temporary home, the others paths that need
 * not exist.
 */
#include "TypedPath.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

const QStringList s_myComputer = {QStringLiteral("My Computer"), QStringLiteral("Computer")};

// pszName becomes part of the test name, so it may hold only letters, digits and underscores.
struct NormalCase
{
    const char* pszName;
    const char* pszText;
    const char* pszExpected;
};

class NormalizeFolderPathTest : public testing::TestWithParam<NormalCase>
{
};

TEST_P(NormalizeFolderPathTest, GivesTheNormalForm)
{
    // The home folder is passed in, so the expected paths do not depend on the account that runs
    // the test.
    EXPECT_EQ(NormalizeFolderPath(QString::fromUtf8(GetParam().pszText), QStringLiteral("/home/u")),
              QString::fromUtf8(GetParam().pszExpected));
}

// The tilde is replaced only when it stands alone or before a separator, so "~x" stays a name.
// Runs of separators shrink to one and trailing ones go, "//tmp//x///" becoming "/tmp/x", but the
// root keeps its single slash.
INSTANTIATE_TEST_SUITE_P(Cases, NormalizeFolderPathTest,
                         testing::Values(NormalCase{"Home", "~", "/home/u"},
                                         NormalCase{"BelowHome", "~/Pictures", "/home/u/Pictures"},
                                         NormalCase{"TildeInsideANameStays", "/a/~b", "/a/~b"},
                                         NormalCase{"TildeUserIsAName", "~x", "~x"},
                                         NormalCase{"Backslashes", "\\tmp\\x", "/tmp/x"},
                                         NormalCase{"TrailingSeparatorDropped", "/tmp/", "/tmp"},
                                         NormalCase{"TrailingBackslashDropped", "/tmp\\", "/tmp"},
                                         NormalCase{"RootKept", "/", "/"},
                                         NormalCase{"RootFromBackslash", "\\", "/"},
                                         NormalCase{"RepeatedSeparators", "//tmp//x///", "/tmp/x"},
                                         NormalCase{"CaseKept", "/Tmp/X", "/Tmp/X"}),
                         [](const testing::TestParamInfo<NormalCase>& info)
                         { return info.param.pszName; });

class ResolveTypedPathTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Pictures/2011")));
    }
    // Supplies the temporary home and the My Computer names, so a test states only the typed text
    // and the current place.
    TypedPath Resolve(const QString& strText, const QString& strCurrent) const
    {
        return ResolveTypedPath(strText, strCurrent, m_home.path(), s_myComputer);
    }
    // The text is appended as it is, so callers bring their own leading separator, which may be a
    // backslash.
    QString Home(const char* pszBelow = "") const
    {
        return m_home.path() + QLatin1String(pszBelow);
    }

    QTemporaryDir m_home;
};

TEST_F(ResolveTypedPathTest, ExistingFoldersInEveryWritingAreOpened)
{
    for (const QString& strText : {QStringLiteral("~/Pictures"), Home("/Pictures/"),
                                   Home("\\Pictures"), QStringLiteral("~\\Pictures\\")})
    {
        const TypedPath path = Resolve(strText, QStringLiteral("/"));
        EXPECT_EQ(path.nKind, TypedPathKind::FOLDER) << strText.toStdString();
        EXPECT_EQ(path.strPath, Home("/Pictures")) << strText.toStdString();
    }
    EXPECT_EQ(Resolve(QStringLiteral("~"), QString()).strPath, Home());
    EXPECT_EQ(Resolve(QStringLiteral("\\"), Home()).strPath, "/");
}

TEST_F(ResolveTypedPathTest, TheCurrentPlaceAndEmptyTextDoNothing)
{
    EXPECT_EQ(Resolve(QString(), Home()).nKind, TypedPathKind::NONE);
    // The texts are compared after normalization: a trailing slash or a tilde still names the
    // current folder, and there is nothing to do.
    EXPECT_EQ(Resolve(Home("/Pictures/"), Home("/Pictures")).nKind, TypedPathKind::NONE);
    EXPECT_EQ(Resolve(QStringLiteral("~/Pictures"), Home("/Pictures")).nKind, TypedPathKind::NONE);
    // With an empty current place the drives list is already showing, so naming it again leads
    // nowhere.
    EXPECT_EQ(Resolve(QStringLiteral("computer"), QString()).nKind, TypedPathKind::NONE);
}

TEST_F(ResolveTypedPathTest, LocalPathsCompareExactly)
{
    // Another letter case is another folder, here a missing one.
    const TypedPath path = Resolve(Home("/pictures"), Home("/Pictures"));
    // A comparison that ignored case would have taken this for the current folder and given NONE.
    EXPECT_EQ(path.nKind, TypedPathKind::FOLDER);
    EXPECT_EQ(path.strPath, Home("/pictures"));
    EXPECT_FALSE(IsExistingFolder(path.strPath));
}

TEST_F(ResolveTypedPathTest, MyComputerNamesLeadToTheDrivesListFromAFolder)
{
    // Letter case does not matter for these names, unlike for paths.
    for (const char* pszName : {"My Computer", "computer", "MY COMPUTER"})
    {
        const TypedPath path = Resolve(QString::fromUtf8(pszName), Home());
        EXPECT_EQ(path.nKind, TypedPathKind::MY_COMPUTER) << pszName;
        EXPECT_TRUE(path.strPath.isEmpty());
    }
}

TEST_F(ResolveTypedPathTest, WhatIsNoFolderIsInvalid)
{
    // Relative texts name nothing, whatever exists.
    for (const QString& strText :
         {QStringLiteral("Pictures"), QStringLiteral("c:"), QStringLiteral("~user/x")})
        EXPECT_EQ(Resolve(strText, Home()).nKind, TypedPathKind::INVALID) << strText.toStdString();
    // Absolute paths are resolved from their text; the folder check tells files and missing
    // places apart.
    QFile file(Home("/note.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& strText : {Home("/missing"), Home("/note.txt")})
    {
        const TypedPath path = Resolve(strText, Home());
        // Even the path of a plain file resolves as FOLDER, so a caller has to check it before
        // opening.
        EXPECT_EQ(path.nKind, TypedPathKind::FOLDER) << strText.toStdString();
        EXPECT_FALSE(IsExistingFolder(path.strPath)) << strText.toStdString();
    }
    EXPECT_TRUE(IsExistingFolder(Home("/Pictures/2011")));
}

TEST(ParentPlaceTest, StepsUpToTheRootThenToMyComputer)
{
    QString strParent = QStringLiteral("x");
    ASSERT_TRUE(ParentPlace(QStringLiteral("/home/u/Pictures"), &strParent));
    EXPECT_EQ(strParent, "/home/u");
    ASSERT_TRUE(ParentPlace(QStringLiteral("/home"), &strParent));
    EXPECT_EQ(strParent, "/");
    // strParent still holds "/" from the step before, so the empty result shows that the call
    // cleared it.
    ASSERT_TRUE(ParentPlace(QStringLiteral("/"), &strParent));
    EXPECT_TRUE(strParent.isEmpty());
    // Nothing lies above My Computer, which the false result reports.
    EXPECT_FALSE(ParentPlace(QString(), &strParent));
}

TEST(StartupSourceFolderTest, PicturesElseHome)
{
    // The pictures folder is taken as given, whatever its name, and loses its trailing slash.
    EXPECT_EQ(StartupSourceFolder(QStringLiteral("/home/u/Bilder/"), QStringLiteral("/home/u")),
              "/home/u/Bilder");
    // An empty pictures folder makes home the start.
    EXPECT_EQ(StartupSourceFolder(QString(), QStringLiteral("/home/u")), "/home/u");
}

} // namespace
