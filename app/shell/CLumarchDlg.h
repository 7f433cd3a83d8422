#pragma once
// The program's main window (template 102, 600 x 363 dialog units): it draws its own frame from
// the skin's bands, is shaped by their opaque pixels, is moved by its caption band and carries
// three caption buttons of its own: help (menu 148), minimize and close. It holds the two panes
// with their lists and tool buttons, the source path combo with the path bar over it, and the
// navigation of both panes (CLumarchDlgNavigation.cpp). Its message map takes the commands of
// its controls and menus and the program's messages to it (framework/AppMessages.h).

#include "CSkinImageSet.h"
#include "disc/CDiscController.h"
#include "DiscRestore.h"
#include "FolderCheck.h"
#include "FolderWatch.h"
#include "NavHistory.h"
#include "PaneFill.h"
#include "PaneSort.h"
#include "PaneTiles.h"
#include "framework/CMessageTarget.h"
#include "framework/CWorkerThread.h"
#include "media/CompilationTree.h"
#include "media/ContentKeyCache.h"
#include "media/TimelineIndex.h"
#include "os/Drives.h"
#include "os/FindData.h"
#include "os/WinGeometry.h"

#include "CRcButton.h"
#include "CSoftShadow.h"

#include <QDialog>
#include <QImage>
#include <QRegion>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class CDiscCapBar;
class CDiscLibrary;
class CSourceBackups;
struct BACKUP_MARK;
class CMenuEx;
class CFileNode;
class UpdateCheckThread;
class CDlgLoadFiles;
class CListCtrlEx1;
struct ListEntry;
class CPathNavBar;
class LoadingDlg;
class MediaItem;
class QComboBox;
class QAccessibleInterface;
class QLabel;
struct MAIN_WINDOW_STATE;

class CLumarchDlg : public QDialog, public CMessageTarget
{
    Q_OBJECT

public:
    enum
    {
        IDD = 102
    };
    // Fill the next disc, in the view menu; and the choice of what the source pane shows: every
    // photo and video, or only those on fewer than 1, 2 or 3 discs of the library.
    static constexpr UINT ID_VIEW_FILL_NEXT_DISC = 32778;
    static constexpr UINT ID_VIEW_ALL_BACKUPS = 32779;
    static constexpr UINT ID_VIEW_ON_FEWER_DISCS_FIRST = 32780; // + 0, 1, 2: fewer than 1, 2, 3
    static constexpr int kMaxBackupFilter = 3;
    // The timeline of the open folder and every folder below it.
    static constexpr UINT ID_VIEW_TIMELINE_DEEP = 32783;
    // The caption buttons, left to right.
    enum CaptionButton
    {
        CAPTION_HELP,
        CAPTION_MINIMIZE,
        CAPTION_CLOSE,
        CAPTION_COUNT
    };

    // pImages: the application's skin images, not owned; null draws no bands.
    explicit CLumarchDlg(const CSkinImageSet* pImages, QWidget* pParent = nullptr);
    ~CLumarchDlg() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;

    // The window's shape at size sz: the opaque pixels of the top band at the top, those of the
    // bottom band at the bottom and the whole rectangle between; a missing band counts as a
    // full rectangle of its place. The bands are scaled by the screen scale and stretched to the
    // width in their middle pieces, so their corners keep their shape.
    static QRegion WindowRegion(const QImage& imgTop, const QImage& imgBottom, const QSize& sz,
                                double dScaleX = 1.0, double dScaleY = 1.0);
    // The size the template gives the window at the screen scale: its default and, where the
    // screen allows, its least size.
    static QSize DesignedSize();
    // The profile the window keeps its size and place in between runs.
    static QString PlacementPath();
    // The pixels of img that are not transparent: alpha of at least 128 and not the magenta key.
    static QRegion OpaqueRegion(const QImage& img);

    // The caption button rectangles in client pixels at scale 1: help 823,9 - 841,27, minimize
    // 847,9 - 865,27, close 873,9 - 891,27.
    static CRect CaptionButtonRect(CaptionButton nButton);

    const CRcButton& GetCaptionButton(CaptionButton nButton) const { return *m_buttons[nButton]; }
    // The window as a screen reader sees it: a frame with its controls, the painted pane
    // captions and the caption buttons.
    QAccessibleInterface* MakeAccessible();
    int GetCaptionHeight() const { return m_nCaptionHeight; }
    bool IsClosing() const { return m_bClosing; }

    // The template's rectangle of a control, in dialog units; empty for an unknown id.
    static CRect ControlRectDlu(UINT nId);
    // The control of an id (buttons, lists, combos, the capacity text); null when there is none.
    QWidget* GetDlgItem(UINT nId) const;
    // A control's rectangle in client pixels: where it lies, else where the template (scaled)
    // puts it. The placeholders' rectangles guide the painting.
    QRect ControlRect(UINT nId) const;

    // The source pane's place: "" for My Computer.
    const QString& GetSourcePath() const { return m_strSourcePath; }
    INT GetSourceMode() const { return m_nSourceMode; }
    bool IsMyComputer() const { return m_bMyComputer; }
    bool IsPathBarShown() const { return m_bPathBarShown; }
    const NavHistory& GetSourceHistory() const { return m_sourceHistory; }
    const NavHistory& GetTimelineHistory() const { return m_timelineHistory; }
    const NavHistory& GetDestHistory() const { return m_destHistory; }
    CListCtrlEx1* GetSourceList() const { return m_pSourceList; }
    CListCtrlEx1* GetDestList() const { return m_pDestList; }
    QComboBox* GetPathCombo() const { return m_pPathCombo; }
    CPathNavBar* GetPathBar() const { return m_pPathBar; }
    CFileNode* GetCompilation() const { return m_compilation.get(); }
    // The source fill: collecting runs; the timeline index it feeds.
    bool IsSourceFilling() const { return m_hSourceWorker.IsRunning() || m_bSourceFillPending; }
    // A place to open waits for the answer whether it still exists.
    bool IsCheckingPlace() const { return m_folderCheck.IsChecking(); }
    const TimelineIndex& GetTimeline() const { return m_timeline; }
    // The library is asked which discs hold the source pane's files.
    bool IsLookingUpBackups() const;
    // 0: every photo and video is shown; n: only those on fewer than n discs.
    int GetBackupFilter() const { return m_nBackupFilter; }
    // The timeline holds the photos and videos of every folder below the open one.
    bool IsTimelineDeep() const { return m_bTimelineDeep && m_nSourceMode != 0; }

    // Pane filling, sorting and compilation editing (CLumarchDlgPanes.cpp,
    // CLumarchDlgEditing.cpp).
    bool IsDestFilling() const { return m_destFill.IsRunning(); }
    const PANE_SORT& GetSourceSort() const { return m_sourceSort; }
    const PANE_SORT& GetDestSort() const { return m_destSort; }
    CFileNode* GetDestFolder() const { return m_pDestFolder; }
    // The compilation's size and the disc's figures, in 2048-byte sectors.
    DWORD GetCompilationSize() const { return m_nCompilationSize; }
    DWORD GetDiscCapacity() const { return m_pDisc->GetCapacity(); }
    DWORD GetUsedOnDisc() const { return m_pDisc->GetStatus().m_dwUsed; }
    bool CompilationFits() const;
    // Recomputes the capacity figures and text; with bUpdateBurn Burn is enabled exactly when the
    // compilation fits and holds new entries.
    void UpdateCapacity(bool bUpdateBurn);
    // Draws item nItem's tile again (0x83F7).
    void DrawSourceTile(int nItem);
    void DrawDestTile(int nItem, bool bOnlyWithPicture);
    // The file the compilation's new entries are kept in between runs.
    static QString CompilationSavePath();

protected:
    // Runs once, before the window is first shown.
    virtual BOOL OnInitDialog();
    // WM_CLOSE: ignored while a close is in progress, otherwise ends the dialog.
    void OnClose();

    void setVisible(bool bVisible) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    // Controls (CLumarchDlgControls.cpp).
    void CreateControls();
    void PlaceControls();
    // The controls and caption buttons where the window's size puts them, and its shape.
    void LayOut();
    void LayOutControls();
    void RestorePlacement();
    void SavePlacement() const;
    // The window edges a point lies on, within the border the window is resized by.
    Qt::Edges ResizeEdgesAt(const QPoint& pt) const;
    void LoadButtonImages();
    void SetToolTips();
    // The accessible names, each saying which pane the control belongs to, and the Tab order.
    void NameControls();
    void SetTabOrder();

    // Messages and commands.
    void OnSelectionChanged(QObject* pList);
    void ApplyEnabling();
    MAIN_WINDOW_STATE GatherState() const;
    void EnableControl(UINT nId, bool bEnable);
    void OnViewButton(int nPane, int nView);
    void OnSwitchView(int nPane, int nView);
    void ShowEditMenu(int nPane);
    void OnListNotify(UINT nCtrlId, const void* pNotify);
    void OnContextMenu(CListCtrlEx1* pList, const QPoint& ptGlobal);
    void OnKeyAction(int nAction, QWidget* pFocus);
    void SelectAll(int nPane);
    void ShowAbout();
    void ShowUpdateSettings();
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    // Navigation (CLumarchDlgNavigation.cpp).
    void OpenStartupFolder();
    void SetSourceFolder(const QString& strPath);
    void OnOpenTypedPath();
    void OnPathComboChosen(int nIndex);
    void GoToFolder(const QString& strPath, bool bPush);
    // Goes to strPath (pushing it) once the folder check says it exists, else shows string 131.
    void GoToCheckedFolder(const QString& strPath);
    void OnSourceUp();
    void OnSourceBack(bool bForward);
    void OnTimelineStep(bool bForward);
    void AddComboText(const QString& strText);
    QString PlaceText(const QString& strPath) const;
    void ShowPathInBar(const QString& strPath);
    void OnPathBarShow(bool bShown);
    void OnPathBarChosen();
    void OnComboEditFocus(bool bIn);
    void ShowViewMenu();
    void OnFolderView();
    void OnTimelineAll(bool bPush = true);
    void OnTimelineYear(UINT nId, bool bPush = true);
    void OnTimelineMonth(UINT nId, bool bPush = true);
    void SetViewCaption(const QString& strCaption);
    void OnDestOpenFolder(CFileNode* pFolder);
    void OnDestBack(bool bForward);
    void OnDestUp();
    void MoveFocusFromDisabled(UINT nId);
    void OnSourceItemOpened(int nItem);

    // Filling the source pane for navigation: collected on m_hSourceWorker, listed by
    // WM_FILL_SOURCE on the window thread.
    void StartSourceFill(bool bRefresh);
    void StopSourceFill();
    // A batch of the collection (or all of it) is there: listed, or added to the listing.
    void OnSourceCollected(WPARAM nGeneration);
    // Lists the held collection; with bMore further batches of it follow, nExpected items in
    // all at most.
    void ListSourceItems(bool bMore = false, size_t nExpected = 0);
    static PANE_RECORD FolderRecord(MediaItem* pItem);
    void StartDestFill();
    QSet<QString> SourceNames() const;

    // Pane filling (CLumarchDlgPanes.cpp).
    void SetupLists();
    void SetReportColumns(CListCtrlEx1* pList, bool bDrives);
    std::vector<PANE_RECORD> SourceRecords();
    void BeginFill(int nPane);
    void EndFill(int nPane);
    void InsertRecord(CListCtrlEx1* pList, const PANE_RECORD& record);
    void OnSourceFillDone(bool bCompleted);
    void OnColumnClick(int nPane, int nColumn);
    void OnRedrawTile(int nItem, int nPane);

    // Compilation editing (CLumarchDlgEditing.cpp).
    void SetAllChecks(int nPane, bool bCheck);
    void OnRemove();
    bool RemoveDestItem(int nItem);
    void OnNewAlbum();
    void OnRenameDone(const QString& strName, const int* pParams);
    void RenameDestItem(int nItem, const QString& strName);
    void RenameSourceItem(int nItem, const QString& strName);
    void RecomputeCompilationSize();
    void CompilationChanged();
    void OfferCompilationRestore();
    CFileNode* DestNodeOf(const ListEntry* pEntry) const;

    // Writers, disc status and adding (CLumarchDlgDisc.cpp).
public:
    const DISC_STATUS& GetDiscStatus() const { return m_pDisc->GetStatus(); }
    int GetWriterItem() const { return m_pDisc->GetWriterItem(); }
    CDiscCapBar* GetCapBar() const { return m_pCapBar; }
    bool IsDiscLoading() const { return m_pDisc->IsLoading(); }
    bool IsMarking() const { return m_pDisc->IsMarking(); }
    // Where the window learns which optical drives this user may not open; before the window is
    // first shown. Empty: the real system's.
    using DriveAccessProbe = std::function<std::vector<os::DRIVE_ACCESS_PROBLEM>()>;
    void SetDriveAccessProbe(DriveAccessProbe probe) { m_driveAccessProbe = std::move(probe); }
    // "NAME:/path" of a compilation folder; empty for a file.
    QString DestPathText(CFileNode* pFolder) const;
    // The entry was read from the disc in the writer.
    bool IsFromCurrentDisc(const CFileNode& entry) const;

private:
    void InitDisc();
    // The window's side of the disc controller's reports.
    void BindDisc();
    bool DiscWindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    bool OnDiscCommand(UINT nID);
    void EnumerateWriters();
    void OnWriterChosen(int nItem);
    void OnDiscRead(const DISC_LOAD_OUTCOME& outcome);
    // The old disc's entries leave the compilation; the destination starts again at its root.
    void DropDiscEntries();
    // Marks or clears the source list's items, as they are now.
    void StartMarking(MarkMode nMode);
    void OnMarksChanged(const std::vector<MARK_ITEM>& items);
    void ResetDestToRoot();
    void SyncDiscFigures();
    // The Burn command (CLumarchDlgBurn.cpp).
    void OnBurn();
    // Erase Disc of the disc menu: a rewritable disc with data, nothing else at work on it; the
    // user confirms a warning that names the disc.
    bool CanEraseDisc() const;
    void OnEraseDisc();
    // The checked source items, into pTarget (the destination folder when null).
    void AddChecked(CFileNode* pTarget = nullptr);
    // The checked source items dropped on destination item nItem (-1: the empty area).
    void DropFromSource(int nItem);
    void DropFiles(const QStringList& paths);
    void StartTransfer(std::vector<std::pair<QString, bool>> items, std::vector<ADD_GROUP> groups,
                       CFileNode* pTarget);
    // The ticked year or month tiles of the timeline, each with the files it stands for.
    std::vector<ADD_GROUP> CheckedTimelineGroups() const;
    void OnTransferDone();
    LRESULT OnAskConflict(const CONFLICT_QUESTION* pQuestion);
    // Checking the disc and restoring from it (CLumarchDlgCheck.cpp): the disc controller runs
    // both with the disc held, their dialogs showing the jobs; meanwhile the disc load, the
    // transfer and Eject wait.
    void OnCheckDisc();
    void OnRestore();
    // The library window (CLumarchDlgLibrary.cpp).
    void OnDiscLibrary();
    // The source pane's backups in the library and Fill the next disc (CLumarchDlgBackups.cpp):
    // the lookup starts once a listing is complete, its marks come in after the tiles.
    void StartBackupLookup();
    void OnBackupMarks(const std::vector<BACKUP_MARK>& marks);
    void OnFillNextDisc();
    void SetBackupFilter(int nFewerThan);
    void OnTimelineDeep();
    // On the source worker: the photos and videos of the subfolders below items' folders, at
    // any depth, added to items and to the collection handed to the window.
    void AddSubfolderMedia(std::vector<MediaItem*>& items, const std::atomic_bool& bCancel);
    // The place the hidden entries belong to: the folder and the timeline position.
    QString BackupPlace() const;
    // Drops the records the backup filter hides (ListSourceItems).
    void FilterBackupRecords(std::vector<PANE_RECORD>& records) const;
    bool IsDiscBusy() const;
    bool CanCheckDisc() const;
    // The on-disc entries selected in the destination pane.
    std::vector<CFileNode*> SelectedOnDisc() const;
    // Greys the disc commands of menu (Erase, Check, Restore) that cannot run now.
    void EnableDiscItems(CMenuEx& menu) const;
    // The disc menu: under its button beside the writers, or appended to a context menu.
    void ShowDiscMenu();
    void AppendDiscItems(CMenuEx& menu);
    // The restore's question about an existing file, put to the user on the window thread;
    // facts: size and dates of the disc's files by disc path, taken before the restore began.
    CDiscRestore::Asker RestoreAsker(std::shared_ptr<const std::map<QString, os::FindData>> facts);

    void LoadCaptionImages();
    void DrawBands(QPainter& dc);
    void DrawCaptions(QPainter& dc);
    int ButtonAt(const QPoint& pt) const;
    void ClearHover();
    void OnCaptionButton(CaptionButton nButton);
    void PopUpHelpMenu();
    void ShowHelpTopics();
    QRect Scaled(const CRect& rc) const;
    const QImage* SkinImage(CSkinImageSet::Index nIndex) const;

    const CSkinImageSet* m_pImages;
    std::array<std::unique_ptr<CRcButton>, CAPTION_COUNT> m_buttons;
    // Normal, pressed, disabled and hover image of each caption button; owned here.
    std::array<std::array<QImage, 4>, CAPTION_COUNT> m_buttonImages;
    CSoftShadow m_shadow;
    CRect m_rcClient;
    int m_nCaptionHeight = 0;
    // Where the caption band was pressed, until the pointer moves far enough to move the window.
    std::optional<QPoint> m_ptCaptionPress;
    bool m_bInitialized = false;
    bool m_bClosing = false;

    // Child widgets by control id; Qt owns them through this window.
    std::map<UINT, QWidget*> m_controls;
    CListCtrlEx1* m_pSourceList = nullptr;
    CListCtrlEx1* m_pDestList = nullptr;
    QComboBox* m_pPathCombo = nullptr;
    CPathNavBar* m_pPathBar = nullptr;
    QComboBox* m_pWriterCombo = nullptr;
    QLabel* m_pCapacityText = nullptr;
    LoadingDlg* m_pLoadingDlg = nullptr;

    // The source pane's place (Part of navigation).
    INT m_nSourceMode = 0;
    QString m_strSourcePath;
    MediaItem* m_pSourceNode = nullptr;
    bool m_bMyComputer = false;
    bool m_bPathBarShown = true;
    NavHistory m_sourceHistory;
    NavHistory m_timelineHistory;
    NavHistory m_destHistory;
    TimelineIndex m_timeline;
    INT m_nTimelineYear = 0;  // the year shown in modes 2 and 3
    INT m_nTimelineMonth = 0; // the month shown in mode 3
    INT m_nActivePane = 1;
    bool m_bSourceChecked = false;

    // The compilation and the folder the destination lists. The tree belongs to the window
    // thread: the lists, editing and the burn read and change it here; a worker gets a snapshot
    // of what it needs (the marking worker the content keys, the restore the facts of the
    // disc's files), and the disc-load run hands its changes back to be made here. The transfer
    // worker is the one that still adds to it in place.
    std::unique_ptr<CFileNode> m_compilation;
    CFileNode* m_pDestFolder = nullptr;

    // Source collection: the worker adds its batches to m_collected under m_csCollected for
    // generation m_nSourceGeneration and posts WM_FILL_SOURCE, one message in flight
    // (m_bCollectPosted); m_bCollectedAll once the last batch and the dates are in.
    CWorkerThread m_hSourceWorker;
    CWorkerThread m_hTransferWorker;
    // Whether the compilation held new entries when the running transfer began.
    bool m_bNewEntriesBeforeTransfer = false;
    std::mutex m_csCollected;
    std::vector<MediaItem*> m_collected;
    TimelineIndex m_collectedTimeline;
    bool m_bCollectedSubfolders = true;
    bool m_bCollectedAll = false;
    bool m_bCollectPosted = false;
    size_t m_nCollectedListed = 0; // the entries the folder's listing holds
    // The path bar's arrow after the last folder: until the worker has looked, a folder counts
    // as having subfolders.
    QString m_strSubfoldersPath;
    bool m_bSubfolders = true;
    std::vector<MediaItem*> m_folderItems; // the open folder's collection
    bool m_bFolderItemsComplete = true;    // its last batch is in
    bool m_bStreamListed = false;          // the collection's first batch is listed
    std::vector<MediaItem*> m_shown;       // what the source list holds, in its order
    WPARAM m_nSourceGeneration = 0;
    bool m_bSourceFillPending = false;

    std::unique_ptr<CFolderWatch> m_pFolderWatch;
    // Whether the place navigation goes to exists, asked off the window thread.
    CFolderCheck m_folderCheck;

    // Pane filling: the records go into the lists in slices; the loading windows cover the lists
    // meanwhile (children of this window). The tile facts are shared with the lists' picture
    // workers, which may outlive the window's members.
    CPaneFill m_sourceFill;
    CPaneFill m_destFill;
    PANE_SORT m_sourceSort;
    PANE_SORT m_destSort;
    CDlgLoadFiles* m_pSourceLoading = nullptr;
    CDlgLoadFiles* m_pDestLoading = nullptr;
    bool m_bSourceDriveColumns = false;
    std::shared_ptr<PANE_TILE_FACTS> m_pTileFacts;
    // The compilation nodes the destination list shows, by entry key.
    std::unordered_map<QString, CFileNode*> m_destNodes;

    // The compilation's size in sectors; the disc's figures are the disc controller's.
    DWORD m_nCompilationSize = kCompilationOverhead;
    // Remove acts on the selected items (Delete key, context menu) instead of the checked ones.
    bool m_bRemoveSelected = false;
    // What the transfer worker hands over, under m_csTransfer: the files it left out, the
    // compilation's size as it grows.
    std::mutex m_csTransfer;
    QStringList m_unreadable;
    DWORD m_nTransferSize = 0;
    ContentKeyCache m_keys;
    // The library is made with the window; the lookup goes before it, both before m_keys.
    std::unique_ptr<CDiscLibrary> m_pLibrary;
    bool m_bLibraryMessageShown = false;
    std::unique_ptr<CSourceBackups> m_pBackups;
    bool m_bBackupLookupDue = false; // the library changed: the badges are looked up again soon
    int m_nBackupFilter = 0;
    bool m_bTimelineDeep = false;    // chosen: the timeline of all subfolders
    bool m_bFolderItemsDeep = false; // the held collection reaches into the subfolders
    // The photos and videos of m_strBackupPlace the filter hides, as their last lookup found.
    QSet<QString> m_backupHidden;
    QString m_strBackupPlace;
    // The writer and its disc: the choice, the status, the disc-load and marking workers and the
    // media events.
    std::unique_ptr<CDiscController> m_pDisc;
    CDiscCapBar* m_pCapBar = nullptr;
    DriveAccessProbe m_driveAccessProbe;
    // The update check, started once by OnInitDialog; ends a request in flight when destroyed.
    std::unique_ptr<UpdateCheckThread> m_pUpdateCheck;
};
