#include "CRestoreDlg.h"

#include "DiscDialogText.h"
#include "brenix/Brenix.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace
{

constexpr int kWidth = 300;
constexpr int kHeight = 124;

} // namespace

CRestoreDlg::CRestoreDlg(CRestoreJob& job, QWidget* pParent, bool bStart)
    : CDiscReadDlg(IDD, kWidth, kHeight, 52, job, bStart, pParent), m_job(job),
      m_pFile(new QLabel(this))
{
    setWindowTitle(DiscDialogText(IDD, 0, "Restore"));
    m_pFile->setGeometry(Dlu(14, 89, kWidth - 14, 101));
    GetCancel()->setGeometry(Dlu(kWidth - 90, 104, kWidth - 14, 119));
    SetHeadline(os::LoadResString(IDS_RESTORING));
    SetIcon(CMsgDlg::IconFileName(CMsgDlg::ICON_INFO));
}

CRestoreDlg::~CRestoreDlg() = default;

BOOL CRestoreDlg::OnInitDialog()
{
    CDiscReadDlg::OnInitDialog();
    GetCancel()->setFocus();
    return TRUE;
}

void CRestoreDlg::OnCurrentPath(const QString& strPath)
{
    ShowFile(strPath);
}

void CRestoreDlg::ShowFile(const QString& strPath)
{
    // Shortened in the middle, so that the start of a long path and the end of the file name stay
    // visible; the tooltip has it whole.
    m_pFile->setText(
        QFontMetrics(m_pFile->font()).elidedText(strPath, Qt::ElideMiddle, m_pFile->width()));
    m_pFile->setToolTip(strPath);
}

void CRestoreDlg::OnWorkDone(const DISC_JOB_RESULT& result)
{
    m_nResult = result.nCode;
    m_results = m_job.GetResults();
    done(IDOK);
}

bool CRestoreDlg::AllWhole(int nResult, const std::vector<RESTORE_FILE_RESULT>& results)
{
    if (nResult != brenix::BX_OK)
        return false;
    return std::all_of(results.begin(), results.end(),
                       [](const RESTORE_FILE_RESULT& r)
                       {
                           return r.nOutcome == RESTORE_FILE_RESULT::Outcome::Restored ||
                                  r.nOutcome == RESTORE_FILE_RESULT::Outcome::Skipped;
                       });
}

QString CRestoreDlg::BytesText(ULONGLONG nBytes)
{
    if (nBytes < 1024)
        return QStringLiteral("%1 B").arg(nBytes);
    if (nBytes < 1024 * 1024)
        return QString::number(static_cast<double>(nBytes) / 1024, 'f', 1) + QStringLiteral(" KB");
    if (nBytes < 1024 * 1024 * 1024)
        return QString::number(static_cast<double>(nBytes) / (1024 * 1024), 'f', 1) +
               QStringLiteral(" MB");
    return QString::number(static_cast<double>(nBytes) / (1024 * 1024 * 1024), 'f', 1) +
           QStringLiteral(" GB");
}

QString CRestoreDlg::NoteText(int nResult, const std::vector<RESTORE_FILE_RESULT>& results)
{
    using Outcome = RESTORE_FILE_RESULT::Outcome;
    const bool bCancelled = nResult == brenix::BX_ABORTED;
    if (results.empty() && nResult != brenix::BX_OK && !bCancelled &&
        nResult != brenix::BX_ERR_READ)
        return os::LoadResString(nResult == brenix::BX_NO_MEDIUM ? IDS_MEDIUM_NOT_PRESENT
                                                                 : IDS_RESTORE_DISC_ERROR);
    QStringList lines;
    if (bCancelled)
        lines << os::LoadResString(IDS_RESTORE_CANCELLED);
    const auto count = [&](Outcome n)
    {
        return std::count_if(results.begin(), results.end(),
                             [n](const RESTORE_FILE_RESULT& r) { return r.nOutcome == n; });
    };
    lines << FillText(IDS_RESTORE_DONE, {QString::number(count(Outcome::Restored)),
                                         QString::number(count(Outcome::Skipped))});
    int nListed = 0;
    int nMore = 0;
    for (const RESTORE_FILE_RESULT& r : results)
    {
        if (r.nOutcome == Outcome::Restored || r.nOutcome == Outcome::Skipped)
            continue;
        if (nListed == s_nNoteFiles)
        {
            ++nMore;
            continue;
        }
        ++nListed;
        const QString strName = r.strLocalPath.isEmpty() ? r.strDiscPath : r.strLocalPath;
        switch (r.nOutcome)
        {
        case Outcome::Partial:
            if (r.nLostBytes > r.nPastEndBytes)
                lines << FillText(IDS_RESTORE_PARTIAL,
                                  {strName, BytesText(r.nLostBytes - r.nPastEndBytes)});
            if (r.nPastEndBytes > 0)
                lines << FillText(IDS_RESTORE_PAST_END, {strName, BytesText(r.nPastEndBytes)});
            break;
        case Outcome::NoRoom:
            lines << FillText(IDS_RESTORE_NO_ROOM,
                              {strName, BytesText(r.nNeededBytes), BytesText(r.nFreeBytes)});
            break;
        case Outcome::KeyMismatch:
            lines << FillText(IDS_RESTORE_KEY_MISMATCH, {strName});
            break;
        default:
            lines << FillText(IDS_RESTORE_FAILED, {strName});
            break;
        }
    }
    if (nMore > 0)
        lines << FillText(IDS_RESTORE_MORE, {QString::number(nMore)});
    return lines.join(QLatin1Char('\n'));
}
