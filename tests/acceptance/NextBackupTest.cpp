// The next backup: photos added to a folder already burned are noticed by the window; ticking
// the whole folder again adds only the new ones, and the burn appends a second session that
// leaves every earlier file as it was.

#include "JourneyFixture.h"

using namespace journey;

namespace
{

class NextBackupTest : public JourneyTest
{
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        ASSERT_TRUE(SavePhoto(Pictures("Trip/beach.jpg"), "2023:07:14 10:00:00", 1));
        ASSERT_TRUE(SavePhoto(Pictures("Trip/dunes.jpg"), "2023:07:15 11:30:00", 2));
    }
    // Ticks the Trip folder in the pictures folder, adds it and burns.
    void BurnTrip(int nDestEntries)
    {
        const int nTrip = IndexOf(Source(), QStringLiteral("Trip"));
        ASSERT_GE(nTrip, 0);
        Tick(Source(), nTrip);
        Click(IDC_ADD_TO_ALBUM);
        ASSERT_EVENTUALLY(Idle() && Enabled(IDC_BURN));
        EXPECT_EQ(Dest()->GetItemCount(), nDestEntries);
        Burn();
        CloseTray();
        ASSERT_EVENTUALLY(Idle() && !Enabled(IDC_BURN));
    }
    QStringList TripOnDisc()
    {
        OpenDestFolder();
        QStringList names;
        for (int i = 0; i < Dest()->GetItemCount(); ++i)
            if (Dest()->GetEntry(i)->IsOnDisc())
                names << Dest()->GetEntry(i)->m_strName;
        names.sort();
        return names;
    }
    // Opens the burned Trip folder of the disc with a double-click, once the pane is filled.
    void OpenDestFolder()
    {
        Settle();
        ASSERT_EVENTUALLY(IndexOf(Dest(), QStringLiteral("Trip")) >= 0 && Idle());
        const int nItem = IndexOf(Dest(), QStringLiteral("Trip"));
        QTest::mouseDClick(Dest()->viewport(), Qt::LeftButton, {},
                           Dest()->GetTileRect(nItem).center());
        ASSERT_EVENTUALLY(m_pDlg->GetDestFolder() != m_pDlg->GetCompilation());
        Settle();
    }
};

TEST_F(NextBackupTest, OnlyTheNewPhotosJoinAndASecondSessionKeepsTheFirst)
{
    std::map<QString, QString> first;
    RunProgram(
        [&]
        {
            BurnTrip(1);
            EXPECT_EQ(m_answers.m_notes.size(), 1);
            EXPECT_EQ(TripOnDisc(), (QStringList{"beach.jpg", "dunes.jpg"}));
        });
    first = enginetest::XorrisoMd5s(Image());
    ASSERT_EQ(first.size(), 2u);

    // A later day: the program starts again with the disc in, and new photos arrive while it
    // shows the pictures folder's Trip.
    m_answers.m_notes.clear();
    RunProgram(
        [&]
        {
            OpenSourceItem(QStringLiteral("Trip"));
            ASSERT_EQ(Listed(Source()), "beach.jpg, dunes.jpg");
            ASSERT_TRUE(SavePhoto(Pictures("Trip/sunset.jpg"), "2023:07:16 21:00:00", 3));
            ASSERT_EVENTUALLY(Listed(Source()) == "beach.jpg, dunes.jpg, sunset.jpg");
            Settle();
            Click(IDC_SOURCE_UP);
            Settle();
            // The burned photos are recognised and asked about once, skipped for all.
            m_answers.m_nConflictAnswer = IDC_CONFLICT_SKIP;
            m_answers.m_bConflictForAll = true;
            BurnTrip(1);
            ASSERT_EQ(m_answers.m_conflicts.size(), 1);
            EXPECT_TRUE(m_answers.m_conflicts[0].startsWith(
                QStringLiteral("The file has been burned to this disc before.")))
                << m_answers.m_conflicts[0].toStdString();
            EXPECT_EQ(m_answers.m_notes,
                      QStringList{"Congratulations! Your disc has been successfully burned."});
            EXPECT_EQ(TripOnDisc(), (QStringList{"beach.jpg", "dunes.jpg", "sunset.jpg"}));
        });

    QByteArray report;
    EXPECT_TRUE(enginetest::XorrisoCheckMd5(Image(), &report)) << report.toStdString();
    const std::map<QString, QString> second = enginetest::XorrisoMd5s(Image());
    EXPECT_EQ(second.size(), 3u);
    for (const auto& [strPath, strMd5] : first)
    {
        EXPECT_EQ(second.count(strPath), 1u) << strPath.toStdString();
        EXPECT_EQ(second.count(strPath) ? second.at(strPath) : QString(), strMd5)
            << strPath.toStdString();
    }
    EXPECT_EQ(second.count(QStringLiteral("Trip/sunset.jpg")), 1u);
    // Two sessions on the disc.
    const enginetest::XorrisoToc toc = enginetest::ReadXorrisoToc(Image());
    EXPECT_EQ(toc.nSessions, 2) << toc.text.toStdString();
}

} // namespace
