#pragma once
// The library window: every disc of the library with its sessions, fill and last check, a mark
// on the discs that age (a check is due, or they read slower) with their history of checks, and a
// search by file name and capture dates showing which discs hold each photo. From a found photo,
// Restore asks for the disc by its label and, once that disc is in the writer, restores the
// chosen photos through the restore job into a folder the user picks. Burn Again puts an ageing
// disc's photos that are still on this computer back into the compilation (burnAgain).
//
// The library answers on this thread; the disc in the writer and the search for local copies are
// read on workers of the window's own. The window never waits on either.

#include "CLibraryModel.h"
#include "LibraryDiscProbe.h"
#include "LibraryLocalCopies.h"
#include "brenix/BrenixTypes.h"
#include "framework/CMessageTarget.h"
#include "framework/CWorkerThread.h"
#include "library/CDiscLibrary.h"

#include "CSkinDialog.h"

#include <QDateTime>
#include <QImage>
#include <QStringList>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class CCheckBoxEx;
class CDiscJobHandler;
class CPngButtonWord;
class ContentKeyCache;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTreeWidget;

struct LIB_WINDOW_SETUP
{
    int nCheckMonths = CLibraryModel::kDefaultCheckMonths;
    std::function<QDateTime()> fnNow; // the clock; empty: the system's
    // Where Burn Again looks for the disc's photos, and the key cache it asks (null: no Burn
    // Again).
    QStringList localFolders;
    ContentKeyCache* pKeys = nullptr;
    QString strRestoreStart; // where the restore's folder chooser opens
    // The disc is busy with other work (a burn, its load): the restore waits for it.
    std::function<bool()> fnDiscBusy;
    // Runs the restore with the disc held (the disc controller's); empty: the window runs the
    // restore job itself. The run's code, and what became of each file in results.
    std::function<int(std::vector<RESTORE_ITEM> items, const QString& strTarget,
                      CDiscJobHandler& handler, std::vector<RESTORE_FILE_RESULT>& results)>
        fnRestore;
};

class CLibraryDlg : public CSkinDialog, public CMessageTarget
{
    Q_OBJECT

public:
    enum
    {
        IDD = 182
    };
    enum DiscColumn
    {
        COL_LABEL,
        COL_ATTENTION, // beside the label: the mark stays in sight
        COL_MEDIUM,
        COL_SESSIONS,
        COL_FILL,
        COL_CHECK,
        COL_CHECKED,
    };
    enum PhotoColumn
    {
        COL_PHOTO,
        COL_CAPTURED,
        COL_ON_DISCS,
    };
    // How often the writer is looked at while a disc is asked for.
    static constexpr int kProbeMs = 1000;

    // library and the key cache outlive the dialog.
    CLibraryDlg(CDiscLibrary& library, brenix::BX_DEVICE_TYPE writer, LIB_WINDOW_SETUP setup,
                QWidget* pParent = nullptr);
    ~CLibraryDlg() override;

    int DoModal() { return exec(); }
    // Asks the library again for its discs and their ages.
    void Refresh();

    const CLibraryModel& Model() const { return m_model; }
    QTreeWidget* GetDiscList() const { return m_pDiscs; }
    QTreeWidget* GetHistory() const { return m_pHistory; }
    QTreeWidget* GetPhotoList() const { return m_pPhotos; }
    QLineEdit* GetNameEdit() const { return m_pName; }
    CCheckBoxEx* GetDateRange() const { return m_pDateRange; }
    QDateEdit* GetFrom() const { return m_pFrom; }
    QDateEdit* GetTo() const { return m_pTo; }
    QLabel* GetStatus() const { return m_pStatus; }
    QLabel* GetNoLibrary() const { return m_pNoLibrary; }
    CPngButtonWord* GetSearch() const { return m_btnSearch; }
    CPngButtonWord* GetRestore() const { return m_btnRestore; }
    CPngButtonWord* GetBurnAgain() const { return m_btnBurnAgain; }
    CPngButtonWord* GetStop() const { return m_btnStop; }
    CPngButtonWord* GetClose() const { return m_btnClose; }
    bool IsWaitingForDisc() const { return m_bWaiting; }

signals:
    // An ageing disc's photos found on this computer, for the compilation.
    void burnAgain(const QStringList& paths);

protected:
    BOOL OnInitDialog() override;
    QBrush OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor) override;
    void reject() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // From a worker: fnResult runs on the window's thread, in the order posted.
    void PostResult(std::function<void()> fnResult);
    void ShowNoLibrary(const QString& strMessage);
    void FillDiscs();
    void OnDiscChosen();
    void FillHistory(const LIB_DISC_CONTENT& content);
    void UpdateButtons();
    void OnSearch();
    void FillPhotos();
    // A batch of decoded thumbnails by row, for the photos of fill nRun.
    void ShowThumbnails(int nRun, const std::vector<std::pair<int, QImage>>& thumbnails);
    void OnRestore();
    void Probe();
    void OnProbed(int nResult, const LIB_DISC_IDENTITY& identity);
    void RunRestore();
    void OnBurnAgain();
    void OnLocalCopies(const LIB_LOCAL_COPIES& copies);
    void StopWork();
    QString SelectedDisc() const;
    QDateTime Now() const;

    CDiscLibrary& m_library;
    const brenix::BX_DEVICE_TYPE m_writer;
    const LIB_WINDOW_SETUP m_setup;
    CLibraryModel m_model;
    bool m_bNoLibrary = false;
    // The chosen disc's content once the library gave it (for its history and Burn Again).
    std::optional<LIB_DISC_CONTENT> m_chosen;
    LIB_RESTORE_PLAN m_plan;
    bool m_bWaiting = false;      // a disc is asked for
    bool m_bLookingLocal = false; // Burn Again's search runs
    bool m_bClosing = false;      // the destructor waits for the workers
    CWorkerThread m_probe;
    // The probe worker's alone: the disc it read last (its medium, status and sessions) and
    // what that read gave.
    QString m_strProbed;
    int m_nProbedResult = 0;
    LIB_DISC_IDENTITY m_probedIdentity;
    CWorkerThread m_local;
    CWorkerThread m_thumbs;
    std::mutex m_csResults;
    std::deque<std::function<void()>> m_results; // under m_csResults, one WM_LIBRARY_RESULT each
    int m_nPhotoRun =
        0; // the photo list's fills, so that late thumbnails of an old one are dropped

    QLabel* m_pDiscsLabel;
    QTreeWidget* m_pDiscs;
    QLabel* m_pNoLibrary;
    QLabel* m_pHistoryLabel;
    QTreeWidget* m_pHistory;
    CPngButtonWord* m_btnBurnAgain;
    QLabel* m_pNameLabel;
    QLineEdit* m_pName;
    CCheckBoxEx* m_pDateRange;
    QDateEdit* m_pFrom;
    QLabel* m_pAnd;
    QDateEdit* m_pTo;
    CPngButtonWord* m_btnSearch;
    QTreeWidget* m_pPhotos;
    QLabel* m_pStatus;
    CPngButtonWord* m_btnStop;
    CPngButtonWord* m_btnRestore;
    CPngButtonWord* m_btnClose;
};
