// The first backup as a user makes it: the photos and videos of one month from the timeline (a
// camera RAW file and a video among them) onto a blank DVD+RW, burned, verified and ejected; put
// back in, the disc shows them as on it.

#include "JourneyFixture.h"

using namespace journey;

namespace
{

class FirstBackupTest : public JourneyTest
{
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        ASSERT_TRUE(SavePhoto(Pictures("Trip/beach.jpg"), "2023:07:14 10:00:00", 1));
        ASSERT_TRUE(SavePhoto(Pictures("Trip/dunes.jpg"), "2023:07:15 11:30:00", 2));
        ASSERT_TRUE(SavePhoto(Pictures("Trip/harbour.jpg"), "2023:07:20 18:05:00", 3));
        ASSERT_TRUE(SaveRaw(Pictures("Trip/rocks.dng"), "2023:07:16 09:10:00"));
        ASSERT_TRUE(SaveVideo(Pictures("Trip/waves.avi"), "2023:07:16 09:20:00"));
        ASSERT_TRUE(SavePhoto(Pictures("Trip/ferry.jpg"), "2023:08:02 07:45:00", 4));
        ASSERT_TRUE(SavePhoto(Pictures("Winter/snow.jpg"), "2024:01:05 09:00:00", 5));
    }

    // How many pixels of the source tile of that name pass the test, once its picture is in.
    int TilePixels(const QString& strName, const pixels::PixelTest& test)
    {
        const int nItem = IndexOf(Source(), strName);
        if (nItem < 0)
            return -1;
        Source()->EnsureVisible(nItem);
        if (!QTest::qWaitFor([&] { return Source()->HasTile(nItem); }, 10000))
            return -1;
        Source()->viewport()->repaint();
        return pixels::CountPixels(pixels::Grab(Source()->viewport()),
                                   Source()->GetTileRect(nItem).adjusted(20, 20, -20, -30), test);
    }
};

const char* const kJuly[] = {"beach.jpg", "dunes.jpg", "harbour.jpg", "rocks.dng", "waves.avi"};

TEST_F(FirstBackupTest, OneMonthFromTheTimelineOntoABlankDisc)
{
    RunProgram(
        [&]
        {
            EXPECT_EQ(m_pDlg->GetSourcePath(), Pictures());
            EXPECT_EQ(Listed(Source()), "Trip, Winter");
            EXPECT_FALSE(Enabled(IDC_BURN));

            OpenSourceItem(QStringLiteral("Trip"));
            EXPECT_EQ(m_pDlg->GetSourcePath(), Pictures("Trip"));
            ChooseFromMenu(IDC_SOURCE_VIEW, {"Timeline", "All"});
            EXPECT_EQ(Listed(Source()), "2023");
            OpenSourceItem(QStringLiteral("2023"));
            EXPECT_EQ(Listed(Source()), "August, July");
            OpenSourceItem(QStringLiteral("July"));
            ASSERT_EQ(Listed(Source()), "beach.jpg, dunes.jpg, harbour.jpg, rocks.dng, waves.avi");
            // The RAW file and the video are tiles with their own pictures: the developed
            // halves of the RAW and the video's frame.
            EXPECT_EQ(Source()->GetEntry(IndexOf(Source(), "rocks.dng"))->m_nType, MEDIA_PHOTO);
            EXPECT_EQ(Source()->GetEntry(IndexOf(Source(), "waves.avi"))->m_nType, MEDIA_VIDEO);
            EXPECT_GT(TilePixels("rocks.dng", [](const QColor& c)
                                 { return c.red() > c.blue() + 100 && c.red() > c.green() + 60; }),
                      200);
            EXPECT_GT(TilePixels("rocks.dng", [](const QColor& c)
                                 { return c.blue() > c.red() + 100 && c.blue() > c.green() + 60; }),
                      200);
            EXPECT_GT(TilePixels("waves.avi", pixels::NearTo(fixture::AviFrameColour(2), 24)), 400);

            TickAll(Source());
            AddTicked(5);
            EXPECT_EQ(Listed(Dest()), "beach.jpg, dunes.jpg, harbour.jpg, rocks.dng, waves.avi");
            for (int i = 0; i < Dest()->GetItemCount(); ++i)
                EXPECT_FALSE(Dest()->GetEntry(i)->IsOnDisc()) << i;
            ASSERT_TRUE(Enabled(IDC_BURN));

            m_answers.m_strDiscName = QStringLiteral("Summer 2023");
            Burn();
            EXPECT_EQ(m_answers.m_nLabelsAsked, 1);
            EXPECT_EQ(m_answers.m_nProgressRuns, 1);
            EXPECT_EQ(m_answers.m_nBurnBarMax, 100);
            EXPECT_EQ(m_answers.m_nVerifyBarMax, 100);
            EXPECT_TRUE(m_answers.m_messages.isEmpty())
                << m_answers.m_messages.join('|').toStdString();
            EXPECT_EQ(m_answers.m_notes,
                      QStringList{"Congratulations! Your disc has been successfully burned."});
            // Ejected: the tray is open and, once the window has seen the disc go, the burned
            // photos are no longer new.
            const brenix::BX_DEVICE_TYPE writer = m_pDlg->GetDiscStatus().m_writer;
            EXPECT_FALSE(brenix::IsDiscPresent(writer));
            EXPECT_EVENTUALLY(m_pDlg->GetDiscStatus().m_nBurnState != 2 &&
                              !m_pDlg->GetDiscStatus().m_bDiscLoaded && Idle());
            EXPECT_FALSE(Enabled(IDC_BURN));

            CloseTray();
            ASSERT_EVENTUALLY(Dest()->GetItemCount() == 5 && Idle());
            for (const char* pszName : kJuly)
            {
                EXPECT_TRUE(OnDisc(Dest(), QLatin1String(pszName))) << pszName;
                EXPECT_EVENTUALLY(OnDisc(Source(), QLatin1String(pszName))) << pszName;
            }
            EXPECT_FALSE(Enabled(IDC_BURN));
            EXPECT_EQ(m_pDlg->GetDiscStatus().m_strDiscLabel, QStringLiteral("Summer 2023"));
        });

    QByteArray report;
    EXPECT_TRUE(enginetest::XorrisoCheckMd5(Image(), &report)) << report.toStdString();
    const std::map<QString, QString> md5s = enginetest::XorrisoMd5s(Image());
    EXPECT_EQ(md5s.size(), 5u);
    for (const char* pszName : kJuly)
    {
        const auto it = md5s.find(QLatin1String(pszName));
        ASSERT_NE(it, md5s.end()) << pszName;
        EXPECT_EQ(it->second, enginetest::FileMd5(Pictures("Trip/") + QLatin1String(pszName)));
    }
}

} // namespace
