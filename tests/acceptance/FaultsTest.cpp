// Faults a user runs into: a source file deleted between adding it and burning stops the burn
// before anything is written; a burn cancelled half way leaves the earlier session as it was; a
// byte that changes on the disc while the burn verifies it is caught and its file named.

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

// Where byte nAt of a file of the image's newest session lies in the image, as xorriso reports
// the file's extent; -1 when it does not.
qint64 ImageOffset(const QString& strImage, const QString& strDiscPath, qint64 nAt)
{
    const enginetest::ToolRun run = enginetest::RunXorriso(
        {QStringLiteral("-indev"), QStringLiteral("stdio:") + strImage, QStringLiteral("-find"),
         strDiscPath, QStringLiteral("-exec"), QStringLiteral("report_lba"), QStringLiteral("--")});
    for (const QByteArray& line : run.out.split('\n'))
    {
        // "File data lba:  0 ,       55 ,      147 ,   300000 , '/view.jpg'"
        if (!line.startsWith("File data lba:"))
            continue;
        const QList<QByteArray> fields = line.mid(14).split(',');
        if (fields.size() < 5 || nAt >= fields[3].trimmed().toLongLong())
            return -1;
        return fields[1].trimmed().toLongLong() * 2048 + nAt;
    }
    return -1;
}

bool FlipByte(const QString& strImage, qint64 nAt)
{
    QFile image(strImage);
    char ch = 0;
    if (nAt < 0 || !image.open(QIODevice::ReadWrite) || !image.seek(nAt) || !image.getChar(&ch) ||
        !image.seek(nAt))
        return false;
    return image.putChar(static_cast<char>(ch ^ 0x10)) && image.flush();
}

class VerifyFaultsTest : public JourneyTest
{
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        // A drive slow enough that verifying the first photo takes about a second, time to
        // change the second on the disc before it is read back.
        SetWriters(QStringLiteral("dvd=%1,profile=0x1A,capacity=67108864,speed=1024").arg(Image()));
        ASSERT_TRUE(SavePhoto(Pictures("Holiday/album.jpg"), "2024:06:01 10:00:00", 1,
                              QSize(600, 600), true));
        ASSERT_TRUE(SavePhoto(Pictures("Holiday/view.jpg"), "2024:06:01 10:05:00", 2,
                              QSize(300, 300), true));
    }
};

TEST_F(VerifyFaultsTest, AByteChangedOnTheDiscDuringVerificationIsCaughtAndItsFileNamed)
{
    qint64 nFlipped = -1;
    RunProgram(
        [&]
        {
            OpenSourceItem(QStringLiteral("Holiday"));
            TickAll(Source());
            AddTicked(2);
            // The verifier reads the files in name order: album.jpg first, view.jpg last.
            m_answers.m_fnWhileVerifying = [&]
            {
                nFlipped = ImageOffset(Image(), QStringLiteral("/view.jpg"), 150000);
                EXPECT_TRUE(FlipByte(Image(), nFlipped)) << nFlipped;
            };
            Burn();
            ASSERT_GE(nFlipped, 0) << "the burn never showed its verification";
            EXPECT_EQ(m_answers.m_nBurnBarMax, 100);
            EXPECT_EQ(m_answers.m_notes,
                      QStringList{QStringLiteral("Burn process failed! The files you recorded may "
                                                 "not be usable.\nThe file \"\\view.jpg\" on the "
                                                 "disc does not match its source.")});
            // Not verified, so not counted as backed up: put back in, the disc leaves both
            // photos waiting to be burned again.
            CloseTray();
            EXPECT_EQ(Listed(Dest()), "album.jpg, view.jpg");
            EXPECT_FALSE(OnDisc(Dest(), QStringLiteral("album.jpg")));
            EXPECT_FALSE(OnDisc(Dest(), QStringLiteral("view.jpg")));
            EXPECT_TRUE(Enabled(IDC_BURN));
        });
    // The disc's own record agrees: the MD5 of view.jpg no longer matches its data.
    QByteArray report;
    EXPECT_FALSE(enginetest::XorrisoCheckMd5(Image(), &report));
    EXPECT_TRUE(report.contains("view.jpg")) << report.toStdString();
    EXPECT_FALSE(report.contains("album.jpg")) << report.toStdString();
}

} // namespace
