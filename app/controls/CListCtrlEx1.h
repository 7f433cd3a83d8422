#pragma once
// The list of both panes: one scroll area that draws the thumbnail view (a grid of 130 x 133
// cells with tile, check box and caption) and the report view (rows under a CHeaderCtrlEx) by
// itself. Items are list entries (ListEntryTable); tiles are made by picture workers off the
// window thread and kept under the picture budget; only visible cells are painted, and painting
// never decodes. It reports to its parent (the main window) by posted messages (ListMessages.h).
//
// Owns its entries, workers, preview thread and the tiles; the media items belong to the media
// cache.

#include "CHeaderCtrlEx.h"
#include "ListEntryTable.h"
#include "ListHoverPreview.h"
#include "ListPictureWorker.h"
#include "ListTipReader.h"
#include "ListTileDraw.h"
#include "framework/CMessageTarget.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class CListCtrlEx1 : public QAbstractScrollArea, public CMessageTarget
{
public:
    enum View
    {
        VIEW_THUMBNAIL = 0,
        VIEW_REPORT = 1
    };
    // Report columns of the folder set.
    enum Column
    {
        COL_CHECK = 1,
        COL_TYPE = 2,
        COL_ONDISC = 3,
        COL_NAME = 4,
        COL_DATE = 5
    };

    // nPane: 0 source, 1 destination.
    explicit CListCtrlEx1(int nPane, QWidget* pParent = nullptr);
    ~CListCtrlEx1() override;

    int GetPane() const { return m_nPane; }
    void SetDlgCtrlID(int nId);
    int GetDlgCtrlID() const { return m_nCtrlId; }

    // Entries (ListEntryTable): the entry of strKey is found or made from the item.
    int InsertEntry(int nIndex, const QString& strKey, MediaItem* pItem);
    BOOL SetEntry(int nIndex, const QString& strKey, MediaItem* pItem);
    ListEntry* MakeEntry(const QString& strKey, MediaItem* pItem);
    ListEntry* FindEntry(const QString& strKey) const;
    ListEntry* GetEntry(int nIndex) const;
    int GetItemCount() const;
    // Empties the list for a refill: ends a preview, drops tiles and pending pictures.
    void DeleteAllItems();
    // Makes room for nItems items ahead of a big fill (ListEntryTable::Reserve).
    void ReserveItems(size_t nItems) { m_table.Reserve(nItems); }
    // Tells the list that entries were added or changed (repaint, pictures of visible cells).
    void EntriesChanged();
    // Deletes list item nIndex with its tile; the selections follow the items that remain.
    BOOL DeleteItem(int nIndex);
    // Orders the items by fnCompare (negative: a before b; stable); the selections and tiles
    // follow their items.
    void SortItems(const std::function<int(const ListEntry&, const ListEntry&)>& fnCompare);

    void SetView(int nView);
    int GetView() const { return m_nView; }
    CHeaderCtrlEx* GetHeaderCtrl() const { return m_pHeader; }
    // The source pane on My Computer: drive rows in the report view, clicks ignored.
    void SetTopLevel(bool bTopLevel);
    bool IsTopLevel() const { return m_bTopLevel; }

    // Check states (ListEntry): propagates, repaints and posts WM_USER + 104.
    void SetCheckState(int nIndex, INT nState);
    void SetCheckState(ListEntry* pEntry, INT nState);

    // The selection snapshot, ascending. Setting it reports each item (WM_APP + 1015).
    const std::vector<int>& GetSelection() const { return m_selection; }
    void SetSelection(const std::vector<int>& items);
    // In the report view, the rows the user selected.
    std::vector<int> GetReportSelection() const;
    // Whether the item shows as selected in the current view.
    bool IsItemSelected(int nIndex) const;
    // A tick on the item's check box: ticked unless it was, as a click on it does.
    void ToggleCheck(int nIndex);
    // The item the arrow keys move from: the first selected one of the current view, else the
    // first item; -1 when the list is empty. While the list has the focus, it wears the focus
    // mark.
    int GetFocusItem() const;

    void StartRename(int nItem);

    // Geometry in viewport coordinates.
    QRect GetItemBounds(int nIndex) const;
    QRect GetTileRect(int nIndex) const;
    QRect GetCheckBoxRect(int nIndex) const;
    QRect GetCaptionRect(int nIndex) const;
    QRect GetReportCellRect(int nIndex, int nColumn) const;
    int HitTest(const QPoint& pt) const;
    // The thumbnail view's cells a row: as many as the viewport's width takes.
    int GetColumnCount() const { return m_nColumns; }
    bool HasCheckBox(const ListEntry& entry) const;
    // The caption's name takes two lines of nWidth in the list's font.
    bool IsTwoLineName(const QString& strName, int nWidth) const;
    void EnsureVisible(int nIndex);

    // Tiles: made by the tile maker on the workers (the default draws them as the panes do);
    // with a null maker the owner puts them in with SetTile.
    void SetTileMaker(ListPictureWorker::TileMaker fnMake);
    void SetTile(int nIndex, const QImage& tile);
    bool HasTile(int nIndex) const;
    // Shows the item anew after its selection or mark changed: its tile is made again, and in the
    // report view its row is repainted.
    void RedrawTile(int nIndex);
    // Whether pictures are still being made.
    bool IsPreparing() const;
    // The hover preview item, -1 without one running.
    int GetPreviewItem() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    bool viewportEvent(QEvent* pEvent) override;

private:
    struct DropCheck;

    void UpdateScrollBars();
    // Lays the thumbnail grid out nColumns wide.
    void Reflow(int nColumns);
    void LayoutHeader();
    int ContentTop() const;
    void PaintThumbnails(QPainter& dc, const QRect& rcDirty);
    void PaintReport(QPainter& dc, const QRect& rcDirty);
    void PaintReportRow(QPainter& dc, int nIndex, const QRect& rcRow);
    QRect FocusMarkRect(int nIndex) const;
    void SyncFocusMark();
    void PaintFocusMark(QPainter& dc, const QRect& rcDirty);
    void ScheduleRequests();
    void RequestVisibleTiles();
    ListPictureWorker::Job MakeJob(int nIndex) const;
    void TakeTiles();
    void ForgetTiles();
    void StoreTile(const ListEntry* pEntry, const QImage& tile);

    void ReportItem(int nIndex);
    void ClearSelection();
    void AddToSelection(int nIndex);
    bool InSnapshot(int nIndex) const;
    bool CanRename(const ListEntry& entry) const;
    void OnThumbnailClick(const QPoint& pt, Qt::KeyboardModifiers modifiers);
    void OnReportPress(const QPoint& pt, Qt::KeyboardModifiers modifiers);
    void OnReportClick(const QPoint& pt);
    void TickSelection();
    void UpdateMarquee(const QPoint& pt);
    void OpenItem(int nIndex);
    void SelectByKey(int nKey);
    void PostScrolled();
    void StopPreview();
    void OnHover(const QPoint& pt);
    void StartPreview(int nItem);
    void StartDrag();
    QString InfoTip(int nItem) const;
    // The photo texts of nMediaId were read: the tip of the item still pointed at comes again.
    void ShowReadTip(INT nMediaId);
    QStringList DraggedPaths() const;
    void PostToParent(UINT message, WPARAM wParam, LPARAM lParam);

    const int m_nPane;
    int m_nCtrlId = 0;
    int m_nView = VIEW_THUMBNAIL;
    int m_nColumns = 1;
    bool m_bTopLevel = false;
    ListEntryTable m_table;
    CHeaderCtrlEx* m_pHeader = nullptr; // child widget
    TileImages m_tileImages;
    QImage m_imgCheck[3];
    QImage m_imgIconFolder, m_imgIconPic, m_imgIconVideo, m_imgRowBg, m_imgRowBgSel, m_imgOnDisc;
    QFont m_font;

    // Tiles by entry, guarded by m_csTiles (the budget drops them from any thread).
    mutable std::mutex m_csTiles;
    std::unordered_map<const ListEntry*, QImage> m_tiles;
    int m_nGeneration = 0;
    std::unique_ptr<ListPictureWorker> m_pWorker;
    bool m_bOwnTiles = true;
    QTimer m_requestTimer;

    std::vector<int> m_selection;      // the snapshot
    std::vector<int> m_reportSelected; // the report view's own selection, ascending
    int m_nAnchor = -1;
    // Where the focus mark stands on the viewport (empty without the focus); a change repaints
    // both places.
    QRect m_rcFocusMark;
    int m_nFocusMarkItem = -1; // told to a screen reader as the focused item
    bool m_bMarquee = false;
    QPoint m_ptMarqueeStart; // content coordinates
    QRect m_rcMarquee;       // viewport coordinates
    std::vector<int> m_marqueeBase;
    QPoint m_ptPress;
    int m_nPressItem = -1;
    bool m_bPressed = false;
    bool m_bDragging = false;

    int m_nHoverItem = -1;
    QTimer m_hoverTimer;
    std::unique_ptr<ListHoverPreview> m_pPreview;
    std::atomic_bool m_bPreviewStop{false};
    mutable std::mutex m_csPreview;
    int m_nPreviewFrameItem = -1;
    QImage m_imgPreviewFrame;

    std::unique_ptr<DropCheck> m_pDropCheck;
    // The item an info tip was asked for and where, while the pointer stays on it.
    int m_nTipItem = -1;
    QPoint m_ptTipGlobal;
    std::unique_ptr<ListTipReader> m_pTipReader;
    int m_nDropHighlight = -1;
};
