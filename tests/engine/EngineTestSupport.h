#pragma once
// Shared pieces of the engine tests: emulated writers in a temporary folder, local source trees,
// compilation trees made from them, one burn as the burn job runs it, reading a disc back with
// the engine's own reader, and xorriso as the independent second reader.

#include "brenix/Brenix.h"
#include "media/CFileNode.h"
#include "morvane/CParseDisc.h"
#include "morvane/PHOTO_MANAGER.h"
#include "os/FindData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace enginetest
{

using namespace brenix;
using namespace morvane;

inline QString Md5Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// Erases the disc in dev through the engine (fast, with the erase flags dwFlags) and waits for
// its end, as the user watches it: true when the engine finished it with BX_OK within 30 s.
inline bool EraseNow(brenix::BX_DEVICE_TYPE dev, DWORD dwFlags = 0)
{
    struct Wait
    {
        std::mutex mutex;
        std::condition_variable cv;
        bool bDone = false;
        int nResult = -1;
    } wait;
    brenix::ERASE_INFO info;
    info.pContext = &wait;
    info.pfnFinished = [](void* pContext, int nResult)
    {
        auto* pWait = static_cast<Wait*>(pContext);
        const std::lock_guard lock(pWait->mutex);
        pWait->nResult = nResult;
        pWait->bDone = true;
        pWait->cv.notify_all();
    };
    info.dwFlags = dwFlags;
    if (brenix::EraseDisc(dev, brenix::ZEL_ERASE_FAST, info) != brenix::BX_OK)
        return false;
    std::unique_lock lock(wait.mutex);
    return wait.cv.wait_for(lock, std::chrono::seconds(30), [&] { return wait.bDone; }) &&
           wait.nResult == brenix::BX_OK;
}

inline QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString FileMd5(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// Deterministic bytes: a photo's worth of noise per seed.
inline QByteArray Noise(qsizetype nBytes, quint32 nSeed)
{
    QByteArray data(nBytes, Qt::Uninitialized);
    QRandomGenerator gen(nSeed);
    for (qsizetype i = 0; i < nBytes; ++i)
        data[i] = static_cast<char>(gen.generate() & 0xFF);
    return data;
}

inline void WriteFile(const QString& strPath, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(strPath).path());
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << strPath.toStdString();
    ASSERT_EQ(file.write(data), data.size());
}

// A compilation root as the main window makes it.
inline std::unique_ptr<CFileNode> MakeRoot()
{
    auto pRoot = std::make_unique<CFileNode>(0);
    pRoot->m_strName = QStringLiteral("\\");
    pRoot->m_dwAttributes = 0x91;
    pRoot->GetFolder(true);
    return pRoot;
}

// A compilation entry for a local file or folder (the adding code's kind 1 entry), with the
// content key of a file; folders get their contents added recursively.
inline CFileNode* AddLocal(CFileNode* pParent, const QString& strPath)
{
    os::FindData fd;
    if (!os::GetFindData(strPath, fd))
    {
        ADD_FAILURE() << "no such local path " << strPath.toStdString();
        return nullptr;
    }
    auto pNode = std::make_unique<CFileNode>(1, fd, 0, strPath, pParent, 2, false);
    if (!fd.IsDirectory())
        pNode->m_strOriginKey = FileMd5(strPath);
    CFileNode* pRaw = pNode.get();
    pParent->GetFolder(true)->m_children.AddTail(pNode.release());
    if (fd.IsDirectory())
    {
        const QFileInfoList entries = QDir(strPath).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QFileInfo& entry : entries)
            AddLocal(pRaw, entry.absoluteFilePath());
    }
    return pRaw;
}

// Every file below pRoot, keyed by its in-disc path ("A/b.jpg").
inline void CollectFiles(CFileNode* pNode, const QString& strPrefix,
                         std::map<QString, CFileNode*>& files, bool bFoldersToo = false)
{
    FolderContents* pContents = pNode->GetFolder(false);
    if (!pContents)
        return;
    POSITION pos = pContents->m_children.GetHeadPosition();
    while (pos)
    {
        CFileNode* pChild = pContents->m_children.GetNext(pos);
        const QString strPath = strPrefix + pChild->m_strName;
        if (pChild->IsDirectory())
        {
            if (bFoldersToo)
                files[strPath + QLatin1Char('/')] = pChild;
            CollectFiles(pChild, strPath + QLatin1Char('/'), files, bFoldersToo);
        }
        else
        {
            files[strPath] = pChild;
        }
    }
}

// What the burn's callbacks saw.
struct BurnLog
{
    std::mutex mutex;
    std::vector<DWORD> statuses;
    std::vector<int> errors;
    // Answer for a status call; the default lets the burn run.
    std::function<int(const STATUS_CALLBACK_PARAM&)> answer;

    // The callbacks, with the log as their context.
    static int OnStatus(void* pContext, STATUS_CALLBACK_PARAM param)
    {
        auto* pLog = static_cast<BurnLog*>(pContext);
        if (!pLog)
            return 0;
        std::function<int(const STATUS_CALLBACK_PARAM&)> answer;
        {
            const std::lock_guard lock(pLog->mutex);
            pLog->statuses.push_back(param.dwStatus);
            answer = pLog->answer;
        }
        return answer ? answer(param) : 0;
    }
    static int OnError(void* pContext, const ERROR_CALLBACK_PARAM& param)
    {
        if (auto* pLog = static_cast<BurnLog*>(pContext))
        {
            const std::lock_guard lock(pLog->mutex);
            pLog->errors.push_back(param.nError);
        }
        return 0;
    }
};

// One burn as the burn worker runs it (group 0), returning BurnProcess's result (or the first
// failing step's).
inline int Burn(BX_DEVICE_TYPE dev, CFileNode* pRoot, const QString& strLabel,
                BurnLog* pLog = nullptr)
{
    BurnLog local;
    BurnLog* pUse = pLog ? pLog : &local;
    AddBurnGroup(0);
    RemoveAllWriter(0);
    int nResult = AddWriter(0, dev);
    int nNumber = 1;
    int nAddress = 0;
    DWORD dwFree = 0;
    if (nResult == BX_OK)
        nResult = GetNextWritableAddress(dev, nullptr, &nNumber, &nAddress, true);
    if (nResult == BX_OK)
        nResult = GetFreeDiscSpace(dev, &dwFree, true);
    if (nResult == BX_OK)
        nResult = PHOTO_MANAGER::Init(MakeVolumeInfo(strLabel), ZEL_FS_ISO_JOLIET_RR, false,
                                      QString(), QString(), -1, 1, true);
    if (nResult == BX_OK)
        nResult = PHOTO_MANAGER::BurnProcess(
            false, 0, ZEL_WRITE_DEFAULT, -1, true, ZEL_TOC_DVD, false, false, pRoot, QString(),
            &BurnLog::OnStatus, &BurnLog::OnError, nNumber, nAddress, dwFree, true, pUse);
    PHOTO_MANAGER::Deinit();
    RemoveAllWriter(0);
    return nResult;
}

// The newest session as the program reads a disc in.
struct DiscRead
{
    int nResult = -1;
    std::unique_ptr<CFileNode> pRoot;
    QString strLabel;
    ZEL_FILE_SYSTEM_TYPE nFileSystem = 0;
    int nValue1 = -2;
    int nValue2 = -2;
    DISC_READ_INFO info;
    std::map<QString, CFileNode*> files;
};

inline DiscRead Explore(BX_DEVICE_TYPE dev)
{
    DiscRead read;
    read.pRoot = MakeRoot();
    read.nResult =
        PHOTO_MANAGER::ExpolerDisc(dev, read.pRoot.get(), &read.strLabel, &read.nFileSystem,
                                   &read.nValue1, &read.nValue2, &read.info);
    CollectFiles(read.pRoot.get(), QString(), read.files);
    return read;
}

// A file's bytes read back through CParseDisc::Read in the verification's 64 KiB pieces.
inline QByteArray ReadBack(CParseDisc& parser, CFileNode* pNode, int* pResult = nullptr)
{
    QByteArray data;
    std::vector<char> buffer(65536);
    ULONGLONG nOffset = 0;
    for (;;)
    {
        DWORD nGot = 0;
        const int nResult = parser.Read(pNode, buffer.data(), 65536, nOffset, &nGot);
        if (pResult)
            *pResult = nResult;
        if (nResult != BX_OK || nGot == 0)
            break;
        data.append(buffer.data(), nGot);
        nOffset += nGot;
    }
    return data;
}

// Runs xorriso; stdout and the exit code.
struct ToolRun
{
    int nExit = -1;
    QByteArray out;
    QByteArray err;
};

// Runs strProgram with args (no shell); its output and exit code.
inline ToolRun RunProgram(const QString& strProgram, const QStringList& args)
{
    ToolRun run;
    QProcess process;
    process.start(strProgram, args);
    if (!process.waitForFinished(120000))
    {
        ADD_FAILURE() << strProgram.toStdString() << " did not finish";
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

inline ToolRun RunXorriso(const QStringList& args)
{
    const QString strTool = QStandardPaths::findExecutable(QStringLiteral("xorriso"));
    if (strTool.isEmpty())
    {
        ADD_FAILURE() << "xorriso is not installed";
        return ToolRun();
    }
    return RunProgram(strTool, args);
}

// xorriso prints paths with octal escapes (\303\234 ...): back to text.
inline QString DecodeOctal(const QByteArray& in)
{
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i)
    {
        if (in[i] == '\\' && i + 3 < in.size())
        {
            bool bOk = false;
            const int nValue = in.mid(i + 1, 3).toInt(&bOk, 8);
            if (bOk)
            {
                out.append(static_cast<char>(nValue));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

// Path (without the leading '/') to MD5, as xorriso reads the image's Rock Ridge tree and the
// MD5s recorded for its files: the compilation's files, without Lumarch's own folder at the root
// (.lumarch: the session and library records and the recovery data).
inline std::map<QString, QString> XorrisoMd5s(const QString& strImage)
{
    std::map<QString, QString> md5s;
    const ToolRun run =
        RunXorriso({QStringLiteral("-md5"), QStringLiteral("on"), QStringLiteral("-indev"),
                    QStringLiteral("stdio:") + strImage, QStringLiteral("-find"),
                    QStringLiteral("/"), QStringLiteral("-type"), QStringLiteral("f"),
                    QStringLiteral("-exec"), QStringLiteral("get_md5"), QStringLiteral("--")});
    EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
    for (const QByteArray& line : run.out.split('\n'))
    {
        const qsizetype nSep = line.indexOf("  /");
        if (line.size() < 36 || nSep != 32)
            continue;
        const QString strPath = DecodeOctal(line.mid(nSep + 3));
        if (strPath.startsWith(QLatin1String(".lumarch/")))
            continue;
        md5s[strPath] = QString::fromLatin1(line.left(32));
    }
    return md5s;
}

// True when xorriso finds every recorded MD5 equal to the data of its file.
inline bool XorrisoCheckMd5(const QString& strImage, QByteArray* pReport = nullptr)
{
    const ToolRun run =
        RunXorriso({QStringLiteral("-md5"), QStringLiteral("on"), QStringLiteral("-indev"),
                    QStringLiteral("stdio:") + strImage, QStringLiteral("-check_md5_r"),
                    QStringLiteral("FAILURE"), QStringLiteral("/"), QStringLiteral("--")});
    if (pReport)
        *pReport = run.out + run.err;
    return run.nExit == 0 && run.out.contains("File contents and their MD5 checksums match.");
}

// The medium as xorriso's table of contents shows it: how many ISO sessions it holds and whether
// it is blank; text is the whole report, for failure messages.
struct XorrisoToc
{
    int nExit = -1;
    int nSessions = 0;
    bool bBlank = false;
    QByteArray text;
};

inline XorrisoToc ReadXorrisoToc(const QString& strImage)
{
    const ToolRun run = RunXorriso(
        {QStringLiteral("-indev"), QStringLiteral("stdio:") + strImage, QStringLiteral("-toc")});
    XorrisoToc toc;
    toc.nExit = run.nExit;
    toc.text = run.out + run.err;
    for (const QByteArray& line : toc.text.split('\n'))
    {
        if (line.startsWith("ISO session"))
            ++toc.nSessions;
        else if (line.startsWith("Media status") && line.contains("is blank"))
            toc.bBlank = true;
    }
    return toc;
}

// Paths of the Joliet tree (what Windows shows), without the leading '/'.
inline QStringList XorrisoJolietPaths(const QString& strImage)
{
    const ToolRun run = RunXorriso({QStringLiteral("-read_fs"), QStringLiteral("norock"),
                                    QStringLiteral("-indev"), QStringLiteral("stdio:") + strImage,
                                    QStringLiteral("-find"), QStringLiteral("/")});
    EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
    QStringList paths;
    for (QByteArray line : run.out.split('\n'))
    {
        if (line.size() < 3 || !line.startsWith("'/") || !line.endsWith('\''))
            continue;
        line = line.mid(1, line.size() - 2).replace("'\"'\"'", "'");
        if (line != "/")
            paths.append(QString::fromUtf8(line.mid(1)));
    }
    return paths;
}

// Emulated writers in a temporary folder, with the engine started on them (real drives left
// alone) for the test's lifetime.
class EngineFixture : public ::testing::Test
{
protected:
    struct Writer
    {
        QString strName;
        MMC_MEDIUM_TYPE nProfile = MMC_MEDIUM_DVD_PLUS_RW;
        ULONGLONG nCapacityBytes = 64ULL * 1024 * 1024;
        DWORD nSpeedKiB = 0; // the list's speed; 0: none given
    };

    void StartEngine(const std::vector<Writer>& writers)
    {
        ASSERT_TRUE(m_dir.isValid());
        QStringList entries;
        for (const Writer& writer : writers)
        {
            entries << QStringLiteral("%1=%2,profile=0x%3,capacity=%4")
                           .arg(writer.strName, ImagePath(writer.strName))
                           .arg(writer.nProfile, 0, 16)
                           .arg(writer.nCapacityBytes);
            if (writer.nSpeedKiB != 0)
                entries.back() += QStringLiteral(",speed=%1").arg(writer.nSpeedKiB);
        }
        ASSERT_EQ(Init(BX_INIT_EMULATED_ONLY, entries.join(QLatin1Char(';')).toUtf8().constData()),
                  BX_OK);
        m_bStarted = true;
    }
    void TearDown() override
    {
        if (m_bStarted)
            Deinit();
    }

    QString ImagePath(const QString& strName) const
    {
        return m_dir.filePath(strName + QStringLiteral(".iso"));
    }
    QString SourcePath(const QString& strRel) const
    {
        return m_dir.filePath(QStringLiteral("src/") + strRel);
    }
    BX_DEVICE_TYPE Device(const QString& strName) const
    {
        for (int i = 0; i < GetDeviceCount(); ++i)
        {
            if (GetDriveLetter(GetDevice(i)) == strName)
                return GetDevice(i);
        }
        ADD_FAILURE() << "no writer " << strName.toStdString();
        return -1;
    }

    QTemporaryDir m_dir;
    bool m_bStarted = false;
};

// A DVD+RW writer "dvd" and a disc of two sessions on it, with the means to damage it.
class TwoSessionFixture : public EngineFixture
{
protected:
    void SetUp() override { StartEngine({Writer{QStringLiteral("dvd")}}); }

    BX_DEVICE_TYPE Dvd() const { return Device(QStringLiteral("dvd")); }
    QString Image() const { return ImagePath(QStringLiteral("dvd")); }

    // The folder files are restored into, made on first use; with strRel, a path below it.
    QString Target(const QString& strRel = QString()) const
    {
        const QString strTarget = m_dir.filePath(QStringLiteral("restored"));
        QDir().mkpath(strTarget);
        return strRel.isEmpty() ? strTarget : strTarget + QLatin1Char('/') + strRel;
    }

    // Two sessions: "first/" with a.jpg and b.jpg, then "second/" with c.jpg.
    void BurnTwoSessions()
    {
        WriteFile(SourcePath(QStringLiteral("first/a.jpg")), Noise(120000, 51));
        WriteFile(SourcePath(QStringLiteral("first/b.jpg")), Noise(7000, 52));
        auto pRoot = MakeRoot();
        AddLocal(pRoot.get(), SourcePath(QStringLiteral("first")));
        ASSERT_EQ(Burn(Dvd(), pRoot.get(), QStringLiteral("first")), BX_OK);
        pRoot->SetOnDisc(true, true);
        WriteFile(SourcePath(QStringLiteral("second/c.jpg")), Noise(300000, 53));
        AddLocal(pRoot.get(), SourcePath(QStringLiteral("second")));
        ASSERT_EQ(Burn(Dvd(), pRoot.get(), QStringLiteral("second")), BX_OK);
    }

    // The two sessions, then the image cut 100000 bytes into second/c.jpg: the disc ends inside
    // the newest session's file. Call it in ASSERT_NO_FATAL_FAILURE.
    void BurnTwoSessionsCutInsideC()
    {
        ASSERT_NO_FATAL_FAILURE(BurnTwoSessions());
        const DiscRead read = Explore(Dvd());
        ASSERT_EQ(read.nResult, BX_OK);
        const auto it = read.files.find(QStringLiteral("second/c.jpg"));
        ASSERT_NE(it, read.files.end());
        ASSERT_TRUE(QFile::resize(Image(), DiscOffset(it->second, 100000)));
    }

    // Three sessions as another program writes them, MD5s recorded: a.jpg (70000 bytes), b.jpg
    // and c.jpg; then a.jpg replaced (90000 bytes); then b.jpg removed.
    void WriteThreeSessionsWithXorriso()
    {
        WriteFile(SourcePath(QStringLiteral("a1.jpg")), Noise(70000, 61));
        WriteFile(SourcePath(QStringLiteral("a2.jpg")), Noise(90000, 62));
        WriteFile(SourcePath(QStringLiteral("b.jpg")), Noise(5000, 63));
        WriteFile(SourcePath(QStringLiteral("c.jpg")), Noise(40000, 64));
        const QString strImage = QStringLiteral("stdio:") + Image();
        const QStringList base = {QStringLiteral("-md5"), QStringLiteral("on")};
        ASSERT_EQ(
            RunXorriso(base + QStringList{QStringLiteral("-outdev"), strImage,
                                          QStringLiteral("-map"), SourcePath("a1.jpg"),
                                          QStringLiteral("/a.jpg"), QStringLiteral("-map"),
                                          SourcePath("b.jpg"), QStringLiteral("/b.jpg"),
                                          QStringLiteral("-map"), SourcePath("c.jpg"),
                                          QStringLiteral("/c.jpg"), QStringLiteral("-commit")})
                .nExit,
            0);
        ASSERT_EQ(
            RunXorriso(base + QStringList{QStringLiteral("-dev"), strImage, QStringLiteral("-map"),
                                          SourcePath("a2.jpg"), QStringLiteral("/a.jpg"),
                                          QStringLiteral("-commit")})
                .nExit,
            0);
        ASSERT_EQ(RunXorriso(base + QStringList{QStringLiteral("-dev"), strImage,
                                                QStringLiteral("-rm"), QStringLiteral("/b.jpg"),
                                                QStringLiteral("--"), QStringLiteral("-commit")})
                      .nExit,
                  0);
    }

    // The byte offset on the disc of byte nAt of an on-disc file (one extent).
    static qint64 DiscOffset(const CFileNode* pNode, qint64 nAt)
    {
        return static_cast<qint64>(pNode->m_nLocation) * 2048 + nAt;
    }

    void FlipByte(qint64 nAt)
    {
        QFile image(Image());
        ASSERT_TRUE(image.open(QIODevice::ReadWrite));
        ASSERT_TRUE(image.seek(nAt));
        char ch = 0;
        ASSERT_TRUE(image.getChar(&ch));
        ASSERT_TRUE(image.seek(nAt));
        ASSERT_TRUE(image.putChar(static_cast<char>(ch ^ 0x01)));
    }

    // The ISO 9660 directory record of c.jpg in the newest session's tree.
    qint64 DirectoryRecordOfC(int nSessionStart)
    {
        const QByteArray image = ReadAll(Image());
        const qsizetype nName = image.indexOf("C.JPG;1", qsizetype(nSessionStart) * 2048);
        EXPECT_GT(nName, 33);
        const qsizetype nRecord = nName - 33;
        EXPECT_EQ(image[nRecord + 32], 7) << "not the name field of a directory record";
        return nRecord;
    }
};

// Waits for a condition set by another thread, with a deadline instead of a sleep.
class Signal
{
public:
    // Notifies under the lock: a waiter may destroy the signal as soon as it wakes.
    void Set()
    {
        const std::lock_guard lock(m_mutex);
        ++m_nCount;
        m_cv.notify_all();
    }
    bool WaitFor(int nCount, std::chrono::seconds timeout = std::chrono::seconds(30))
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return m_nCount >= nCount; });
    }
    int Count()
    {
        const std::lock_guard lock(m_mutex);
        return m_nCount;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_nCount = 0;
};

// What an erase's callbacks saw.
struct EraseLog
{
    Signal started;
    Signal finished;
    std::atomic<int> nStartResult = -1;
    std::atomic<int> nFinishResult = -1;

    static void OnStarted(void* pContext, int nResult)
    {
        auto* pLog = static_cast<EraseLog*>(pContext);
        pLog->nStartResult = nResult;
        pLog->started.Set();
    }
    static void OnFinished(void* pContext, int nResult)
    {
        auto* pLog = static_cast<EraseLog*>(pContext);
        pLog->nFinishResult = nResult;
        pLog->finished.Set();
    }
};

} // namespace enginetest
