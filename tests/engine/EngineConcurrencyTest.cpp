// The engine called from several threads at once, as the window, the disc-load and marking
// workers and the burn and verification threads do: operations on one drive are serialized,
// queries during a burn answer at once, nothing is lost or corrupted.

#include "EngineTestSupport.h"

#include <atomic>
#include <thread>

using namespace enginetest;

namespace
{

class ConcurrencyTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        StartEngine({Writer{QStringLiteral("burner"), 0x1A, 256ULL << 20},
                     Writer{QStringLiteral("reader"), 0x1A, 64ULL << 20},
                     Writer{QStringLiteral("tray"), 0x11, 64ULL << 20}});
    }
};

TEST_F(ConcurrencyTest, BurnsQueriesReadsAndTraysAtOnce)
{
    const BX_DEVICE_TYPE burner = Device(QStringLiteral("burner"));
    const BX_DEVICE_TYPE reader = Device(QStringLiteral("reader"));
    const BX_DEVICE_TYPE tray = Device(QStringLiteral("tray"));

    // The reader's disc, burned before the threads start.
    for (int i = 0; i < 20; ++i)
        WriteFile(SourcePath(QStringLiteral("r/%1.jpg").arg(i)), Noise(20000 + i, 200 + i));
    auto pReaderRoot = MakeRoot();
    AddLocal(pReaderRoot.get(), SourcePath(QStringLiteral("r")));
    ASSERT_EQ(Burn(reader, pReaderRoot.get(), QStringLiteral("reader")), BX_OK);

    constexpr int kSessions = 4;
    for (int s = 0; s < kSessions; ++s)
        for (int i = 0; i < 5; ++i)
            WriteFile(SourcePath(QStringLiteral("b%1/%2.jpg").arg(s).arg(i)),
                      Noise(400000 + i, 300 + s * 10 + i));

    std::atomic<bool> bDone = false;
    std::atomic<int> nBadAnswers = 0;
    std::atomic<int> nQueries = 0;
    auto expectIn = [&nBadAnswers](int nValue, std::initializer_list<int> allowed)
    {
        for (int n : allowed)
            if (n == nValue)
                return;
        ++nBadAnswers;
    };

    // Burn thread: sessions one after the other, locked around each burn as the burn job does;
    // locked all along besides, so that the tray requests below never open it.
    ASSERT_EQ(LockUnit(burner, true), BX_OK);
    std::thread burnThread(
        [&]
        {
            auto pRoot = MakeRoot();
            for (int s = 0; s < kSessions; ++s)
            {
                LockUnit(burner, true);
                AddLocal(pRoot.get(), SourcePath(QStringLiteral("b%1").arg(s)));
                EXPECT_EQ(Burn(burner, pRoot.get(), QStringLiteral("s%1").arg(s)), BX_OK);
                pRoot->SetOnDisc(true, true);
                LockUnit(burner, false);
            }
            bDone = true;
        });

    // The window and the device-event poll asking about the burner all the time.
    std::thread pollThread(
        [&]
        {
            while (!bDone)
            {
                expectIn(TestUnitReady(burner), {BX_OK, BX_NOT_READY});
                if (!IsDiscPresent(burner))
                    ++nBadAnswers;
                DISC_FULL_INFO info;
                expectIn(GetDiscInfo(burner, info), {BX_OK, BX_NOT_READY});
                if (GetTotalDiscCapacity(burner) != (256u << 20) / 2048)
                    ++nBadAnswers;
                expectIn(static_cast<int>(GetMediumType(burner)), {MMC_MEDIUM_DVD_PLUS_RW});
                expectIn(OpenTray(burner, true), {BX_ERR_BUSY, BX_ERR_LOCKED});
                GetErrorCode(burner);
                ++nQueries;
            }
        });

    // A disc-load worker and a verification reading the other writer over and over.
    auto readLoop = [&]
    {
        const QByteArray first = ReadAll(SourcePath(QStringLiteral("r/0.jpg")));
        while (!bDone)
        {
            DiscRead read = Explore(reader);
            if (read.nResult != BX_OK || read.files.size() != 20)
            {
                ++nBadAnswers;
                continue;
            }
            CParseDisc parser(nullptr);
            parser.Init(reader, -1);
            if (ReadBack(parser, read.files[QStringLiteral("r/0.jpg")]) != first)
                ++nBadAnswers;
        }
    };
    std::thread readThread1(readLoop);
    std::thread readThread2(readLoop);

    // Someone playing with a third writer's tray and lock.
    Signal events;
    SetMediaEventCallback([](void* pContext, BX_DEVICE_TYPE, bool)
                          { static_cast<Signal*>(pContext)->Set(); },
                          &events);
    std::thread trayThread(
        [&]
        {
            int nToggles = 0;
            while (!bDone)
            {
                expectIn(OpenTray(tray, true), {BX_OK, BX_ERR_LOCKED});
                ++nToggles;
                LockUnit(tray, true);
                expectIn(TestUnitReady(tray), {BX_OK, BX_NO_MEDIUM});
                LockUnit(tray, false);
            }
            EXPECT_GT(nToggles, 0);
        });

    burnThread.join();
    pollThread.join();
    LockUnit(burner, false);
    readThread1.join();
    readThread2.join();
    trayThread.join();
    SetMediaEventCallback(nullptr, nullptr);

    EXPECT_EQ(nBadAnswers.load(), 0);
    EXPECT_GT(nQueries.load(), 0);
    EXPECT_GT(events.Count(), 0);

    DiscRead read = Explore(burner);
    ASSERT_EQ(read.nResult, BX_OK);
    EXPECT_EQ(read.files.size(), static_cast<size_t>(kSessions * 5));
    EXPECT_TRUE(XorrisoCheckMd5(ImagePath(QStringLiteral("burner"))));
    DISC_FULL_INFO info;
    ASSERT_EQ(GetDiscInfo(burner, info), BX_OK);
    EXPECT_EQ(+info.dwSessionCount, static_cast<DWORD>(kSessions));
}

TEST_F(ConcurrencyTest, SecondBurnOnABusyDriveIsRefusedAndDeinitStopsABurn)
{
    const BX_DEVICE_TYPE burner = Device(QStringLiteral("burner"));
    WriteFile(SourcePath(QStringLiteral("big/movie.mov")), Noise(24 << 20, 9));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("big")));

    // While the first burn writes, a second burn on the same drive is told it is busy.
    BurnLog log;
    int nSecond = -1;
    bool bTried = false;
    log.answer = [&](const STATUS_CALLBACK_PARAM& param)
    {
        if (param.dwStatus == BX_STATUS_WRITING && !bTried)
        {
            bTried = true;
            std::thread other(
                [&]
                {
                    auto pOther = MakeRoot();
                    AddLocal(pOther.get(), SourcePath(QStringLiteral("big")));
                    // A burn of its own on this thread, without the shared group.
                    PHOTO_MANAGER::Init(MakeVolumeInfo(QStringLiteral("x")), ZEL_FS_ISO_JOLIET_RR,
                                        false, QString(), QString(), -1, 1, true);
                    AddBurnGroup(7);
                    AddWriter(7, burner);
                    nSecond = PHOTO_MANAGER::BurnProcess(
                        false, 7, ZEL_WRITE_DEFAULT, -1, true, ZEL_TOC_DVD, false, false,
                        pOther.get(), QString(), nullptr, nullptr, 1, 0, 0, false);
                    PHOTO_MANAGER::Deinit();
                    RemoveBurnGroup(7);
                });
            other.join();
            return BX_ABORTED;
        }
        return 0;
    };
    EXPECT_EQ(Burn(burner, pRoot.get(), QStringLiteral("first"), &log), BX_ABORTED);
    EXPECT_EQ(nSecond, BX_ERR_BUSY);

    // Deinit while a burn runs on another thread: the burn stops, Deinit waits for it.
    std::atomic<int> nResult = -1;
    Signal writing;
    std::thread burnThread(
        [&]
        {
            BurnLog threadLog;
            threadLog.answer = [&writing](const STATUS_CALLBACK_PARAM& param)
            {
                if (param.dwStatus == BX_STATUS_WRITING)
                    writing.Set();
                return 0;
            };
            nResult = Burn(burner, pRoot.get(), QStringLiteral("second"), &threadLog);
        });
    ASSERT_TRUE(writing.WaitFor(1));
    EXPECT_EQ(Deinit(), BX_OK);
    m_bStarted = false;
    burnThread.join();
    EXPECT_NE(nResult.load(), BX_OK);
    EXPECT_EQ(GetDeviceCount(), 0);
}

} // namespace
