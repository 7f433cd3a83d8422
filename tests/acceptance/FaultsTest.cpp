// Faults a user runs into: a source file deleted between adding it and burning stops the burn
// before anything is written; a burn cancelled half way leaves the earlier session as it was.

#include "JourneyFixture.h"

using namespace journey;

namespace
{

class FaultsTest : public JourneyTest
{
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        ASSERT_TRUE(SavePhoto(Pictures("Party/cake.jpg"), "2024:03:02 20:00:00", 1));
        ASSERT_TRUE(SavePhoto(Pictures("Party/candles.jpg"), "2024:03:02 20:01:00", 2));
    }
};

TEST_F(FaultsTest, ASourceDeletedAfterAddingStopsTheBurnBeforeWriting)
{
    RunProgram(
        [&]
        {
            OpenSourceItem(QStringLiteral("Party"));
            TickAll(Source());
            AddTicked(2);
            ASSERT_TRUE(Enabled(IDC_BURN));
            // Gone from the folder behind the program's back.
            ASSERT_TRUE(QFile::remove(Pictures("Party/candles.jpg")));
            Click(IDC_BURN);
            ASSERT_EVENTUALLY(!m_answers.m_messages.isEmpty());
            Settle();
            EXPECT_EQ(m_answers.m_messages,
                      QStringList{QStringLiteral("The source file \"%1\" is not found.")
                                      .arg(Pictures("Party/candles.jpg"))});
            EXPECT_EQ(m_answers.m_nLabelsAsked, 0);
            EXPECT_EQ(m_answers.m_nProgressRuns, 0);
            EXPECT_TRUE(m_answers.m_notes.isEmpty());
            // The disc is still in and the compilation still waits to be burned.
            EXPECT_TRUE(brenix::IsDiscPresent(m_pDlg->GetDiscStatus().m_writer));
            EXPECT_EQ(Listed(Dest()), "cake.jpg, candles.jpg");
            EXPECT_TRUE(Enabled(IDC_BURN));
        });
    EXPECT_FALSE(QFileInfo(Image()).size() > 0);
}

class BurnFaultsTest : public JourneyTest
{
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        ASSERT_TRUE(SavePhoto(Pictures("Party/cake.jpg"), "2024:03:02 20:00:00", 1));
        ASSERT_TRUE(SavePhoto(Pictures("Party/candles.jpg"), "2024:03:02 20:01:00", 2));
        // Big enough for the burn to be stopped on its way.
        ASSERT_TRUE(SavePhoto(Pictures("Later/panorama.jpg"), "2024:04:01 12:00:00", 3,
                              QSize(2400, 2400), true));
    }
};

TEST_F(BurnFaultsTest, ABurnCancelledHalfWayKeepsTheEarlierSessionAndItsEntriesNew)
{
    std::map<QString, QString> first;
    RunProgram(
        [&]
        {
            OpenSourceItem(QStringLiteral("Party"));
            TickAll(Source());
            AddTicked(2);
            Burn();
            CloseTray();
            first = enginetest::XorrisoMd5s(Image());

            Click(IDC_SOURCE_UP);
            Settle();
            OpenSourceItem(QStringLiteral("Later"));
            TickAll(Source());
            AddTicked(3);
            m_answers.m_nCancelBurnAt = 10;
            m_answers.m_notes.clear();
            m_answers.m_nBurnBarMax = -1;
            Burn();
            EXPECT_LT(m_answers.m_nBurnBarMax, 100);
            // Asked before stopping, then told.
            EXPECT_EQ(m_answers.m_messages, QStringList{"Would you like to cancel?"});
            EXPECT_EQ(m_answers.m_notes, QStringList{"User cancelled."});
            CloseTray();
            // The cancelled photo still waits to be burned; the earlier ones are on the disc.
            EXPECT_EQ(Listed(Dest()), "cake.jpg, candles.jpg, panorama.jpg");
            EXPECT_TRUE(OnDisc(Dest(), QStringLiteral("cake.jpg")));
            EXPECT_TRUE(OnDisc(Dest(), QStringLiteral("candles.jpg")));
            EXPECT_FALSE(OnDisc(Dest(), QStringLiteral("panorama.jpg")));
            EXPECT_TRUE(Enabled(IDC_BURN));
        });
    ASSERT_EQ(first.size(), 2u);
    QByteArray report;
    EXPECT_TRUE(enginetest::XorrisoCheckMd5(Image(), &report)) << report.toStdString();
    EXPECT_EQ(enginetest::XorrisoMd5s(Image()), first);
}

} // namespace
