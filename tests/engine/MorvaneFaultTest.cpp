// What must never happen to a photo: cancelled, oversized and failing burns leave the disc as it
// was; damaged sectors are read as they are; erase follows the medium.

#include "EngineTestSupport.h"

#include <QStorageInfo>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace enginetest;

namespace
{

// The tests burn a known first session to a disc kept in an image file, then let the next
// operation go wrong or be refused, and check what the disc holds afterwards. BurnFirstSession and
// ExpectOnlyFirstSession frame many of them: one writes two photos, the other reads the disc back
// through Explore and CParseDisc and has xorriso check the same image independently. Where nothing
// may be written, the whole image is compared byte for byte instead. A test interferes through the
// answer function of its BurnLog, which runs inside the burn's status callback and so fixes the
// moment.
class FaultTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        // The 1 MiB disc has 512 blocks, few enough to run out of space with small files. The
        // DVD-R is the write-once medium that erase has to refuse.
        StartEngine({Writer{QStringLiteral("dvd"), MMC_MEDIUM_DVD_PLUS_RW, 64ULL << 20},
                     Writer{QStringLiteral("small"), MMC_MEDIUM_DVD_PLUS_RW, 1ULL << 20},
                     Writer{QStringLiteral("dvdr"), MMC_MEDIUM_DVD_R, 64ULL << 20},
                     Writer{QStringLiteral("dvdrw"), MMC_MEDIUM_DVD_RW, 64ULL << 20}});
    }

    // A first session of two photos in "first/".
    std::unique_ptr<CFileNode> BurnFirstSession(BX_DEVICE_TYPE dev)
    {
        WriteFile(SourcePath(QStringLiteral("first/a.jpg")), Noise(120000, 21));
        WriteFile(SourcePath(QStringLiteral("first/b.jpg")), Noise(7000, 22));
        auto pRoot = MakeRoot();
        AddLocal(pRoot.get(), SourcePath(QStringLiteral("first")));
        EXPECT_EQ(Burn(dev, pRoot.get(), QStringLiteral("first")), BX_OK);
        // The callers add new files to this tree and burn it again as the next session, so the two
        // photos are marked as being on the disc first.
        pRoot->SetOnDisc(true, true);
        return pRoot;
    }

    // A second session that had become visible would show as another label or a third file. The
    // ASSERTs leave only this helper; the calling test goes on after a failure here.
    void ExpectOnlyFirstSession(BX_DEVICE_TYPE dev, const QString& strImage)
    {
        DiscRead read = Explore(dev);
        ASSERT_EQ(read.nResult, BX_OK);
        EXPECT_EQ(read.strLabel, QStringLiteral("first"));
        ASSERT_EQ(read.files.size(), 2u);
        CParseDisc parser(nullptr);
        parser.Init(dev, -1);
        EXPECT_EQ(ReadBack(parser, read.files[QStringLiteral("first/a.jpg")]),
                  ReadAll(SourcePath(QStringLiteral("first/a.jpg"))));
        QByteArray report;
        EXPECT_TRUE(XorrisoCheckMd5(strImage, &report)) << report.toStdString();
        const std::map<QString, QString> md5s = XorrisoMd5s(strImage);
        EXPECT_EQ(md5s.size(), 2u);
    }
};

TEST_F(FaultTest, CancelledBurnKeepsEarlierSessionsAndTheDiscAppendable)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("dvd"));
    auto pRoot = BurnFirstSession(dev);
    DISC_FULL_INFO before;
    ASSERT_EQ(GetDiscInfo(dev, before), BX_OK);

    // The user cancels as soon as writing has started: every status call answers 0x61.
    WriteFile(SourcePath(QStringLiteral("second/big.mov")), Noise(12 << 20, 23));
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("second")));
    BurnLog log;
    bool bWriting = false;
    // The writing status itself is answered with 0 and only the calls after it with BX_ABORTED, so
    // the cancel arrives while the session is under way. The 12 MiB file gives the burn enough to
    // do for such calls to follow.
    log.answer = [&bWriting](const STATUS_CALLBACK_PARAM& param)
    {
        if (param.dwStatus == BX_STATUS_WRITING)
        {
            bWriting = true;
            return 0;
        }
        return bWriting ? BX_ABORTED : 0;
    };
    EXPECT_EQ(Burn(dev, pRoot.get(), QStringLiteral("second"), &log), BX_ABORTED);
    EXPECT_TRUE(bWriting);
    // A cancel is the user's wish and not an error: the error callback stays silent and the drive
    // reports no write error.
    EXPECT_TRUE(log.errors.empty());
    EXPECT_NE(GetErrorCode(dev), BX_ERR_WRITE);
    ExpectOnlyFirstSession(dev, ImagePath(QStringLiteral("dvd")));
    DISC_FULL_INFO after;
    ASSERT_EQ(GetDiscInfo(dev, after), BX_OK);
    EXPECT_EQ(+after.dwSessionCount, +before.dwSessionCount);
    // Status 1 is a disc that can still take a session; 0 would be blank and 2 complete.
    EXPECT_EQ(+after.byDiscStatus, 1);

    // Still appendable: the same compilation burns in full now.
    ASSERT_EQ(Burn(dev, pRoot.get(), QStringLiteral("second")), BX_OK);
    DiscRead read = Explore(dev);
    ASSERT_EQ(read.nResult, BX_OK);
    EXPECT_EQ(read.files.size(), 3u);
    CParseDisc parser(nullptr);
    parser.Init(dev, -1);
    // The file is read with the unit locked, so this covers reading under the lock as well.
    LockUnit(dev, true);
    EXPECT_EQ(ReadBack(parser, read.files[QStringLiteral("second/big.mov")]),
              ReadAll(SourcePath(QStringLiteral("second/big.mov"))));
    LockUnit(dev, false);
    EXPECT_TRUE(XorrisoCheckMd5(ImagePath(QStringLiteral("dvd"))));
}

TEST_F(FaultTest, AbortBurnFromAnotherThreadStopsTheBurn)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("dvd"));
    auto pRoot = BurnFirstSession(dev);
    WriteFile(SourcePath(QStringLiteral("second/big.mov")), Noise(12 << 20, 24));
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("second")));
    BurnLog log;
    std::thread aborter;
    Signal issued;
    std::atomic<bool> bWaitedForTheEnd = false;
    log.answer = [&](const STATUS_CALLBACK_PARAM& param)
    {
        // What the dialog's Cancel does once cancelling is allowed: AbortBurn on its own thread,
        // here followed by a wait for the burn's end. The writing starts once it is asked.
        if (param.dwStatus == BX_STATUS_WRITING)
        {
            aborter = std::thread(
                [&]
                {
                    // The first call does not wait for the burn, so issued can be set while the
                    // status callback is still running. If the callback waited for the second call
                    // instead, both would hang: the burn cannot end before its callback returns.
                    AbortBurn(0, dev, BX_ABORTED, false);
                    issued.Set();
                    AbortBurn(0, dev, BX_ABORTED, true);
                    bWaitedForTheEnd = true;
                });
            // Holding the callback until the abort is out makes the order certain. Otherwise the
            // burn might be finished before the new thread got to run.
            issued.WaitFor(1);
        }
        return 0;
    };
    EXPECT_EQ(Burn(dev, pRoot.get(), QStringLiteral("second"), &log), BX_ABORTED);
    // Without a writing status no thread was started, and join() on an empty thread throws.
    ASSERT_TRUE(aborter.joinable());
    aborter.join();
    EXPECT_TRUE(bWaitedForTheEnd);
    ExpectOnlyFirstSession(dev, ImagePath(QStringLiteral("dvd")));
}

TEST_F(FaultTest, FlippedByteIsReadBackAsItIsOnTheDisc)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("dvd"));
    BurnFirstSession(dev);
    DiscRead read = Explore(dev);
    ASSERT_EQ(read.nResult, BX_OK);
    CFileNode* pNode = read.files[QStringLiteral("first/a.jpg")];
    ASSERT_NE(pNode, nullptr);
    const QByteArray local = ReadAll(SourcePath(QStringLiteral("first/a.jpg")));

    // The location counts blocks of 2048 bytes. Byte 70001 is byte 369 of the file's block 34,
    // counted from 0. The cast comes before the multiplication so that a large location cannot
    // overflow 32 bits.
    const qint64 nAt = static_cast<qint64>(pNode->m_nLocation) * 2048 + 70001;
    {
        QFile image(ImagePath(QStringLiteral("dvd")));
        ASSERT_TRUE(image.open(QIODevice::ReadWrite));
        ASSERT_TRUE(image.seek(nAt));
        char ch = 0;
        ASSERT_TRUE(image.getChar(&ch));
        // Finding the local file's byte here proves that the offset really points into this photo
        // before anything is changed.
        EXPECT_EQ(ch, local[70001]);
        // getChar moved the position on by one, so the write needs a second seek. Flipping a
        // single bit makes sure the byte differs from the old one, and the file closes at the end
        // of the block, before the parser reads the disc.
        ASSERT_TRUE(image.seek(nAt));
        ASSERT_TRUE(image.putChar(static_cast<char>(ch ^ 0x10)));
    }

    CParseDisc parser(nullptr);
    ASSERT_EQ(parser.Init(dev, -1), BX_OK);
    int nResult = -1;
    const QByteArray back = ReadBack(parser, pNode, &nResult);
    // Reading succeeds although the content no longer matches its MD5: finding the damage is left
    // to whoever compares the bytes.
    EXPECT_EQ(nResult, BX_OK);
    ASSERT_EQ(back.size(), local.size());
    for (qsizetype i = 0; i < back.size(); ++i)
    {
        if (i == 70001)
            EXPECT_EQ(back[i], static_cast<char>(local[i] ^ 0x10));
        else if (back[i] != local[i])
            FAIL() << "unexpected difference at " << i;
    }
    // The recorded MD5 still names the original bytes, so xorriso sees the damage too.
    EXPECT_EQ(pNode->m_strOriginKey, Md5Hex(local));
    EXPECT_FALSE(XorrisoCheckMd5(ImagePath(QStringLiteral("dvd"))));
}

TEST_F(FaultTest, ReadsPiecesAtAnyOffsetAndStopsAtTheEnd)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("dvd"));
    // 65537 bytes are 32 full blocks and one byte, so the last block holds a single byte of the
    // file.
    WriteFile(SourcePath(QStringLiteral("p/odd.jpg")), Noise(65537, 25));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("p")));
    ASSERT_EQ(Burn(dev, pRoot.get(), QStringLiteral("p")), BX_OK);
    DiscRead read = Explore(dev);
    CFileNode* pNode = read.files[QStringLiteral("p/odd.jpg")];
    ASSERT_NE(pNode, nullptr);
    ASSERT_TRUE(pNode->HasExtentRecord());
    const QByteArray local = ReadAll(SourcePath(QStringLiteral("p/odd.jpg")));
    CParseDisc parser(nullptr);
    ASSERT_EQ(parser.Init(dev, -1), BX_OK);
    struct Case
    {
        DWORD nBytes;
        ULONGLONG nOffset;
        DWORD nExpected;
    };
    // A read is cut at the file's end: 2048 bytes from 65535 give 2. Starting at or beyond the end
    // is no error and gives 0 bytes. The offset need not lie on a block boundary, as 100 shows. An
    // offset of 1 << 40 cut down to 32 bits would be 0 and wrongly return data.
    const Case cases[] = {
        {65536, 0, 65536}, {2048, 65536, 1}, {4096, 100, 4096},
        {2048, 65535, 2},  {2048, 65537, 0}, {2048, 1ULL << 40, 0},
    };
    std::vector<char> buffer(65536);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nOffset);
        // 99 is not an expected count, so a Read that leaves the count alone is noticed.
        DWORD nGot = 99;
        ASSERT_EQ(parser.Read(pNode, buffer.data(), c.nBytes, c.nOffset, &nGot), BX_OK);
        ASSERT_EQ(nGot, c.nExpected);
        EXPECT_EQ(QByteArray(buffer.data(), nGot),
                  local.mid(static_cast<qsizetype>(c.nOffset), nGot));
    }
    DWORD nGot = 0;
    // Unlike the offset, the byte count has to be whole blocks, and 1000 is not. The root is
    // refused next because a folder has no data to read.
    EXPECT_EQ(parser.Read(pNode, buffer.data(), 1000, 0, &nGot), BX_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(parser.Read(read.pRoot.get(), buffer.data(), 2048, 0, &nGot),
              BX_ERR_INVALID_ARGUMENT);
    CParseDisc unready(nullptr);
    // Read before Init is an error of order, whatever the node. Init in turn refuses session 2 on
    // this disc of one session, where -1 is accepted.
    EXPECT_EQ(unready.Read(pNode, buffer.data(), 2048, 0, &nGot), BX_ERR_SEQUENCE);
    EXPECT_EQ(unready.Init(dev, 2), BX_ERR_INVALID_ARGUMENT);
}

TEST_F(FaultTest, SessionLargerThanTheFreeSpaceFailsBeforeWriting)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("small"));
    WriteFile(SourcePath(QStringLiteral("s/fits.jpg")), Noise(100000, 26));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("s")));
    ASSERT_EQ(Burn(dev, pRoot.get(), QStringLiteral("first")), BX_OK);
    pRoot->SetOnDisc(true, true);
    const QByteArray imageBefore = ReadAll(ImagePath(QStringLiteral("small")));
    DWORD dwFree = 0;
    ASSERT_EQ(GetFreeDiscSpace(dev, &dwFree, true), BX_OK);

    // The file takes exactly the free blocks, so its data alone would fit. The directories and
    // other structures of the session are what no longer does, and the check has to count them.
    WriteFile(SourcePath(QStringLiteral("t/too big.mov")), Noise(qsizetype(dwFree) * 2048, 27));
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("t")));
    BurnLog log;
    EXPECT_EQ(Burn(dev, pRoot.get(), QStringLiteral("second"), &log), BX_ERR_NO_SPACE);
    EXPECT_EQ(log.errors, std::vector<int>{BX_ERR_NO_SPACE});
    EXPECT_EQ(GetErrorCode(dev), BX_ERR_NO_SPACE);
    EXPECT_EQ(std::count(log.statuses.begin(), log.statuses.end(), BX_STATUS_WRITING), 0);
    EXPECT_EQ(ReadAll(ImagePath(QStringLiteral("small"))), imageBefore);
    DiscRead read = Explore(dev);
    EXPECT_EQ(read.strLabel, QStringLiteral("first"));
    EXPECT_EQ(read.files.size(), 1u);
}

TEST_F(FaultTest, BlankDiscTooSmallStaysBlank)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("small"));
    WriteFile(SourcePath(QStringLiteral("big.mov")), Noise(2 << 20, 28));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("big.mov")));
    EXPECT_EQ(Burn(dev, pRoot.get(), QStringLiteral("x")), BX_ERR_NO_SPACE);
    // 2 MiB cannot fit on the 1 MiB disc. The image stays at length 0, so not even the start of a
    // session was written.
    EXPECT_EQ(QFileInfo(ImagePath(QStringLiteral("small"))).size(), 0);
    DISC_FULL_INFO info;
    ASSERT_EQ(GetDiscInfo(dev, info), BX_OK);
    EXPECT_EQ(+info.byDiscStatus, 0);
}

TEST_F(FaultTest, SourceThatVanishedOrBecameUnreadableFailsTheBurn)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("dvd"));
    auto pRoot = BurnFirstSession(dev);
    const QByteArray imageBefore = ReadAll(ImagePath(QStringLiteral("dvd")));
    struct Case
    {
        const char* pszWhat;
        std::function<void(const QString&)> spoil;
    };
    std::vector<Case> cases = {
        {"deleted", [](const QString& strPath) { QFile::remove(strPath); }},
        {"replaced by a folder",
         [](const QString& strPath)
         {
             QFile::remove(strPath);
             QDir().mkpath(strPath);
         }},
        {"replaced by a pipe",
         [](const QString& strPath)
         {
             QFile::remove(strPath);
             ::mkfifo(QFile::encodeName(strPath).constData(), 0600);
         }},
    };
    if (::geteuid() != 0)
        cases.push_back({"unreadable", [](const QString& strPath)
                         { ::chmod(QFile::encodeName(strPath).constData(), 0); }});
    int nCase = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        const QString strFolder = QStringLiteral("second%1").arg(++nCase);
        const QString strVictim = SourcePath(strFolder + QStringLiteral("/victim.jpg"));
        WriteFile(SourcePath(strFolder + QStringLiteral("/fine.jpg")), Noise(30000, 30));
        WriteFile(strVictim, Noise(30000, 31));
        auto pCompilation = MakeRoot();
        AddLocal(pCompilation.get(), SourcePath(strFolder));
        // Init has run; the source goes bad before the session is made.
        AddBurnGroup(0);
        RemoveAllWriter(0);
        ASSERT_EQ(AddWriter(0, dev), BX_OK);
        ASSERT_EQ(PHOTO_MANAGER::Init(MakeVolumeInfo(QStringLiteral("second")),
                                      ZEL_FS_ISO_JOLIET_RR, false, QString(), QString(), -1, 1,
                                      true),
                  BX_OK);
        c.spoil(strVictim);
        BurnLog log;
        const int nResult = PHOTO_MANAGER::BurnProcess(
            false, 0, ZEL_WRITE_DEFAULT, -1, true, ZEL_TOC_DVD, false, false, pCompilation.get(),
            QString(), &BurnLog::OnStatus, &BurnLog::OnError, 2, 0, 0, true, &log);
        PHOTO_MANAGER::Deinit();
        EXPECT_EQ(nResult, BX_ERR_SOURCE);
        EXPECT_EQ(log.errors, std::vector<int>{BX_ERR_SOURCE});
        EXPECT_EQ(ReadAll(ImagePath(QStringLiteral("dvd"))), imageBefore);
    }
    ExpectOnlyFirstSession(dev, ImagePath(QStringLiteral("dvd")));
}

// Which of some files a reader has begun to read: inotify's access events come from read()
// alone, not from opening a file or looking at it.
class ReadWatch
{
public:
    // The watches keep the order of the paths, so an index into m_watches is an index into the
    // caller's list. A watch that could not be set stays in the list as -1, which IsValid looks
    // for. The descriptor must not block, since WaitForFirstRead reads it before it polls.
    explicit ReadWatch(const QStringList& paths) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const QString& strPath : paths)
            m_watches.push_back(
                ::inotify_add_watch(m_fd, QFile::encodeName(strPath).constData(), IN_ACCESS));
    }
    ~ReadWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The destructor closes the descriptor, and a copy would close it a second time.
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;

    bool IsValid() const
    {
        return m_fd >= 0 && std::find(m_watches.begin(), m_watches.end(), -1) == m_watches.end();
    }

    // The index of the first file read from, -1 when none was read within the time.
    int WaitForFirstRead(std::chrono::seconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            alignas(inotify_event) char buffer[4096];
            // Events queue up from the moment the watch is set, so a read that happened before
            // this call is found at once. With nothing queued, read returns -1 and the loop below
            // is skipped.
            const ssize_t nRead = ::read(m_fd, buffer, sizeof(buffer));
            for (ssize_t nAt = 0; nAt < nRead;)
            {
                const auto* pEvent = reinterpret_cast<const inotify_event*>(buffer + nAt);
                const auto it = std::find(m_watches.begin(), m_watches.end(), pEvent->wd);
                if ((pEvent->mask & IN_ACCESS) && it != m_watches.end())
                    return static_cast<int>(it - m_watches.begin());
                // Events vary in length: the header is followed by len further bytes, so stepping
                // by the header's size alone could land inside a name.
                nAt += static_cast<ssize_t>(sizeof(inotify_event) + pEvent->len);
            }
            // What is left is worked out anew on each pass, so waking up for other events does not
            // extend the wait beyond the timeout.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return -1;
            pollfd fd = {m_fd, POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left.count()));
        }
    }

private:
    int m_fd;
    std::vector<int> m_watches;
};

// A new file that changes while its session is made, at a point of the reading that the case
// fixes rather than the machine's speed.
struct SourceChange
{
    const char* pszName;
    // The status call that changes the file: 13 before the drive takes any data, 10 once the
    // whole session went to the drive.
    DWORD dwWhen;
    // Either is for changes made when both files have gone to the drive, where it makes no
    // difference which one is hit.
    enum class Pick
    {
        Either,
        FirstRead,  // the file the image writer reads from first
        NotYetRead, // the other one: the writer cannot get to it while the drive takes nothing
    } pick;
    std::function<void(const QString&)> change;
};

void PrintTo(const SourceChange& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

class SourceChangeTest : public FaultTest, public ::testing::WithParamInterface<SourceChange>
{
};

TEST_P(SourceChangeTest, FailsTheBurnAndLeavesTheDisc)
{
    const SourceChange& c = GetParam();
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("dvd"));
    auto pRoot = BurnFirstSession(dev);
    // Each far larger than the buffers between the image writer and the drive, which takes
    // nothing before the status call of writing has returned: then the writer can be inside
    // one of them at most, and has not finished it.
    const QStringList files = {SourcePath(QStringLiteral("second/a.mov")),
                               SourcePath(QStringLiteral("second/b.mov"))};
    WriteFile(files[0], Noise(20 << 20, 35));
    WriteFile(files[1], Noise(20 << 20, 36));
    // An old modification time, so that a rewrite now shows in it whatever the clock's grain.
    for (const QString& strPath : files)
    {
        // UTIME_OMIT leaves the access time alone; only the modification time is put far into the
        // past.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(strPath).constData(), times, 0), 0);
    }
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("second")));

    // Set up after AddLocal, so that reads made while the tree is built cannot pass for the image
    // writer's.
    ReadWatch watch(files);
    ASSERT_TRUE(watch.IsValid());
    BurnLog log;
    bool bChanged = false;
    log.answer = [&](const STATUS_CALLBACK_PARAM& param)
    {
        // The status may be reported more than once, but the file is changed only the first time.
        if (param.dwStatus != c.dwWhen || bChanged)
            return 0;
        bChanged = true;
        int nVictim = 0;
        if (c.pick != SourceChange::Pick::Either)
        {
            const int nFirst = watch.WaitForFirstRead(std::chrono::seconds(60));
            // EXPECT and not ASSERT, because ASSERT returns nothing and this lambda has to return
            // an answer. If no read is seen within 60 seconds the test fails, but file 0 is still
            // changed so that the burn can run to its end.
            EXPECT_GE(nFirst, 0) << "the image writer read neither file";
            if (nFirst >= 0)
                nVictim = c.pick == SourceChange::Pick::FirstRead ? nFirst : 1 - nFirst;
        }
        c.change(files[nVictim]);
        return 0;
    };
    const int nResult = Burn(dev, pRoot.get(), QStringLiteral("second"), &log);
    EXPECT_TRUE(bChanged);
    // This holds for the late changes too: with the whole session already on its way to the drive,
    // the burn still has to notice the change and must not report itself finished.
    EXPECT_EQ(nResult, BX_ERR_SOURCE);
    EXPECT_EQ(log.errors, std::vector<int>{BX_ERR_SOURCE});
    EXPECT_EQ(GetErrorCode(dev), BX_ERR_SOURCE);
    EXPECT_EQ(std::count(log.statuses.begin(), log.statuses.end(), BX_STATUS_FINISHED), 0);
    ExpectOnlyFirstSession(dev, ImagePath(QStringLiteral("dvd")));

    // With the files left alone the disc takes the session.
    WriteFile(files[0], Noise(2 << 20, 37));
    WriteFile(files[1], Noise(1 << 20, 38));
    auto pAgain = MakeRoot();
    AddLocal(pAgain.get(), SourcePath(QStringLiteral("second")));
    ASSERT_EQ(Burn(dev, pAgain.get(), QStringLiteral("again")), BX_OK);
    DiscRead read = Explore(dev);
    // The new compilation holds only the two files of second/. The other two are the first
    // session's photos, which the disc still shows.
    EXPECT_EQ(read.files.size(), 4u);
    EXPECT_TRUE(XorrisoCheckMd5(ImagePath(QStringLiteral("dvd"))));
}

void Shrink(const QString& strPath)
{
    // 1000 bytes of 20 MiB remain, so the writer runs out of data long before the size the file
    // had when it was added.
    EXPECT_TRUE(QFile::resize(strPath, 1000));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceChangeTest,
    ::testing::Values(SourceChange{"ShrinksBeforeItIsRead", BX_STATUS_WRITING,
                                   SourceChange::Pick::NotYetRead, &Shrink},
                      SourceChange{"ShrinksWhenPartOfItWasRead", BX_STATUS_WRITING,
                                   SourceChange::Pick::FirstRead, &Shrink},
                      SourceChange{"ShrinksOnceItWasWritten", BX_STATUS_CLOSING,
                                   SourceChange::Pick::Either, &Shrink},
                      SourceChange{"GrowsOnceItWasWritten", BX_STATUS_CLOSING,
                                   SourceChange::Pick::Either,
                                   [](const QString& strPath)
                                   {
                                       QFile file(strPath);
                                       ASSERT_TRUE(file.open(QIODevice::Append));
                                       EXPECT_EQ(file.write(Noise(1000, 39)), 1000);
                                   }},
                      SourceChange{"RewrittenInPlaceOnceItWasWritten", BX_STATUS_CLOSING,
                                   SourceChange::Pick::Either,
                                   [](const QString& strPath)
                                   {
                                       // ReadWrite opens the file without truncating it, so its
                                       // size stays the same and a check of the size alone would
                                       // miss the change.
                                       QFile file(strPath);
                                       ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                       EXPECT_EQ(file.write(Noise(1000, 40)), 1000);
                                   }}),
    [](const ::testing::TestParamInfo<SourceChange>& info)
    { return std::string(info.param.pszName); });

TEST_F(FaultTest, NamesThatCannotBeRecordedFailBeforeWriting)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("dvd"));
    auto pRoot = BurnFirstSession(dev);
    const QByteArray imageBefore = ReadAll(ImagePath(QStringLiteral("dvd")));
    WriteFile(SourcePath(QStringLiteral("n/photo.jpg")), Noise(1000, 32));
    // The limit is on bytes and not on characters: the third name has only 160 characters but
    // takes 200 + 60 = 260 bytes. An empty name and ".." are refused although they are short
    // enough.
    const QString names[] = {QStringLiteral("a/b.jpg"), QString(300, QLatin1Char('x')),
                             QString(100, QChar(0x00E9)) /* 200 bytes as UTF-8 */ +
                                 QString(60, QLatin1Char('y')),
                             QString(), QStringLiteral("..")};
    for (const QString& strName : names)
    {
        SCOPED_TRACE(strName.toStdString());
        auto pCompilation = MakeRoot();
        CFileNode* pNode = AddLocal(pCompilation.get(), SourcePath(QStringLiteral("n/photo.jpg")));
        // The node is renamed after it was added, since a local file could not have names such as
        // "a/b.jpg" or "..".
        pNode->m_strName = strName;
        EXPECT_EQ(Burn(dev, pCompilation.get(), QStringLiteral("bad")), BX_ERR_NAME);
        EXPECT_EQ(ReadAll(ImagePath(QStringLiteral("dvd"))), imageBefore);
    }
    // A folder where the disc has a file of that name is refused, not replaced.
    pRoot->SetOnDisc(true, true);
    auto pCompilation = MakeRoot();
    auto pFolder = std::make_unique<CFileNode>(1);
    pFolder->m_strName = QStringLiteral("first");
    pFolder->m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
    // The plain pointer is taken before release() empties the unique_ptr; from then on the node
    // belongs to the compilation's list. Its parent is set by hand, as the list does not do that
    // here.
    CFileNode* pFirst = pFolder.get();
    pCompilation->GetFolder(true)->m_children.AddTail(pFolder.release());
    pFirst->m_pParent = pCompilation.get();
    // The folder n is added and then called a.jpg, which makes it first/a.jpg, the path of a photo
    // on the disc.
    CFileNode* pClash = AddLocal(pFirst, SourcePath(QStringLiteral("n")));
    pClash->m_strName = QStringLiteral("a.jpg");
    EXPECT_EQ(Burn(dev, pCompilation.get(), QStringLiteral("bad")), BX_ERR_NAME);
    EXPECT_EQ(ReadAll(ImagePath(QStringLiteral("dvd"))), imageBefore);
}

TEST_F(FaultTest, EraseMakesRewritableDiscsBlank)
{
    struct Case
    {
        const char* pszWriter;
        DWORD dwFlagsIn;
        bool bBlankCheck;
    };
    // The DVD+RW is announced by the caller's flag and comes back without the blank check; the
    // DVD-RW starts with no flags and has the check set by EraseDisc.
    const Case cases[] = {{"dvd", ERASE_FLAG_PLUS_RW, false}, {"dvdrw", 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszWriter);
        const BX_DEVICE_TYPE dev = Device(QString::fromLatin1(c.pszWriter));
        BurnFirstSession(dev);
        EraseLog log;
        ERASE_INFO info;
        info.pfnStarted = &EraseLog::OnStarted;
        info.pfnFinished = &EraseLog::OnFinished;
        info.pContext = &log;
        info.dwFlags = c.dwFlagsIn;
        ASSERT_EQ(EraseDisc(dev, ZEL_ERASE_FAST, info), BX_OK);
        EXPECT_GT(info.dwSeconds, 0u);
        EXPECT_EQ((info.dwFlags & ERASE_FLAG_CHECK_BLANK) != 0, c.bBlankCheck);
        // The end of the erase is reported through the callback, so the test waits for it before
        // it reads the results and looks at the disc.
        ASSERT_TRUE(log.finished.WaitFor(1));
        EXPECT_EQ(log.started.Count(), 1);
        EXPECT_EQ(log.nStartResult, BX_OK);
        EXPECT_EQ(log.nFinishResult, BX_OK);

        EXPECT_EQ(TestUnitReady(dev), BX_OK);
        MMC_DISC_INFO mmc;
        ASSERT_EQ(GetDiscInfo(dev, mmc), BX_OK);
        EXPECT_EQ(mmc.DiscStatus(), 0);
        DISC_FULL_INFO full;
        ASSERT_EQ(GetDiscInfo(dev, full), BX_OK);
        EXPECT_EQ(+full.dwRecordedBlocks, 0u);
        // With nothing recorded, everything from the next writable block up to the capacity is
        // free.
        EXPECT_EQ(+full.dwFreeBlocks, +full.dwCapacity - +full.dwNextWritable);
        DiscRead read = Explore(dev);
        EXPECT_EQ(read.nResult, BX_OK);
        EXPECT_TRUE(read.files.empty());
        const XorrisoToc toc = ReadXorrisoToc(ImagePath(QString::fromLatin1(c.pszWriter)));
        EXPECT_TRUE(toc.bBlank) << toc.text.toStdString();

        // A blank disc takes a new first session.
        WriteFile(SourcePath(QStringLiteral("again.jpg")), Noise(5000, 33));
        auto pRoot = MakeRoot();
        AddLocal(pRoot.get(), SourcePath(QStringLiteral("again.jpg")));
        ASSERT_EQ(Burn(dev, pRoot.get(), QStringLiteral("again")), BX_OK);
        EXPECT_EQ(Explore(dev).files.size(), 1u);
    }
}

TEST_F(FaultTest, EraseOfWriteOnceDiscIsRefused)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("dvdr"));
    BurnFirstSession(dev);
    const QByteArray imageBefore = ReadAll(ImagePath(QStringLiteral("dvdr")));
    EraseLog log;
    ERASE_INFO info;
    info.pfnStarted = &EraseLog::OnStarted;
    info.pfnFinished = &EraseLog::OnFinished;
    info.pContext = &log;
    EXPECT_FALSE(IsCurrentRecordable(dev));
    EXPECT_EQ(EraseDisc(dev, ZEL_ERASE_FAST, info), BX_ERR_NOT_ERASABLE);
    // The refusal comes before the erase begins, so not even the started callback runs.
    EXPECT_EQ(log.started.Count(), 0);
    EXPECT_EQ(ReadAll(ImagePath(QStringLiteral("dvdr"))), imageBefore);
    ExpectOnlyFirstSession(dev, ImagePath(QStringLiteral("dvdr")));
}

TEST_F(FaultTest, FullWriteOnceDiscTakesNoFurtherSession)
{
    // Learn how far the first session reaches, then give a write-once disc just that room.
    const BX_DEVICE_TYPE probe = Device(QStringLiteral("dvd"));
    BurnFirstSession(probe);
    DISC_FULL_INFO probed;
    ASSERT_EQ(GetDiscInfo(probe, probed), BX_OK);
    // The engine is shut down so that it can start again with other writers, and the fixture's
    // flag is cleared to match.
    Deinit();
    m_bStarted = false;
    // The capacity is the next writable block times 2048. BurnFirstSession writes files of the
    // same sizes each time, so its session fills these discs exactly and leaves 0 blocks free.
    StartEngine({Writer{QStringLiteral("full"), MMC_MEDIUM_DVD_R,
                        static_cast<ULONGLONG>(probed.dwNextWritable) * 2048},
                 Writer{QStringLiteral("fullrw"), MMC_MEDIUM_DVD_PLUS_RW,
                        static_cast<ULONGLONG>(probed.dwNextWritable) * 2048}});

    for (const char* pszWriter : {"full", "fullrw"})
    {
        SCOPED_TRACE(pszWriter);
        const BX_DEVICE_TYPE dev = Device(QString::fromLatin1(pszWriter));
        const bool bWriteOnce = QByteArray(pszWriter) == "full";
        auto pRoot = BurnFirstSession(dev);
        DISC_FULL_INFO info;
        ASSERT_EQ(GetDiscInfo(dev, info), BX_OK);
        EXPECT_EQ(+info.dwFreeBlocks, 0u);
        // Without room left the write-once disc counts as complete (2), while the rewritable one
        // stays appendable (1). That is why the next burn fails differently: the first disc takes
        // no session at all, the second merely lacks the space.
        EXPECT_EQ(+info.byDiscStatus, bWriteOnce ? 2 : 1);
        const QByteArray imageBefore = ReadAll(ImagePath(QString::fromLatin1(pszWriter)));
        WriteFile(SourcePath(QStringLiteral("more.jpg")), Noise(1000, 34));
        AddLocal(pRoot.get(), SourcePath(QStringLiteral("more.jpg")));
        EXPECT_EQ(Burn(dev, pRoot.get(), QStringLiteral("more")),
                  bWriteOnce ? BX_ERR_DISC_FULL : BX_ERR_NO_SPACE);
        EXPECT_EQ(ReadAll(ImagePath(QString::fromLatin1(pszWriter))), imageBefore);
    }
}

} // namespace
