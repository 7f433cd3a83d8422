// A burn on a slow drive, watched as its user watches it: the elapsed time counts up and the
// remaining time counts down, second by second, while the photo is written and while it is
// verified.

#include "JourneyFixture.h"
#include "support/TimeDisplayWatch.h"

using namespace journey;

namespace
{

class BurnTimesTest : public JourneyTest
{
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        // About four seconds each for writing and verifying the photo.
        SetWriters(QStringLiteral("dvd=%1,profile=0x1A,capacity=67108864,speed=160").arg(Image()));
        ASSERT_TRUE(
            SavePhoto(Pictures("Trip/lake.jpg"), "2024:07:14 09:30:00", 5, QSize(600, 600), true));
    }
};

TEST_F(BurnTimesTest, ABurnOnASlowWriterShowsItsTimesCounting)
{
    ASSERT_GT(QFileInfo(Pictures("Trip/lake.jpg")).size(), 600000);
    timewatch::TimeDisplayWatch watch(
        []() -> std::optional<timewatch::SHOWN_TIMES>
        {
            auto* pDlg = qobject_cast<CBurnProgress*>(QApplication::activeModalWidget());
            if (!pDlg || !pDlg->isVisible())
                return std::nullopt;
            return timewatch::SHOWN_TIMES{pDlg->GetHeadline()->text(),
                                          pDlg->GetTimeLabel(CBurnProgress::IDC_ELAPSED)->text(),
                                          pDlg->GetTimeLabel(CBurnProgress::IDC_REMAINING)->text()};
        });
    RunProgram(
        [&]
        {
            OpenSourceItem(QStringLiteral("Trip"));
            TickAll(Source());
            AddTicked(1);
            Burn();
            EXPECT_EQ(m_answers.m_notes,
                      QStringList{QStringLiteral(
                          "Congratulations! Your disc has been successfully burned.")});
        });
    EXPECT_TRUE(watch.Ticked(QStringLiteral("Burning..."), 2));
    EXPECT_TRUE(watch.Ticked(QStringLiteral("Verifying..."), 2));
}

} // namespace
