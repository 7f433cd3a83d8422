// lumarch-check IMAGE-OR-DEVICE: reads every file of every session of a disc (an image file, or
// the disc in an optical drive) and checks it against the MD5 the disc recorded for it; prints
// the result and says by its exit code whether everything is good, so that it can run from a
// timer. With --repair OUT.iso it writes an image of the disc instead, every sector the sessions'
// recovery data rebuilds put back. Never writes to the disc or the image. With --library the
// result goes into the disc library as well.

#include "DiscCheck.h"
#include "DiscRepairImage.h"
#include "LibraryDiscProbe.h"
#include "brenix/Brenix.h"
#include "brenix/MediumTable.h"
#include "library/CDiscLibrary.h"
#include "library/CLibraryDatabase.h"
#include "os/Drives.h"
#include "brenix/DiscHead.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <csignal>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr int kExitGood = 0;
constexpr int kExitBad = 1;
// Also the status of a run cancelled by a signal before any bad file turned up, since such a run
// proves nothing about the rest of the disc.
constexpr int kExitNoCheck = 2;

// Set by the signal handler and handed to the disc check by Check. It is atomic because the
// handler can interrupt the program at any point.
std::atomic_bool g_bCancel = false;

// Sets the flag and nothing more, because few functions may be called from a signal handler.
// Releasing the engine and printing the report stay on the normal path in Check.
void OnSignal(int)
{
    g_bCancel = true;
}

const char* const kUsage =
    "Usage: lumarch-check [--salvage] [--library] IMAGE-OR-DEVICE\n"
    "       lumarch-check --repair OUT.iso IMAGE-OR-DEVICE\n"
    "Reads every file of every session of a disc image or of the disc in an optical drive\n"
    "(for example /dev/sr0) and checks it against the MD5 recorded on the disc. Prints the files\n"
    "that are changed or unreadable, with their session, the sessions that are lost, the totals\n"
    "and the read speed over the disc. Files whose lost sectors the sessions' recovery data\n"
    "rebuilds are named repaired, with the sectors the disc can lose more before a file is lost.\n"
    "Nothing is ever written; an image is opened read-only.\n"
    "\n"
    "  --salvage  on an erased image, look for the sessions it held before the erase and check\n"
    "             them (an erased image is otherwise blank)\n"
    "  --library  record the result in Lumarch's disc library, beside the disc's other checks\n"
    "             (a disc the library does not know yet is added)\n"
    "  --repair OUT.iso\n"
    "             write an image of the disc to OUT.iso with every sector that the recovery\n"
    "             data of its sessions rebuilds put back, and name the files that stay lost\n"
    "\n"
    "Exit status:\n"
    "  0  every file with a recorded MD5 is good\n"
    "  1  files are changed or unreadable, or the disc's file system is damaged (sessions lost,\n"
    "     a damaged tree)\n"
    "  2  the disc is blank, could not be read or checked to its end, or wrong usage\n"
    "With --repair: 0 when nothing stayed lost, 1 when some sectors did, 2 when no image could\n"
    "be written.\n";

void Print(FILE* pOut, const QString& strText)
{
    // The text goes out by length through fwrite and not as a printf format, so a percent sign in
    // a file name is printed as it stands.
    const QByteArray text = strText.toLocal8Bit();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), pOut);
}

int Fail(const QString& strPath, const QString& strWhy)
{
    // Both values go into one arg call, which replaces the markers in a single pass. With two
    // chained calls, a path containing "%2" would have the reason inserted into it.
    Print(stderr, QStringLiteral("lumarch-check: %1: %2\n").arg(strPath, strWhy));
    return kExitNoCheck;
}

// Check calls this for results other than BX_OK and BX_ABORTED. Codes without a case of their own
// are shown in hexadecimal, so that 26 appears as 0x1a.
QString EngineError(int nResult)
{
    switch (nResult)
    {
    case brenix::BX_NO_MEDIUM:
        return QStringLiteral("there is no disc in the drive");
    case brenix::BX_NOT_READY:
        return QStringLiteral("the drive is not ready");
    case brenix::BX_ERR_DEVICE_IN_USE:
    case brenix::BX_ERR_BUSY:
        return QStringLiteral("the disc is in use by another program");
    case brenix::BX_ERR_MEDIUM:
        return QStringLiteral("the disc holds no file system that can be read");
    default:
        return QStringLiteral("the disc could not be read (error 0x%1)").arg(nResult, 0, 16);
    }
}

// The engine's device for the drive whose device node is strPath; -1 when none.
brenix::BX_DEVICE_TYPE FindDrive(const QString& strPath)
{
    // Both sides are compared as canonical paths, so a symbolic link such as /dev/cdrom matches
    // the drive listed as /dev/sr0. A path that does not exist gives an empty string, but Check
    // has already passed strPath through stat.
    const QString strWanted = QFileInfo(strPath).canonicalFilePath();
    for (int i = 0; i < brenix::GetDeviceCount(); ++i)
    {
        brenix::DRIVE_CAPS caps;
        const brenix::BX_DEVICE_TYPE dev = brenix::GetDevice(i);
        // A device whose capabilities cannot be read is skipped, and the search goes on with the
        // next one.
        if (brenix::GetDriveCapabilities(dev, caps) == brenix::BX_OK &&
            QFileInfo(caps.strDevice).canonicalFilePath() == strWanted)
            return dev;
    }
    return -1;
}

// Whether the image file strPath is marked erased at its head: an erase leaves the old
// sessions' blocks behind, but the disc is blank.
bool IsErasedImage(const QString& strPath)
{
    QFile image(strPath);
    if (!image.open(QIODevice::ReadOnly))
        return false;
    return brenix::ClassifyDiscHead(image.read(brenix::kDiscHeadBytes)) == brenix::DiscHead::Erased;
}

// Starts the engine on the drive or image strPath into *pDev; kExitGood, else what Fail gave.
int OpenDisc(const QString& strPath, bool bSalvage, brenix::BX_DEVICE_TYPE* pDev)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(strPath).constData(), &st) != 0)
        return Fail(strPath, QStringLiteral("no such file or device"));
    brenix::BX_DEVICE_TYPE dev = -1;
    if (S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode))
    {
        // Real drives only: the emulated writers of the environment are left alone.
        if (brenix::Init(brenix::BX_INIT_DEFAULT, "") != brenix::BX_OK)
            return Fail(strPath, QStringLiteral("the disc libraries did not start"));
        dev = FindDrive(strPath);
        if (dev < 0)
        {
            brenix::Deinit();
            // The drive scan leaves out the drives this user may not open, without a word.
            const QString strNode = QFileInfo(strPath).canonicalFilePath();
            for (const os::DRIVE_ACCESS_PROBLEM& problem : os::InaccessibleOpticalDrives())
                if (QFileInfo(problem.strDevice).canonicalFilePath() == strNode)
                    return Fail(strPath, os::DriveAccessMessage(problem));
            return Fail(strPath, QStringLiteral("no optical drive that can be used"));
        }
    }
    else if (S_ISREG(st.st_mode))
    {
        if (!bSalvage && IsErasedImage(strPath))
            return Fail(strPath, QStringLiteral("the disc is blank (erased): there is nothing to "
                                                "check; --salvage looks for the sessions it held"));
        const int nInit = brenix::InitImageReader(QFile::encodeName(strPath).constData());
        if (nInit != brenix::BX_OK)
            return Fail(strPath, nInit == brenix::BX_ERR_MEDIUM
                                     ? QStringLiteral("the image cannot be read")
                                     : QStringLiteral("the disc libraries did not start"));
        dev = 0;
    }
    else
    {
        return Fail(strPath, QStringLiteral("neither a disc image nor a drive"));
    }
    *pDev = dev;
    return kExitGood;
}

// Progress on the terminal, when there is one.
class CProgressLine
{
public:
    CProgressLine(const char* pszWhat) : m_pszWhat(pszWhat), m_bShow(::isatty(STDERR_FILENO) == 1)
    {
    }
    ~CProgressLine()
    {
        if (m_bShow && m_nLastPercent >= 0)
            std::fputs("\r                \r", stderr);
    }
    void Show(ULONGLONG nDone, ULONGLONG nTotal)
    {
        const int nPercent = nTotal ? static_cast<int>(nDone * 100 / nTotal) : 100;
        if (!m_bShow || nPercent == m_nLastPercent)
            return;
        m_nLastPercent = nPercent;
        std::fprintf(stderr, "\r%s %3d%%", m_pszWhat, nPercent);
    }

private:
    const char* m_pszWhat;
    const bool m_bShow;
    int m_nLastPercent = -1;
};

int Repair(const QString& strPath, const QString& strOut)
{
    if (QFileInfo(strOut).absoluteFilePath() == QFileInfo(strPath).absoluteFilePath() ||
        (QFileInfo::exists(strOut) &&
         QFileInfo(strOut).canonicalFilePath() == QFileInfo(strPath).canonicalFilePath()))
        return Fail(strOut, QStringLiteral("the repaired image must not replace the disc's"));
    brenix::BX_DEVICE_TYPE dev = -1;
    if (const int nOpen = OpenDisc(strPath, false, &dev); nOpen != kExitGood)
        return nOpen;
    DISC_REPAIR_RESULT result;
    int nResult = brenix::BX_OK;
    {
        CProgressLine line("Repairing...");
        nResult = WriteRepairedImage(
            dev, strOut, g_bCancel,
            [&](ULONGLONG nDone, ULONGLONG nTotal) { line.Show(nDone, nTotal); }, &result);
    }
    brenix::Deinit();
    if (nResult == brenix::BX_ERR_INVALID_ARGUMENT)
        return Fail(strOut, QStringLiteral("the image cannot be written"));
    if (nResult == brenix::BX_ABORTED)
        return Fail(strOut, QStringLiteral("cancelled; nothing was written"));
    if (nResult != brenix::BX_OK)
        return Fail(strPath, EngineError(nResult));
    QString strReport =
        QStringLiteral("Repaired image: %1, %2 block(s); %3 rebuilt from the recovery data of %4 "
                       "session(s), %5 unreadable and %6 wrong left as they were\n")
            .arg(strOut)
            .arg(result.nBlocks)
            .arg(result.nRebuilt)
            .arg(result.nRecoverySessions)
            .arg(result.nLost)
            .arg(result.nWrong);
    for (const QString& strFile : result.lostFiles)
        strReport += QStringLiteral("LOST        %1\n").arg(strFile);
    strReport +=
        result.lostFiles.empty() && result.nLost + result.nWrong == 0
            ? QStringLiteral("Result: every sector was read or rebuilt.\n")
            : QStringLiteral("Result: %1 file(s) stay lost.\n").arg(result.lostFiles.size());
    Print(stdout, strReport);
    return result.nLost + result.nWrong == 0 ? kExitGood : kExitBad;
}

// Records the check of the disc in dev in the library; what went wrong, empty when it is kept.
QString RecordInLibrary(brenix::BX_DEVICE_TYPE dev, const DISC_CHECK_RESULT& result)
{
    LIB_DISC_READ read;
    const int nRead = ReadLibraryDisc(
        dev, QString(), brenix::ProfileName(brenix::GetMediumType(dev)),
        ULONGLONG(brenix::GetTotalDiscCapacity(dev)) * 2048, nullptr, &read, &g_bCancel);
    if (nRead != brenix::BX_OK)
        return QStringLiteral("the disc could not be told from others (%1)")
            .arg(EngineError(nRead));
    CLibraryDatabase db(CDiscLibrary::DefaultPath());
    if (db.Open() != LibraryState::Ready)
        return db.Message();
    const std::optional<std::vector<LIB_DISC_SUMMARY>> discs = db.ListDiscs();
    if (!discs)
        return db.Message();
    const LIB_DISC_IDENTITY identity{read.bRecorded ? read.content.disc.strDiscId : QString(),
                                     read.content.disc.strFingerprint};
    QString strDiscId = MatchLibraryDisc(identity, *discs);
    // A known disc keeps what the library has of it (keys a read in made among them).
    if (strDiscId.isEmpty())
        strDiscId = db.RecordDisc(read.content);
    if (!strDiscId.isEmpty() &&
        db.RecordCheck(strDiscId, LibraryCheck(result, QDateTime::currentDateTimeUtc())))
        return QString();
    return db.Message().isEmpty() ? QStringLiteral("the check could not be recorded")
                                  : db.Message();
}

int Check(const QString& strPath, bool bSalvage, bool bLibrary)
{
    brenix::BX_DEVICE_TYPE dev = -1;
    if (const int nOpen = OpenDisc(strPath, bSalvage, &dev); nOpen != kExitGood)
        return nOpen;
    CDiscCheck check;
    int nResult = brenix::BX_OK;
    {
        CProgressLine line("Checking...");
        nResult = check.Run(dev, g_bCancel,
                            [&](ULONGLONG nDone, ULONGLONG nTotal) { line.Show(nDone, nTotal); });
    }
    const DISC_CHECK_RESULT& result = check.GetResult();
    // Only a check read to its end: a cancelled one says nothing of the disc's state.
    QString strLibraryProblem;
    if (bLibrary && nResult == brenix::BX_OK && result.nSessions > 0)
        strLibraryProblem = RecordInLibrary(dev, result);
    brenix::Deinit();

    if (nResult != brenix::BX_OK && nResult != brenix::BX_ABORTED)
        return Fail(strPath, EngineError(nResult));
    if (nResult == brenix::BX_OK && result.nSessions == 0)
        return Fail(strPath, QStringLiteral("the disc is blank: there is nothing to check"));
    Print(stdout, FormatDiscCheckReport(result));
    if (bLibrary && nResult == brenix::BX_OK)
    {
        if (strLibraryProblem.isEmpty())
            Print(stdout, QStringLiteral("The check is recorded in the library.\n"));
        else
            Print(stderr,
                  QStringLiteral("lumarch-check: the library: %1\n").arg(strLibraryProblem));
    }
    if (!result.AllGood())
        return kExitBad;
    return nResult == brenix::BX_ABORTED ? kExitNoCheck : kExitGood;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (!args.isEmpty() && args[0] == QLatin1String("--repair"))
    {
        if (args.size() != 3 || args[1].isEmpty() || args[2].isEmpty() ||
            args[2].startsWith(QLatin1Char('-')))
        {
            std::fputs(kUsage, stderr);
            return kExitNoCheck;
        }
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        return Repair(args[2], args[1]);
    }
    bool bSalvage = false;
    bool bLibrary = false;
    while (!args.isEmpty() &&
           (args[0] == QLatin1String("--salvage") || args[0] == QLatin1String("--library")))
    {
        (args[0] == QLatin1String("--salvage") ? bSalvage : bLibrary) = true;
        args.removeFirst();
    }
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")))
    {
        std::fputs(kUsage, stdout);
        return kExitGood;
    }
    if (args.size() != 1 || args[0].isEmpty() || args[0].startsWith(QLatin1Char('-')))
    {
        std::fputs(kUsage, stderr);
        return kExitNoCheck;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    return Check(args[0], bSalvage, bLibrary);
}
