// A write-once CD-R with little room: a compilation that does not fit is refused before
// anything is written, and the capacity text says by how much, in red.

#include "JourneyFixture.h"

using namespace journey;

namespace
{

class FullDiscTest : public JourneyTest
{
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        // 1024 blocks of 2048 bytes; the four noise photos take more than twice that.
        SetWriters(QStringLiteral("cd=%1,profile=0x09,capacity=2097152").arg(Image("cd")));
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(SavePhoto(Pictures(QStringLiteral("Big/noise%1.jpg").arg(i)),
                                  "2022:05:01 12:00:00", i + 1, QSize(640, 640), true));
    }
};

TEST_F(FullDiscTest, ACompilationThatDoesNotFitIsRefusedBeforeWriting)
{
    RunProgram(
        [&]
        {
            const QLabel* pCapacity =
                qobject_cast<const QLabel*>(m_pDlg->GetDlgItem(IDC_CAPACITY_TEXT));
            ASSERT_NE(pCapacity, nullptr);
            EXPECT_FALSE(pCapacity->text().startsWith(QLatin1Char('-')))
                << pCapacity->text().toStdString();
            // The ink of the text, as the user sees it on the window.
            const auto ink = [&](const pixels::PixelTest& test)
            { return pixels::CountPixels(pixels::Grab(m_pDlg), pCapacity->geometry(), test); };
            const pixels::PixelTest red = [](const QColor& c)
            { return c.red() > 150 && c.green() < 90 && c.blue() < 90; };
            const pixels::PixelTest dark = [](const QColor& c)
            { return c.red() < 100 && c.green() < 100 && c.blue() < 100; };
            EXPECT_GT(ink(dark), 20);
            EXPECT_EQ(ink(red), 0);

            OpenSourceItem(QStringLiteral("Big"));
            TickAll(Source());
            AddTicked(4);
            // Told when it happened, and the figures show it.
            EXPECT_EVENTUALLY_EQ(m_answers.m_insertDisc.size(), 1);
            EXPECT_EQ(m_answers.m_insertDisc.value(0),
                      QStringLiteral("There is not enough disc space to burn the compilation. "
                                     "Remove some files or insert another disc with more free "
                                     "space."));
            EXPECT_GT(m_pDlg->GetCompilationSize(), m_pDlg->GetDiscCapacity());
            EXPECT_TRUE(pCapacity->text().startsWith(QLatin1Char('-')))
                << pCapacity->text().toStdString();
            EXPECT_TRUE(pCapacity->text().endsWith(QStringLiteral("MB")))
                << pCapacity->text().toStdString();
            EXPECT_GT(ink(red), 20);
            EXPECT_EQ(ink(dark), 0);
            // Burn stays off; nothing was written.
            EXPECT_FALSE(Enabled(IDC_BURN));
            EXPECT_TRUE(m_answers.m_notes.isEmpty());
            EXPECT_EQ(m_answers.m_nProgressRuns, 0);

            // Taken out again, the compilation fits and the text is no longer red.
            TickAll(Dest());
            ChooseFromMenu(IDC_DEST_EDIT, {"Remove"});
            ASSERT_EVENTUALLY(Dest()->GetItemCount() == 0 && Idle());
            EXPECT_EQ(m_answers.m_removals.size(), 1);
            EXPECT_FALSE(pCapacity->text().startsWith(QLatin1Char('-')))
                << pCapacity->text().toStdString();
            EXPECT_GT(ink(dark), 20);
            EXPECT_EQ(ink(red), 0);
        });
    EXPECT_FALSE(QFileInfo(Image("cd")).size() > 0);
}

} // namespace
