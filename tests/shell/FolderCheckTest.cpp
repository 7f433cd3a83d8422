/*
 * Puts questions to CFolderCheck about real entries in a temporary directory and checks which
 * callbacks run and with what answer. The fixture makes one folder and one file, and Ask turns the
 * asynchronous question into a plain return value by running the event loop until the callback has
 * fired. The later tests call Check directly, to see what becomes of a callback once a newer
 * question, Cancel or Stop overtakes it.
 */
#include "FolderCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{

class FolderCheckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
        QFile file(Path("/file"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString Path(const char* pszBelow) const { return m_dir.path() + QLatin1String(pszBelow); }
    // Asks and waits for the answer on this thread.
    std::optional<bool> Ask(const QString& strPath)
    {
        // Empty means no answer yet, so an answer of false ends the wait just as true does.
        std::optional<bool> answer;
        m_check.Check(strPath, [&](bool bExists) { answer = bExists; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 2000));
        EXPECT_FALSE(m_check.IsChecking());
        return answer;
    }

    QTemporaryDir m_dir;
    CFolderCheck m_check;
};

TEST_F(FolderCheckTest, AnswersWhetherThePlaceIsAnExistingFolder)
{
    EXPECT_EQ(Ask(Path("/folder")), true);
    EXPECT_EQ(Ask(Path("/missing")), false);
    EXPECT_EQ(Ask(Path("/file")), false);
    // A symbolic link is judged by its target, so one that leads to a folder counts as a folder.
    ASSERT_TRUE(QFile::link(Path("/folder"), Path("/link")));
    EXPECT_EQ(Ask(Path("/link")), true);
}

TEST_F(FolderCheckTest, OnlyTheLatestQuestionIsAnswered)
{
    std::vector<QString> answered;
    for (const char* pszBelow : {"/missing", "/file", "/folder"})
    {
        const QString strPath = Path(pszBelow);
        m_check.Check(strPath, [&answered, strPath](bool bExists)
                      { answered.push_back(strPath + (bExists ? " yes" : " no")); });
    }
    // No event loop has run since the first Check, so no answer can have been delivered yet.
    EXPECT_TRUE(m_check.IsChecking());
    // The earlier questions' answers arrive first and are dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_check.IsChecking(); }, 2000));
    EXPECT_EQ(answered, std::vector<QString>{Path("/folder") + " yes"});
}

TEST_F(FolderCheckTest, CancelAndStopAnswerNothing)
{
    int nAnswers = 0;
    m_check.Check(Path("/folder"), [&](bool) { ++nAnswers; });
    m_check.Cancel();
    EXPECT_FALSE(m_check.IsChecking());
    // Answers come in order: the next one arrives after the dropped one.
    EXPECT_EQ(Ask(Path("/folder")), true);
    EXPECT_EQ(nAnswers, 0);

    m_check.Check(Path("/folder"), [&](bool) { ++nAnswers; });
    m_check.Stop();
    // A question put after Stop gets no answer either and leaves nothing pending.
    m_check.Check(Path("/folder"), [&](bool) { ++nAnswers; });
    // Stop joined the worker: what it posted is waiting already.
    QCoreApplication::processEvents();
    EXPECT_EQ(nAnswers, 0);
    EXPECT_FALSE(m_check.IsChecking());
}

} // namespace
