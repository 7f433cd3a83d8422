#pragma once
// The source pane's folder watch. The open folder is watched where the platform reports changes
// (QFileSystemWatcher); the main window's five-minute timer (id 1) calls Look in any case. Each
// look runs a worker (m_hFolderWatchWorker) that lists the folder off the window thread and, on
// the first photo or video the pane has no record of, reports back to the window thread, where
// the pane is refilled.

#include "framework/CMessageTarget.h"
#include "framework/CWorkerThread.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>

// True when strFolder holds a photo or video (by its name, Part of the media tables) whose name
// is not in known. Folders, hidden and system entries are skipped; the walk ends early once
// bCancel is set (answering false).
bool FolderGainedMedia(const QString& strFolder, const QSet<QString>& known,
                       const std::atomic_bool& bCancel);

class CFolderWatch : public QObject, public CMessageTarget
{
public:
    // Calls fnKnownNames on the window thread for the names the pane shows, and fnRefill there
    // when the folder gained media.
    CFolderWatch(std::function<QSet<QString>()> fnKnownNames, std::function<void()> fnRefill,
                 QObject* pParent = nullptr);
    // Stop().
    ~CFolderWatch() override;

    // The period of the main window's timer 1, the fallback look.
    static constexpr UINT kPeriodMs = 300000;
    // How long a reported change must rest before the folder is looked at: a file being copied
    // reports many changes.
    static constexpr int kSettleMs = 400;

    // Watches strFolder from now on; empty watches nothing.
    void Watch(const QString& strFolder);
    const QString& GetFolder() const { return m_strFolder; }
    // A look now (the timer's tick).
    void Look();
    // Ends the watch for good: cancels a running look and waits for it (pumping messages).
    void Stop();
    bool IsLooking() const { return m_hFolderWatchWorker.IsRunning(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::function<QSet<QString>()> m_fnKnownNames;
    std::function<void()> m_fnRefill;
    QString m_strFolder;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    CWorkerThread m_hFolderWatchWorker;
    // Counts Watch calls, so that a look at an earlier folder reports nothing.
    WPARAM m_nGeneration = 0;
    bool m_bLookAgain = false;
    bool m_bStopped = false;
};
