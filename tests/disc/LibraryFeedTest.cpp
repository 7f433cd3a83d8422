// The library fed by the disc controller on emulated writers, with no window: discs burned, read
// back, checked and erased, each told to a library in a temporary folder; the records every
// session carries, from which a lost library is rebuilt.

#include "CBurnJob.h"
#include "CDiscController.h"
#include "CDiscJobHandler.h"
#include "engine/EngineTestSupport.h"
#include "library/CDiscLibrary.h"
#include "LibraryThumbnail.h"
#include "RecoverySetting.h"
#include "library/DiscRecords.h"
#include "media/CompilationTree.h"
#include "morvane/LumarchFolder.h"
#include "media/ContentKeyCache.h"
#include "support/EventWait.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>

#include <condition_variable>
#include <gtest/gtest.h>

using namespace enginetest;

namespace
{

// Says yes to everything, names the disc as told and erases for real.
class CFeedHandler : public CDiscJobHandler
{
public:
    bool CheckSources(CFileNode*) override { return true; }
    void InsertDisc(BX_DEVICE_TYPE, InsertDiscMode) override {}
    bool ConfirmEraseFirst() override { return true; }
    bool EraseDisc(BX_DEVICE_TYPE dev) override { return EraseNow(dev); }
    bool AskDiscName(QString& strName) override
    {
        strName = m_strName;
        return true;
    }
    bool ConfirmCancel(UINT) override { return false; }
    RestoreConflict AskRestoreConflict(const QString&, const QString&, bool*) override
    {
        return RestoreConflict::Skip;
    }
    void WatchJob(CDiscJob& job) override
    {
        QEventLoop loop;
        QObject::connect(&job, &CDiscJob::finished, &loop, &QEventLoop::quit);
        if (job.Start())
            loop.exec();
    }
    void ShowBurnOutcome(BX_DEVICE_TYPE, int, const QString&) override {}

    QString m_strName = QStringLiteral("Disc");
};

// A library request answered, waited for in an event loop.
template <class T, class F>
std::optional<T> Ask(F fnRequest)
{
    QEventLoop loop;
    std::optional<T> result;
    bool bAnswered = false;
    fnRequest(&loop,
              [&](bool bOk, const T& value)
              {
                  if (bOk)
                      result = value;
                  bAnswered = true;
                  loop.quit();
              });
    if (!bAnswered)
        loop.exec();
    return result;
}

QString Md5(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

class LibraryFeedTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        StartEngine({Writer{QStringLiteral("dvd1")}, Writer{QStringLiteral("dvd2")},
                     Writer{QStringLiteral("small"), MMC_MEDIUM_DVD_PLUS_RW, 4ull * 1024 * 1024}});
        for (int i = 0; i < 3; ++i)
            WriteFile(SourcePath(QStringLiteral("Pictures/p%1.jpg").arg(i)),
                      Noise(5000 + i, i + 1));
        // Where lumarch-check finds the library too.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
        m_strLibrary = CDiscLibrary::DefaultPath();
        ASSERT_TRUE(m_strLibrary.startsWith(m_dir.path()));
        OpenLibrary();
    }
    void TearDown() override
    {
        CloseLibrary();
        EngineFixture::TearDown();
    }

    void OpenLibrary()
    {
        m_pLibrary = std::make_unique<CDiscLibrary>(m_strLibrary, 2000, 0);
        m_pCompilation = MakeRoot();
        m_pDisc = std::make_unique<CDiscController>(m_pCompilation.get(), m_keys);
        m_pDisc->SetLibrary(m_pLibrary.get());
        QObject::connect(m_pDisc.get(), &CDiscController::discRead, [this] { ++m_nReads; });
        ASSERT_EQ(m_pDisc->EnumerateWriters().size(), 3u);
    }
    void CloseLibrary()
    {
        m_pDisc.reset();
        m_pLibrary.reset();
    }

    // Reads the chosen writer's disc and lets the library take it.
    void Load()
    {
        const int nReads = m_nReads;
        m_pDisc->StartDiscLoad();
        ASSERT_EVENTUALLY(m_nReads > nReads && !m_pDisc->IsLoading());
        Settle();
    }
    // The writer nItem is chosen and its disc read in.
    void Choose(int nItem)
    {
        const int nReads = m_nReads;
        if (m_pDisc->ChooseWriter(nItem))
        {
            ASSERT_EVENTUALLY(m_nReads > nReads && !m_pDisc->IsLoading());
            Settle();
        }
        else if (!m_pDisc->GetStatus().m_bDiscLoaded)
            Load();
    }
    // The disc taken out and put back: read in again.
    void Reinsert()
    {
        ASSERT_EQ(OpenTray(m_pDisc->GetWriter(), true), BX_OK);
        ASSERT_EQ(OpenTray(m_pDisc->GetWriter(), false), BX_OK);
        const int nReads = m_nReads;
        m_pDisc->MediaChanged();
        ASSERT_EVENTUALLY(m_nReads > nReads && !m_pDisc->IsLoading());
        Settle();
    }
    // Every request made so far is answered.
    void Settle() { ListDiscs(); }
    // The disc on writer strWriter (read in first) gets the files strRel of the source as a new
    // session named strName, and is put back and read in again.
    void BurnOn(const QString& strWriter, const QStringList& rels, const QString& strName)
    {
        Choose(strWriter == QStringLiteral("dvd1") ? 0 : 1);
        for (const QString& strRel : rels)
            AddLocal(m_pCompilation.get(), SourcePath(strRel));
        CFeedHandler handler;
        handler.m_strName = strName;
        ASSERT_EQ(m_pDisc->Burn(true, handler), CBurnJob::OUTCOME_SUCCESS);
        Settle();
        ASSERT_EQ(OpenTray(m_pDisc->GetWriter(), false), BX_OK);
        m_pDisc->MediaChanged();
        const int nReads = m_nReads;
        ASSERT_EVENTUALLY(m_nReads > nReads && !m_pDisc->IsLoading());
        // A disc just burned is read on the removal it causes: read the one put back too.
        if (!m_pDisc->GetStatus().m_bDiscLoaded)
            Load();
        Settle();
    }

    std::vector<LIB_DISC_SUMMARY> ListDiscs()
    {
        return Ask<std::vector<LIB_DISC_SUMMARY>>([this](QObject* pContext, auto fnAnswer)
                                                  { m_pLibrary->ListDiscs(pContext, fnAnswer); })
            .value_or(std::vector<LIB_DISC_SUMMARY>());
    }
    std::optional<LIB_DISC_CONTENT> Disc(const QString& strId)
    {
        return Ask<LIB_DISC_CONTENT>([&](QObject* pContext, auto fnAnswer)
                                     { m_pLibrary->Disc(strId, pContext, fnAnswer); });
    }
    // How many discs hold the source file strRel's content.
    size_t DiscsHolding(const QString& strRel)
    {
        const QByteArray bytes = ReadAll(SourcePath(strRel));
        const std::optional<LIB_PLACES_ANSWER> answer = Ask<LIB_PLACES_ANSWER>(
            [&](QObject* pContext, auto fnAnswer)
            {
                m_pLibrary->FindPlaces({LIB_CONTENT_QUERY{ULONGLONG(bytes.size()), Md5(bytes)}},
                                       pContext, fnAnswer);
            });
        return answer ? answer->places.at(0).discs.size() : 0;
    }
    const LIB_DISC_SUMMARY* Find(const std::vector<LIB_DISC_SUMMARY>& discs,
                                 const QString& strLabel)
    {
        for (const LIB_DISC_SUMMARY& summary : discs)
        {
            if (summary.disc.strLabel == strLabel)
                return &summary;
        }
        return nullptr;
    }

    QString m_strLibrary;
    ContentKeyCache m_keys;
    std::unique_ptr<CDiscLibrary> m_pLibrary;
    std::unique_ptr<CFileNode> m_pCompilation;
    std::unique_ptr<CDiscController> m_pDisc;
    int m_nReads = 0;
};

// Two discs from one folder, the second over two sessions: each with its files, their MD5s and
// its sessions; the first read in again stays one disc.
TEST_F(LibraryFeedTest, BurnedDiscsAreKnownWithTheirFilesAndComeBackAsThemselves)
{
    BurnOn(QStringLiteral("dvd1"),
           {QStringLiteral("Pictures/p0.jpg"), QStringLiteral("Pictures/p1.jpg")},
           QStringLiteral("Holidays"));
    BurnOn(QStringLiteral("dvd2"), {QStringLiteral("Pictures/p1.jpg")}, QStringLiteral("Backup 7"));
    BurnOn(QStringLiteral("dvd2"), {QStringLiteral("Pictures/p2.jpg")}, QStringLiteral("Backup 7"));

    std::vector<LIB_DISC_SUMMARY> discs = ListDiscs();
    ASSERT_EQ(discs.size(), 2u);
    const LIB_DISC_SUMMARY* pFirst = Find(discs, QStringLiteral("Holidays"));
    const LIB_DISC_SUMMARY* pSecond = Find(discs, QStringLiteral("Backup 7"));
    ASSERT_TRUE(pFirst && pSecond);
    EXPECT_EQ(pFirst->nFiles, 2);
    EXPECT_EQ(pSecond->nFiles, 2);
    EXPECT_EQ(pSecond->disc.sessions.size(), 2u);
    EXPECT_EQ(pFirst->disc.strMedium, QStringLiteral("DVD+RW"));
    EXPECT_EQ(DiscsHolding(QStringLiteral("Pictures/p0.jpg")), 1u);
    EXPECT_EQ(DiscsHolding(QStringLiteral("Pictures/p1.jpg")), 2u);
    EXPECT_EQ(DiscsHolding(QStringLiteral("Pictures/p2.jpg")), 1u);
    // The disc's own records are in .lumarch, never among its files.
    const std::optional<LIB_DISC_CONTENT> second = Disc(pSecond->disc.strDiscId);
    ASSERT_TRUE(second);
    for (const LIB_FILE& file : second->files)
        EXPECT_TRUE(file.strPath.startsWith(QStringLiteral("/p"))) << file.strPath.toStdString();

    const QString strFirstId = pFirst->disc.strDiscId;
    Choose(0);
    Reinsert();
    EXPECT_EQ(m_pDisc->GetStatus().m_strDiscId, strFirstId);
    discs = ListDiscs();
    EXPECT_EQ(discs.size(), 2u) << "read in again, not added twice";
}

// Random pixels: the hardest picture to make small.
QImage NoisePicture(int nWidth, int nHeight)
{
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

TEST(LibraryThumbnailTest, EveryPictureFitsTheLibrarysBound)
{
    for (const QSize size : {QSize(4000, 3000), QSize(300, 2000), QSize(20, 20)})
    {
        SCOPED_TRACE(size.width());
        const QByteArray thumbnail = LibraryThumbnail(NoisePicture(size.width(), size.height()));
        ASSERT_FALSE(thumbnail.isEmpty());
        EXPECT_LE(thumbnail.size(), kLibraryThumbnailMaxBytes);
        const QImage decoded = QImage::fromData(thumbnail, "JPEG");
        ASSERT_FALSE(decoded.isNull());
        EXPECT_LE(std::max(decoded.width(), decoded.height()), 160);
    }
    EXPECT_TRUE(LibraryThumbnail(QImage()).isEmpty());
}

// The photos of a session burned get their thumbnails in the library once a worker made them.
TEST_F(LibraryFeedTest, BurnedPhotosGetTheirThumbnails)
{
    const QString strPhoto = SourcePath(QStringLiteral("Pictures/big.jpg"));
    ASSERT_TRUE(NoisePicture(1600, 1200).save(strPhoto, "JPEG", 95));
    ASSERT_GT(QFileInfo(strPhoto).size(), 100 * kLibraryThumbnailMaxBytes);
    BurnOn(QStringLiteral("dvd1"),
           {QStringLiteral("Pictures/big.jpg"), QStringLiteral("Pictures/p0.jpg")},
           QStringLiteral("Pictures"));
    const QString strId = m_pDisc->GetStatus().m_strDiscId;
    std::optional<LIB_DISC_CONTENT> disc;
    const auto thumbnail = [&](const QString& strPath)
    {
        disc = Disc(strId);
        for (const LIB_FILE& file : disc ? disc->files : std::vector<LIB_FILE>())
        {
            if (file.strPath == strPath)
                return file.thumbnail;
        }
        return QByteArray();
    };
    ASSERT_EVENTUALLY(!thumbnail(QStringLiteral("/big.jpg")).isEmpty());
    EXPECT_LE(thumbnail(QStringLiteral("/big.jpg")).size(), kLibraryThumbnailMaxBytes);
    EXPECT_FALSE(QImage::fromData(thumbnail(QStringLiteral("/big.jpg"))).isNull());
    EXPECT_TRUE(thumbnail(QStringLiteral("/p0.jpg")).isEmpty()) << "not a picture";
    // The keys the disc read back gave stay.
    for (const LIB_FILE& file : disc->files)
        EXPECT_FALSE(file.strKey.isEmpty()) << file.strPath.toStdString();
}

// A compilation that leaves the disc too little room for the records is burned without them:
// the disc is then known by what it holds.
TEST_F(LibraryFeedTest, ACompilationThatFillsTheDiscIsBurnedWithoutTheRecords)
{
    Choose(2);
    const DWORD dwCapacity = m_pDisc->GetCapacity();
    const int nPercent = RecoveryPercent(BurnProfilePath());
    const QString strFill = SourcePath(QStringLiteral("fill.bin"));
    // The largest file that still fits, with a few sectors to spare.
    const auto needed = [&](qint64 nBytes)
    {
        WriteFile(strFill, Noise(int(nBytes), 3));
        auto pRoot = MakeRoot();
        AddLocal(pRoot.get(), strFill);
        const DWORD dwSize = CompilationSize(pRoot.get(), m_pDisc->GetStatus().m_fileSystem, 0);
        return ULONGLONG(dwSize) + morvane::RecoverySectors(dwSize, nPercent);
    };
    qint64 nLow = 0;
    qint64 nHigh = qint64(dwCapacity) * 2048;
    while (nHigh - nLow > 2048)
    {
        const qint64 nMiddle = (nLow + nHigh) / 2 / 2048 * 2048;
        (needed(nMiddle) + 3 <= dwCapacity ? nLow : nHigh) = nMiddle;
    }
    ASSERT_GT(needed(nLow) + 12, ULONGLONG(dwCapacity)) << "too little of the disc is filled";
    AddLocal(m_pCompilation.get(), strFill);
    CFeedHandler handler;
    ASSERT_EQ(m_pDisc->Burn(true, handler), CBurnJob::OUTCOME_SUCCESS);
    Settle();
    ASSERT_EQ(OpenTray(m_pDisc->GetWriter(), false), BX_OK);
    LIB_DISC_IDENTITY identity;
    ASSERT_EQ(ProbeLibraryDisc(m_pDisc->GetWriter(), &identity), BX_OK);
    EXPECT_TRUE(identity.strDiscId.isEmpty());
    EXPECT_FALSE(identity.strFingerprint.isEmpty());
}

// A disc another program wrote carries no records: it is known by its fingerprint, once.
TEST_F(LibraryFeedTest, AnotherProgramsDiscIsMatchedByWhatItHolds)
{
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("Pictures/p0.jpg")));
    ASSERT_EQ(Burn(Device(QStringLiteral("dvd1")), pRoot.get(), QStringLiteral("OTHER")), BX_OK);
    Load();
    const QString strId = m_pDisc->GetStatus().m_strDiscId;
    EXPECT_FALSE(strId.isEmpty());
    Reinsert();
    Choose(1);
    Choose(0);
    EXPECT_EQ(m_pDisc->GetStatus().m_strDiscId, strId) << "the same disc at every reading";
    const std::vector<LIB_DISC_SUMMARY> discs = ListDiscs();
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_FALSE(discs[0].disc.strFingerprint.isEmpty());
    EXPECT_EQ(discs[0].nFiles, 1);
    EXPECT_EQ(DiscsHolding(QStringLiteral("Pictures/p0.jpg")), 1u);
}

TEST_F(LibraryFeedTest, AnErasedDiscsPhotosCountAsNotBackedUp)
{
    BurnOn(QStringLiteral("dvd1"), {QStringLiteral("Pictures/p0.jpg")}, QStringLiteral("Old"));
    ASSERT_EQ(DiscsHolding(QStringLiteral("Pictures/p0.jpg")), 1u);
    CFeedHandler handler;
    ASSERT_TRUE(m_pDisc->Erase(handler));
    Settle();
    EXPECT_EQ(DiscsHolding(QStringLiteral("Pictures/p0.jpg")), 0u);
    const std::vector<LIB_DISC_SUMMARY> discs = ListDiscs();
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_TRUE(discs[0].disc.bErased);
}

TEST_F(LibraryFeedTest, CheckDiscIsKeptWithItsReadSpeeds)
{
    BurnOn(QStringLiteral("dvd1"),
           {QStringLiteral("Pictures/p0.jpg"), QStringLiteral("Pictures/p1.jpg")},
           QStringLiteral("Checked"));
    CFeedHandler handler;
    m_pDisc->Check(handler);
    Settle();
    const std::optional<LIB_DISC_CONTENT> disc = Disc(m_pDisc->GetStatus().m_strDiscId);
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->checks.size(), 1u);
    const LIB_CHECK& check = disc->checks[0];
    EXPECT_EQ(check.nGood, 2) << "the photos, not the disc's own records";
    EXPECT_EQ(check.nChanged + check.nUnreadable, 0);
    EXPECT_FALSE(check.stretches.empty());
    EXPECT_GT(check.MedianSpeed(), 0);
}

// The command's check goes beside the window's, for the disc the library knows; a disc it does
// not know yet is added with it.
TEST_F(LibraryFeedTest, LumarchCheckRecordsItsResultInTheLibrary)
{
    BurnOn(QStringLiteral("dvd1"), {QStringLiteral("Pictures/p0.jpg")}, QStringLiteral("Known"));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("Pictures/p1.jpg")));
    ASSERT_EQ(Burn(Device(QStringLiteral("dvd2")), pRoot.get(), QStringLiteral("UNKNOWN")), BX_OK);
    const QString strKnown = m_pDisc->GetStatus().m_strDiscId;
    CloseLibrary();

    for (const QString& strWriter : {QStringLiteral("dvd1"), QStringLiteral("dvd2")})
    {
        const ToolRun run = RunProgram(QStringLiteral(LUMARCH_CHECK_PROGRAM),
                                       {QStringLiteral("--library"), ImagePath(strWriter)});
        EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains("recorded in the library")) << run.out.toStdString();
    }
    const ToolRun plain =
        RunProgram(QStringLiteral(LUMARCH_CHECK_PROGRAM), {ImagePath(QStringLiteral("dvd1"))});
    EXPECT_EQ(plain.nExit, 0);

    OpenLibrary();
    const std::vector<LIB_DISC_SUMMARY> discs = ListDiscs();
    ASSERT_EQ(discs.size(), 2u);
    for (const LIB_DISC_SUMMARY& summary : discs)
    {
        SCOPED_TRACE(summary.disc.strLabel.toStdString());
        EXPECT_TRUE(summary.bChecked);
        EXPECT_EQ(summary.lastCheck.nGood, 1);
        const std::optional<LIB_DISC_CONTENT> disc = Disc(summary.disc.strDiscId);
        ASSERT_TRUE(disc);
        EXPECT_EQ(disc->checks.size(), 1u) << "only the checks asked to be recorded";
    }
    EXPECT_TRUE(Find(discs, QStringLiteral("Known")) &&
                Find(discs, QStringLiteral("Known"))->disc.strDiscId == strKnown);
    EXPECT_TRUE(Find(discs, QStringLiteral("UNKNOWN")));
}

// The database gone, the discs alone bring it back: the newest record restores the disc not read
// since, the disc read in tells its own.
TEST_F(LibraryFeedTest, TheLibraryRebuiltFromTheDiscsMatchesTheOldOne)
{
    BurnOn(QStringLiteral("dvd1"),
           {QStringLiteral("Pictures/p0.jpg"), QStringLiteral("Pictures/p1.jpg")},
           QStringLiteral("First"));
    BurnOn(QStringLiteral("dvd2"), {QStringLiteral("Pictures/p2.jpg")}, QStringLiteral("Second"));
    const std::vector<LIB_DISC_SUMMARY> before = ListDiscs();
    ASSERT_EQ(before.size(), 2u);
    std::map<QString, LIB_DISC_CONTENT> old;
    for (const LIB_DISC_SUMMARY& summary : before)
        old[summary.disc.strDiscId] = Disc(summary.disc.strDiscId).value();
    CloseLibrary();
    for (const QString& strSuffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(m_strLibrary + strSuffix);

    OpenLibrary();
    Choose(1);
    const std::vector<LIB_DISC_SUMMARY> after = ListDiscs();
    ASSERT_EQ(after.size(), 2u);
    for (const LIB_DISC_SUMMARY& summary : after)
    {
        SCOPED_TRACE(summary.disc.strLabel.toStdString());
        ASSERT_TRUE(old.count(summary.disc.strDiscId));
        const LIB_DISC_CONTENT& was = old[summary.disc.strDiscId];
        const LIB_DISC_CONTENT now = Disc(summary.disc.strDiscId).value();
        EXPECT_EQ(now.disc.strLabel, was.disc.strLabel);
        EXPECT_EQ(now.disc.sessions, was.disc.sessions);
        ASSERT_EQ(now.files.size(), was.files.size());
        for (size_t i = 0; i < now.files.size(); ++i)
        {
            EXPECT_EQ(now.files[i].strPath, was.files[i].strPath);
            EXPECT_EQ(now.files[i].nSize, was.files[i].nSize);
            EXPECT_EQ(now.files[i].strKey, was.files[i].strKey);
        }
        // Only the disc read in was seen.
        EXPECT_EQ(summary.disc.lastSeen.isValid(),
                  summary.disc.strLabel == QStringLiteral("Second"));
    }
    EXPECT_EQ(DiscsHolding(QStringLiteral("Pictures/p0.jpg")), 1u);
}

// A database file that is no database: the disc is still burned with its records, and the
// library says why it cannot be used.
TEST_F(LibraryFeedTest, ACorruptDatabaseNeverStopsABurn)
{
    CloseLibrary();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(m_strLibrary).path()));
    WriteFile(m_strLibrary, Noise(70000, 9));
    OpenLibrary();
    LibraryState nState = LibraryState::Closed;
    QObject::connect(m_pLibrary.get(), &CDiscLibrary::StateChanged,
                     [&](LibraryState nNew, const QString&) { nState = nNew; });
    BurnOn(QStringLiteral("dvd1"), {QStringLiteral("Pictures/p0.jpg")}, QStringLiteral("Anyway"));
    EXPECT_EQ(nState, LibraryState::Damaged);
    EXPECT_EQ(m_pDisc->GetStatus().m_strDiscLabel, QStringLiteral("Anyway"));
    // The disc carries its own id and its own entry in the library record.
    LIB_DISC_IDENTITY identity;
    ASSERT_EQ(ProbeLibraryDisc(m_pDisc->GetWriter(), &identity), BX_OK);
    EXPECT_FALSE(identity.strDiscId.isEmpty());
    LIB_DISC_READ read;
    ASSERT_EQ(ReadLibraryDisc(m_pDisc->GetWriter(), QString(), QString(), 0, nullptr, &read),
              BX_OK);
    ASSERT_TRUE(read.record);
    ASSERT_EQ(read.record->discs.size(), 1u);
    EXPECT_EQ(read.record->discs[0].disc.strDiscId, identity.strDiscId);
    EXPECT_EQ(read.record->discs[0].files.size(), 1u);
}

} // namespace
