/*
 * Watches one folder and asks for a refill when new media turns up in it. A reported change starts
 * the settle timer, whose timeout calls Look; Look starts a worker with copies of the folder, the
 * known names and the generation. The worker posts its result, and WindowProc refills the pane or,
 * if a look was requested meanwhile, restarts the timer.
 */
#include "FolderWatch.h"

#include "media/MediaItem.h"
#include "media/MediaTables.h"
#include "framework/WindowMessages.h"
#include "os/FindData.h"

namespace
{

// Posted by the look to the watch's own message map: wParam the generation it looked for.
constexpr UINT WM_FOLDER_GAINED_MEDIA = WM_APP + 1;

} // namespace

bool FolderGainedMedia(const QString& strFolder, const QSet<QString>& known,
                       const std::atomic_bool& bCancel)
{
    std::vector<os::FolderEntry> entries;
    if (strFolder.isEmpty() || !os::ListFolder(strFolder, entries))
        return false;
    for (const os::FolderEntry& entry : entries)
    {
        if (bCancel)
            return false;
        if (entry.IsDirectory() ||
            (entry.dwAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0)
            continue;
        const INT nType = ClassifyFileName(entry.strName);
        if ((nType == MEDIA_PHOTO || nType == MEDIA_VIDEO) && !known.contains(entry.strName))
            return true;
    }
    return false;
}

CFolderWatch::CFolderWatch(std::function<QSet<QString>()> fnKnownNames,
                           std::function<void()> fnRefill, QObject* pParent)
    : QObject(pParent), m_fnKnownNames(std::move(fnKnownNames)), m_fnRefill(std::move(fnRefill))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    QObject::connect(&m_settle, &QTimer::timeout, this, [this] { Look(); });
    // Starting a running timer restarts it, so a burst of changes leads to one look after the last
    // of them.
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
                     [this] { m_settle.start(); });
    AttachMessages(this);
}

CFolderWatch::~CFolderWatch()
{
    // Detached first, because Stop pumps messages while it waits for the worker.
    DetachMessages();
    Stop();
}

void CFolderWatch::Watch(const QString& strFolder)
{
    if (strFolder == m_strFolder)
        return;
    // A result already posted for the former folder no longer matches and cannot cause a refill.
    ++m_nGeneration;
    // Only requests the cancel, so changing folders does not wait for a slow listing.
    m_hFolderWatchWorker.RequestCancel();
    m_settle.stop();
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_strFolder = strFolder;
    if (!m_strFolder.isEmpty() && !m_bStopped)
        m_watcher.addPath(m_strFolder);
}

void CFolderWatch::Look()
{
    if (m_bStopped || m_strFolder.isEmpty())
        return;
    if (m_hFolderWatchWorker.IsRunning())
    {
        // The running look may have listed the folder before the change.
        m_bLookAgain = true;
        return;
    }
    const QString strFolder = m_strFolder;
    // Fetched here on the window thread, so the worker reads its own copy and does not call into
    // the pane.
    const QSet<QString> known = m_fnKnownNames ? m_fnKnownNames() : QSet<QString>();
    const WPARAM nGeneration = m_nGeneration;
    QObject* hWnd = this;
    m_hFolderWatchWorker.Start(
        [strFolder, known, nGeneration, hWnd](const std::atomic_bool& bCancel)
        {
            const bool bGained = FolderGainedMedia(strFolder, known, bCancel);
            PostMessage(hWnd, WM_FOLDER_GAINED_MEDIA, nGeneration, bGained ? 1 : 0);
        });
}

void CFolderWatch::Stop()
{
    // Set before the wait below: a Look or a result that arrives while messages are pumped then
    // returns at once.
    m_bStopped = true;
    m_settle.stop();
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_hFolderWatchWorker.Stop();
}

LRESULT CFolderWatch::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_FOLDER_GAINED_MEDIA)
        return CMessageTarget::WindowProc(message, wParam, lParam);
    if (m_bStopped)
        return 0;
    // A result from an earlier folder falls through to the branch below, so a look requested for
    // the new folder while the old one ran still takes place.
    if (wParam == m_nGeneration && lParam != 0)
    {
        m_bLookAgain = false;
        if (m_fnRefill)
            m_fnRefill();
    }
    else if (m_bLookAgain)
    {
        // The look posts as its last step; by the time the pause is over its thread has ended.
        m_bLookAgain = false;
        m_settle.start();
    }
    return 0;
}
