#include "GalleryDisc.h"

#include "disc/CDiscCapBar.h"
#include "disc/CDiscCheckDlg.h"
#include "disc/CRestoreDlg.h"
#include "controls/CMsgDlg.h"
#include "disc/CFileConflictDlg.h"
#include "disc/CInsertDisc.h"
#include "media/CFileNode.h"
#include "os/FindData.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace
{

// Two photos of the same name in a folder of the gallery's own, and their compilation entries.
struct ConflictFiles
{
    ConflictFiles()
    {
        const QString strFolder = QDir::temp().filePath(QStringLiteral("lumarch-gallery"));
        // Saving an image creates no folders, so both must exist before Make writes into them.
        QDir().mkpath(strFolder + QStringLiteral("/Camera"));
        QDir().mkpath(strFolder + QStringLiteral("/Holiday"));
        pRoot->m_strName = QStringLiteral("\\");
        pRoot->m_dwAttributes = 0x91;
        pRoot->GetFolder(true);
        // The two files share a name and differ in colour and size: 1600 x 1200 against 900 x 675.
        pNew = Make(strFolder + QStringLiteral("/Camera/IMG_0042.jpg"), QColor(70, 130, 180), 1600);
        pOld = Make(strFolder + QStringLiteral("/Holiday/IMG_0042.jpg"), QColor(200, 120, 60), 900);
    }
    std::unique_ptr<CFileNode> Make(const QString& strPath, const QColor& colour, int nWidth)
    {
        QImage img(nWidth, nWidth * 3 / 4, QImage::Format_RGB32);
        QPainter dc(&img);
        QLinearGradient gradient(0, 0, nWidth, nWidth * 3 / 4);
        gradient.setColorAt(0, colour.lighter(160));
        gradient.setColorAt(1, colour.darker(140));
        dc.fillRect(img.rect(), gradient);
        dc.end();
        // Written before its find data is read, so that the node describes the real file on disk.
        img.save(strPath, "JPG", 85);
        os::FindData fd;
        os::GetFindData(strPath, fd);
        return std::make_unique<CFileNode>(1, fd, 0, strPath, pRoot.get(), 2, false);
    }

    // Declared before the two nodes, so it is constructed first and destroyed last: both are given
    // its raw pointer as a constructor argument.
    std::unique_ptr<CFileNode> pRoot = std::make_unique<CFileNode>(0);
    std::unique_ptr<CFileNode> pNew;
    std::unique_ptr<CFileNode> pOld;
};

ConflictFiles& Files()
{
    // Built on the first call, so the photos are generated once per run and only when a conflict
    // window is asked for.
    static ConflictFiles files;
    return files;
}

} // namespace

std::unique_ptr<QWidget> GalleryConflict(int nMode)
{
    ConflictFiles& files = Files();
    // The second file is passed only in name mode; in other modes the dialog gets a null pointer
    // in its place.
    return std::make_unique<CFileConflictDlg>(
        nullptr, files.pNew.get(), nMode == CONFLICT_MODE_NAME ? files.pOld.get() : nullptr, nMode,
        true, QStringLiteral("dvd1"));
}

std::unique_ptr<QWidget> GalleryRestoreConflict()
{
    // The disc's photo against the one in the folder the restore goes to, as the restore asks.
    ConflictFiles& files = Files();
    // The dialog is handed raw pointers, so the nodes must outlive this function. Each call
    // replaces them, so a dialog from an earlier call must be gone before the next one is built.
    static std::unique_ptr<CFileNode> s_pDisc;
    static std::unique_ptr<CFileNode> s_pLocal;
    os::FindData fd;
    os::GetFindData(files.pNew->GetSourcePath(), fd);
    s_pDisc = std::make_unique<CFileNode>(1, fd, 0, QStringLiteral("dvd1:/Camera/IMG_0042.jpg"),
                                          nullptr, 2, true);
    os::GetFindData(files.pOld->GetSourcePath(), fd);
    s_pLocal =
        std::make_unique<CFileNode>(1, fd, 0, files.pOld->GetSourcePath(), nullptr, 2, false);
    auto pDlg = std::make_unique<CFileConflictDlg>(
        nullptr, s_pDisc.get(), s_pLocal.get(), CONFLICT_MODE_NAME, true, QStringLiteral("dvd1"));
    pDlg->SetLocalTarget();
    return pDlg;
}

std::unique_ptr<QWidget> GalleryInsertDisc(int nMode)
{
    // No writer: the poll finds no disc and the dialog stays.
    return std::make_unique<CInsertDisc>(-1, static_cast<InsertDiscMode>(nMode));
}

std::unique_ptr<QWidget> GalleryCapBar(int nPercent)
{
    auto pOwner = std::make_unique<QWidget>();
    pOwner->setStyleSheet(QStringLiteral("background: rgb(229, 229, 229)"));
    pOwner->resize(460, 40);
    auto* pBar = new CDiscCapBar(pOwner.get());
    pBar->setGeometry(12, 12, 320, 16);
    auto* pText = new QLabel(pOwner.get());
    pText->setGeometry(340, 8, 110, 24);
    pBar->SetTextControl(pText);
    CAPACITY_MB mb;
    // A third of the occupied part counts as already used and the rest as new, so together they
    // make nPercent of the total. With a total of 4500, 50 percent gives 750 used and 1500 new.
    // The used part stops growing at 100 percent: 130 gives 1500 used and 4350 new, 5850 in all.
    mb.nUsed = nPercent > 0 ? mb.nTotal * std::min(nPercent, 100) / 300 : 0;
    mb.nNew = mb.nTotal * nPercent / 100 - mb.nUsed;
    pBar->SetFigures(mb);
    return pOwner;
}

namespace
{

// A two-session disc of 120 photos; bTrouble makes some changed and unreadable, and the
// stretches around block 40 000 slow, two of them unreadable; bRepaired gives the sessions
// recovery data that repairs the files there instead.
DISC_CHECK_RESULT CheckResult(bool bTrouble, bool bRepaired = false)
{
    DISC_CHECK_RESULT result;
    result.nSessions = 2;
    for (int i = 0; i < 120; ++i)
    {
        DISC_CHECK_FILE file;
        file.nSession = i < 80 ? 1 : 2;
        file.strPath = QStringLiteral("/%1/%2/IMG_%3.jpg")
                           .arg(i < 80 ? 2023 : 2024)
                           .arg((i / 10) % 12 + 1, 2, 10, QLatin1Char('0'))
                           .arg(4000 + i);
        file.nSize = 2400000 + i * 1000;
        result.files.push_back(file);
    }
    result.files[7].nState = DiscFileState::NoKey;
    if (bTrouble)
    {
        result.files[41].nState = DiscFileState::Changed;
        result.files[42].nState = DiscFileState::Unreadable;
        result.files[42].nUnreadableBytes = 262144;
        result.files[95].nState = DiscFileState::Changed;
    }
    for (int i = 0; i < kDiscCheckStretches; ++i)
    {
        DISC_READ_STRETCH stretch;
        stretch.nFirstBlock = static_cast<DWORD>(i * 2400);
        stretch.nBlocks = 2400;
        stretch.bMeasured = true;
        // A drive reads faster towards the outer edge.
        stretch.dMiBPerSecond = 8.0 + i * 0.12 + (i % 5) * 0.2;
        if (bTrouble && i >= 16 && i <= 20)
        {
            stretch.bSlow = true;
            stretch.dMiBPerSecond = i == 18 || i == 19 ? 0 : 2.5;
        }
        result.stretches.push_back(stretch);
    }
    result.nBytesRead = 120ULL * 2460000;
    result.bDamaged = bTrouble;
    if (bRepaired)
    {
        // The scratch's photos all rebuild: nothing is changed or lost.
        result.bDamaged = false;
        result.files[95].nState = DiscFileState::Good;
        for (const int i : {41, 42, 43, 44})
        {
            result.files[static_cast<size_t>(i)].nState = DiscFileState::Repaired;
            result.files[static_cast<size_t>(i)].nUnreadableBytes = 65536;
        }
        result.recovery = {DISC_RECOVERY_SESSION{1, true, 1840, 212, 0, 0},
                           DISC_RECOVERY_SESSION{2, true, 2950, 0, 0, 0}};
    }
    return result;
}

} // namespace

std::unique_ptr<QWidget> GalleryDiscCheck(int nKind)
{
    // The job the picture shows, never started; it goes with the dialog.
    auto* pJob = new CDiscCheckJob(-1);
    auto pDlg = std::make_unique<CDiscCheckDlg>(*pJob, nullptr, false);
    pJob->setParent(pDlg.get());
    if (nKind == 0)
        pDlg->ShowProgress(45, 100);
    else
        pDlg->ShowResult(0, CheckResult(nKind == 2 || nKind == 3, nKind == 3));
    return pDlg;
}

std::unique_ptr<QWidget> GalleryRestore()
{
    auto* pJob = new CRestoreJob(-1, std::vector<RESTORE_ITEM>{{QStringLiteral("/2024"), true}},
                                 QDir::temp().filePath(QStringLiteral("lumarch-gallery")), nullptr);
    auto pDlg = std::make_unique<CRestoreDlg>(*pJob, nullptr, false);
    pJob->setParent(pDlg.get());
    pDlg->ShowProgress(30, 100);
    pDlg->ShowFile(QStringLiteral("/2024/07 Summer holiday at the lake/IMG_4711.jpg"));
    return pDlg;
}

std::unique_ptr<QWidget> GalleryRestoreNote()
{
    using Outcome = RESTORE_FILE_RESULT::Outcome;
    std::vector<RESTORE_FILE_RESULT> results;
    for (int i = 0; i < 40; ++i)
        results.push_back({QStringLiteral("/2024/IMG_%1.jpg").arg(4000 + i),
                           QStringLiteral("/home/anna/Pictures/2024/IMG_%1.jpg").arg(4000 + i),
                           Outcome::Restored, 0});
    results[3].nOutcome = Outcome::Skipped;
    results[12].nOutcome = Outcome::Partial;
    results[12].nLostBytes = 196608;
    results[30].nOutcome = Outcome::Failed;
    return std::make_unique<CMsgDlg>(CRestoreDlg::NoteText(brenix::BX_ERR_READ, results),
                                     CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING);
}
