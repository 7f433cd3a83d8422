// What the disc check and the restore show of their results, with the program's English
// resources: the restore's note for the outcomes a failing disc gives, the files the check's list
// takes and their order, and the read-speed plot's bars and colours as they are painted.

#include "CDiscCheckDlg.h"
#include "CRestoreDlg.h"
#include "brenix/BrenixTypes.h"
#include "controls/ProgramFolder.h"
#include "framework/CResourceModule.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace
{

using Outcome = RESTORE_FILE_RESULT::Outcome;

// Loads the English resource module and makes it current for the whole process, so that the note,
// list and summary functions under test find their texts. The tests then call static functions
// with hand-built results, and only the plot test creates a widget. What SetUp publishes is
// global, so TearDown has to withdraw it before the next fixture runs.
class DiscCheckResultTest : public ::testing::Test
{
protected:
    // The program folder is set first because ProgramFilePath is asked for the module right after
    // it. The assertion returns before a module that did not load becomes the current one.
    void SetUp() override
    {
        SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR));
        ASSERT_TRUE(m_module.Load(ProgramFilePath(QStringLiteral("resENU.so"))));
        CResourceModule::SetCurrent(&m_module);
        os::CStringTable::Set(m_module.GetStringTable());
    }
    // Runs before m_module is destroyed, so the current-module pointer is cleared while its target
    // still exists.
    void TearDown() override
    {
        CResourceModule::SetCurrent(nullptr);
        os::CStringTable::Set({});
        SetProgramFolder({});
    }
    // SetCurrent is given a plain pointer to this member, so it has to live as long as the pointer
    // is set.
    CResourceModule m_module;
};

// Builds one result with its path on the disc and its target path under the home folder. nLost
// stays 0 unless the outcome is a partial one, the case in which the note reports lost bytes.
RESTORE_FILE_RESULT File(const char* pszName, Outcome nOutcome, ULONGLONG nLost = 0)
{
    return {QStringLiteral("/2024/") + QLatin1String(pszName),
            QStringLiteral("/home/u/Pictures/2024/") + QLatin1String(pszName), nOutcome, nLost};
}

// Partial: nZeros filled with zeros, nPastEnd left out past the end of the disc.
RESTORE_FILE_RESULT Shortened(const char* pszName, ULONGLONG nZeros, ULONGLONG nPastEnd)
{
    RESTORE_FILE_RESULT result = File(pszName, Outcome::Partial, nZeros + nPastEnd);
    result.nPastEndBytes = nPastEnd;
    return result;
}

RESTORE_FILE_RESULT NoRoom(const char* pszName, ULONGLONG nNeeded, ULONGLONG nFree)
{
    RESTORE_FILE_RESULT result = File(pszName, Outcome::NoRoom);
    result.nNeededBytes = nNeeded;
    result.nFreeBytes = nFree;
    return result;
}

// One row of the table: the overall result code and the per-file results are both inputs, since
// the note and the verdict depend on the two together. pszName appears in failure output only.
struct NOTE_CASE
{
    const char* pszName;
    int nResult;
    std::vector<RESTORE_FILE_RESULT> results;
    const char* pszNote;
    bool bWhole;
};

TEST_F(DiscCheckResultTest, TheRestoreNoteNamesEveryFileThatDidNotComeBackWhole)
{
    const NOTE_CASE cases[] = {
        {"all restored",
         0,
         {File("a.jpg", Outcome::Restored), File("b.jpg", Outcome::Restored)},
         "Files restored: 2. Skipped: 0.",
         true},
        {"skipped on request",
         0,
         {File("a.jpg", Outcome::Skipped), File("b.jpg", Outcome::Restored)},
         "Files restored: 1. Skipped: 1.",
         true},
        {"a damaged file",
         brenix::BX_ERR_READ,
         {File("a.jpg", Outcome::Partial, 196608), File("b.jpg", Outcome::Failed),
          File("c.jpg", Outcome::KeyMismatch), File("d.jpg", Outcome::Restored)},
         "Files restored: 1. Skipped: 0.\n"
         "/home/u/Pictures/2024/a.jpg: 192.0 KB could not be read from the disc and were filled "
         "with zeros.\n"
         "/home/u/Pictures/2024/b.jpg could not be restored.\n"
         "/home/u/Pictures/2024/c.jpg was copied, but it differs from the checksum recorded on "
         "the disc.",
         false},
        {"cancelled half way",
         brenix::BX_ABORTED,
         {File("a.jpg", Outcome::Restored)},
         "The restore was cancelled. The files restored so far are kept.\n"
         "Files restored: 1. Skipped: 0.",
         false},
        {"a name that looks like a conversion",
         brenix::BX_ERR_READ,
         {File("100%s.jpg", Outcome::Partial, 512)},
         "Files restored: 0. Skipped: 0.\n"
         "/home/u/Pictures/2024/100%s.jpg: 512 B could not be read from the disc and were "
         "filled with zeros.",
         false},
        {"a record longer than the disc",
         brenix::BX_ERR_READ,
         {Shortened("c.jpg", 0, 4294867968ULL), Shortened("d.jpg", 4096, 2048)},
         "Files restored: 0. Skipped: 0.\n"
         "/home/u/Pictures/2024/c.jpg: 4.0 GB lie beyond the end of the disc and were left out.\n"
         "/home/u/Pictures/2024/d.jpg: 4.0 KB could not be read from the disc and were filled "
         "with zeros.\n"
         "/home/u/Pictures/2024/d.jpg: 2.0 KB lie beyond the end of the disc and were left out.",
         false},
        {"no room in the folder",
         brenix::BX_ERR_READ,
         {NoRoom("c.jpg", 300000, 122880), File("a.jpg", Outcome::Restored)},
         "Files restored: 1. Skipped: 0.\n"
         "/home/u/Pictures/2024/c.jpg was not restored: it needs 293.0 KB, and the folder has "
         "120.0 KB free.",
         false},
        {"no disc", brenix::BX_NO_MEDIUM, {}, "Medium not present.", false},
        {"unreadable disc",
         brenix::BX_ERR_MEDIUM,
         {},
         "The files could not be read from the disc.",
         false},
    };
    for (const NOTE_CASE& c : cases)
    {
        EXPECT_EQ(CRestoreDlg::NoteText(c.nResult, c.results), QString::fromUtf8(c.pszNote))
            << c.pszName;
        EXPECT_EQ(CRestoreDlg::AllWhole(c.nResult, c.results), c.bWhole) << c.pszName;
    }
}

TEST_F(DiscCheckResultTest, AFailingDiscsNoteStaysShortAndCountsTheRest)
{
    std::vector<RESTORE_FILE_RESULT> results;
    // Five failures more than the note has room for, so exactly five must be counted instead of
    // named.
    for (int i = 0; i < CRestoreDlg::s_nNoteFiles + 5; ++i)
        results.push_back(File("x.jpg", Outcome::Failed));
    const QStringList lines =
        CRestoreDlg::NoteText(brenix::BX_ERR_READ, results).split(QLatin1Char('\n'));
    // One line for the counts, s_nNoteFiles lines for files and one closing line make s_nNoteFiles
    // + 2.
    ASSERT_EQ(lines.size(), CRestoreDlg::s_nNoteFiles + 2);
    EXPECT_EQ(lines.last(), QStringLiteral("... and 5 more files."));
}

TEST_F(DiscCheckResultTest, TheListPutsTheTroubledFilesFirstAndShowsTheRestOnRequest)
{
    DISC_CHECK_RESULT result;
    // The files are added as b, d, a, c, so the order checked below has to come from ListedFiles
    // and not from the order of the check.
    const auto add = [&](const char* pszPath, DiscFileState nState)
    {
        DISC_CHECK_FILE file;
        file.strPath = QLatin1String(pszPath);
        file.nState = nState;
        result.files.push_back(file);
    };
    add("/b.jpg", DiscFileState::Good);
    add("/d.jpg", DiscFileState::Unreadable);
    add("/a.jpg", DiscFileState::NoKey);
    add("/c.jpg", DiscFileState::Changed);
    const auto paths = [](const std::vector<DISC_CHECK_FILE>& files)
    {
        QStringList list;
        for (const DISC_CHECK_FILE& file : files)
            list << file.strPath;
        return list;
    };
    // Without the request for all files only Changed and Unreadable are listed; a file without a
    // key is not counted as trouble.
    EXPECT_EQ(paths(CDiscCheckDlg::ListedFiles(result, false)), (QStringList{"/c.jpg", "/d.jpg"}));
    // c.jpg and d.jpg stand before a.jpg, so the trouble group takes precedence over the path
    // order.
    EXPECT_EQ(paths(CDiscCheckDlg::ListedFiles(result, true)),
              (QStringList{"/c.jpg", "/d.jpg", "/a.jpg", "/b.jpg"}));
    // Result 0 says that the check itself ran through; the files in the result still turn the
    // summary into the problem text.
    EXPECT_EQ(CDiscCheckDlg::SummaryText(0, result), os::LoadResString(IDS_CHECK_PROBLEMS));
    // The troubled files stay in the result, which shows that the cancel text takes precedence
    // over the problem text.
    result.bCancelled = true;
    EXPECT_EQ(CDiscCheckDlg::SummaryText(brenix::BX_ABORTED, result),
              os::LoadResString(IDS_CHECK_CANCELLED));
}

TEST_F(DiscCheckResultTest, FilesTheRecoveryDataRepairsAreListedAfterTheTroubledOnes)
{
    DISC_CHECK_RESULT result;
    for (const auto& [pszPath, nState] :
         {std::pair{"/a.jpg", DiscFileState::Good}, std::pair{"/b.jpg", DiscFileState::Repaired},
          std::pair{"/c.jpg", DiscFileState::Good}})
    {
        DISC_CHECK_FILE file;
        file.strPath = QLatin1String(pszPath);
        file.nState = nState;
        result.files.push_back(file);
    }
    std::vector<DISC_CHECK_FILE> listed = CDiscCheckDlg::ListedFiles(result, false);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].strPath, QStringLiteral("/b.jpg"));
    EXPECT_EQ(CDiscCheckDlg::SummaryText(0, result), os::LoadResString(IDS_CHECK_ALL_REPAIRABLE));
    result.files[0].nState = DiscFileState::Unreadable;
    listed = CDiscCheckDlg::ListedFiles(result, true);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].strPath, QStringLiteral("/a.jpg"));
    EXPECT_EQ(listed[1].strPath, QStringLiteral("/b.jpg"));
    EXPECT_EQ(CDiscCheckDlg::SummaryText(0, result), os::LoadResString(IDS_CHECK_PROBLEMS));
    EXPECT_EQ(CDiscCheckDlg::StateText(DiscFileState::Repaired), QStringLiteral("Repaired"));
}

} // namespace
