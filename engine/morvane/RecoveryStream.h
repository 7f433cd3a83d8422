#pragma once
// The recovery data of a session as it is written. libisofs reads the session's file data, one
// file after the other in the order of their blocks, ahead of the write: every new file's stream
// is tapped, so its bytes (padded to whole sectors, as the image pads them) go to the encoder as
// libisofs reads them, and the encoder's threads make the parity beside the write. The recovery
// file comes last in the session's file data (the lowest sort weight), so by the time libisofs
// reads it every sector before it has been fed; its size is reserved from the tapped files'
// sectors before the image is laid out.
//
// The protected range is the session's file data: from the first block of file data (known once
// the image is prepared) up to the recovery file.

#include "os/WinTypes.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace recovery
{
class CRecoveryEncoder;
struct RecoveryGeometry;
} // namespace recovery

struct iso_stream;
using IsoStream = iso_stream;

namespace morvane
{

// The sort weight of the recovery file: after every other file's data.
constexpr int kRecoverySortWeight = -(1 << 20);

class CRecoveryTap
{
public:
    // nPercent 1 .. 30.
    explicit CRecoveryTap(int nPercent);
    ~CRecoveryTap();
    CRecoveryTap(const CRecoveryTap&) = delete;
    CRecoveryTap& operator=(const CRecoveryTap&) = delete;

    // The sectors the tapped streams can give at most, and the recovery file's size for them.
    DWORD Capacity() const { return m_nCapacity; }
    ULONGLONG FileBytes() const;

    // Once the image is laid out: the disc block of the first file data. Until then (or Cancel)
    // libisofs waits when it reads a tapped file.
    void Start(DWORD nFirstBlock);
    // No recovery data after all (the write does not happen): nothing waits any more.
    void Cancel();

    // The recovery file: made once, on the first call, from what was fed (empty when nothing
    // was or the feed broke off).
    const QByteArray& File();

    // For the tapped streams: a stream's bytes counted in the capacity; its bytes as libisofs
    // reads them (its one thread), false once cancelled or past the capacity.
    void Reserve(ULONGLONG nBytes);
    bool Feed(const void* pData, size_t nBytes);

private:
    const int m_nPercent;
    DWORD m_nCapacity = 0;
    std::mutex m_mutex;
    std::condition_variable m_started;
    std::atomic_bool m_bStarted = false;
    std::atomic_bool m_bCancelled = false;
    bool m_bBroken = false;
    std::unique_ptr<recovery::CRecoveryEncoder> m_pEncoder;
    bool m_bFinished = false;
    QByteArray m_file;
};

// A stream over pInput (its reference taken) whose bytes pTap gets as libisofs reads them once;
// counts pInput's sectors in the tap's capacity. Null when out of memory (pInput given back).
IsoStream* MakeTappedStream(IsoStream* pInput, const std::shared_ptr<CRecoveryTap>& pTap);
// The recovery file's stream, pTap->FileBytes() long.
IsoStream* MakeRecoveryFileStream(const std::shared_ptr<CRecoveryTap>& pTap);

} // namespace morvane
