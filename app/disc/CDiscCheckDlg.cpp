#include "CDiscCheckDlg.h"

#include "CReadSpeedPlot.h"
#include "DiscDialogText.h"
#include "brenix/Brenix.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/DialogTemplate.h"
#include "controls/ProgramValues.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include "CCheckBoxEx.h"

#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTreeWidget>

#include <algorithm>

namespace
{

constexpr int kWidth = 340;
// While it reads, only the progress: the results below it come with the check's end.
constexpr int kProgressHeight = 112;
// In template units, like the rectangles given to Dlu: the lowest control, Close, ends at 310. The
// result controls are placed for this height from the start, below the edge of the smaller
// progress window.
constexpr int kHeight = 317;

// A file without a key had nothing to be compared with, so it does not count as troubled and is
// listed only when all files are shown.
bool Troubled(const DISC_CHECK_FILE& file)
{
    return file.nState == DiscFileState::Changed || file.nState == DiscFileState::Unreadable;
}

// Listed before the good ones: the troubled, then those the recovery data repairs.
int ListRank(const DISC_CHECK_FILE& file)
{
    return Troubled(file) ? 0 : file.nState == DiscFileState::Repaired ? 1 : 2;
}

} // namespace

CDiscCheckDlg::CDiscCheckDlg(CDiscCheckJob& job, QWidget* pParent, bool bStart)
    : CDiscReadDlg(IDD, kWidth, kProgressHeight, 51, job, bStart, pParent), m_job(job),
      m_pCounts(new QLabel(this)), m_pFiles(new QTreeWidget(this)),
      m_pShowAll(new CCheckBoxEx(this)), m_pSpeedLabel(new QLabel(this)),
      m_pPlot(new CReadSpeedPlot(this)), m_pSpeedNote(new QLabel(this)),
      m_btnClose(new CPngButtonWord(this))
{
    setWindowTitle(DiscDialogText(IDD, 0, "Check Disc"));
    m_pCounts->setGeometry(Dlu(14, 90, kWidth - 14, 137));
    m_pCounts->setWordWrap(true);
    m_pCounts->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pFiles->setGeometry(Dlu(14, 139, kWidth - 14, 205));
    m_pFiles->setRootIsDecorated(false);
    m_pFiles->setUniformRowHeights(true);
    m_pFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pFiles->setFont(g_fontText());
    m_pFiles->setHeaderLabels({os::LoadResString(IDS_CHECK_COLUMN_FILE),
                               os::LoadResString(IDS_CHECK_COLUMN_SESSION),
                               os::LoadResString(IDS_CHECK_COLUMN_STATE)});
    QHeaderView* pHeader = m_pFiles->header();
    pHeader->setStretchLastSection(false);
    pHeader->setSectionResizeMode(COL_FILE, QHeaderView::Stretch);
    pHeader->setSectionResizeMode(COL_SESSION, QHeaderView::ResizeToContents);
    pHeader->setSectionResizeMode(COL_STATE, QHeaderView::ResizeToContents);
    m_pShowAll->setGeometry(Dlu(14, 208, 220, 220));
    m_pShowAll->setText(DiscDialogText(IDD, IDC_CHECK_SHOW_ALL, "Show all files"));
    connect(m_pShowAll, &QAbstractButton::clicked, this, [this] { FillList(); });
    m_pShowAll->setEnabled(false);
    m_pSpeedLabel->setText(
        DiscDialogText(IDD, IDC_CHECK_SPEED_LABEL, "Read speed across the disc:"));
    m_pSpeedLabel->setGeometry(Dlu(14, 222, kWidth - 14, 234));
    m_pPlot->setGeometry(Dlu(14, 234, kWidth - 14, 265));
    m_pSpeedNote->setGeometry(Dlu(14, 267, kWidth - 14, 289));
    m_pSpeedNote->setWordWrap(true);
    m_pSpeedNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    GetCancel()->setGeometry(Dlu(kWidth - 90, 92, kWidth - 14, 107));
    m_btnClose->setGeometry(Dlu(kWidth - 90, 295, kWidth - 14, 310));
    m_btnClose->setText(DiscDialogText(IDD, IDOK, "Close"));
    for (QWidget* pResult : ResultControls())
        pResult->hide();
    connect(m_btnClose, &QAbstractButton::clicked, this, [this] { done(IDOK); });
    SetHeadline(os::LoadResString(IDS_CHECKING_DISC));
    SetIcon(CMsgDlg::IconFileName(CMsgDlg::ICON_INFO));
}

CDiscCheckDlg::~CDiscCheckDlg() = default;

BOOL CDiscCheckDlg::OnInitDialog()
{
    CDiscReadDlg::OnInitDialog();
    m_bFrameMade = true;
    m_btnClose->SetDialogImages();
    m_pShowAll->LoadImageW();
    (m_btnClose->isHidden() ? GetCancel() : m_btnClose)->setFocus();
    return TRUE;
}

void CDiscCheckDlg::OnWorkDone(const DISC_JOB_RESULT& result)
{
    ShowResult(result.nCode, m_job.GetCheckResult());
}

void CDiscCheckDlg::ShowResult(int nResult, const DISC_CHECK_RESULT& result)
{
    m_nResult = nResult;
    m_result = result;
    const bool bRead =
        nResult == brenix::BX_OK || nResult == brenix::BX_ABORTED || result.bCancelled;
    SetHeadline(SummaryText(nResult, result));
    SetIcon(CMsgDlg::IconFileName(bRead && result.AllGood() && !result.bCancelled
                                      ? CMsgDlg::ICON_CHECK
                                      : CMsgDlg::ICON_WARNING));
    if (nResult == brenix::BX_OK && !result.bCancelled)
        ShowProgress(1, 1);
    QString strCounts;
    if (bRead)
    {
        strCounts =
            FillText(IDS_CHECK_COUNTS, {QString::number(result.Count(DiscFileState::Good)),
                                        QString::number(result.Count(DiscFileState::Changed)),
                                        QString::number(result.Count(DiscFileState::Unreadable)),
                                        QString::number(result.Count(DiscFileState::NoKey))});
    }
    if (bRead && !result.recovery.empty())
    {
        strCounts +=
            QLatin1Char('\n') + FillText(IDS_CHECK_REPAIRED_COUNT,
                                         {QString::number(result.Count(DiscFileState::Repaired))});
        const long long nMargin = result.Margin();
        strCounts += QLatin1Char('\n') +
                     (nMargin > 0 ? FillText(IDS_CHECK_MARGIN, {QString::number(nMargin)})
                                  : os::LoadResString(IDS_CHECK_MARGIN_NONE));
    }
    if (result.bDamaged)
        strCounts += QLatin1Char('\n') + os::LoadResString(IDS_CHECK_DAMAGED);
    if (!result.lostSessions.empty())
        strCounts += QLatin1Char('\n') + LostSessionsText(result);
    m_pCounts->setText(strCounts);
    m_pPlot->SetStretches(result.stretches);
    if (m_pPlot->GetMaxSpeed() > 0)
        m_pSpeedNote->setText(
            FillText(IDS_CHECK_SPEED_NOTE, {QString::number(m_pPlot->GetMaxSpeed(), 'f', 1)}));
    else
        m_pSpeedNote->setText(os::LoadResString(IDS_CHECK_NO_STRETCHES));
    m_pShowAll->setEnabled(!result.files.empty());
    // With nothing in trouble the list shows every file, so it is not left empty.
    m_pShowAll->SetState(bRead && result.AllGood() ? 1 : 0);
    FillList();
    GetCancel()->hide();
    ShowResultView();
    m_btnClose->setFocus();
}

// The constructor's hiding and ShowResultView's showing both go through this list, so a new result
// control has to be added here to follow the two views.
std::vector<QWidget*> CDiscCheckDlg::ResultControls() const
{
    return {m_pCounts, m_pFiles, m_pShowAll, m_pSpeedLabel, m_pPlot, m_pSpeedNote, m_btnClose};
}

void CDiscCheckDlg::ShowResultView()
{
    const QSize size = TemplateWindowSize(kWidth, kHeight);
    // A second result finds the window at its full height: the growth is 0 and the window is
    // neither resized nor moved again.
    const int nGrowth = size.height() - height();
    if (nGrowth > 0)
    {
        setFixedSize(size);
        if (m_bFrameMade)
        {
            // The frame and the corners follow the new size; the window keeps its centre as far
            // as the screen lets it.
            LoadFrame();
            SetSkinRgn();
            int nTop = y() - nGrowth / 2;
            if (const QScreen* pScreen = screen())
            {
                const QRect rcArea = pScreen->availableGeometry();
                // height() is already the new height here. With a screen area from 0 to 1079 and a
                // window 600 high, the lowest top is 1079 + 1 - 600 = 480; a top of -100 becomes
                // 0. The outer max wins when the window is taller than the area, so its upper edge
                // stays on the screen.
                nTop = std::max(rcArea.top(), std::min(nTop, rcArea.bottom() + 1 - height()));
            }
            move(x(), nTop);
            update();
        }
    }
    for (QWidget* pResult : ResultControls())
        pResult->show();
}

void CDiscCheckDlg::FillList()
{
    // clear() deletes the old items, so no item pointer may be kept across a refill.
    m_pFiles->clear();
    QList<QTreeWidgetItem*> items;
    for (const DISC_CHECK_FILE& file : ListedFiles(m_result, m_pShowAll->GetSate() == 1))
    {
        auto* pItem = new QTreeWidgetItem(
            {file.strPath, QString::number(file.nSession), StateText(file.nState)});
        pItem->setToolTip(COL_FILE, file.strPath);
        if (Troubled(file))
            pItem->setForeground(COL_STATE, CReadSpeedPlot::s_clrUnreadable);
        items << pItem;
    }
    m_pFiles->addTopLevelItems(items);
}

std::vector<DISC_CHECK_FILE> CDiscCheckDlg::ListedFiles(const DISC_CHECK_RESULT& result, bool bAll)
{
    std::vector<DISC_CHECK_FILE> files;
    for (const DISC_CHECK_FILE& file : result.files)
    {
        if (bAll || ListRank(file) < 2)
            files.push_back(file);
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const DISC_CHECK_FILE& a, const DISC_CHECK_FILE& b)
                     {
                         if (ListRank(a) != ListRank(b))
                             return ListRank(a) < ListRank(b);
                         return a.strPath < b.strPath;
                     });
    return files;
}

QString CDiscCheckDlg::StateText(DiscFileState nState)
{
    switch (nState)
    {
    case DiscFileState::Good:
        return os::LoadResString(IDS_CHECK_STATE_GOOD);
    case DiscFileState::Changed:
        return os::LoadResString(IDS_CHECK_STATE_CHANGED);
    case DiscFileState::Unreadable:
        return os::LoadResString(IDS_CHECK_STATE_UNREADABLE);
    case DiscFileState::NoKey:
        return os::LoadResString(IDS_CHECK_STATE_NO_KEY);
    case DiscFileState::Repaired:
        return os::LoadResString(IDS_CHECK_STATE_REPAIRED);
    }
    return QString();
}

QString CDiscCheckDlg::LostSessionsText(const DISC_CHECK_RESULT& result)
{
    QStringList sessions;
    for (const DISC_LOST_SESSION& lost : result.lostSessions)
        sessions << QStringLiteral("%1 (%2-%3)")
                        .arg(lost.nSession)
                        .arg(lost.nFirstBlock)
                        .arg(lost.nFirstBlock + std::max<DWORD>(lost.nBlocks, 1) - 1);
    return FillText(IDS_CHECK_LOST_SESSIONS, {sessions.join(QStringLiteral(", "))});
}

QString CDiscCheckDlg::SummaryText(int nResult, const DISC_CHECK_RESULT& result)
{
    if (nResult == brenix::BX_ABORTED || result.bCancelled)
        return os::LoadResString(IDS_CHECK_CANCELLED);
    if (nResult == brenix::BX_NO_MEDIUM)
        return os::LoadResString(IDS_MEDIUM_NOT_PRESENT);
    if (nResult != brenix::BX_OK)
        return os::LoadResString(IDS_CHECK_FAILED);
    if (!result.AllGood())
        return os::LoadResString(IDS_CHECK_PROBLEMS);
    return os::LoadResString(result.Count(DiscFileState::Repaired) > 0 ? IDS_CHECK_ALL_REPAIRABLE
                                                                       : IDS_CHECK_ALL_GOOD);
}
