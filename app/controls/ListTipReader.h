#pragma once
// The photo texts an info tip shows (IPTC caption and keywords), read from the file on a worker
// of their own: a photo on a slow, sleeping or network disc never holds up the window. The last
// texts read are kept by media id, so pointing at a photo again shows them at once.

#include "framework/CWorkerThread.h"
#include "media/IptcInfo.h"
#include "os/WinTypes.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

class MediaItem;

class ListTipReader
{
public:
    // Each read posts nReadyMessage to pTarget, wParam the media id it read.
    ListTipReader(QObject* pTarget, UINT nReadyMessage);
    ~ListTipReader();
    ListTipReader(const ListTipReader&) = delete;
    ListTipReader& operator=(const ListTipReader&) = delete;

    // pItem's texts when they were read; otherwise they are read next (a request still waiting
    // for another item gives way) and nothing is returned yet. pItem belongs to the media cache,
    // which keeps it for the whole run.
    std::optional<IptcRecord> Find(MediaItem* pItem);
    // Drops the texts kept and a request still waiting.
    void Forget();

    static constexpr size_t s_nKept = 64;

private:
    void Run(const std::atomic_bool& bCancel);

    QObject* m_pTarget;
    UINT m_nReadyMessage;
    std::mutex m_mutex;
    std::condition_variable m_cvRequest;
    MediaItem* m_pPending = nullptr;               // under m_mutex
    bool m_bStop = false;                          // under m_mutex
    std::deque<std::pair<INT, IptcRecord>> m_kept; // under m_mutex, newest last
    CWorkerThread m_worker;
};
