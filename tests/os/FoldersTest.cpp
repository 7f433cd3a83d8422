/*
 * Checks folder lookup and private-file creation against a throwaway home, so the results follow
 * from the environment variables and folders each test sets up. The fixture redirects the
 * environment first; a test then creates or omits folders and compares returned paths, mode bits
 * and file contents. Several tests change a variable, a folder or the umask between two calls and
 * expect the next call to see it, so the results must not be cached. Environment and umask belong
 * to the whole process, so these tests cannot share it with others running at the same time.
 */
#include "os/Folders.h"
#include "FileMode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace os;

namespace
{

// Points HOME and the XDG variables into a temporary folder for the life of a test, and puts
// the environment and the umask back afterwards.
class FoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The old values are taken before the first change. The flag is stored beside the value
        // because qgetenv returns an empty array both for an unset variable and for one set to
        // nothing.
        for (const char* pszName : kVariables)
            m_saved.push_back({pszName, qEnvironmentVariableIsSet(pszName), qgetenv(pszName)});
        m_strHome = m_dir.path() + QStringLiteral("/home");
        QDir().mkpath(m_strHome);
        qputenv("HOME", QFile::encodeName(m_strHome));
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        // A fixed starting umask keeps the modes of folders made with mkpath the same on every
        // machine; the returned old mask is kept for TearDown.
        m_nUmask = ::umask(022);
    }

    // Runs even when SetUp stops at its assertion; m_saved is then empty and no variable is
    // touched.
    void TearDown() override
    {
        ::umask(m_nUmask);
        for (const Saved& s : m_saved)
        {
            if (s.bSet)
                qputenv(s.pszName, s.value);
            else
                qunsetenv(s.pszName);
        }
    }

    // The file object closes at the end of the function, so the content is on disk before the test
    // asks for a folder. A failed assertion here leaves only this helper, not the calling test.
    void WriteUserDirs(const QByteArray& content)
    {
        QDir().mkpath(m_strHome + QStringLiteral("/.config"));
        QFile file(m_strHome + QStringLiteral("/.config/user-dirs.dirs"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    static constexpr const char* kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    struct Saved
    {
        // Points at a string literal from kVariables, so it needs no copy.
        const char* pszName;
        bool bSet;
        QByteArray value;
    };

    QTemporaryDir m_dir;
    QString m_strHome;
    std::vector<Saved> m_saved;
    mode_t m_nUmask = 022;
};

TEST_F(FoldersTest, PicturesAndDesktopComeFromUserDirsWhenTheyExist)
{
    WriteUserDirs("# written by xdg-user-dirs-update\n"
                  "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                  "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // Named but not there: the shell reports no folder.
    EXPECT_EQ(GetMyPicturesFolder(), QString());
    EXPECT_EQ(GetDesktopFolder(), QString());

    // The same calls as before now succeed, and $HOME in the file has been replaced:
    // "$HOME/Bilder" becomes the test home plus "/Bilder".
    QDir().mkpath(m_strHome + QStringLiteral("/Bilder"));
    QDir().mkpath(m_strHome + QStringLiteral("/Schreibtisch"));
    EXPECT_EQ(GetMyPicturesFolder(), m_strHome + QStringLiteral("/Bilder"));
    EXPECT_EQ(GetDesktopFolder(), m_strHome + QStringLiteral("/Schreibtisch"));
}

TEST_F(FoldersTest, PicturesAndDesktopFallBackToTheHomeFolders)
{
    // No user-dirs.dirs is written here, so only the English default names can match.
    QDir().mkpath(m_strHome + QStringLiteral("/Pictures"));
    QDir().mkpath(m_strHome + QStringLiteral("/Desktop"));
    EXPECT_EQ(GetMyPicturesFolder(), m_strHome + QStringLiteral("/Pictures"));
    EXPECT_EQ(GetDesktopFolder(), m_strHome + QStringLiteral("/Desktop"));
}

TEST_F(FoldersTest, CommonAppDataIsTheXdgDataHome)
{
    EXPECT_EQ(GetCommonAppDataFolder(), m_strHome + QStringLiteral("/.local/share"));
    EXPECT_EQ(GetLumarchDataFolder(), m_strHome + QStringLiteral("/.local/share/Lumarch"));

    const QString strData = m_dir.path() + QStringLiteral("/data");
    // The trailing slash must go: ".../data/" is reported as ".../data", and the Lumarch path gets
    // a single separator.
    qputenv("XDG_DATA_HOME", QFile::encodeName(strData + QStringLiteral("/")));
    EXPECT_EQ(GetCommonAppDataFolder(), strData);
    EXPECT_EQ(GetLumarchDataFolder(), strData + QStringLiteral("/Lumarch"));

    // A relative XDG_DATA_HOME is not to be used.
    qputenv("XDG_DATA_HOME", "relative/share");
    EXPECT_EQ(GetCommonAppDataFolder(), m_strHome + QStringLiteral("/.local/share"));
}

TEST_F(FoldersTest, LumarchFolderIsCreatedPrivateWithItsMissingParents)
{
    // Neither "deep" nor "data" exists yet, so one call has to create three levels, each of them
    // private.
    const QString strData = m_dir.path() + QStringLiteral("/deep/data");
    qputenv("XDG_DATA_HOME", QFile::encodeName(strData));
    ::umask(0); // the folder must not inherit a permissive umask

    EXPECT_EQ(CreateLumarchDataFolder(), strData + QStringLiteral("/Lumarch"));
    EXPECT_EQ(ModeOf(strData + QStringLiteral("/Lumarch")), 0700u);
    EXPECT_EQ(ModeOf(strData), 0700u);
    EXPECT_EQ(ModeOf(m_dir.path() + QStringLiteral("/deep")), 0700u);
}

TEST_F(FoldersTest, ExistingLumarchFolderIsNarrowedTo0700)
{
    const QString strFolder = GetLumarchDataFolder();
    ASSERT_TRUE(QDir().mkpath(strFolder));
    // An explicit chmod is needed to get 0777, since the umask of 022 would cut a newly made
    // folder down to 0755.
    ASSERT_EQ(::chmod(QFile::encodeName(strFolder).constData(), 0777), 0);
    const mode_t nParent = ModeOf(GetCommonAppDataFolder());

    EXPECT_EQ(CreateLumarchDataFolder(), strFolder);
    EXPECT_EQ(ModeOf(strFolder), 0700u);
    EXPECT_EQ(ModeOf(GetCommonAppDataFolder()), nParent); // existing parents are not touched
}

TEST_F(FoldersTest, LumarchFolderThatIsAFileFails)
{
    QDir().mkpath(GetCommonAppDataFolder());
    QFile file(GetLumarchDataFolder());
    // Opening for writing puts a plain file exactly where the folder should be.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(CreateLumarchDataFolder(), QString());
    // Starts as true so that the later check proves the failing call itself wrote false.
    bool bCreated = true;
    EXPECT_EQ(PreparePrivateFile(QStringLiteral("Reg.ini"), &bCreated), QString());
    EXPECT_FALSE(bCreated);
}

TEST_F(FoldersTest, PrivateFileIsCreatedWith0600)
{
    ::umask(0277); // would leave a new file read-only for its owner
    bool bCreated = false;
    const QString strPath = PreparePrivateFile(QStringLiteral("Reg.ini"), &bCreated);
    ::umask(022);
    EXPECT_EQ(strPath, GetLumarchDataFolder() + QStringLiteral("/Reg.ini"));
    EXPECT_TRUE(bCreated);
    // With the umask at 0277 a file asked for with 0600 would end as 0400, and a folder asked for
    // with 0700 as 0500. The expected modes therefore need setting explicitly after creation.
    EXPECT_EQ(ModeOf(strPath), 0600u);
    EXPECT_EQ(ModeOf(GetLumarchDataFolder()), 0700u);
    EXPECT_EQ(QFileInfo(strPath).size(), 0);
}

TEST_F(FoldersTest, ExistingPrivateFileIsFixedAndKeepsItsContent)
{
    ASSERT_TRUE(QDir().mkpath(GetLumarchDataFolder()));
    const QString strPath = GetLumarchDataFolder() + QStringLiteral("/info.ini");
    // The last two modes deny the owner writing, or any access, so the mode has to be repaired
    // before the file can be used. Each pass leaves 0600 behind, which lets the next one reopen
    // the file.
    for (const mode_t nMode : {0666u, 0644u, 0400u, 0000u})
    {
        SCOPED_TRACE(nMode);
        {
            QFile file(strPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("[COLLECTION]\n");
        }
        ASSERT_EQ(::chmod(QFile::encodeName(strPath).constData(), nMode), 0);

        bool bCreated = true;
        EXPECT_EQ(PreparePrivateFile(QStringLiteral("info.ini"), &bCreated), strPath);
        EXPECT_FALSE(bCreated);
        EXPECT_EQ(ModeOf(strPath), 0600u);
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("[COLLECTION]\n"));
    }
}

TEST_F(FoldersTest, PrivateFileRefusesOtherNamesAndNonFiles)
{
    // An empty name or a dot would mean the folder itself, and a slash would lead out of it or
    // below it.
    for (const char* pszName : {"", ".", "..", "sub/Reg.ini", "../Reg.ini"})
    {
        SCOPED_TRACE(pszName);
        EXPECT_EQ(PreparePrivateFile(QString::fromUtf8(pszName)), QString());
    }
    // This is where "../Reg.ini" would have landed, seen from the Lumarch folder.
    EXPECT_FALSE(QFileInfo::exists(m_strHome + QStringLiteral("/.local/share/Reg.ini")));

    ASSERT_TRUE(QDir().mkpath(GetLumarchDataFolder() + QStringLiteral("/Reg.ini")));
    EXPECT_EQ(PreparePrivateFile(QStringLiteral("Reg.ini")), QString());
}

} // namespace
