// A ticked year of the timeline, burned whole: the disc mirrors the timeline (the year as a
// folder of its months). Ticked again once it is on the disc, every file is asked about as
// burned before, and skipping them all leaves nothing to burn.

#include "JourneyFixture.h"

using namespace journey;

namespace
{

class TimelineYearTest : public JourneyTest
{
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        ASSERT_TRUE(SavePhoto(Pictures("Camera/a.jpg"), "2022:03:04 10:00:00", 1));
        ASSERT_TRUE(SavePhoto(Pictures("Camera/b.jpg"), "2022:03:20 11:00:00", 2));
        ASSERT_TRUE(SavePhoto(Pictures("Camera/c.jpg"), "2022:07:14 12:00:00", 3));
        ASSERT_TRUE(SaveVideo(Pictures("Camera/d.avi"), "2022:07:15 13:00:00"));
        ASSERT_TRUE(SavePhoto(Pictures("Camera/e.jpg"), "2023:01:05 09:00:00", 4));
    }
    void OpenDestItem(const QString& strName)
    {
        const int nItem = IndexOf(Dest(), strName);
        ASSERT_GE(nItem, 0) << strName.toStdString() << " in " << Listed(Dest());
        QTest::mouseDClick(Dest()->viewport(), Qt::LeftButton, {},
                           Dest()->GetTileRect(nItem).center());
        ASSERT_EVENTUALLY(m_pDlg->GetDestFolder()->GetName() == strName && Idle());
        Settle();
    }
};

TEST_F(TimelineYearTest, ATickedYearIsBurnedWholeAsAFolderOfItsMonths)
{
    RunProgram(
        [&]
        {
            OpenSourceItem(QStringLiteral("Camera"));
            ChooseFromMenu(IDC_SOURCE_VIEW, {"Timeline", "All"});
            ASSERT_EQ(Listed(Source()), "2022, 2023");
            Tick(Source(), IndexOf(Source(), QStringLiteral("2022")));
            AddTicked(1);
            EXPECT_EQ(Listed(Dest()), "2022");
            ASSERT_TRUE(Enabled(IDC_BURN));
            OpenDestItem(QStringLiteral("2022"));
            EXPECT_EQ(Listed(Dest()), "July, March");
            Click(IDC_DEST_UP);
            ASSERT_EVENTUALLY(!m_pDlg->GetDestFolder()->GetParent() && Idle());

            Burn();
            EXPECT_EQ(m_answers.m_notes,
                      QStringList{"Congratulations! Your disc has been successfully burned."});
            CloseTray();
            ASSERT_EVENTUALLY(OnDisc(Dest(), QStringLiteral("2022")));
            EXPECT_FALSE(Enabled(IDC_BURN));

            // The same year again: all of it is on the disc. One "Skip" for all asks once and
            // adds nothing, not even the folders.
            m_answers.m_nConflictAnswer = IDC_CONFLICT_SKIP;
            m_answers.m_bConflictForAll = true;
            const int nYear = IndexOf(Source(), QStringLiteral("2022"));
            ASSERT_GE(nYear, 0) << Listed(Source());
            if (Source()->GetEntry(nYear)->m_nCheck != CHECK_FULL)
                Tick(Source(), nYear);
            Click(IDC_ADD_TO_ALBUM);
            ASSERT_EVENTUALLY(m_answers.m_conflicts.size() == 1);
            Settle();
            ASSERT_EVENTUALLY(Enabled(IDC_ADD_TO_ALBUM) && Idle());
            EXPECT_TRUE(m_answers.m_conflicts.front().contains(
                QStringLiteral("The file has been burned to this disc before.")))
                << m_answers.m_conflicts.front().toStdString();
            EXPECT_EQ(m_answers.m_conflicts.size(), 1);
            EXPECT_TRUE(OnDisc(Dest(), QStringLiteral("2022")));
            EXPECT_FALSE(Enabled(IDC_BURN));
        });

    QByteArray report;
    EXPECT_TRUE(enginetest::XorrisoCheckMd5(Image(), &report)) << report.toStdString();
    std::map<QString, QString> expected;
    for (const char* pszPath :
         {"2022/March/a.jpg", "2022/March/b.jpg", "2022/July/c.jpg", "2022/July/d.avi"})
        expected[QLatin1String(pszPath)] = enginetest::FileMd5(
            Pictures("Camera/") + QString::fromLatin1(pszPath).section(QLatin1Char('/'), -1));
    EXPECT_EQ(enginetest::XorrisoMd5s(Image()), expected);
}

} // namespace
