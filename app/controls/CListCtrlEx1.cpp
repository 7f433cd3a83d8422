#include "CListCtrlEx1.h"

#include "CEditEx.h"
#include "HeaderLayout.h"
#include "ListAccessible.h"
#include "ListGeometry.h"
#include "ListMessages.h"
#include "SkinCatalog.h"
#include "SkinImageFile.h"
#include "TileCaption.h"
#include "framework/GdiFont.h"
#include "framework/WindowMessages.h"
#include "media/MediaCache.h"
#include "media/MediaScan.h"
#include "media/PictureBudget.h"

#include <QAccessible>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QUrl>

#include <algorithm>

namespace
{
// Messages of the list to itself.
constexpr UINT WM_TILES_READY = WM_APP + 1100;
constexpr UINT WM_PREVIEW_FRAME = WM_APP + 1101;
constexpr UINT WM_DROP_CHECKED = WM_APP + 1102;
constexpr UINT WM_TIP_READY = WM_APP + 1103;

// The wait runs from the moment the pointer enters an item; moving about inside the same item does
// not restart it.
constexpr int kHoverDelayMs = 500;
// Pixels added on all four sides of the check box; a pointer that enters an item inside this zone
// starts no preview.
constexpr int kHoverCheckMargin = 15;
// Cells prepared beyond the visible ones: a page above and below.
constexpr int kNeighbourRows = 4;

// The date may be partial, with zero marking an unknown part. Year 2009, month 7, day 0 gives
// "2009-07"; year 2009 alone gives "2009"; year 0 gives an empty string whatever the other fields
// hold.
QString DateText(const ListEntry& entry)
{
    if (!entry.m_wYear)
        return {};
    if (entry.m_wDay)
        return QString::asprintf("%4d-%02d-%02d", entry.m_wYear, entry.m_wMonth, entry.m_wDay);
    if (entry.m_wMonth)
        return QString::asprintf("%4d-%02d", entry.m_wYear, entry.m_wMonth);
    return QString::asprintf("%4d", entry.m_wYear);
}

// Leaves one core to the window and stays within 1 to 4 threads: 8 cores give 7, cut to 4.
// hardware_concurrency may return 0 when the count is unknown; the cast to int comes before the
// subtraction, so that gives -1 and then 1 instead of a huge unsigned number.
int PickThreads()
{
    return qBound(1, static_cast<int>(std::thread::hardware_concurrency()) - 1, 4);
}
} // namespace

// The check of dragged paths: files go by their names at once; folders are walked on a thread,
// so a big folder never holds up the window. Waited for when the list goes.
struct CListCtrlEx1::DropCheck
{
    // Written after bAccept by the walking thread, so a reader that sees bDone set also sees the
    // final bAccept.
    std::atomic_bool bDone{false};
    std::atomic_bool bAccept{false};
    std::thread thread;
    // Destroying a std::thread that is still joinable ends the program, hence the join. It blocks
    // the caller until the folder walk returns, and it also keeps the raw pointer held by the
    // thread valid.
    ~DropCheck()
    {
        if (thread.joinable())
            thread.join();
    }
};

CListCtrlEx1::CListCtrlEx1(int nPane, QWidget* pParent)
    : QAbstractScrollArea(pParent), m_nPane(nPane), m_tileImages(TileImages::Load())
{
    AttachMessages(this);
    m_pTipReader = std::make_unique<ListTipReader>(this, WM_TIP_READY);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    CListAccessible::Install();

    m_font = CreateCellHeightFont(QStringLiteral("Segoe UI"), 17);
    setFont(m_font);
    const char* const checkNames[3] = {"cb_uncheck.png", "cb_pacheck.png", "cb_check.png"};
    for (int i = 0; i < 3; ++i)
        m_imgCheck[i] = LoadSkinImage(SkinPath(QLatin1String(checkNames[i])));
    m_imgIconFolder = LoadSkinImage(SkinPath(QStringLiteral("icon_list_folder.png")));
    m_imgIconPic = LoadSkinImage(SkinPath(QStringLiteral("icon_list_pic.png")));
    m_imgIconVideo = LoadSkinImage(SkinPath(QStringLiteral("icon_list_video.png")));
    m_imgRowBg = LoadSkinImage(SkinPath(QStringLiteral("list_item_bg.png")));
    m_imgRowBgSel = LoadSkinImage(SkinPath(QStringLiteral("list_item_bg_sel.png")));
    m_imgOnDisc = LoadSkinImage(SkinPath(QStringLiteral("BurnDisc.png")));

    m_pHeader = new CHeaderCtrlEx(this);
    m_pHeader->hide();
    connect(m_pHeader, &QHeaderView::sectionResized, this, [this] { viewport()->update(); });

    SetTileMaker([images = m_tileImages](const TileRequest& request, MediaItem* pItem)
                 { return MakeTile(request, pItem, images); });
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(0);
    connect(&m_requestTimer, &QTimer::timeout, this, [this] { RequestVisibleTiles(); });
    m_hoverTimer.setSingleShot(true);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] { StartPreview(m_nHoverItem); });
    m_nColumns = listgeo::ColumnsFor(viewport()->width());
}

CListCtrlEx1::~CListCtrlEx1()
{
    DetachMessages();
    StopPreview();
    m_pPreview.reset();
    m_pWorker.reset();
    m_pTipReader.reset();
    m_pDropCheck.reset();
    ForgetTiles();
}

// The number is sent along in WM_NOTIFY and WM_VSCROLL; the dynamic property lets other code read
// it through QObject::property.
void CListCtrlEx1::SetDlgCtrlID(int nId)
{
    m_nCtrlId = nId;
    setProperty("DlgCtrlID", nId);
}

// ---- entries

int CListCtrlEx1::InsertEntry(int nIndex, const QString& strKey, MediaItem* pItem)
{
    const int nItem = m_table.InsertEntry(nIndex, strKey, pItem);
    EntriesChanged();
    return nItem;
}

// Fails with FALSE when the table refuses the index or key. The row may end up with another entry
// object, in which case the tile of the former one is dropped.
BOOL CListCtrlEx1::SetEntry(int nIndex, const QString& strKey, MediaItem* pItem)
{
    const ListEntry* pOld = m_table.GetEntry(nIndex);
    if (!m_table.SetEntry(nIndex, strKey, pItem))
        return FALSE;
    // pOld serves as a map key here and is not dereferenced, so it does not matter whether the
    // table still holds that entry.
    if (pOld != m_table.GetEntry(nIndex))
        StoreTile(pOld, QImage());
    RedrawTile(nIndex);
    return TRUE;
}

ListEntry* CListCtrlEx1::MakeEntry(const QString& strKey, MediaItem* pItem)
{
    return m_table.MakeEntry(strKey, pItem);
}

ListEntry* CListCtrlEx1::FindEntry(const QString& strKey) const
{
    return m_table.FindEntry(strKey);
}

ListEntry* CListCtrlEx1::GetEntry(int nIndex) const
{
    return m_table.GetEntry(nIndex);
}

int CListCtrlEx1::GetItemCount() const
{
    return m_table.GetItemCount();
}

void CListCtrlEx1::DeleteAllItems()
{
    StopPreview();
    m_pPreview.reset();
    if (m_pWorker)
        m_pWorker->Request({});
    ++m_nGeneration;
    ForgetTiles();
    // A refill reads the photo texts again: they may have been edited meanwhile.
    m_pTipReader->Forget();
    m_nTipItem = -1;
    m_table.Clear();
    m_selection.clear();
    m_reportSelected.clear();
    m_nAnchor = m_nHoverItem = -1;
    EntriesChanged();
}

void CListCtrlEx1::EntriesChanged()
{
    UpdateScrollBars();
    ScheduleRequests();
    viewport()->update();
    // A screen reader reads the items anew.
    if (QAccessible::isActive())
    {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

BOOL CListCtrlEx1::DeleteItem(int nIndex)
{
    const ListEntry* pEntry = GetEntry(nIndex);
    if (!pEntry)
        return FALSE;
    StopPreview();
    // The entry pointer is the key of its tile, so the tile goes while the entry still exists.
    StoreTile(pEntry, QImage());
    m_table.RemoveItem(nIndex);
    // Drops the deleted index and moves the later ones down by one: deleting 3 turns {1, 3, 5}
    // into {1, 4}. The order stays ascending, as the binary searches need.
    auto shift = [nIndex](std::vector<int>& items)
    {
        std::erase(items, nIndex);
        for (int& n : items)
            n -= n > nIndex ? 1 : 0;
    };
    shift(m_selection);
    shift(m_reportSelected);
    m_nAnchor = m_nHoverItem = -1;
    EntriesChanged();
    return TRUE;
}

// fnCompare is three-way: a negative result puts the first entry ahead. Both selections are
// carried over the sort as entry pointers, because the indices mean other rows afterwards.
void CListCtrlEx1::SortItems(
    const std::function<int(const ListEntry&, const ListEntry&)>& fnCompare)
{
    StopPreview();
    auto entriesOf = [this](const std::vector<int>& items)
    {
        std::vector<const ListEntry*> entries;
        for (const int n : items)
            entries.push_back(GetEntry(n));
        return entries;
    };
    const std::vector<const ListEntry*> selected = entriesOf(m_selection);
    const std::vector<const ListEntry*> reportSelected = entriesOf(m_reportSelected);
    m_table.SortItems([&](const ListEntry& a, const ListEntry& b) { return fnCompare(a, b) < 0; });
    // The entries come in their old order, so their new indices must be sorted again: rows 0 and 2
    // that move to 4 and 1 have to become {1, 4}. Entries the table no longer finds are left out.
    auto indicesOf = [this](const std::vector<const ListEntry*>& entries)
    {
        std::vector<int> items;
        for (const ListEntry* pEntry : entries)
            if (const int n = m_table.IndexOf(pEntry); n >= 0)
                items.push_back(n);
        std::sort(items.begin(), items.end());
        return items;
    };
    m_selection = indicesOf(selected);
    m_reportSelected = indicesOf(reportSelected);
    // The anchor is a bare index and is not carried over the sort, so the next Shift click in the
    // report starts afresh.
    m_nAnchor = -1;
    EntriesChanged();
}

void CListCtrlEx1::SetView(int nView)
{
    if (nView == m_nView)
        return;
    StopPreview();
    m_nView = nView;
    m_pHeader->setVisible(nView == VIEW_REPORT);
    LayoutHeader();
    // The two views have different content heights, so an offset from one would point at unrelated
    // items in the other.
    verticalScrollBar()->setValue(0);
    EntriesChanged();
}

void CListCtrlEx1::SetTopLevel(bool bTopLevel)
{
    m_bTopLevel = bTopLevel;
    m_pHeader->SetDriveMode(bTopLevel && m_nPane == 0);
    viewport()->update();
}

// ---- geometry

int CListCtrlEx1::ContentTop() const
{
    // The scroll value is the content position shown at the top of the viewport. Subtracting it
    // turns content coordinates into viewport coordinates; adding it goes back.
    return verticalScrollBar()->value();
}

QRect CListCtrlEx1::GetItemBounds(int nIndex) const
{
    if (m_nView == VIEW_REPORT)
        return GetReportCellRect(nIndex, -1);
    return listgeo::ItemBounds(nIndex, m_nColumns).translated(0, -ContentTop());
}

QRect CListCtrlEx1::GetTileRect(int nIndex) const
{
    return listgeo::TileRect(nIndex, m_nColumns).translated(0, -ContentTop());
}

QRect CListCtrlEx1::GetCheckBoxRect(int nIndex) const
{
    return listgeo::CheckBoxRect(GetItemBounds(nIndex));
}

bool CListCtrlEx1::IsTwoLineName(const QString& strName, int nWidth) const
{
    return !SplitTileCaption(strName, QFontMetrics(m_font), nWidth).strSecond.isEmpty();
}

QRect CListCtrlEx1::GetCaptionRect(int nIndex) const
{
    const ListEntry* pEntry = GetEntry(nIndex);
    const bool bCheck = pEntry && HasCheckBox(*pEntry);
    const QRect rcBounds = listgeo::ItemBounds(nIndex, m_nColumns);
    const bool bTwo =
        pEntry &&
        IsTwoLineName(pEntry->m_strName, listgeo::CaptionRect(rcBounds, false, bCheck).width());
    return listgeo::CaptionRect(rcBounds, bTwo, bCheck).translated(0, -ContentTop());
}

// A negative column stands for the whole row. Column edges come from the header, so cells follow
// when the user resizes a section.
QRect CListCtrlEx1::GetReportCellRect(int nIndex, int nColumn) const
{
    const int nTop = nIndex * listgeo::kRowHeight - ContentTop();
    if (nColumn < 0)
        return {0, nTop, viewport()->width(), listgeo::kRowHeight};
    return {m_pHeader->sectionViewportPosition(nColumn), nTop, m_pHeader->sectionSize(nColumn),
            listgeo::kRowHeight};
}

int CListCtrlEx1::HitTest(const QPoint& pt) const
{
    const int nCount = GetItemCount();
    if (m_nView == VIEW_REPORT)
    {
        const int nIndex = (pt.y() + ContentTop()) / listgeo::kRowHeight;
        return pt.y() >= 0 && nIndex < nCount ? nIndex : -1;
    }
    const QPoint ptContent = pt + QPoint(0, ContentTop());
    return listgeo::HitTest(ptContent, nCount, m_nColumns,
                            [this](int i)
                            { return GetCaptionRect(i).translated(0, ContentTop()); });
}

// Pane 0 gives a box to everything but drives; the other pane gives one to entries that are not
// yet on the disc.
bool CListCtrlEx1::HasCheckBox(const ListEntry& entry) const
{
    if (m_nPane == 0)
        return entry.m_nType != MEDIA_DRIVE;
    return !entry.IsOnDisc();
}

// The rectangle is relative to the viewport, so its overhang is the distance to scroll. With a
// viewport 400 high and a row at 420 to 439, the value grows by 439 - 400 + 1 = 40 and the row
// ends on the last visible pixel, 399.
void CListCtrlEx1::EnsureVisible(int nIndex)
{
    const QRect rc = m_nView == VIEW_REPORT ? GetReportCellRect(nIndex, -1) : GetItemBounds(nIndex);
    QScrollBar* pBar = verticalScrollBar();
    // Partly visible is enough.
    if (rc.bottom() < 0)
        pBar->setValue(pBar->value() + rc.top());
    else if (rc.top() >= viewport()->height())
        pBar->setValue(pBar->value() + rc.bottom() - viewport()->height() + 1);
}

void CListCtrlEx1::UpdateScrollBars()
{
    const int nContent = m_nView == VIEW_REPORT
                             ? GetItemCount() * listgeo::kRowHeight
                             : listgeo::ContentHeight(GetItemCount(), m_nColumns);
    QScrollBar* pBar = verticalScrollBar();
    pBar->setRange(0, qMax(0, nContent - viewport()->height()));
    pBar->setPageStep(viewport()->height());
    pBar->setSingleStep(m_nView == VIEW_REPORT ? listgeo::kRowHeight : listgeo::kCellHeight / 4);
}

void CListCtrlEx1::LayoutHeader()
{
    // The margin makes room above the viewport, and the header is then placed in that strip. It
    // must be set first, because the viewport's geometry read next depends on it.
    setViewportMargins(0, m_nView == VIEW_REPORT ? kHeaderHeight : 0, 0, 0);
    const QRect rc = viewport()->geometry();
    m_pHeader->setGeometry(rc.left(), rc.top() - kHeaderHeight, rc.width(), kHeaderHeight);
}

void CListCtrlEx1::resizeEvent(QResizeEvent* pEvent)
{
    QAbstractScrollArea::resizeEvent(pEvent);
    LayoutHeader();
    if (const int nColumns = listgeo::ColumnsFor(viewport()->width()); nColumns != m_nColumns)
        Reflow(nColumns);
    else
        UpdateScrollBars();
    ScheduleRequests();
}

void CListCtrlEx1::Reflow(int nColumns)
{
    // What the user looks at stays in view: the selected item where it was on the viewport, or
    // else the item that opens the top row at the same height.
    const int nCount = GetItemCount();
    int nKeep = -1;
    if (m_nView == VIEW_THUMBNAIL && nCount > 0)
    {
        // Only the rows count: the viewport has its new width already.
        nKeep = m_selection.empty() ? -1 : m_selection.front();
        const QRect rcKeep = nKeep >= 0 ? GetItemBounds(nKeep) : QRect();
        if (nKeep >= 0 && (rcKeep.bottom() < 0 || rcKeep.top() >= viewport()->height()))
            nKeep = -1;
        if (nKeep < 0)
            nKeep = listgeo::VisibleRange(ContentTop(), 1, nCount, m_nColumns).first;
    }
    const int nOffset =
        nKeep >= 0 ? listgeo::ItemBounds(nKeep, m_nColumns).top() - ContentTop() : 0;
    m_nColumns = nColumns;
    UpdateScrollBars();
    if (nKeep >= 0)
        verticalScrollBar()->setValue(listgeo::ItemBounds(nKeep, m_nColumns).top() - nOffset);
    viewport()->update();
}

// Qt calls this when the scroll bar's value changes, whether by the user or by setValue, so
// EnsureVisible and the page keys pass through here too.
void CListCtrlEx1::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    m_bPreviewStop = true;
    StopPreview();
    viewport()->update();
    ScheduleRequests();
    PostScrolled();
}

void CListCtrlEx1::PostScrolled()
{
    PostToParent(WM_VSCROLL, SB_ENDSCROLL, m_nCtrlId);
}

// ---- tiles

void CListCtrlEx1::SetTileMaker(ListPictureWorker::TileMaker fnMake)
{
    // The old worker goes before the new maker is installed, so two makers do not run side by
    // side.
    m_pWorker.reset();
    // An empty function means that the list makes no tiles itself and they arrive through SetTile.
    // It has to be tested before fnMake is moved into the worker.
    m_bOwnTiles = static_cast<bool>(fnMake);
    if (!m_bOwnTiles)
        return;
    // The callback just posts a message, so the results are collected in WindowProc and not on the
    // worker's own threads.
    m_pWorker = std::make_unique<ListPictureWorker>(PickThreads(), std::move(fnMake),
                                                    [this] { PostMessage(this, WM_TILES_READY); });
    ScheduleRequests();
}

// A null image removes the tile, and a null entry is ignored.
void CListCtrlEx1::StoreTile(const ListEntry* pEntry, const QImage& tile)
{
    if (!pEntry)
        return;
    {
        // This lock is released before PictureBudget is called, because the eviction callback
        // takes the same lock.
        const std::lock_guard lock(m_csTiles);
        if (tile.isNull())
            m_tiles.erase(pEntry);
        else
            m_tiles[pEntry] = tile;
    }
    if (tile.isNull())
    {
        PictureBudget::Instance().Forget(pEntry);
        return;
    }
    // An evicted tile merely leaves the map; the next paint of that item finds none and schedules
    // a new request.
    PictureBudget::Instance().Touch(pEntry, tile.sizeInBytes(),
                                    [this, pEntry]
                                    {
                                        const std::lock_guard lock(m_csTiles);
                                        m_tiles.erase(pEntry);
                                    });
}

void CListCtrlEx1::SetTile(int nIndex, const QImage& tile)
{
    StoreTile(GetEntry(nIndex), tile);
    if (m_nView == VIEW_THUMBNAIL)
        viewport()->update(GetTileRect(nIndex));
}

bool CListCtrlEx1::HasTile(int nIndex) const
{
    const ListEntry* pEntry = GetEntry(nIndex);
    const std::lock_guard lock(m_csTiles);
    return pEntry && m_tiles.count(pEntry);
}

void CListCtrlEx1::RedrawTile(int nIndex)
{
    if (!GetEntry(nIndex))
        return;
    // The report view draws the mark and the selection itself: only its row is painted again.
    if (m_nView == VIEW_REPORT)
        viewport()->update(GetReportCellRect(nIndex, -1));
    if (m_pWorker)
        m_pWorker->RequestFirst(MakeJob(nIndex));
}

// A running timer counts too: the requests have been asked for but have not reached the worker
// yet.
bool CListCtrlEx1::IsPreparing() const
{
    return m_pWorker && (m_pWorker->IsBusy() || m_requestTimer.isActive());
}

void CListCtrlEx1::ForgetTiles()
{
    // The keys are copied so that the budget can be told after m_csTiles is released, as in
    // StoreTile.
    std::vector<const ListEntry*> keys;
    {
        const std::lock_guard lock(m_csTiles);
        for (const auto& [pEntry, tile] : m_tiles)
            keys.push_back(pEntry);
        m_tiles.clear();
    }
    for (const ListEntry* pEntry : keys)
        PictureBudget::Instance().Forget(pEntry);
}

ListPictureWorker::Job CListCtrlEx1::MakeJob(int nIndex) const
{
    const ListEntry* pEntry = GetEntry(nIndex);
    ListPictureWorker::Job job;
    job.strKey = pEntry->m_strKey;
    job.nMediaId = pEntry->m_nMediaId;
    job.nGeneration = m_nGeneration;
    job.request.nPane = m_nPane;
    job.request.nType = pEntry->m_nType;
    job.request.bSelected = InSnapshot(nIndex);
    job.request.bOnDisc = pEntry->IsOnDisc();
    job.request.strPath = pEntry->m_strPath;
    job.request.nDiscs = pEntry->m_nDiscs;
    job.request.nBackupOn = pEntry->m_nBackupOn;
    job.request.nBackupFiles = pEntry->m_nBackupFiles;
    job.request.dRatio = devicePixelRatioF();
    return job;
}

// While the timer runs, further calls add nothing: RequestVisibleTiles works out the range when it
// fires.
void CListCtrlEx1::ScheduleRequests()
{
    if (m_bOwnTiles && m_nView == VIEW_THUMBNAIL && !m_requestTimer.isActive())
        m_requestTimer.start();
}

void CListCtrlEx1::RequestVisibleTiles()
{
    if (!m_pWorker || m_nView != VIEW_THUMBNAIL)
        return;
    const int nCount = GetItemCount();
    const auto [nFirst, nEnd] =
        listgeo::VisibleRange(ContentTop(), viewport()->height(), nCount, m_nColumns);
    std::vector<ListPictureWorker::Job> jobs;
    auto want = [&](int i)
    {
        if (i >= 0 && i < nCount && !HasTile(i))
            jobs.push_back(MakeJob(i));
    };
    // Visible first, then the neighbours nearest first, then the first and last page so Home and
    // End show no blanks.
    for (int i = nFirst; i < nEnd; ++i)
        want(i);
    const int nSpan = kNeighbourRows * m_nColumns;
    for (int d = 1; d <= nSpan; ++d)
    {
        want(nEnd - 1 + d);
        want(nFirst - d);
    }
    const int nPage = nEnd - nFirst;
    for (int i = 0; i < nPage && i < nFirst - nSpan; ++i)
        want(i);
    for (int i = qMax(nEnd + nSpan, nCount - nPage); i < nCount; ++i)
        want(i);
    m_pWorker->Request(std::move(jobs));
}

void CListCtrlEx1::TakeTiles()
{
    // The message is posted, so it can arrive after SetTileMaker has removed the worker.
    if (!m_pWorker)
        return;
    for (ListPictureWorker::Result& result : m_pWorker->TakeResults())
    {
        if (result.nGeneration != m_nGeneration)
            continue;
        // The entry is looked up again by key, as rows may have been sorted or deleted since the
        // job was made. A negative index means it is no longer among the rows.
        const ListEntry* pEntry = FindEntry(result.strKey);
        const int nIndex = m_table.IndexOf(pEntry);
        if (nIndex < 0)
            continue;
        // Stored even when its selection state is out of date, so the item has a picture while the
        // new one is made.
        StoreTile(pEntry, result.tile);
        // The selection changed while the tile was made: make it again.
        if (result.request.bSelected != InSnapshot(nIndex))
            RedrawTile(nIndex);
        if (m_nView == VIEW_THUMBNAIL)
            viewport()->update(GetTileRect(nIndex));
    }
}

LRESULT CListCtrlEx1::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_TILES_READY:
        TakeTiles();
        return 0;
    case WM_PREVIEW_FRAME:
    {
        int nItem = -1;
        {
            const std::lock_guard lock(m_csPreview);
            nItem = m_nPreviewFrameItem;
        }
        if (nItem >= 0)
            viewport()->update(GetTileRect(nItem));
        if (m_pPreview && m_pPreview->IsFinished())
            m_pPreview.reset();
        return 0;
    }
    case WM_DROP_CHECKED:
        return 0;
    case WM_TIP_READY:
        ShowReadTip(static_cast<INT>(wParam));
        return 0;
    default:
        return CMessageTarget::WindowProc(message, wParam, lParam);
    }
}

// ---- painting

void CListCtrlEx1::paintEvent(QPaintEvent* pEvent)
{
    // Whatever moved the selection, scrolled or refilled the list repaints it: the mark follows
    // from here.
    SyncFocusMark();
    // One back buffer of the client size at the screen's density, copied in one step.
    const qreal r = viewport()->devicePixelRatioF();
    QImage buffer(viewport()->size() * r, QImage::Format_RGB32);
    buffer.setDevicePixelRatio(r);
    buffer.fill(Qt::white);
    QPainter dc(&buffer);
    dc.setFont(m_font);
    if (m_nView == VIEW_REPORT)
        PaintReport(dc, pEvent->rect());
    else
        PaintThumbnails(dc, pEvent->rect());
    PaintFocusMark(dc, pEvent->rect());
    dc.end();
    const QRect rc = pEvent->rect();
    QPainter(viewport())
        .drawImage(QRectF(rc), buffer,
                   QRectF(rc.x() * r, rc.y() * r, rc.width() * r, rc.height() * r));
}

namespace
{
// The focus mark: a solid two-pixel ring in the skin's focus green (a darker shade of its
// accent, 6:1 on white), around the whole item with its caption and check box, where the
// selection's rounded ring stays inside the tile around the picture. On a selected report row,
// whose dark face the green would not stand out of, the ring is white.
constexpr int kFocusMarkWidth = 2;
const QColor s_clrFocusMark(72, 112, 16);

void DrawRing(QPainter& dc, const QRect& rc, int nWidth, const QColor& clr)
{
    dc.fillRect(QRect(rc.left(), rc.top(), rc.width(), nWidth), clr);
    dc.fillRect(QRect(rc.left(), rc.bottom() - nWidth + 1, rc.width(), nWidth), clr);
    dc.fillRect(QRect(rc.left(), rc.top(), nWidth, rc.height()), clr);
    dc.fillRect(QRect(rc.right() - nWidth + 1, rc.top(), nWidth, rc.height()), clr);
}
} // namespace

int CListCtrlEx1::GetFocusItem() const
{
    if (GetItemCount() == 0)
        return -1;
    const std::vector<int>& selected = m_nView == VIEW_REPORT ? m_reportSelected : m_selection;
    return selected.empty() ? 0 : selected.front();
}

QRect CListCtrlEx1::FocusMarkRect(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetItemCount())
        return {};
    if (m_nView == VIEW_REPORT)
        return GetReportCellRect(nIndex, -1).adjusted(1, 1, -1, -1);
    // In the cell's margins: 6 pixels on either side, 2 above the tile and at least 6 below a
    // second caption line.
    const QRect rcBounds = GetItemBounds(nIndex);
    const int nBottom = qMax(rcBounds.bottom(), GetCaptionRect(nIndex).bottom());
    return QRect(QPoint(rcBounds.left() - 4, rcBounds.top() - 2),
                 QPoint(rcBounds.right() + 4, nBottom + 3));
}

void CListCtrlEx1::SyncFocusMark()
{
    const int nItem = hasFocus() ? GetFocusItem() : -1;
    const QRect rcMark = FocusMarkRect(nItem);
    if (rcMark != m_rcFocusMark)
    {
        viewport()->update(m_rcFocusMark);
        viewport()->update(rcMark);
        m_rcFocusMark = rcMark;
    }
    if (nItem == m_nFocusMarkItem)
        return;
    m_nFocusMarkItem = nItem;
    // A screen reader reads the item the keys moved to.
    if (nItem >= 0 && QAccessible::isActive())
    {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(nItem);
        QAccessible::updateAccessibility(&event);
    }
}

void CListCtrlEx1::PaintFocusMark(QPainter& dc, const QRect& rcDirty)
{
    if (m_rcFocusMark.isEmpty() || !m_rcFocusMark.intersects(rcDirty))
        return;
    const bool bOnDarkRow = m_nView == VIEW_REPORT && IsItemSelected(GetFocusItem());
    DrawRing(dc, m_rcFocusMark, kFocusMarkWidth, bOnDarkRow ? QColor(Qt::white) : s_clrFocusMark);
}

void CListCtrlEx1::focusInEvent(QFocusEvent* pEvent)
{
    QAbstractScrollArea::focusInEvent(pEvent);
    SyncFocusMark();
}

void CListCtrlEx1::focusOutEvent(QFocusEvent* pEvent)
{
    QAbstractScrollArea::focusOutEvent(pEvent);
    SyncFocusMark();
}

void CListCtrlEx1::PaintThumbnails(QPainter& dc, const QRect& rcDirty)
{
    const int nCount = GetItemCount();
    const auto [nFirst, nEnd] =
        listgeo::VisibleRange(ContentTop(), viewport()->height(), nCount, m_nColumns);
    int nFrameItem = -1;
    QImage imgFrame;
    {
        const std::lock_guard lock(m_csPreview);
        nFrameItem = m_nPreviewFrameItem;
        imgFrame = m_imgPreviewFrame;
    }
    const std::lock_guard tableLock(m_table.Lock());
    for (int i = nFirst; i < nEnd; ++i)
    {
        const ListEntry* pEntry = GetEntry(i);
        const QRect rcBounds = GetItemBounds(i);
        if (!pEntry || !rcBounds.adjusted(0, 0, 0, 16).intersects(rcDirty))
            continue;
        const QRect rcTile = GetTileRect(i);
        QImage tile;
        {
            const std::lock_guard lock(m_csTiles);
            if (const auto it = m_tiles.find(pEntry); it != m_tiles.end())
                tile = it->second;
        }
        if (!tile.isNull())
        {
            dc.drawImage(rcTile.topLeft(), tile);
            PictureBudget::Instance().Touch(pEntry, tile.sizeInBytes(),
                                            [this, pEntry]
                                            {
                                                const std::lock_guard lock(m_csTiles);
                                                m_tiles.erase(pEntry);
                                            });
        }
        else if (m_bOwnTiles)
        {
            ScheduleRequests();
        }
        if (i == nFrameItem && !imgFrame.isNull())
            dc.drawImage(rcTile.topLeft() +
                             QPoint(ListHoverPreview::kAreaLeft, ListHoverPreview::kAreaTop),
                         imgFrame);
        if (i == m_nDropHighlight)
        {
            dc.setPen(QPen(QColor(60, 127, 177), 2));
            dc.setBrush(Qt::NoBrush);
            dc.drawRect(rcTile.adjusted(1, 1, -1, -1));
        }

        const bool bCheck = HasCheckBox(*pEntry);
        if (bCheck && !m_imgCheck[qBound(0, pEntry->m_nCheck, 2)].isNull())
            dc.drawImage(GetCheckBoxRect(i), m_imgCheck[qBound(0, pEntry->m_nCheck, 2)]);
        const QRect rcCaption = GetCaptionRect(i);
        dc.setPen(Qt::black);
        if (pEntry->m_nType == MEDIA_DRIVE)
        {
            // Drives: centred on one line, the rectangle 12 pixels wider on the left.
            const QRect rc(rcCaption.left() - 12, rcCaption.top(), rcCaption.width() + 12,
                           dc.fontMetrics().height());
            dc.drawText(rc, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                        dc.fontMetrics().elidedText(pEntry->m_strName, Qt::ElideRight, rc.width()));
            continue;
        }
        // Up to two lines; the second ends in an ellipsis when the name goes on.
        const QFontMetrics fm = dc.fontMetrics();
        const int nWidth = rcCaption.width();
        const TILE_CAPTION caption = SplitTileCaption(pEntry->m_strName, fm, nWidth);
        const int nLine = fm.height();
        dc.drawText(QRect(rcCaption.left(), rcCaption.top(), nWidth, nLine),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption.strFirst);
        if (!caption.strSecond.isEmpty())
            dc.drawText(QRect(rcCaption.left(), rcCaption.top() + nLine, nWidth, nLine),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption.strSecond);
    }
    if (m_bMarquee && !m_rcMarquee.isEmpty())
    {
        dc.setPen(QColor(60, 127, 177));
        dc.setBrush(QColor(171, 220, 247, 90));
        dc.drawRect(m_rcMarquee.adjusted(0, 0, -1, -1));
    }
}

void CListCtrlEx1::PaintReport(QPainter& dc, const QRect& rcDirty)
{
    const int nCount = GetItemCount();
    const int nFirst = ContentTop() / listgeo::kRowHeight;
    // The extra 1 brings in a row that is cut off at the bottom. If rows were 20 high, offset 30
    // and a viewport of 100 would give rows 1 to 6, and row 6 starts at 120, inside the last shown
    // pixel, 129. A surplus row fails the intersects test.
    const int nEnd = qMin(nCount, (ContentTop() + viewport()->height()) / listgeo::kRowHeight + 1);
    const std::lock_guard tableLock(m_table.Lock());
    for (int i = nFirst; i < nEnd; ++i)
    {
        const QRect rcRow = GetReportCellRect(i, -1);
        if (rcRow.intersects(rcDirty))
            PaintReportRow(dc, i, rcRow);
    }
}

void CListCtrlEx1::PaintReportRow(QPainter& dc, int nIndex, const QRect& rcRow)
{
    const ListEntry* pEntry = GetEntry(nIndex);
    if (!pEntry)
        return;
    const bool bSelected = IsItemSelected(nIndex);
    const QImage& bg = bSelected ? m_imgRowBgSel : m_imgRowBg;
    if (!bg.isNull())
        dc.drawImage(rcRow, bg);
    const QColor clrText = bSelected ? QColor(Qt::white) : QColor(Qt::black);
    auto cell = [&](int nColumn) { return GetReportCellRect(nIndex, nColumn); };
    auto text = [&](int nColumn, const QString& strText, const QColor& clr)
    {
        const QRect rc = cell(nColumn).adjusted(4, 0, -4, 0);
        dc.setPen(clr);
        dc.drawText(rc, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    dc.fontMetrics().elidedText(strText, Qt::ElideRight, rc.width()));
    };
    auto icon = [&](int nColumn, const QImage& img)
    {
        if (img.isNull())
            return;
        const QRect rc = cell(nColumn);
        const QSize sz = SkinImageSize(img);
        dc.drawImage(rc.left() + (rc.width() - sz.width()) / 2,
                     rc.top() + (rc.height() - sz.height()) / 2, img);
    };

    if (m_nPane == 0 && m_bTopLevel)
    {
        // My Computer: icon and display name, then the type and size texts.
        const QRect rcName = cell(1);
        if (!m_tileImages.imgDrive.isNull())
            dc.drawImage(QRect(rcName.left() + 4, rcName.top() + 4, 16, 16), m_tileImages.imgDrive);
        dc.setPen(clrText);
        const QRect rc = rcName.adjusted(24, 0, -4, 0);
        dc.drawText(rc, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    dc.fontMetrics().elidedText(pEntry->m_strName, Qt::ElideRight, rc.width()));
        for (int i = 0; i < pEntry->m_strTexts.size() && i < 3; ++i)
            text(2 + i, pEntry->m_strTexts[i], clrText);
        return;
    }
    if (HasCheckBox(*pEntry))
    {
        const QRect rc = cell(COL_CHECK);
        const QImage& img = m_imgCheck[qBound(0, pEntry->m_nCheck, 2)];
        if (!img.isNull())
            dc.drawImage(
                QRect(rc.left() + (rc.width() - 14) / 2, rc.top() + (rc.height() - 14) / 2, 14, 14),
                img);
    }
    icon(COL_TYPE, pEntry->m_nType == MEDIA_VIDEO   ? m_imgIconVideo
                   : pEntry->m_nType == MEDIA_PHOTO ? m_imgIconPic
                                                    : m_imgIconFolder);
    if (pEntry->IsOnDisc())
        icon(COL_ONDISC, m_imgOnDisc);
    const QColor clrName = m_nPane == 1 && !pEntry->IsOnDisc() ? QColor(110, 110, 110) : clrText;
    text(COL_NAME, pEntry->m_strName, clrName);
    text(COL_DATE, DateText(*pEntry), clrName);
}

// ---- selection and checks

void CListCtrlEx1::PostToParent(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Posted, not sent: the parent reacts after the current handler has finished, when selection
    // and checks have settled. A list without a parent drops the message.
    if (parentWidget())
        PostMessage(parentWidget(), message, wParam, lParam);
}

// Call it after m_selection has been changed: the selected look is part of the tile image, and the
// job made by RedrawTile records the state as it is now.
void CListCtrlEx1::ReportItem(int nIndex)
{
    PostToParent(WM_REDRAW_TILE, static_cast<WPARAM>(nIndex), m_nPane);
    if (m_nView == VIEW_THUMBNAIL)
    {
        RedrawTile(nIndex);
        viewport()->update(GetItemBounds(nIndex).adjusted(0, 0, 0, 16));
    }
    else
    {
        viewport()->update(GetReportCellRect(nIndex, -1));
    }
}

// Works just as long as m_selection is ascending and free of duplicates; code that inserts into it
// has to keep that.
bool CListCtrlEx1::InSnapshot(int nIndex) const
{
    return std::binary_search(m_selection.begin(), m_selection.end(), nIndex);
}

bool CListCtrlEx1::IsItemSelected(int nIndex) const
{
    if (m_nView == VIEW_REPORT)
        return std::binary_search(m_reportSelected.begin(), m_reportSelected.end(), nIndex);
    return InSnapshot(nIndex);
}

void CListCtrlEx1::ClearSelection()
{
    // Emptied before the reports go out, so the tiles are asked for in their unselected form.
    const std::vector<int> left = std::exchange(m_selection, {});
    for (const int nIndex : left)
        ReportItem(nIndex);
}

// Inserts at the sorted place and ignores an index already present: {2, 5} plus 4 gives {2, 4, 5}.
void CListCtrlEx1::AddToSelection(int nIndex)
{
    const auto it = std::lower_bound(m_selection.begin(), m_selection.end(), nIndex);
    if (it == m_selection.end() || *it != nIndex)
        m_selection.insert(it, nIndex);
}

// Takes indices in any order; duplicates and those outside the list are skipped. In the thumbnail
// view the report's own selection is left alone.
void CListCtrlEx1::SetSelection(const std::vector<int>& items)
{
    ClearSelection();
    for (const int nIndex : items)
        if (nIndex >= 0 && nIndex < GetItemCount())
            AddToSelection(nIndex);
    if (m_nView == VIEW_REPORT)
        m_reportSelected = m_selection;
    for (const int nIndex : m_selection)
        ReportItem(nIndex);
}

std::vector<int> CListCtrlEx1::GetReportSelection() const
{
    return m_reportSelected;
}

void CListCtrlEx1::SetCheckState(int nIndex, INT nState)
{
    SetCheckState(GetEntry(nIndex), nState);
}

void CListCtrlEx1::SetCheckState(ListEntry* pEntry, INT nState)
{
    if (!pEntry)
        return;
    // The table returns a list because one check can change other entries as well. Those that are
    // not rows here have no index and need no repaint.
    const std::vector<ListEntry*> changed = m_table.SetCheckState(pEntry, nState);
    for (const ListEntry* pChanged : changed)
    {
        const int nIndex = m_table.IndexOf(pChanged);
        if (nIndex >= 0)
            viewport()->update(m_nView == VIEW_REPORT ? GetReportCellRect(nIndex, COL_CHECK)
                                                      : GetCheckBoxRect(nIndex));
    }
    // The same message announces changed checks and a changed report selection. Just pane 1 names
    // the entry; pane 0 and OnReportPress send 0.
    PostToParent(WM_SELECTION_CHANGED, reinterpret_cast<WPARAM>(this),
                 m_nPane == 1 ? reinterpret_cast<LPARAM>(pEntry) : 0);
}

// Groups cannot be renamed; other entries can in pane 0, and elsewhere while they are not on the
// disc.
bool CListCtrlEx1::CanRename(const ListEntry& entry) const
{
    return entry.m_nType != MEDIA_GROUP && (m_nPane == 0 || !entry.IsOnDisc());
}

void CListCtrlEx1::StartRename(int nItem)
{
    const ListEntry* pEntry = GetEntry(nItem);
    if (!pEntry)
        return;
    QRect rc;
    if (m_nView == VIEW_REPORT)
        rc = GetReportCellRect(nItem, COL_NAME).adjusted(10, 0, -10, 0);
    else
        rc = listgeo::RenameRect(nItem, GetItemCount(), m_nColumns, GetCaptionRect(nItem));
    // The editor is a child of the list; the rectangles are the viewport's.
    GetNameEditor()->StartEdit(nItem, rc.translated(viewport()->pos()), this, pEntry->m_strName,
                               QString());
}

void CListCtrlEx1::ToggleCheck(int nIndex)
{
    ListEntry* pEntry = GetEntry(nIndex);
    if (!pEntry || (m_nPane == 1 && pEntry->IsOnDisc()) || !HasCheckBox(*pEntry))
        return;
    // A partly checked entry becomes fully checked; just a full check is taken away.
    SetCheckState(pEntry, pEntry->m_nCheck == CHECK_FULL ? CHECK_NONE : CHECK_FULL);
}

void CListCtrlEx1::TickSelection()
{
    const std::vector<int>& selected = m_nView == VIEW_REPORT ? m_reportSelected : m_selection;
    std::vector<ListEntry*> entries;
    for (const int nIndex : selected)
    {
        ListEntry* pEntry = GetEntry(nIndex);
        if (pEntry && HasCheckBox(*pEntry) && !(m_nPane == 1 && pEntry->IsOnDisc()))
            entries.push_back(pEntry);
    }
    // As a click on one of their check boxes: all ticked, unless every one of them was.
    const bool bAllTicked =
        std::all_of(entries.begin(), entries.end(),
                    [](const ListEntry* p) { return p->m_nCheck == CHECK_FULL; });
    for (ListEntry* pEntry : entries)
        SetCheckState(pEntry, bAllTicked ? CHECK_NONE : CHECK_FULL);
}

// Runs on release. For Ctrl, Shift and the marquee, m_selection was already changed by the press
// or the move, so this part mainly reports the result; a plain click changes the selection here.
void CListCtrlEx1::OnThumbnailClick(const QPoint& pt, Qt::KeyboardModifiers modifiers)
{
    const int nItem = HitTest(pt);
    ListEntry* pEntry = nItem >= 0 ? GetEntry(nItem) : nullptr;
    if (nItem >= 0 && !pEntry)
        return;
    bool bCheckOnSelection = false;
    bool bUntickedByCheck = false;
    if (pEntry)
    {
        const bool bPlain = !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier));
        // A plain press on an item leaves m_selection as it was, so InSnapshot still tells whether
        // the item was selected before this click. Thus the first click on a caption selects and a
        // later one renames.
        if (bPlain && GetCaptionRect(nItem).contains(pt) && InSnapshot(nItem) && CanRename(*pEntry))
        {
            StartRename(nItem);
            m_bMarquee = false;
            return;
        }
        if (HasCheckBox(*pEntry) && GetCheckBoxRect(nItem).contains(pt))
        {
            const INT nNew = pEntry->m_nCheck == CHECK_FULL ? CHECK_NONE : CHECK_FULL;
            if (!(m_nPane == 1 && pEntry->IsOnDisc()))
                SetCheckState(pEntry, nNew);
            // Ticking a selected item carries over to the whole selection. All get the clicked
            // item's new state and are not toggled one by one, so a mixed selection becomes
            // uniform.
            if (InSnapshot(nItem))
            {
                bCheckOnSelection = true;
                for (const int nOther : m_selection)
                {
                    ListEntry* pOther = GetEntry(nOther);
                    if (pOther && pOther != pEntry && !(m_nPane == 1 && pOther->IsOnDisc()) &&
                        HasCheckBox(*pOther))
                        SetCheckState(pOther, nNew);
                }
            }
            // Taking the tick off an unselected item clears the selection without selecting that
            // item; setting a tick selects it.
            bUntickedByCheck = nNew == CHECK_NONE;
            viewport()->update(GetCheckBoxRect(nItem));
        }
    }

    // The order of the cases matters: a release on empty space clears unless a marquee is ending,
    // and after that the Ctrl case can rely on a valid nItem.
    if (!pEntry && !m_bMarquee)
        ClearSelection();
    else if (bCheckOnSelection || m_bMarquee || (modifiers & Qt::ShiftModifier))
        for (const int nIndex : m_selection)
            ReportItem(nIndex);
    else if (modifiers & Qt::ControlModifier)
        ReportItem(nItem);
    else if (pEntry)
    {
        ClearSelection();
        if (!bUntickedByCheck)
        {
            AddToSelection(nItem);
            ReportItem(nItem);
        }
    }
    m_bMarquee = false;
}

void CListCtrlEx1::OnReportPress(const QPoint& pt, Qt::KeyboardModifiers modifiers)
{
    const int nItem = HitTest(pt);
    if (nItem < 0)
    {
        if (!(modifiers & Qt::ControlModifier))
        {
            for (const int nIndex : std::exchange(m_reportSelected, {}))
                viewport()->update(GetReportCellRect(nIndex, -1));
        }
        m_selection.clear();
        return;
    }
    const bool bWasSelected = IsItemSelected(nItem);
    const bool bPlain = !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier));
    // The snapshot remembers a plain click on a row that was already selected.
    m_selection.clear();
    if (bPlain && bWasSelected)
        m_selection.push_back(nItem);
    std::vector<int> selected;
    if (modifiers & Qt::ShiftModifier && m_nAnchor >= 0)
    {
        for (int i = qMin(m_nAnchor, nItem); i <= qMax(m_nAnchor, nItem); ++i)
            selected.push_back(i);
    }
    else if (modifiers & Qt::ControlModifier)
    {
        selected = m_reportSelected;
        const auto it = std::lower_bound(selected.begin(), selected.end(), nItem);
        if (it != selected.end() && *it == nItem)
            selected.erase(it);
        else
            selected.insert(it, nItem);
        m_nAnchor = nItem;
    }
    else
    {
        selected = {nItem};
        m_nAnchor = nItem;
    }
    for (const int nIndex : m_reportSelected)
        viewport()->update(GetReportCellRect(nIndex, -1));
    m_reportSelected = std::move(selected);
    for (const int nIndex : m_reportSelected)
        viewport()->update(GetReportCellRect(nIndex, -1));
    PostToParent(WM_SELECTION_CHANGED, reinterpret_cast<WPARAM>(this), 0);
}

void CListCtrlEx1::OnReportClick(const QPoint& pt)
{
    const int nItem = HitTest(pt);
    ListEntry* pEntry = nItem >= 0 ? GetEntry(nItem) : nullptr;
    if (!pEntry)
        return;
    // m_selection holds at most the pressed row, so letting go on another row starts no rename.
    if (GetReportCellRect(nItem, COL_NAME).contains(pt) && InSnapshot(nItem) && CanRename(*pEntry))
    {
        StartRename(nItem);
        return;
    }
    if (GetReportCellRect(nItem, COL_CHECK).contains(pt))
        ToggleCheck(nItem);
}

void CListCtrlEx1::UpdateMarquee(const QPoint& pt)
{
    const QPoint ptContent = pt + QPoint(0, ContentTop());
    const QRect rcContent = QRect(m_ptMarqueeStart, ptContent).normalized();
    const QRect rcOld = m_rcMarquee;
    m_rcMarquee = rcContent.translated(0, -ContentTop());
    std::vector<int> selection = m_marqueeBase;
    const auto [nFirst, nEnd] =
        listgeo::VisibleRange(rcContent.top(), rcContent.height() + 1, GetItemCount(), m_nColumns);
    for (int i = nFirst; i < nEnd; ++i)
        if (listgeo::ItemBounds(i, m_nColumns).intersects(rcContent))
            selection.push_back(i);
    std::sort(selection.begin(), selection.end());
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    if (selection != m_selection)
    {
        std::vector<int> changed;
        std::set_symmetric_difference(selection.begin(), selection.end(), m_selection.begin(),
                                      m_selection.end(), std::back_inserter(changed));
        m_selection = std::move(selection);
        for (const int nIndex : changed)
            RedrawTile(nIndex);
    }
    viewport()->update(rcOld.united(m_rcMarquee).adjusted(-2, -2, 2, 2));
}

// ---- mouse

void CListCtrlEx1::mousePressEvent(QMouseEvent* pEvent)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    if (pEvent->button() != Qt::LeftButton)
        return;
    m_bPreviewStop = true;
    StopPreview();
    const QPoint pt = pEvent->position().toPoint();
    m_ptPress = pt;
    m_bPressed = true;
    m_nPressItem = HitTest(pt);
    // Drives shown as tiles are not selected by clicks; a double click opens them.
    if (m_nPane == 0 && m_bTopLevel && m_nView == VIEW_THUMBNAIL)
        return;
    if (m_nView == VIEW_REPORT)
    {
        OnReportPress(pt, pEvent->modifiers());
        return;
    }
    const Qt::KeyboardModifiers modifiers = pEvent->modifiers();
    if (m_nPressItem < 0)
    {
        // The marquee begins.
        if (!(modifiers & Qt::ControlModifier))
            ClearSelection();
        // Empty without Ctrl; with Ctrl, the marquee adds to what was selected before.
        m_marqueeBase = m_selection;
        m_bMarquee = true;
        m_ptMarqueeStart = pt + QPoint(0, ContentTop());
        m_rcMarquee = QRect();
        return;
    }
    if (modifiers & Qt::ControlModifier)
    {
        // Ctrl toggles the item's membership before the click reports it.
        const auto it = std::lower_bound(m_selection.begin(), m_selection.end(), m_nPressItem);
        if (it != m_selection.end() && *it == m_nPressItem)
            m_selection.erase(it);
        else
            m_selection.insert(it, m_nPressItem);
    }
    else if (modifiers & Qt::ShiftModifier)
    {
        // The range starts from the lowest selected index, not from the last click: with {5},
        // Shift on 2 gives 2 to 5, and then Shift on 8 gives 2 to 8.
        const int nAnchor = m_selection.empty() ? m_nPressItem : m_selection.front();
        std::vector<int> range;
        for (int i = qMin(nAnchor, m_nPressItem); i <= qMax(nAnchor, m_nPressItem); ++i)
            range.push_back(i);
        // Items that fall out of the range are reported now, as the release reports just the ones
        // in the new selection.
        for (const int nIndex : m_selection)
            if (!std::binary_search(range.begin(), range.end(), nIndex))
                ReportItem(nIndex);
        m_selection = std::move(range);
    }
}

void CListCtrlEx1::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint pt = pEvent->position().toPoint();
    if (m_nTipItem >= 0 && HitTest(pt) != m_nTipItem)
        m_nTipItem = -1;
    if (m_bPressed && (pEvent->buttons() & Qt::LeftButton))
    {
        if (m_bMarquee)
        {
            UpdateMarquee(pt);
            return;
        }
        if (m_nPressItem >= 0 && !m_bDragging &&
            (pt - m_ptPress).manhattanLength() >= QApplication::startDragDistance())
        {
            StartDrag();
            return;
        }
    }
    OnHover(pt);
}

void CListCtrlEx1::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // StartDrag clears m_bPressed, so a release that follows a drag is not taken for a click.
    if (pEvent->button() != Qt::LeftButton || !m_bPressed)
        return;
    m_bPressed = false;
    const QPoint pt = pEvent->position().toPoint();
    if (m_nPane == 0 && m_bTopLevel && m_nView == VIEW_THUMBNAIL)
        return;
    if (m_nView == VIEW_REPORT)
    {
        OnReportClick(pt);
        return;
    }
    if (m_bMarquee)
    {
        // The frame's area is invalidated before the rectangle is cleared, or the last outline
        // would stay on screen.
        viewport()->update(m_rcMarquee.adjusted(-2, -2, 2, 2));
        m_rcMarquee = QRect();
        // The marquee ends as a click at its starting point, turned back into viewport
        // coordinates. m_bMarquee is still set there, which leads to reporting the selection
        // instead of clearing it.
        OnThumbnailClick(m_ptMarqueeStart - QPoint(0, ContentTop()), pEvent->modifiers());
        return;
    }
    OnThumbnailClick(pt, pEvent->modifiers());
}

void CListCtrlEx1::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    const int nItem = HitTest(pEvent->position().toPoint());
    // Qt sends this event in place of the second press. On a check box or on empty space it is
    // handled as that press, so quick clicks toggle the box each time. When an item opens,
    // m_bPressed stays false and the coming release is ignored.
    if (nItem >= 0 && !GetCheckBoxRect(nItem).contains(pEvent->position().toPoint()))
        OpenItem(nItem);
    else
        mousePressEvent(pEvent);
}

void CListCtrlEx1::wheelEvent(QWheelEvent* pEvent)
{
    m_bPreviewStop = true;
    StopPreview();
    QAbstractScrollArea::wheelEvent(pEvent);
}

void CListCtrlEx1::leaveEvent(QEvent* pEvent)
{
    m_nHoverItem = -1;
    m_nTipItem = -1;
    m_hoverTimer.stop();
    StopPreview();
    QAbstractScrollArea::leaveEvent(pEvent);
}

void CListCtrlEx1::OpenItem(int nIndex)
{
    if (nIndex < 0 || !parentWidget())
        return;
    m_bPreviewStop = true;
    StopPreview();
    NMITEMACTIVATE notify;
    notify.hwndFrom = this;
    notify.idFrom = static_cast<UINT>(m_nCtrlId);
    notify.code = NM_DBLCLK;
    notify.iItem = nIndex;
    // Sent, not posted: notify lives on this stack frame and must stay valid until the parent has
    // handled it.
    SendMessage(parentWidget(), WM_NOTIFY, static_cast<WPARAM>(m_nCtrlId),
                reinterpret_cast<LPARAM>(&notify));
}

// ---- keyboard

void CListCtrlEx1::SelectByKey(int nTarget)
{
    if (nTarget < 0)
        return;
    ClearSelection();
    AddToSelection(nTarget);
    ReportItem(nTarget);
    EnsureVisible(nTarget);
}

void CListCtrlEx1::keyPressEvent(QKeyEvent* pEvent)
{
    if (GetNameEditor()->IsEditing() && GetNameEditor()->GetWindow()->parentWidget() == this)
        return;
    const int nCount = GetItemCount();
    switch (pEvent->key())
    {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_nView == VIEW_THUMBNAIL)
        {
            if (!m_selection.empty())
                OpenItem(m_selection.front());
        }
        else if (!m_reportSelected.empty())
        {
            OpenItem(m_reportSelected.front());
        }
        return;
    case Qt::Key_F2:
    {
        const std::vector<int>& selected =
            m_nView == VIEW_THUMBNAIL ? m_selection : m_reportSelected;
        if (selected.size() == 1)
        {
            const ListEntry* pEntry = GetEntry(selected.front());
            if (pEntry && CanRename(*pEntry))
                StartRename(selected.front());
        }
        return;
    }
    case Qt::Key_Space:
        if (!(m_bTopLevel && m_nPane == 0))
            TickSelection();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    {
        QScrollBar* pBar = verticalScrollBar();
        pBar->setValue(pBar->value() +
                       (pEvent->key() == Qt::Key_PageDown ? 1 : -1) * pBar->pageStep());
        return;
    }
    default:
        break;
    }
    if (m_nView == VIEW_REPORT)
    {
        // The report view: Up and Down move its own selection.
        const int nFirst = m_reportSelected.empty() ? -1 : m_reportSelected.front();
        int nTarget = -1;
        if (pEvent->key() == Qt::Key_Up)
            nTarget = nFirst - 1;
        else if (pEvent->key() == Qt::Key_Down)
            nTarget = nFirst + 1;
        else if (pEvent->key() == Qt::Key_Home)
            nTarget = 0;
        else if (pEvent->key() == Qt::Key_End)
            nTarget = nCount - 1;
        else
            return QAbstractScrollArea::keyPressEvent(pEvent);
        if (nTarget >= 0 && nTarget < nCount)
        {
            for (const int nIndex : m_reportSelected)
                viewport()->update(GetReportCellRect(nIndex, -1));
            m_reportSelected = {nTarget};
            m_nAnchor = nTarget;
            viewport()->update(GetReportCellRect(nTarget, -1));
            EnsureVisible(nTarget);
        }
        return;
    }
    listgeo::NavKey nKey;
    switch (pEvent->key())
    {
    case Qt::Key_Home:
        nKey = listgeo::NavKey::Home;
        break;
    case Qt::Key_End:
        nKey = listgeo::NavKey::End;
        break;
    case Qt::Key_Left:
        nKey = listgeo::NavKey::Left;
        break;
    case Qt::Key_Right:
        nKey = listgeo::NavKey::Right;
        break;
    case Qt::Key_Up:
        nKey = listgeo::NavKey::Up;
        break;
    case Qt::Key_Down:
        nKey = listgeo::NavKey::Down;
        break;
    default:
        return QAbstractScrollArea::keyPressEvent(pEvent);
    }
    SelectByKey(listgeo::KeyTarget(nKey, m_selection.empty() ? -1 : m_selection.front(), nCount,
                                   m_nColumns));
}

// ---- hover preview

void CListCtrlEx1::StopPreview()
{
    // Asks the preview to stop but keeps the object; it is released when a WM_PREVIEW_FRAME finds
    // it finished, or when the next preview replaces it.
    if (m_pPreview)
        m_pPreview->Stop();
}

int CListCtrlEx1::GetPreviewItem() const
{
    return m_pPreview && !m_pPreview->IsFinished() ? m_pPreview->GetItem() : -1;
}

void CListCtrlEx1::OnHover(const QPoint& pt)
{
    if (m_nView != VIEW_THUMBNAIL)
        return;
    const int nItem = HitTest(pt);
    if (m_pPreview && m_pPreview->GetItem() != nItem)
        StopPreview();
    // Returning here lets the timer run on while the pointer moves within the item.
    if (nItem == m_nHoverItem)
        return;
    m_nHoverItem = nItem;
    m_hoverTimer.stop();
    const ListEntry* pEntry = nItem >= 0 ? GetEntry(nItem) : nullptr;
    if (!pEntry || !pEntry->HasChildren())
        return;
    const QRect rcNearCheck = GetCheckBoxRect(nItem).adjusted(
        -kHoverCheckMargin, -kHoverCheckMargin, kHoverCheckMargin, kHoverCheckMargin);
    if (rcNearCheck.contains(pt))
        return;
    m_hoverTimer.start(kHoverDelayMs);
}

void CListCtrlEx1::StartPreview(int nItem)
{
    const ListEntry* pEntry = GetEntry(nItem);
    if (!pEntry || nItem != m_nHoverItem || m_nView != VIEW_THUMBNAIL)
        return;
    m_pPreview.reset();
    m_bPreviewStop = false;
    QStringList files;
    if (pEntry->m_nType == MEDIA_GROUP)
        for (const ListEntry* pChild : pEntry->m_children)
            if (pChild->m_nType == MEDIA_PHOTO || pChild->m_nType == MEDIA_VIDEO)
                files.append(pChild->m_strPath);
    QImage tile;
    {
        const std::lock_guard lock(m_csTiles);
        if (const auto it = m_tiles.find(pEntry); it != m_tiles.end())
            tile = it->second;
    }
    const QImage area = ListHoverPreview::AreaOf(tile, devicePixelRatioF());
    const QImage imgSelection = InSnapshot(nItem) ? m_tileImages.imgFolderSel : QImage();
    m_pPreview = std::make_unique<ListHoverPreview>(
        nItem, pEntry->m_nType == MEDIA_FOLDER ? pEntry->m_strPath : QString(), files, area,
        imgSelection,
        [this](int nFrameItem, const QImage& frame)
        {
            {
                const std::lock_guard lock(m_csPreview);
                m_nPreviewFrameItem = frame.isNull() ? -1 : nFrameItem;
                m_imgPreviewFrame = frame;
                if (frame.isNull())
                    m_nPreviewFrameItem = -1;
            }
            PostMessage(this, WM_PREVIEW_FRAME);
        });
}

// ---- drag and drop

QStringList CListCtrlEx1::DraggedPaths() const
{
    QStringList paths;
    const std::vector<int>& selected = m_nView == VIEW_THUMBNAIL ? m_selection : m_reportSelected;
    std::vector<int> items = selected;
    // Dragging an item outside the selection takes that item alone and leaves the selection as it
    // is.
    if (std::find(items.begin(), items.end(), m_nPressItem) == items.end())
        items = {m_nPressItem};
    for (const int nIndex : items)
        if (const ListEntry* pEntry = GetEntry(nIndex);
            pEntry && pEntry->m_nType != MEDIA_GROUP && !pEntry->m_strPath.isEmpty())
            paths.append(pEntry->m_strPath);
    return paths;
}

void CListCtrlEx1::StartDrag()
{
    const QStringList paths = DraggedPaths();
    if (paths.isEmpty())
        return;
    m_bDragging = true;
    // What is dragged from the source is what gets added: the pressed item joins the checks.
    if (m_nPane == 0)
    {
        ListEntry* pPressed = GetEntry(m_nPressItem);
        if (pPressed && HasCheckBox(*pPressed) && pPressed->m_nCheck != CHECK_FULL)
            SetCheckState(pPressed, CHECK_FULL);
    }
    auto* pMime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& strPath : paths)
        urls.append(QUrl::fromLocalFile(strPath));
    pMime->setUrls(urls);
    pMime->setData(QLatin1String(kszListDragFormat), QByteArray::number(m_nPane));
    auto* pDrag = new QDrag(this);
    pDrag->setMimeData(pMime);
    if (HasTile(m_nPressItem))
    {
        const std::lock_guard lock(m_csTiles);
        // 25 pixels square on the screen, whatever the tile's density.
        const QImage& tile = m_tiles[GetEntry(m_nPressItem)];
        pDrag->setPixmap(QPixmap::fromImage(tile.scaled(QSize(25, 25) * tile.devicePixelRatio())));
    }
    pDrag->exec(Qt::CopyAction);
    m_bDragging = false;
    m_bPressed = false;
}

void CListCtrlEx1::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* pMime = pEvent->mimeData();
    if (pMime->hasFormat(QLatin1String(kszListDragFormat)))
    {
        // Internal: from the other pane (or this one), for the window to handle.
        pEvent->acceptProposedAction();
        return;
    }
    if (!pMime->hasUrls())
    {
        pEvent->ignore();
        return;
    }
    QStringList folders;
    bool bAccept = false;
    for (const QUrl& url : pMime->urls())
    {
        if (!url.isLocalFile())
            continue;
        const QString strPath = url.toLocalFile();
        if (QFileInfo(strPath).isDir())
            folders.append(strPath);
        else if (const INT nType = ClassifyPath(strPath);
                 nType == MEDIA_PHOTO || nType == MEDIA_VIDEO)
            bAccept = true;
    }
    // Replacing an earlier check runs its destructor, which waits for that walk to finish.
    m_pDropCheck = std::make_unique<DropCheck>();
    m_pDropCheck->bAccept = bAccept;
    // One media file settles the matter, and without folders there is nothing left to look at; in
    // both cases no thread is started.
    m_pDropCheck->bDone = bAccept || folders.isEmpty();
    if (!m_pDropCheck->bDone)
    {
        DropCheck* pCheck = m_pDropCheck.get();
        // The raw pointer stays valid because DropCheck joins its thread before it goes. The walk
        // ends at the first folder that holds media.
        pCheck->thread = std::thread(
            [this, pCheck, folders]
            {
                bool bMedia = false;
                for (const QString& strFolder : folders)
                    if ((bMedia = FolderHasMedia(strFolder)))
                        break;
                pCheck->bAccept = bMedia;
                pCheck->bDone = true;
                PostMessage(this, WM_DROP_CHECKED);
            });
    }
    // An undecided check is accepted for now, since Qt sends no move events after a refused enter;
    // dragMoveEvent then refuses until the walk has said yes.
    if (!m_pDropCheck->bDone || m_pDropCheck->bAccept)
    {
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    }
    else
    {
        pEvent->ignore();
    }
}

void CListCtrlEx1::dragMoveEvent(QDragMoveEvent* pEvent)
{
    const bool bInternal = pEvent->mimeData()->hasFormat(QLatin1String(kszListDragFormat));
    const bool bAccept =
        bInternal || (m_pDropCheck && m_pDropCheck->bDone && m_pDropCheck->bAccept);
    const int nItem = HitTest(pEvent->position().toPoint());
    // Repaints both the item left and the item entered, and just when the target changes, as move
    // events come in quick succession.
    if (nItem != m_nDropHighlight)
    {
        if (m_nDropHighlight >= 0)
            viewport()->update(GetItemBounds(m_nDropHighlight));
        m_nDropHighlight = nItem;
        if (nItem >= 0)
            viewport()->update(GetItemBounds(nItem));
    }
    if (bAccept)
    {
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    }
    else
    {
        pEvent->ignore();
    }
}

// The event is not used, which lets dropEvent call this with a null pointer to clear the
// highlight.
void CListCtrlEx1::dragLeaveEvent(QDragLeaveEvent* /*pEvent*/)
{
    if (m_nDropHighlight >= 0)
        viewport()->update(GetItemBounds(m_nDropHighlight));
    m_nDropHighlight = -1;
}

void CListCtrlEx1::dropEvent(QDropEvent* pEvent)
{
    dragLeaveEvent(nullptr);
    const QMimeData* pMime = pEvent->mimeData();
    if (pMime->hasFormat(QLatin1String(kszListDragFormat)))
    {
        pEvent->acceptProposedAction();
        // From the source onto the destination: the window adds the checked source items at
        // the drop point.
        if (m_nPane == 1 && pMime->data(QLatin1String(kszListDragFormat)) == "0" && parentWidget())
            SendMessage(parentWidget(), WM_DROP_FROM_SOURCE,
                        static_cast<WPARAM>(HitTest(pEvent->position().toPoint())), 0);
        return;
    }
    // A drop made before the folder walk has finished is refused.
    if (!m_pDropCheck || !m_pDropCheck->bDone || !m_pDropCheck->bAccept)
    {
        pEvent->ignore();
        return;
    }
    QStringList paths;
    for (const QUrl& url : pMime->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile().left(260));
    pEvent->setDropAction(Qt::CopyAction);
    pEvent->accept();
    // Sent, not posted, because the message carries the address of the local paths list.
    if (parentWidget())
        SendMessage(parentWidget(), WM_DROP_FILES, reinterpret_cast<WPARAM>(&paths), 0);
}

// ---- info tips

QString CListCtrlEx1::InfoTip(int nItem) const
{
    const ListEntry* pEntry = GetEntry(nItem);
    if (!pEntry)
        return {};
    QStringList lines;
    const QFontMetrics fm(m_font);
    const QRect rcCaption = m_nView == VIEW_REPORT
                                ? GetReportCellRect(nItem, COL_NAME).adjusted(4, 0, -4, 0)
                                : GetCaptionRect(nItem);
    const bool bFits = m_nView == VIEW_REPORT
                           ? fm.horizontalAdvance(pEntry->m_strName) <= rcCaption.width()
                           : !SplitTileCaption(pEntry->m_strName, fm, rcCaption.width()).bElided;
    if (!bFits)
        lines.append(pEntry->m_strName);
    MediaItem* pItem = pEntry->m_nMediaId ? FindById(pEntry->m_nMediaId) : nullptr;
    if (pItem && pItem->m_nType == MEDIA_PHOTO)
    {
        // The texts come from the file, read off the window thread; until they are, the tip
        // shows what it has and comes again when they arrive (ShowReadTip).
        if (const std::optional<IptcRecord> iptc = m_pTipReader->Find(pItem))
        {
            if (!iptc->m_strCaption.isEmpty())
                lines.append(iptc->m_strCaption);
            if (!iptc->m_arrKeywords.isEmpty())
                lines.append(iptc->m_arrKeywords.join(QStringLiteral(", ")));
            if (lines.size() > (bFits ? 0 : 1) && bFits)
                lines.prepend(pEntry->m_strName);
        }
    }
    if (!pEntry->m_strBackup.isEmpty())
        lines.append(pEntry->m_strBackup);
    return lines.join(QLatin1Char('\n'));
}

void CListCtrlEx1::ShowReadTip(INT nMediaId)
{
    const ListEntry* pEntry = GetEntry(m_nTipItem);
    if (!pEntry || pEntry->m_nMediaId != nMediaId)
        return;
    const QString strTip = InfoTip(m_nTipItem);
    if (!strTip.isEmpty())
        QToolTip::showText(m_ptTipGlobal, strTip, viewport());
}

bool CListCtrlEx1::viewportEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::ToolTip)
    {
        auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        const int nItem = HitTest(pHelp->pos());
        m_nTipItem = nItem;
        m_ptTipGlobal = pHelp->globalPos();
        const QString strTip = nItem >= 0 ? InfoTip(nItem) : QString();
        if (strTip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(pHelp->globalPos(), strTip, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(pEvent);
}
