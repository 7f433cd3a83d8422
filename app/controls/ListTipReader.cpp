#include "ListTipReader.h"

#include "framework/WindowMessages.h"
#include "media/MediaItem.h"

#include <algorithm>
#include <chrono>

ListTipReader::ListTipReader(QObject* pTarget, UINT nReadyMessage)
    : m_pTarget(pTarget), m_nReadyMessage(nReadyMessage)
{
}

ListTipReader::~ListTipReader()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_cvRequest.notify_all();
    m_worker.Stop();
}

std::optional<IptcRecord> ListTipReader::Find(MediaItem* pItem)
{
    if (!pItem)
        return std::nullopt;
    {
        const std::lock_guard lock(m_mutex);
        const auto it = std::find_if(m_kept.begin(), m_kept.end(),
                                     [&](const auto& kept) { return kept.first == pItem->m_nId; });
        if (it != m_kept.end())
            return it->second;
        m_pPending = pItem;
    }
    m_cvRequest.notify_one();
    // The worker waits for requests until the list goes; it is started by the first one.
    if (!m_worker.IsRunning())
        m_worker.Start([this](const std::atomic_bool& bCancel) { Run(bCancel); });
    return std::nullopt;
}

void ListTipReader::Forget()
{
    const std::lock_guard lock(m_mutex);
    m_kept.clear();
    m_pPending = nullptr;
}

void ListTipReader::Run(const std::atomic_bool& bCancel)
{
    std::unique_lock lock(m_mutex);
    while (!m_bStop && !bCancel)
    {
        if (!m_pPending)
        {
            m_cvRequest.wait_for(lock, std::chrono::milliseconds(200));
            continue;
        }
        MediaItem* pItem = std::exchange(m_pPending, nullptr);
        lock.unlock();
        IptcRecord iptc = pItem->GetIptc();
        lock.lock();
        if (m_kept.size() >= s_nKept)
            m_kept.pop_front();
        m_kept.emplace_back(pItem->m_nId, std::move(iptc));
        PostMessage(m_pTarget, m_nReadyMessage, static_cast<WPARAM>(pItem->m_nId));
    }
}
