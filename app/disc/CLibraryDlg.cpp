#include "CLibraryDlg.h"

#include "CDialogJobHandler.h"
#include "CDiscReadDlg.h"
#include "CRestoreDlg.h"
#include "CRestoreFolderDlg.h"
#include "CRestoreJob.h"
#include "brenix/Brenix.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/DialogLook.h"
#include "controls/DialogTemplate.h"
#include "controls/ProgramValues.h"
#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include "CCheckBoxEx.h"

#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>

using namespace brenix;

namespace
{

constexpr int kWidth = 520;
constexpr int kHeight = 334;

QRect Dlu(int l, int t, int r, int b)
{
    return TemplateRect(CRect(l, t, r, b));
}

QString Text(UINT nId)
{
    return os::LoadResString(nId);
}

QTreeWidget* MakeList(QWidget* pParent, const QStringList& headers)
{
    auto* pList = new QTreeWidget(pParent);
    pList->setRootIsDecorated(false);
    pList->setUniformRowHeights(true);
    pList->setFont(g_fontText());
    pList->setHeaderLabels(headers);
    pList->header()->setStretchLastSection(true);
    pList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return pList;
}

QDateEdit* MakeDateEdit(QWidget* pParent)
{
    auto* pEdit = new QDateEdit(pParent);
    pEdit->setCalendarPopup(true);
    // The locale's short form, with the year in full: "yy" would take 24 for 1924.
    QString strFormat = QLocale().dateFormat(QLocale::ShortFormat);
    if (!strFormat.contains(QLatin1String("yyyy")))
        strFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    pEdit->setDisplayFormat(strFormat);
    pEdit->setEnabled(false);
    return pEdit;
}

// The disc's read on the probe worker: whether it is the one being asked for is the window's.
struct PROBE
{
    int nResult = BX_OK;
    LIB_DISC_IDENTITY identity;
};

} // namespace

CLibraryDlg::CLibraryDlg(CDiscLibrary& library, BX_DEVICE_TYPE writer, LIB_WINDOW_SETUP setup,
                         QWidget* pParent)
    : CSkinDialog(IDD, pParent), m_library(library), m_writer(writer), m_setup(std::move(setup)),
      m_pDiscsLabel(new QLabel(Text(IDS_LIBRARY_DISCS), this)),
      m_pDiscs(MakeList(this, {Text(IDS_LIBRARY_COL_LABEL), Text(IDS_LIBRARY_COL_ATTENTION),
                               Text(IDS_LIBRARY_COL_MEDIUM), Text(IDS_LIBRARY_COL_SESSIONS),
                               Text(IDS_LIBRARY_COL_FILL), Text(IDS_LIBRARY_COL_CHECK),
                               Text(IDS_LIBRARY_COL_CHECKED)})),
      m_pNoLibrary(new QLabel(this)), m_pHistoryLabel(new QLabel(Text(IDS_LIBRARY_HISTORY), this)),
      m_pHistory(MakeList(this, {Text(IDS_LIBRARY_COL_DATE), Text(IDS_LIBRARY_COL_RESULT),
                                 Text(IDS_LIBRARY_COL_SPEED)})),
      m_btnBurnAgain(new CPngButtonWord(this)),
      m_pNameLabel(new QLabel(Text(IDS_LIBRARY_NAME), this)), m_pName(new QLineEdit(this)),
      m_pDateRange(new CCheckBoxEx(this)), m_pFrom(MakeDateEdit(this)),
      m_pAnd(new QLabel(Text(IDS_LIBRARY_AND), this)), m_pTo(MakeDateEdit(this)),
      m_btnSearch(new CPngButtonWord(this)),
      m_pPhotos(MakeList(this, {Text(IDS_LIBRARY_COL_PHOTO), Text(IDS_LIBRARY_COL_CAPTURED),
                                Text(IDS_LIBRARY_COL_ON_DISCS)})),
      m_pStatus(new QLabel(this)), m_btnStop(new CPngButtonWord(this)),
      m_btnRestore(new CPngButtonWord(this)), m_btnClose(new CPngButtonWord(this))
{
    setWindowTitle(Text(IDS_LIBRARY_TITLE));
    setFixedSize(TemplateWindowSize(kWidth, kHeight));
    m_pDiscsLabel->setGeometry(Dlu(14, 6, 300, 17));
    m_pDiscs->setGeometry(Dlu(14, 18, kWidth - 14, 108));
    m_pDiscs->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pNoLibrary->setGeometry(Dlu(14, 18, kWidth - 14, 108));
    m_pNoLibrary->setWordWrap(true);
    m_pNoLibrary->setAlignment(Qt::AlignCenter);
    m_pNoLibrary->hide();
    m_pHistoryLabel->setGeometry(Dlu(14, 113, kWidth - 110, 124));
    m_btnBurnAgain->setGeometry(Dlu(kWidth - 104, 111, kWidth - 14, 126));
    m_btnBurnAgain->setText(Text(IDS_LIBRARY_BURN_AGAIN));
    m_pHistory->setGeometry(Dlu(14, 129, kWidth - 14, 170));
    m_pHistory->setSelectionMode(QAbstractItemView::NoSelection);

    m_pNameLabel->setGeometry(Dlu(14, 179, 90, 191));
    m_pName->setGeometry(Dlu(92, 178, 280, 192));
    m_btnSearch->setGeometry(Dlu(kWidth - 104, 177, kWidth - 14, 192));
    m_btnSearch->setText(Text(IDS_LIBRARY_SEARCH));
    m_pDateRange->setGeometry(Dlu(14, 197, 150, 209));
    m_pDateRange->setText(Text(IDS_LIBRARY_CAPTURED));
    m_pFrom->setGeometry(Dlu(152, 196, 222, 210));
    m_pAnd->setGeometry(Dlu(226, 197, 260, 209));
    m_pAnd->setAlignment(Qt::AlignCenter);
    m_pTo->setGeometry(Dlu(262, 196, 332, 210));
    const QDate today = Now().toLocalTime().date();
    m_pFrom->setDate(today.addYears(-1));
    m_pTo->setDate(today);
    m_pPhotos->setGeometry(Dlu(14, 215, kWidth - 14, 290));
    m_pPhotos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pPhotos->setIconSize(Dlu(0, 0, 32, 18).size());

    m_pStatus->setGeometry(Dlu(14, 293, kWidth - 14, 310));
    m_pStatus->setWordWrap(true);
    m_pStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_btnStop->setGeometry(Dlu(kWidth - 284, 313, kWidth - 194, 328));
    m_btnStop->setText(Text(IDS_LIBRARY_STOP));
    m_btnStop->hide();
    m_btnRestore->setGeometry(Dlu(kWidth - 194, 313, kWidth - 104, 328));
    m_btnRestore->setText(Text(IDS_LIBRARY_RESTORE));
    m_btnClose->setGeometry(Dlu(kWidth - 100, 313, kWidth - 14, 328));
    m_btnClose->setText(Text(IDS_LIBRARY_CLOSE));

    connect(m_pDiscs, &QTreeWidget::itemSelectionChanged, this, [this] { OnDiscChosen(); });
    connect(m_pPhotos, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(m_pName, &QLineEdit::returnPressed, this, [this] { OnSearch(); });
    connect(m_btnSearch, &QAbstractButton::clicked, this, [this] { OnSearch(); });
    connect(m_pDateRange, &QAbstractButton::clicked, this,
            [this]
            {
                m_pFrom->setEnabled(m_pDateRange->GetSate() == 1);
                m_pTo->setEnabled(m_pDateRange->GetSate() == 1);
            });
    connect(m_btnRestore, &QAbstractButton::clicked, this, [this] { OnRestore(); });
    connect(m_btnBurnAgain, &QAbstractButton::clicked, this, [this] { OnBurnAgain(); });
    connect(m_btnStop, &QAbstractButton::clicked, this, [this] { StopWork(); });
    connect(m_btnClose, &QAbstractButton::clicked, this, [this] { reject(); });
    connect(&m_library, &CDiscLibrary::StateChanged, this,
            [this](LibraryState nState, const QString& strMessage)
            {
                if (nState == LibraryState::Ready)
                {
                    if (m_bNoLibrary)
                        Refresh();
                }
                else if (nState != LibraryState::Closed)
                {
                    ShowNoLibrary(strMessage);
                }
            });
    AttachMessages(this);
    UpdateButtons();
    Refresh();
}

CLibraryDlg::~CLibraryDlg()
{
    m_bClosing = true;
    m_bWaiting = false;
    m_probe.Stop();
    m_local.Stop();
    m_thumbs.Stop();
    DetachMessages();
}

void CLibraryDlg::PostResult(std::function<void()> fnResult)
{
    {
        const std::lock_guard lock(m_csResults);
        m_results.push_back(std::move(fnResult));
    }
    PostMessage(this, WM_LIBRARY_RESULT);
}

LRESULT CLibraryDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_LIBRARY_RESULT)
        return CMessageTarget::WindowProc(message, wParam, lParam);
    std::function<void()> fnResult;
    {
        const std::lock_guard lock(m_csResults);
        if (m_results.empty())
            return 0;
        fnResult = std::move(m_results.front());
        m_results.pop_front();
    }
    fnResult();
    return 0;
}

BOOL CLibraryDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    for (CPngButtonWord* pButton :
         {m_btnBurnAgain, m_btnSearch, m_btnStop, m_btnRestore, m_btnClose})
        pButton->SetDialogImages();
    m_pDateRange->LoadImageW();
    m_pName->setFocus();
    return TRUE;
}

QBrush CLibraryDlg::OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor)
{
    const QBrush brush = CSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC && pWnd)
        SetStaticLook(pDC, pWnd, g_fontText());
    return brush;
}

void CLibraryDlg::reject()
{
    StopWork();
    CSkinDialog::reject();
}

QDateTime CLibraryDlg::Now() const
{
    return m_setup.fnNow ? m_setup.fnNow() : QDateTime::currentDateTimeUtc();
}

void CLibraryDlg::Refresh()
{
    m_library.ListDiscs(this,
                        [this](bool bOk, const std::vector<LIB_DISC_SUMMARY>& discs)
                        {
                            if (!bOk)
                            {
                                ShowNoLibrary(m_library.Message());
                                return;
                            }
                            m_bNoLibrary = false;
                            m_model.SetDiscs(discs);
                            FillDiscs();
                            m_library.DiscAges(
                                CLibraryModel::CheckedBefore(Now(), m_setup.nCheckMonths), this,
                                [this](bool bAgesOk, const std::vector<LIB_DISC_AGE>& ages)
                                {
                                    if (!bAgesOk)
                                        return;
                                    m_model.SetAges(ages);
                                    FillDiscs();
                                });
                        });
}

void CLibraryDlg::ShowNoLibrary(const QString& strMessage)
{
    m_bNoLibrary = true;
    m_pNoLibrary->setText(CDiscReadDlg::FillText(IDS_LIBRARY_NONE, {strMessage}));
    m_pNoLibrary->show();
    m_pDiscs->hide();
    m_pDiscs->clear();
    m_pHistory->clear();
    m_pPhotos->clear();
    m_model = CLibraryModel();
    m_chosen.reset();
    UpdateButtons();
}

void CLibraryDlg::FillDiscs()
{
    m_pNoLibrary->hide();
    m_pDiscs->show();
    const QString strSelected = SelectedDisc();
    m_pDiscs->clear();
    const QColor clrMark = QColor(0xB0, 0x40, 0x10);
    for (const LIB_DISC_ROW& row : m_model.DiscRows())
    {
        auto* pItem =
            new QTreeWidgetItem({row.strLabel, row.strAttention, row.strMedium, row.strSessions,
                                 row.strFill, row.strCheck, row.strChecked});
        pItem->setData(COL_LABEL, Qt::UserRole, row.strDiscId);
        pItem->setToolTip(COL_SESSIONS, row.strSessionDates);
        pItem->setToolTip(COL_FILL, row.strFillBytes);
        pItem->setTextAlignment(COL_FILL, Qt::AlignRight | Qt::AlignVCenter);
        if (row.bAgeing)
        {
            QFont font = pItem->font(COL_LABEL);
            font.setBold(true);
            pItem->setFont(COL_LABEL, font);
            pItem->setForeground(COL_ATTENTION, clrMark);
            pItem->setForeground(COL_LABEL, clrMark);
        }
        m_pDiscs->addTopLevelItem(pItem);
        if (row.strDiscId == strSelected)
            pItem->setSelected(true);
    }
    UpdateButtons();
}

QString CLibraryDlg::SelectedDisc() const
{
    const QList<QTreeWidgetItem*> selected = m_pDiscs->selectedItems();
    return selected.isEmpty() ? QString()
                              : selected.front()->data(COL_LABEL, Qt::UserRole).toString();
}

void CLibraryDlg::OnDiscChosen()
{
    const QString strDisc = SelectedDisc();
    if (m_chosen && m_chosen->disc.strDiscId == strDisc)
        return;
    m_chosen.reset();
    m_pHistory->clear();
    UpdateButtons();
    if (strDisc.isEmpty())
        return;
    m_library.Disc(strDisc, this,
                   [this, strDisc](bool bOk, const LIB_DISC_CONTENT& content)
                   {
                       if (!bOk || SelectedDisc() != strDisc)
                           return;
                       m_chosen = content;
                       FillHistory(content);
                       UpdateButtons();
                   });
}

void CLibraryDlg::FillHistory(const LIB_DISC_CONTENT& content)
{
    m_pHistory->clear();
    for (const LIB_CHECK_ROW& row : CLibraryModel::CheckRows(content.checks))
        m_pHistory->addTopLevelItem(
            new QTreeWidgetItem({row.strDate, row.strResult, row.strSpeed}));
}

void CLibraryDlg::UpdateButtons()
{
    const bool bBusy = m_bWaiting || m_bLookingLocal;
    const LIB_DISC_AGE* pAge = m_chosen ? m_model.Age(m_chosen->disc.strDiscId) : nullptr;
    m_btnBurnAgain->setEnabled(!bBusy && !m_bNoLibrary && m_setup.pKeys && pAge &&
                               (pAge->bCheckDue || pAge->bSpeedFell) && !m_chosen->disc.bErased);
    m_btnSearch->setEnabled(!m_bNoLibrary);
    m_pName->setEnabled(!m_bNoLibrary);
    m_pDateRange->setEnabled(!m_bNoLibrary);
    m_btnRestore->setEnabled(!bBusy && !m_bNoLibrary && !m_pPhotos->selectedItems().isEmpty());
    m_btnStop->setVisible(bBusy);
}

void CLibraryDlg::OnSearch()
{
    if (m_bNoLibrary)
        return;
    const bool bDates = m_pDateRange->GetSate() == 1;
    const LIB_SEARCH search = CLibraryModel::MakeSearch(
        m_pName->text(), bDates ? std::optional(m_pFrom->date()) : std::nullopt,
        bDates ? std::optional(m_pTo->date()) : std::nullopt);
    m_library.Search(search, this,
                     [this](bool bOk, const std::vector<LIB_FOUND>& found)
                     {
                         if (!bOk)
                         {
                             ShowNoLibrary(m_library.Message());
                             return;
                         }
                         m_model.SetFound(found);
                         FillPhotos();
                         if (!m_bWaiting && !m_bLookingLocal)
                             m_pStatus->setText(CDiscReadDlg::FillText(
                                 IDS_LIBRARY_FOUND, {QString::number(m_model.Photos().size())}));
                     });
}

void CLibraryDlg::FillPhotos()
{
    m_pPhotos->clear();
    int nRow = 0;
    for (const LIB_PHOTO_ROW& photo : m_model.Photos())
    {
        auto* pItem = new QTreeWidgetItem(
            {photo.strName,
             photo.captured.isValid()
                 ? QLocale().toString(photo.captured.toLocalTime(), QLocale::ShortFormat)
                 : QString(),
             photo.DiscsText()});
        pItem->setData(COL_PHOTO, Qt::UserRole, nRow++);
        QStringList places;
        for (const LIB_PHOTO_PLACE& place : photo.places)
            places << place.strLabel + QStringLiteral(": ") + place.strPath;
        pItem->setToolTip(COL_ON_DISCS, places.join(QLatin1Char('\n')));
        pItem->setToolTip(COL_PHOTO, places.join(QLatin1Char('\n')));
        m_pPhotos->addTopLevelItem(pItem);
    }
    UpdateButtons();
    // The thumbnails are decoded on a worker: hundreds of them would hold up the window.
    m_thumbs.Stop();
    const int nRun = ++m_nPhotoRun;
    std::vector<QByteArray> encoded;
    for (const LIB_PHOTO_ROW& photo : m_model.Photos())
        encoded.push_back(photo.thumbnail);
    const QSize size = m_pPhotos->iconSize() * devicePixelRatioF();
    m_thumbs.Start(
        [this, nRun, size, encoded = std::move(encoded)](const std::atomic_bool& bCancel)
        {
            constexpr size_t kBatch = 32;
            std::vector<std::pair<int, QImage>> batch;
            for (size_t i = 0; i < encoded.size() && !bCancel; ++i)
            {
                const QImage image = QImage::fromData(encoded[i]);
                if (!image.isNull())
                    batch.emplace_back(
                        int(i), image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                if (batch.size() == kBatch || (i + 1 == encoded.size() && !batch.empty()))
                {
                    PostResult([this, nRun, batch] { ShowThumbnails(nRun, batch); });
                    batch.clear();
                }
            }
        });
}

void CLibraryDlg::ShowThumbnails(int nRun, const std::vector<std::pair<int, QImage>>& thumbnails)
{
    if (nRun != m_nPhotoRun || m_bClosing)
        return;
    const qreal dRatio = devicePixelRatioF();
    for (const auto& [nRow, image] : thumbnails)
    {
        if (QTreeWidgetItem* pItem = m_pPhotos->topLevelItem(nRow))
        {
            QPixmap pixmap = QPixmap::fromImage(image);
            pixmap.setDevicePixelRatio(dRatio);
            pItem->setIcon(COL_PHOTO, QIcon(pixmap));
        }
    }
}

void CLibraryDlg::OnRestore()
{
    if (m_bWaiting || m_bLookingLocal)
        return;
    std::vector<int> chosen;
    for (const QTreeWidgetItem* pItem : m_pPhotos->selectedItems())
        chosen.push_back(pItem->data(COL_PHOTO, Qt::UserRole).toInt());
    std::sort(chosen.begin(), chosen.end());
    m_plan = m_model.PlanRestore(chosen);
    if (m_plan.strDiscId.isEmpty())
        return;
    m_bWaiting = true;
    m_pStatus->setText(CDiscReadDlg::FillText(IDS_LIBRARY_INSERT, {m_plan.strLabel}));
    UpdateButtons();
    Probe();
}

void CLibraryDlg::Probe()
{
    if (!m_bWaiting || m_probe.IsRunning())
        return;
    const BX_DEVICE_TYPE writer = m_writer;
    m_probe.Start(
        [this, writer](const std::atomic_bool& bCancel)
        {
            PROBE probe;
            DISC_FULL_INFO info;
            if (TestUnitReady(writer) == BX_NOT_READY || !IsDiscPresent(writer) ||
                GetDiscInfo(writer, info) != BX_OK)
            {
                m_strProbed.clear();
                probe.nResult = BX_NO_MEDIUM;
            }
            else
            {
                // The disc read last time, unchanged: its trees are not read again each second.
                // A disc swapped for another passes a look without one (the tray open).
                const QString strSignature = QStringLiteral("%1/%2/%3/%4/%5")
                                                 .arg(info.dwMediumType)
                                                 .arg(info.byDiscStatus)
                                                 .arg(info.dwSessionCount)
                                                 .arg(info.dwRecordedBlocks)
                                                 .arg(info.dwLastSessionStart);
                if (strSignature != m_strProbed)
                {
                    m_nProbedResult = ProbeLibraryDisc(writer, &m_probedIdentity, &bCancel);
                    m_strProbed = m_nProbedResult == BX_ABORTED ? QString() : strSignature;
                }
                probe.nResult = m_nProbedResult;
                probe.identity = m_probedIdentity;
            }
            PostResult([this, probe] { OnProbed(probe.nResult, probe.identity); });
        });
}

void CLibraryDlg::OnProbed(int nResult, const LIB_DISC_IDENTITY& identity)
{
    if (!m_bWaiting)
        return;
    const bool bRead = nResult == BX_OK || nResult == BX_ERR_MEDIUM;
    if (bRead && (!identity.strDiscId.isEmpty() || !identity.strFingerprint.isEmpty() ||
                  nResult == BX_ERR_MEDIUM))
    {
        const QString strDisc = MatchLibraryDisc(identity, m_model.Discs());
        if (!strDisc.isEmpty() && strDisc == m_plan.strDiscId)
        {
            RunRestore();
            return;
        }
        m_pStatus->setText(strDisc.isEmpty()
                               ? CDiscReadDlg::FillText(IDS_LIBRARY_UNKNOWN_DISC, {m_plan.strLabel})
                               : CDiscReadDlg::FillText(IDS_LIBRARY_WRONG_DISC,
                                                        {m_model.Label(strDisc), m_plan.strLabel}));
    }
    else
    {
        m_pStatus->setText(CDiscReadDlg::FillText(IDS_LIBRARY_INSERT, {m_plan.strLabel}));
    }
    QTimer::singleShot(kProbeMs, this, [this] { Probe(); });
}

void CLibraryDlg::RunRestore()
{
    if (m_setup.fnDiscBusy && m_setup.fnDiscBusy())
    {
        QTimer::singleShot(kProbeMs, this, [this] { Probe(); });
        return;
    }
    m_bWaiting = false;
    m_pStatus->clear();
    UpdateButtons();
    QString strStart = m_setup.strRestoreStart;
    if (strStart.isEmpty() || !QDir(strStart).exists())
        strStart = QDir::homePath();
    const QString strTarget = CRestoreFolderDlg::Choose(strStart, this);
    if (strTarget.isEmpty() || (m_setup.fnDiscBusy && m_setup.fnDiscBusy()))
        return;
    int nResult = 0;
    std::vector<RESTORE_FILE_RESULT> results;
    CDialogJobHandler handler(this);
    if (m_setup.fnRestore)
    {
        nResult = m_setup.fnRestore(m_plan.items, strTarget, handler, results);
    }
    else
    {
        CRestoreJob job(m_writer, m_plan.items, strTarget, &handler);
        handler.WatchJob(job);
        nResult = job.GetResult().nCode;
        results = job.GetResults();
    }
    CMsgDlg::ShowMessage(
        CRestoreDlg::NoteText(nResult, results), CMsgDlg::BUTTONS_OK,
        CRestoreDlg::AllWhole(nResult, results) ? CMsgDlg::ICON_INFO : CMsgDlg::ICON_WARNING, this);
}

void CLibraryDlg::OnBurnAgain()
{
    if (!m_chosen || !m_setup.pKeys || m_bWaiting || m_bLookingLocal)
        return;
    m_bLookingLocal = true;
    m_pStatus->setText(CDiscReadDlg::FillText(IDS_LIBRARY_LOOKING, {m_chosen->disc.strLabel}));
    UpdateButtons();
    std::vector<LIB_FILE> files = m_chosen->files;
    const QStringList folders = m_setup.localFolders;
    ContentKeyCache* pKeys = m_setup.pKeys;
    m_local.Start(
        [this, files = std::move(files), folders, pKeys](const std::atomic_bool& bCancel)
        {
            LIB_LOCAL_COPIES copies = FindLocalCopies(files, folders, *pKeys, bCancel);
            PostResult([this, copies] { OnLocalCopies(copies); });
        });
}

void CLibraryDlg::OnLocalCopies(const LIB_LOCAL_COPIES& copies)
{
    m_bLookingLocal = false;
    if (m_bClosing)
        return; // the answer came while the window waited for its workers to end
    UpdateButtons();
    if (copies.bCancelled)
    {
        m_pStatus->clear();
        return;
    }
    if (copies.paths.isEmpty())
    {
        m_pStatus->setText(Text(IDS_LIBRARY_NONE_LOCAL));
        return;
    }
    m_pStatus->setText(
        CDiscReadDlg::FillText(IDS_LIBRARY_BURN_AGAIN_DONE, {QString::number(copies.paths.size()),
                                                             QString::number(copies.nDiscPhotos)}));
    emit burnAgain(copies.paths);
}

void CLibraryDlg::StopWork()
{
    if (m_bWaiting)
    {
        m_bWaiting = false;
        m_pStatus->clear();
    }
    m_probe.RequestCancel();
    m_local.RequestCancel();
    UpdateButtons();
}
