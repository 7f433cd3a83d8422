// A rewritable disc that holds another program's data is shown as unreadable and written only
// after the user agreed to erase it; media events that arrive while a burn runs change nothing.

#include "JourneyFixture.h"

#include "framework/AppMessages.h"
#include "os/DeviceEvents.h"
#include "os/StringTable.h"

#include <optional>

using namespace journey;

namespace
{

// What the window held when a media event it had been sent was handled.
struct WindowAtEvent
{
    bool bBurnDialog = false; // the progress dialog was still up
    bool bDiscLoading = false;
    bool bDestFilling = false;
    bool bDiscLoaded = false;
    bool bDiscUnreadable = false;
    int nBurnState = -1;
    QStringList compilation;
};

class ForeignDiscTest : public JourneyTest
{
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(SavePhoto(Pictures(QStringLiteral("Trip/photo%1.jpg").arg(i)),
                                  "2023:07:14 10:00:00", i + 1, QSize(320, 320), true));
    }

    // The photos of Trip ticked and added to the compilation.
    void AddTrip()
    {
        OpenSourceItem(QStringLiteral("Trip"));
        TickAll(Source());
        AddTicked(3);
    }

    WindowAtEvent Snapshot() const
    {
        WindowAtEvent at;
        at.bBurnDialog = g_pBurnDlg.load() != nullptr;
        at.bDiscLoading = m_pDlg->IsDiscLoading();
        at.bDestFilling = m_pDlg->IsDestFilling();
        at.bDiscLoaded = m_pDlg->GetDiscStatus().m_bDiscLoaded;
        at.bDiscUnreadable = m_pDlg->GetDiscStatus().m_bDiscUnreadable;
        at.nBurnState = m_pDlg->GetDiscStatus().m_nBurnState;
        at.compilation = Names(Dest());
        return at;
    }
};

TEST_F(ForeignDiscTest, AnotherProgramsDiscIsUnreadableAndKeptUntilTheUserAgreesToErase)
{
    // A DVD+RW with a UDF volume recognition sequence at block 16 and data after it.
    QByteArray foreign = enginetest::Noise(4 << 20, 77);
    foreign.replace(16 * 2048, 7, QByteArray("\0BEA01\1", 7));
    foreign.replace(17 * 2048, 7, QByteArray("\0NSR02\1", 7));
    enginetest::WriteFile(Image(), foreign);
    RunProgram(
        [&]
        {
            const DISC_STATUS& disc = m_pDlg->GetDiscStatus();
            EXPECT_TRUE(disc.m_bDiscUnreadable);
            EXPECT_FALSE(disc.m_bDiscLoaded);
            EXPECT_EQ(Dest()->GetItemCount(), 0) << Listed(Dest());
            // The disc's capacity, with the room it has once erased.
            EXPECT_EQ(m_pDlg->GetDiscCapacity(), 32768u);
            EXPECT_LT(m_pDlg->GetUsedOnDisc(), 64u);
            EXPECT_TRUE(m_answers.m_insertDisc.isEmpty());

            AddTrip();
            // No: nothing is written and the window is as before.
            m_answers.m_nMessageAnswer = IDNO;
            Click(IDC_BURN);
            ASSERT_EVENTUALLY(!m_answers.m_messages.isEmpty());
            Settle();
            EXPECT_EQ(m_answers.m_messages, QStringList{os::LoadResString(IDS_CONFIRM_ERASE)});
            EXPECT_EQ(m_answers.m_nLabelsAsked, 0);
            EXPECT_EQ(m_answers.m_nProgressRuns, 0);
            EXPECT_TRUE(m_answers.m_notes.isEmpty());
            EXPECT_TRUE(enginetest::ReadAll(Image()) == foreign)
                << "the other program's data changed";
            EXPECT_TRUE(Enabled(IDC_BURN));
            EXPECT_EQ(disc.m_nBurnState, 0);
            EXPECT_TRUE(disc.m_bDiscUnreadable);
            EXPECT_EQ(Dest()->GetItemCount(), 3) << Listed(Dest());

            // Yes: erased, then burned as the disc's first session.
            m_answers.m_nMessageAnswer = IDOK;
            Burn();
            EXPECT_EQ(m_answers.m_messages.size(), 2);
            EXPECT_EQ(m_answers.m_notes, QStringList{os::LoadResString(IDS_BURN_SUCCEEDED)});
            CloseTray();
            // The destination is filled again from the disc read back once the load is done.
            for (int i = 0; i < 3; ++i)
                EXPECT_EVENTUALLY(OnDisc(Dest(), QStringLiteral("photo%1.jpg").arg(i)))
                    << Listed(Dest());
        });
    QByteArray report;
    EXPECT_TRUE(enginetest::XorrisoCheckMd5(Image(), &report)) << report.toStdString();
    EXPECT_EQ(enginetest::XorrisoMd5s(Image()).size(), 3u);
}

TEST_F(ForeignDiscTest, MediaEventsWhileABurnRunsChangeNothing)
{
    // Slow enough that the burn and its verification are still running when the events arrive.
    SetWriters(QStringLiteral("dvd=%1,profile=0x1A,capacity=67108864,speed=1024").arg(Image()));
    std::vector<WindowAtEvent> seen;
    std::vector<int> trayResults;
    QPointer<CBurnProgress> pWatched;
    // Once the burn's bar and then the verification's bar move, the platform reports the
    // writer's medium removed and arrived, as udev or the poll of a real drive would, and the
    // user presses the emulated writer's eject.
    auto raise = [&]
    {
        const QString strDrive = brenix::GetDriveLetter(m_pDlg->GetDiscStatus().m_writer);
        const os::DEV_BROADCAST_VOLUME* pRecord = os::VolumeRecord(strDrive);
        PostMessage(m_pDlg, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE,
                    reinterpret_cast<LPARAM>(pRecord));
        PostMessage(m_pDlg, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(pRecord));
        trayResults.push_back(brenix::OpenTray(m_pDlg->GetDiscStatus().m_writer, true));
        // Queued behind the two events: what the window made of them.
        QMetaObject::invokeMethod(
            m_pDlg, [&] { seen.push_back(Snapshot()); }, Qt::QueuedConnection);
    };
    QTimer watch;
    QObject::connect(
        &watch, &QTimer::timeout,
        [&]
        {
            auto* pProgress = qobject_cast<CBurnProgress*>(QApplication::activeModalWidget());
            if (!pProgress || pProgress == pWatched)
                return;
            pWatched = pProgress;
            for (QProgressBar* pBar : {pProgress->GetBurnBar(), pProgress->GetVerifyBar()})
            {
                auto pRaised = std::make_shared<bool>(false);
                QObject::connect(pBar, &QProgressBar::valueChanged, pProgress,
                                 [&, pRaised](int nValue)
                                 {
                                     if (*pRaised || nValue <= 0 || nValue >= 100)
                                         return;
                                     *pRaised = true;
                                     raise();
                                 });
            }
        });
    watch.start(10);
    RunProgram(
        [&]
        {
            ASSERT_TRUE(m_pDlg->GetDiscStatus().m_bDiscLoaded);
            AddTrip();
            const QStringList compilation = Names(Dest());
            Burn();
            ASSERT_EQ(seen.size(), 2u) << "the events came during the burn and the verification";
            for (const WindowAtEvent& at : seen)
            {
                EXPECT_TRUE(at.bBurnDialog);
                EXPECT_EQ(at.nBurnState, 1);
                EXPECT_FALSE(at.bDiscLoading) << "the disc was read again during the burn";
                EXPECT_FALSE(at.bDestFilling) << "the destination was filled again";
                EXPECT_TRUE(at.bDiscLoaded);
                EXPECT_FALSE(at.bDiscUnreadable);
                EXPECT_EQ(at.compilation, compilation);
            }
            // The tray stays shut while the drive burns (busy) and is read back (locked).
            EXPECT_EQ(trayResults, (std::vector<int>{brenix::BX_ERR_BUSY, brenix::BX_ERR_LOCKED}));
            EXPECT_EQ(m_answers.m_notes, QStringList{os::LoadResString(IDS_BURN_SUCCEEDED)});
            EXPECT_TRUE(m_answers.m_messages.isEmpty())
                << m_answers.m_messages.join(" | ").toStdString();
            EXPECT_TRUE(m_answers.m_conflicts.isEmpty());
            EXPECT_EQ(m_answers.m_nVerifyBarMax, 100);
            // As after any burn: ejected, and read in again as on the disc once put back.
            EXPECT_FALSE(brenix::IsDiscPresent(m_pDlg->GetDiscStatus().m_writer));
            CloseTray();
            EXPECT_EQ(Names(Dest()), compilation);
            for (const QString& strName : compilation)
                EXPECT_TRUE(OnDisc(Dest(), strName)) << strName.toStdString();
        });
    QByteArray report;
    EXPECT_TRUE(enginetest::XorrisoCheckMd5(Image(), &report)) << report.toStdString();
    EXPECT_EQ(enginetest::XorrisoMd5s(Image()).size(), 3u);
}

} // namespace
