/*
 * Keeps the total size of the registered pictures near a limit by dropping the ones shown longest
 * ago. The list holds the slots in order of use, and the map finds a slot's list position by key;
 * both change together with m_nUsed under one mutex. Touch and TouchItem go through TouchTry,
 * which replaces the slot and then evicts from the back.
 */
#include "PictureBudget.h"

#include "MediaItem.h"

#include <QImage>
#include <QSettings>

PictureBudget::PictureBudget(qint64 nLimit) : m_nLimit(nLimit) {}

PictureBudget::~PictureBudget() = default;

PictureBudget& PictureBudget::Instance()
{
    static PictureBudget s_budget(
        []
        {
            const qint64 nMegabytes =
                QSettings()
                    .value(QStringLiteral("PictureBudgetMB"), kDefaultLimit >> 20)
                    .toLongLong();
            // A missing, zero or negative setting gives 512, and the shift turns megabytes into
            // bytes.
            return (nMegabytes > 0 ? nMegabytes : kDefaultLimit >> 20) << 20;
        }());
    return s_budget;
}

void PictureBudget::SetLimit(qint64 nBytes)
{
    // Nothing is dropped here; a lower limit takes effect at the next touch with a positive size.
    const std::lock_guard lock(m_mutex);
    m_nLimit = nBytes;
}

qint64 PictureBudget::GetLimit() const
{
    const std::lock_guard lock(m_mutex);
    return m_nLimit;
}

qint64 PictureBudget::GetUsed() const
{
    const std::lock_guard lock(m_mutex);
    return m_nUsed;
}

size_t PictureBudget::GetCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_slots.size();
}

void PictureBudget::Touch(const void* pKey, qint64 nBytes, std::function<void()> fnDrop)
{
    TouchTry(pKey, nBytes,
             [fnDrop = std::move(fnDrop)]
             {
                 if (fnDrop)
                     fnDrop();
                 return true;
             });
}

void PictureBudget::TouchTry(const void* pKey, qint64 nBytes, std::function<bool()> fnTryDrop)
{
    const std::lock_guard lock(m_mutex);
    if (const auto it = m_slots.find(pKey); it != m_slots.end())
    {
        // The old size comes off first, so touching a key again does not count it twice.
        m_nUsed -= it->second->nBytes;
        m_lru.erase(it->second);
        m_slots.erase(it);
    }
    if (nBytes <= 0)
        return;
    m_lru.push_front({pKey, nBytes, std::move(fnTryDrop)});
    m_slots.emplace(pKey, m_lru.begin());
    m_nUsed += nBytes;
    // The slot just shown stays even when it alone is above the limit; each other slot is tried
    // once.
    for (size_t nTries = m_lru.size() - 1; m_nUsed > m_nLimit && nTries > 0; --nTries)
    {
        // With a limit of 100 and slots of 60 and 30, adding 40 makes 130; dropping the oldest,
        // 30, gives 100 and the loop stops.
        Slot& slot = m_lru.back();
        if (slot.fnDrop && !slot.fnDrop())
        {
            // Splicing keeps list iterators valid, so the map entry still fits. The count of tries
            // ends the loop even if every slot declines.
            m_lru.splice(m_lru.begin(), m_lru, std::prev(m_lru.end()));
            continue;
        }
        // The key is read from the slot, so the map entry goes before the list node.
        m_slots.erase(slot.pKey);
        m_nUsed -= slot.nBytes;
        m_lru.pop_back();
    }
}

void PictureBudget::Forget(const void* pKey)
{
    const std::lock_guard lock(m_mutex);
    if (const auto it = m_slots.find(pKey); it != m_slots.end())
    {
        m_nUsed -= it->second->nBytes;
        m_lru.erase(it->second);
        m_slots.erase(it);
    }
}

void PictureBudget::TouchItem(MediaItem& item)
{
    const qint64 nBytes = item.ShownPictureBytes();
    MediaItem* pItem = &item;
    TouchTry(pItem, nBytes, [pItem] { return pItem->TryReleaseShownPictures(); });
}
