#pragma once
// One memory budget for the pictures kept for the list cells: every item's small picture and
// every list record's tile. Each kept picture is a slot with its byte size and a way to drop it;
// showing a cell touches its slots, and when the total passes the limit the least recently
// shown slots are dropped (their cells make them again when they are shown again).
//
// Thread-safe. Drop functions run with the budget's lock held, on the thread whose Touch went
// over the limit, so a slot's owner that goes away calls Forget and is then never called again.
// Lock order: the budget's lock before an item's m_csPicture or a list's tile lock: Touch and
// Forget are never called with either of those held.

#include <QtGlobal>

#include <functional>
#include <list>
#include <mutex>
#include <unordered_map>

class MediaItem;

class PictureBudget
{
public:
    static constexpr qint64 kDefaultLimit = 512LL * 1024 * 1024;

    explicit PictureBudget(qint64 nLimit = kDefaultLimit);
    ~PictureBudget();
    PictureBudget(const PictureBudget&) = delete;
    PictureBudget& operator=(const PictureBudget&) = delete;

    // The process-wide budget; its limit is the setting "PictureBudgetMB" (default 512).
    static PictureBudget& Instance();

    void SetLimit(qint64 nBytes);
    qint64 GetLimit() const;
    qint64 GetUsed() const;
    size_t GetCount() const;

    // The slot of pKey now holds nBytes and was shown last; a slot of 0 bytes is forgotten.
    // Drops the least recently shown other slots while the total is above the limit.
    void Touch(const void* pKey, qint64 nBytes, std::function<void()> fnDrop);
    // The same with a drop that may decline (false: the picture is in use right now); a declined
    // slot counts as just shown, so nobody waits for a picture being made.
    void TouchTry(const void* pKey, qint64 nBytes, std::function<bool()> fnTryDrop);
    // Removes the slot without dropping it.
    void Forget(const void* pKey);

    // The slot of an item's small and platform pictures: measured under the item's lock, dropped
    // by releasing them (the large picture, kept on purpose by some load modes, stays); an item
    // whose lock a load holds is passed over.
    void TouchItem(MediaItem& item);

private:
    struct Slot
    {
        const void* pKey;
        qint64 nBytes;
        std::function<bool()> fnDrop;
    };

    mutable std::mutex m_mutex;
    qint64 m_nLimit;
    qint64 m_nUsed = 0;
    std::list<Slot> m_lru; // most recently shown first
    std::unordered_map<const void*, std::list<Slot>::iterator> m_slots;
};
