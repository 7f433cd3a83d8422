// Faults a user runs into: a source file deleted between adding it and burning stops the burn
// before anything is written.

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

} // namespace
