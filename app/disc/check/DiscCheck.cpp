#include "DiscCheck.h"

#include "CDiscRangeReader.h"
#include "CDiscRecovery.h"
#include "CHeldDisc.h"
#include "brenix/Brenix.h"
#include "brenix/CDriveSession.h"
#include "media/CContentDigest.h"
#include "morvane/DiscSessions.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace brenix;
using morvane::DiscSessionFile;
using morvane::DiscSpan;

namespace
{

constexpr DWORD kBlock = 2048;
// Reads of this size in block order keep a drive streaming; while one buffer is hashed, the
// next ones are read.
constexpr DWORD kWindowBytes = 4 * 1024 * 1024;
constexpr int kBuffers = 6;
// Neighbouring files whose data lie at most this far apart are read in one go.
constexpr ULONGLONG kJoinGapBytes = 64 * 1024;
// A stretch is slow below this share of the typical (median) speed.
constexpr double kSlowShare = 1.0 / 3.0;

using Clock = std::chrono::steady_clock;

// A piece of a file's bytes inside a buffer (or lost), handed to the hashing thread.
struct Piece
{
    size_t nFile = 0;
    const char* pData = nullptr;
    DWORD nBytes = 0;
    ULONGLONG nLost = 0; // bytes of this piece that could not be read
    bool bLast = false;  // the file's last piece
};

struct Batch
{
    int nBuffer = -1; // -1: no buffer (pieces without data)
    std::vector<Piece> pieces;
};

// The hashing side of the pipeline: a few threads hash what the reading thread hands over, each
// file on one of them in order, and give each buffer back once all its pieces are hashed.
class CHashPipe
{
public:
    CHashPipe(const std::vector<DiscSessionFile>& files)
        : m_files(files), m_results(files.size()), m_bConcluded(files.size(), false),
          m_thread(files.size(), -1)
    {
        for (int i = 0; i < kBuffers; ++i)
        {
            m_buffers.emplace_back(std::make_unique<char[]>(kWindowBytes));
            m_free.push_back(i);
        }
        m_users.assign(kBuffers, 0);
        const unsigned nThreads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxHashers);
        m_queues.resize(nThreads);
        m_given.assign(nThreads, 0);
        for (unsigned i = 0; i < nThreads; ++i)
            m_threads.emplace_back([this, i] { Work(i); });
    }
    ~CHashPipe() { Finish(); }
    CHashPipe(const CHashPipe&) = delete;
    CHashPipe& operator=(const CHashPipe&) = delete;

    // A free buffer, waiting while all are being hashed.
    int TakeBuffer()
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return !m_free.empty(); });
        const int n = m_free.front();
        m_free.pop_front();
        return n;
    }
    char* Buffer(int n) { return m_buffers[static_cast<size_t>(n)].get(); }
    void Post(Batch batch)
    {
        std::vector<Batch> parts(m_queues.size());
        for (const Piece& piece : batch.pieces)
        {
            // A file stays with the thread that took its first piece: the one with the least
            // bytes given so far.
            int& nThread = m_thread[piece.nFile];
            if (nThread < 0)
                nThread = static_cast<int>(std::min_element(m_given.begin(), m_given.end()) -
                                           m_given.begin());
            m_given[static_cast<size_t>(nThread)] += piece.nBytes;
            parts[static_cast<size_t>(nThread)].pieces.push_back(piece);
        }
        const std::lock_guard lock(m_mutex);
        int nUsers = 0;
        for (size_t i = 0; i < parts.size(); ++i)
        {
            if (parts[i].pieces.empty())
                continue;
            parts[i].nBuffer = batch.nBuffer;
            m_queues[i].push_back(std::move(parts[i]));
            ++nUsers;
        }
        if (batch.nBuffer >= 0)
        {
            m_users[static_cast<size_t>(batch.nBuffer)] = nUsers;
            if (nUsers == 0)
                m_free.push_back(batch.nBuffer);
        }
        m_cv.notify_all();
    }
    // Hashes what was posted and ends the threads.
    void Finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_bDone = true;
            m_cv.notify_all();
        }
        for (std::thread& thread : m_threads)
        {
            if (thread.joinable())
                thread.join();
        }
    }
    // The files concluded, in the order of the list (call after Finish).
    void TakeResults(std::vector<DISC_CHECK_FILE>& out)
    {
        for (size_t i = 0; i < m_results.size(); ++i)
        {
            if (m_bConcluded[i])
                out.push_back(std::move(m_results[i]));
        }
    }

private:
    static constexpr unsigned kMaxHashers = 2;

    void Work(size_t nQueue)
    {
        CContentDigest digest;
        constexpr size_t kNone = ~size_t(0);
        size_t nCurrent = kNone;
        ULONGLONG nLost = 0;
        std::deque<Batch>& queue = m_queues[nQueue];
        for (;;)
        {
            Batch batch;
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [&] { return !queue.empty() || m_bDone; });
                if (queue.empty())
                    return;
                batch = std::move(queue.front());
                queue.pop_front();
            }
            for (const Piece& piece : batch.pieces)
            {
                if (nCurrent != piece.nFile)
                {
                    nCurrent = piece.nFile;
                    nLost = 0;
                    digest.Start();
                }
                nLost += piece.nLost;
                if (nLost == 0 && piece.nBytes > 0)
                    digest.Add(piece.pData, piece.nBytes);
                if (piece.bLast)
                {
                    Conclude(piece.nFile, nLost, digest.Finish());
                    nCurrent = kNone;
                }
            }
            if (batch.nBuffer >= 0)
            {
                const std::lock_guard lock(m_mutex);
                if (--m_users[static_cast<size_t>(batch.nBuffer)] == 0)
                {
                    m_free.push_back(batch.nBuffer);
                    m_cv.notify_all();
                }
            }
        }
    }

    // Each file is concluded by one thread, into its own slot.
    void Conclude(size_t nFile, ULONGLONG nLost, const QString& strKey)
    {
        const DiscSessionFile& file = m_files[nFile];
        DISC_CHECK_FILE& result = m_results[nFile];
        result.strPath = file.strPath;
        result.nSession = file.nSession;
        result.nSize = file.nSize;
        result.nUnreadableBytes = nLost;
        if (nLost > 0)
            result.nState = DiscFileState::Unreadable;
        else if (file.strKey.isEmpty())
            result.nState = DiscFileState::NoKey;
        else if (strKey != file.strKey)
            result.nState = DiscFileState::Changed;
        const std::lock_guard lock(m_mutex);
        m_bConcluded[nFile] = true;
    }

    const std::vector<DiscSessionFile>& m_files;
    std::vector<DISC_CHECK_FILE> m_results;
    std::vector<bool> m_bConcluded;
    std::vector<std::unique_ptr<char[]>> m_buffers;
    std::vector<int> m_users; // per buffer: the threads that still hash pieces of it
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<int> m_free;
    std::vector<std::deque<Batch>> m_queues; // one per thread
    std::vector<int> m_thread;               // per file: its thread (reading thread only)
    std::vector<ULONGLONG> m_given;          // per thread: bytes handed to it
    bool m_bDone = false;
    std::vector<std::thread> m_threads;
};

// Read time and bytes per stretch of blocks, for the speed plot.
class CStretchMeter
{
public:
    CStretchMeter(DWORD nEndBlock, int nStretches)
    {
        const DWORD nCount =
            std::max<DWORD>(1, std::min<DWORD>(static_cast<DWORD>(nStretches), nEndBlock));
        m_nPerStretch = std::max<DWORD>(1, (nEndBlock + nCount - 1) / nCount);
        for (DWORD nFirst = 0; nFirst < nEndBlock; nFirst += m_nPerStretch)
        {
            DISC_READ_STRETCH stretch;
            stretch.nFirstBlock = nFirst;
            stretch.nBlocks = std::min(m_nPerStretch, nEndBlock - nFirst);
            m_stretches.push_back(stretch);
        }
        m_bytes.assign(m_stretches.size(), 0);
        m_seconds.assign(m_stretches.size(), 0);
        m_errors.assign(m_stretches.size(), false);
    }

    // A read of nBytes from byte nAddress that took dSeconds, shared out by bytes.
    void Note(ULONGLONG nAddress, ULONGLONG nBytes, double dSeconds)
    {
        ForEach(nAddress, nBytes,
                [&](size_t i, ULONGLONG nPart)
                {
                    m_bytes[i] += nPart;
                    m_seconds[i] += dSeconds * static_cast<double>(nPart) /
                                    static_cast<double>(std::max<ULONGLONG>(nBytes, 1));
                });
    }
    void NoteError(ULONGLONG nAddress, ULONGLONG nBytes)
    {
        ForEach(nAddress, nBytes, [&](size_t i, ULONGLONG) { m_errors[i] = true; });
    }

    std::vector<DISC_READ_STRETCH> Result() const
    {
        std::vector<DISC_READ_STRETCH> stretches = m_stretches;
        std::vector<double> speeds;
        for (size_t i = 0; i < stretches.size(); ++i)
        {
            DISC_READ_STRETCH& stretch = stretches[i];
            stretch.bMeasured = m_bytes[i] > 0 || m_errors[i];
            if (m_errors[i])
            {
                stretch.bSlow = true;
                continue;
            }
            if (m_bytes[i] == 0)
                continue;
            // A read faster than the clock shows: as fast as the fastest measured.
            stretch.dMiBPerSecond = m_seconds[i] > 0 ? static_cast<double>(m_bytes[i]) /
                                                           (1024.0 * 1024.0) / m_seconds[i]
                                                     : -1;
            if (stretch.dMiBPerSecond > 0)
                speeds.push_back(stretch.dMiBPerSecond);
        }
        const double dFastest =
            speeds.empty() ? 0 : *std::max_element(speeds.begin(), speeds.end());
        for (DISC_READ_STRETCH& stretch : stretches)
        {
            if (stretch.dMiBPerSecond < 0)
            {
                stretch.dMiBPerSecond = dFastest;
                speeds.push_back(dFastest);
            }
        }
        if (speeds.empty())
            return stretches;
        std::nth_element(speeds.begin(), speeds.begin() + static_cast<long>(speeds.size() / 2),
                         speeds.end());
        const double dMedian = speeds[speeds.size() / 2];
        for (DISC_READ_STRETCH& stretch : stretches)
        {
            if (stretch.dMiBPerSecond > 0 && stretch.dMiBPerSecond < dMedian * kSlowShare)
                stretch.bSlow = true;
        }
        return stretches;
    }

private:
    template <typename F>
    void ForEach(ULONGLONG nAddress, ULONGLONG nBytes, F f)
    {
        const ULONGLONG nStretchBytes = static_cast<ULONGLONG>(m_nPerStretch) * kBlock;
        ULONGLONG nAt = nAddress;
        const ULONGLONG nEnd = nAddress + nBytes;
        while (nAt < nEnd)
        {
            const size_t i = static_cast<size_t>(nAt / nStretchBytes);
            if (i >= m_stretches.size())
                return;
            const ULONGLONG nStop = std::min(nEnd, (i + 1) * nStretchBytes);
            f(i, nStop - nAt);
            nAt = nStop;
        }
    }

    DWORD m_nPerStretch = 1;
    std::vector<DISC_READ_STRETCH> m_stretches;
    std::vector<ULONGLONG> m_bytes;
    std::vector<double> m_seconds;
    std::vector<bool> m_errors;
};

// One piece of a file's data on the disc, in reading order.
struct DataSpan
{
    size_t nFile = 0;
    ULONGLONG nByteAddress = 0;
    DWORD nBytes = 0;
    bool bLast = false;
};

// The files' data as disc spans in block order; files whose extents do not hold their size come
// back in *pBroken.
std::vector<DataSpan> PlanSpans(const std::vector<DiscSessionFile>& files,
                                std::vector<size_t>* pBroken)
{
    std::vector<DataSpan> plan;
    std::vector<DiscSpan> spans;
    for (size_t i = 0; i < files.size(); ++i)
    {
        const DiscSessionFile& file = files[i];
        const size_t nFirst = plan.size();
        bool bOk = true;
        // Mapped 1 GiB at a time (the mapping counts in 32 bits).
        for (ULONGLONG nOffset = 0; bOk && nOffset < file.nSize; nOffset += 1ULL << 30)
        {
            bOk = morvane::MapExtentRange(file.extents, file.nSize, nOffset, 1U << 30, spans);
            for (const DiscSpan& span : spans)
                plan.push_back(DataSpan{i, span.nByteAddress, span.nBytes, false});
        }
        if (!bOk)
        {
            plan.resize(nFirst);
            pBroken->push_back(i);
            continue;
        }
        if (plan.size() == nFirst)
            plan.push_back(DataSpan{i, 0, 0, true}); // an empty file
        plan.back().bLast = true;
    }
    return plan;
}

DISC_LOST_SESSION::Why LostWhy(morvane::DiscLostSession::Why nWhy)
{
    using Why = morvane::DiscLostSession::Why;
    switch (nWhy)
    {
    case Why::NoHead:
        break;
    case Why::NoTree:
        return DISC_LOST_SESSION::Why::NoTree;
    case Why::Looped:
        return DISC_LOST_SESSION::Why::Looped;
    case Why::PastEnd:
        return DISC_LOST_SESSION::Why::PastEnd;
    }
    return DISC_LOST_SESSION::Why::NoHead;
}

// The sessions of the disc in disc, read into *pContent, with what was lost of them in
// *pResult. BX_OK also for a disc whose every tree loops or cannot be loaded, though its heads
// are there: a damaged disc with nothing to check, told as such rather than as no disc image.
int ReadContent(CHeldDisc& disc, const std::atomic_bool& bCancel,
                morvane::DiscSessionsContent* pContent, DISC_CHECK_RESULT* pResult)
{
    const int nRead = disc.ReadSessions(pContent, &bCancel);
    if (nRead == BX_ABORTED)
        pResult->bCancelled = true;
    const bool bHeadsOnly =
        nRead == BX_ERR_MEDIUM &&
        std::any_of(pContent->lost.begin(), pContent->lost.end(),
                    [](const morvane::DiscLostSession& lost)
                    { return lost.nWhy != morvane::DiscLostSession::Why::NoHead; });
    if (nRead != BX_OK && !bHeadsOnly)
        return nRead;
    pResult->nSessions = static_cast<int>(pContent->sessions.size());
    for (const morvane::DiscLostSession& lost : pContent->lost)
        pResult->lostSessions.push_back(
            DISC_LOST_SESSION{lost.nSession, lost.nFirstBlock, lost.nBlocks, LostWhy(lost.nWhy)});
    pResult->bDamaged = pContent->bDamaged || !pContent->lost.empty();
    return BX_OK;
}

// One past the last block that a session or a file's data take.
DWORD EndBlock(const morvane::DiscSessionsContent& content)
{
    DWORD nEndBlock = 0;
    for (const SESSION_INFO& session : content.sessions)
        nEndBlock = std::max(nEndBlock, session.dwStart + session.dwBlocks);
    for (const DiscSessionFile& file : content.files)
    {
        for (const morvane::DiscExtent& extent : file.extents)
            nEndBlock =
                std::max<DWORD>(nEndBlock, extent.nBlock + (extent.nBytes + kBlock - 1) / kBlock);
    }
    return nEndBlock;
}

ULONGLONG TotalBytes(const std::vector<DiscSessionFile>& files)
{
    ULONGLONG nTotal = 0;
    for (const DiscSessionFile& file : files)
        nTotal += file.nSize;
    return nTotal;
}

// The end of the window that starts at nWindow, the block of span nNext: as far as spans follow
// closely, at most a window's size; a span longer than a window is read in window-sized parts.
ULONGLONG WindowEnd(const std::vector<DataSpan>& plan, size_t nNext, ULONGLONG nWindow)
{
    ULONGLONG nWindowEnd = nWindow;
    for (size_t nLast = nNext; nLast < plan.size(); ++nLast)
    {
        const DataSpan& span = plan[nLast];
        if (span.nBytes == 0)
            continue;
        if (span.nByteAddress < nWindow || span.nByteAddress > nWindowEnd + kJoinGapBytes)
            break;
        const ULONGLONG nEnd = span.nByteAddress + span.nBytes;
        if (nEnd - nWindow > kWindowBytes)
        {
            if (nLast == nNext)
                nWindowEnd = nWindow + kWindowBytes;
            break;
        }
        nWindowEnd = std::max(nWindowEnd, (nEnd + kBlock - 1) / kBlock * kBlock);
    }
    return nWindowEnd;
}

// The bytes of nFrom .. nFrom + nBytes that the read lost.
ULONGLONG LostWithin(const std::vector<CDiscRangeReader::Lost>& lost, ULONGLONG nFrom,
                     ULONGLONG nBytes)
{
    ULONGLONG nLost = 0;
    for (const CDiscRangeReader::Lost& gap : lost)
    {
        const ULONGLONG nStart = std::max(gap.nByteAddress, nFrom);
        const ULONGLONG nStop = std::min(gap.nByteAddress + gap.nBytes, nFrom + nBytes);
        if (nStop > nStart)
            nLost += nStop - nStart;
    }
    return nLost;
}

// Flags per block, as a plain bool array.
class CBlockFlags
{
public:
    void assign(DWORD nCount, bool bValue)
    {
        if (nCount > m_nSize)
        {
            m_pFlags = std::make_unique<bool[]>(nCount);
            m_nSize = nCount;
        }
        std::fill(m_pFlags.get(), m_pFlags.get() + nCount, bValue);
    }
    bool& operator[](ULONGLONG n) { return m_pFlags[n]; }
    const bool* get() const { return m_pFlags.get(); }

private:
    std::unique_ptr<bool[]> m_pFlags;
    DWORD m_nSize = 0;
};

// The files' data read window by window in block order, each window handed to the hashing
// threads while the next is read, the read time of each stretch noted for the plot.
class CCheckReading
{
public:
    // pRecovery (may be null) takes every window read, for the repairers of the sessions.
    CCheckReading(BX_DEVICE_TYPE dev, std::vector<DataSpan>& plan, CStretchMeter& meter,
                  DISC_CHECK_RESULT& result, CDiscRecovery* pRecovery)
        : m_reader(dev, 0), m_plan(plan), m_meter(meter), m_result(result), m_pRecovery(pRecovery)
    {
    }

    // BX_OK when every span was read (lost blocks counted in), BX_ABORTED, or the drive's error.
    int Run(CHashPipe& pipe, const std::atomic_bool& bCancel, const CDiscCheck::Progress& progress,
            ULONGLONG nTotal)
    {
        while (m_nNext < m_plan.size())
        {
            if (bCancel.load())
                return BX_ABORTED;
            if (m_plan[m_nNext].nBytes == 0)
            {
                Batch batch;
                batch.pieces.push_back(Piece{m_plan[m_nNext].nFile, nullptr, 0, 0, true});
                pipe.Post(std::move(batch));
                ++m_nNext;
                continue;
            }
            const int nRead = ReadWindow(pipe, bCancel);
            if (nRead != BX_OK)
                return nRead;
            if (progress)
                progress(m_nDone, nTotal);
        }
        return BX_OK;
    }

private:
    // Reads the next window into a free buffer and posts its pieces.
    int ReadWindow(CHashPipe& pipe, const std::atomic_bool& bCancel)
    {
        const ULONGLONG nWindow = m_plan[m_nNext].nByteAddress / kBlock * kBlock;
        const ULONGLONG nWindowEnd = WindowEnd(m_plan, m_nNext, nWindow);
        const DWORD nBytes = static_cast<DWORD>(nWindowEnd - nWindow);
        const int nBuffer = pipe.TakeBuffer();
        char* pBuffer = pipe.Buffer(nBuffer);
        m_lost.clear();
        const auto readStart = Clock::now();
        const int nRead = m_reader.Read(nWindow, pBuffer, nBytes, &m_lost);
        const double dSeconds = std::chrono::duration<double>(Clock::now() - readStart).count();
        if (nRead != BX_OK && nRead != BX_ERR_READ)
        {
            pipe.Post(Batch{nBuffer, {}});
            return nRead;
        }
        ULONGLONG nLostBytes = 0;
        for (const CDiscRangeReader::Lost& gap : m_lost)
        {
            m_meter.NoteError(gap.nByteAddress, gap.nBytes);
            nLostBytes += gap.nBytes;
        }
        m_meter.Note(nWindow, nBytes - nLostBytes, dSeconds);
        if (m_pRecovery && !FeedRecovery(pBuffer, nWindow, nBytes, bCancel))
        {
            pipe.Post(Batch{nBuffer, {}});
            return bCancel.load() ? BX_ABORTED : BX_ERR_READ;
        }
        pipe.Post(Pieces(nBuffer, pBuffer, nWindow, nWindowEnd));
        return BX_OK;
    }

    // The window's whole blocks, with those the read lost, to the sessions' repairers.
    bool FeedRecovery(const char* pBuffer, ULONGLONG nWindow, DWORD nBytes,
                      const std::atomic_bool& bCancel)
    {
        const DWORD nBlocks = nBytes / kBlock;
        const ULONGLONG nFirst = nWindow / kBlock;
        m_unreadable.assign(nBlocks, false);
        for (const CDiscRangeReader::Lost& gap : m_lost)
        {
            for (ULONGLONG n = gap.nByteAddress / kBlock;
                 n * kBlock < gap.nByteAddress + gap.nBytes && n - nFirst < nBlocks; ++n)
                m_unreadable[n - nFirst] = true;
        }
        return m_pRecovery->Feed(static_cast<DWORD>(nFirst), nBlocks,
                                 reinterpret_cast<const unsigned char*>(pBuffer),
                                 m_unreadable.get(), &bCancel);
    }

    // The spans from m_nNext on that start inside the window, as pieces of its buffer.
    Batch Pieces(int nBuffer, const char* pBuffer, ULONGLONG nWindow, ULONGLONG nWindowEnd)
    {
        Batch batch;
        batch.nBuffer = nBuffer;
        for (; m_nNext < m_plan.size(); ++m_nNext)
        {
            DataSpan& span = m_plan[m_nNext];
            if (span.nBytes == 0)
            {
                batch.pieces.push_back(Piece{span.nFile, nullptr, 0, 0, true});
                continue;
            }
            if (span.nByteAddress < nWindow || span.nByteAddress >= nWindowEnd)
                break;
            const DWORD nInside = static_cast<DWORD>(
                std::min<ULONGLONG>(span.nBytes, nWindowEnd - span.nByteAddress));
            const ULONGLONG nSpanLost = LostWithin(m_lost, span.nByteAddress, nInside);
            const bool bWhole = nInside == span.nBytes;
            batch.pieces.push_back(Piece{span.nFile, pBuffer + (span.nByteAddress - nWindow),
                                         nInside, nSpanLost, bWhole && span.bLast});
            m_nDone += nInside;
            m_result.nBytesRead += nInside - nSpanLost;
            if (!bWhole)
            {
                // The rest of this span comes with the next window.
                span.nByteAddress += nInside;
                span.nBytes -= nInside;
                break;
            }
        }
        return batch;
    }

    CDiscRangeReader m_reader;
    std::vector<DataSpan>& m_plan;
    CStretchMeter& m_meter;
    DISC_CHECK_RESULT& m_result;
    size_t m_nNext = 0; // the next span of the plan to hand over
    ULONGLONG m_nDone = 0;
    std::vector<CDiscRangeReader::Lost> m_lost; // of the window last read
    CDiscRecovery* m_pRecovery;
    CBlockFlags m_unreadable; // per block of the window last read
};

// The file states the recovery data gives: a file read bad (or without MD5) whose lost or wrong
// sectors all rebuild is Repaired, one without MD5 whose sectors are wrong for good is Changed;
// a recovery
// file is as good as its own CRCs say, whatever MD5 the tree holds for it.
void ApplyRecovery(const CDiscRecovery& discRecovery, const morvane::DiscSessionsContent& content,
                   DISC_CHECK_RESULT& result)
{
    using State = CDiscRecovery::State;
    std::map<std::pair<QString, int>, const DiscSessionFile*> byPath;
    for (const DiscSessionFile& file : content.files)
        byPath[{file.strPath, file.nSession}] = &file;
    for (DISC_CHECK_FILE& checked : result.files)
    {
        const auto it = byPath.find({checked.strPath, checked.nSession});
        if (it == byPath.end())
            continue;
        const DiscSessionFile& file = *it->second;
        if (discRecovery.IsRecoveryFile(file))
        {
            checked.bRecoveryFile = true;
            for (const auto& pSession : discRecovery.Sessions())
            {
                if (pSession->pFile->FirstBlock() != file.FirstBlock())
                    continue;
                const bool bUsable = pSession->nResult == recovery::CRecoveryRepairer::Result::Done;
                const DWORD nLost = bUsable
                                        ? pSession->repairer.LostFileSectors()
                                        : static_cast<DWORD>(file.nSize / recovery::kSectorBytes);
                checked.nUnreadableBytes =
                    std::min<ULONGLONG>(file.nSize, ULONGLONG(nLost) * recovery::kSectorBytes);
                checked.nState = nLost > 0 ? DiscFileState::Unreadable : DiscFileState::Good;
            }
            continue;
        }
        const std::optional<State> state = discRecovery.FileState(file);
        if (!state)
            continue;
        if (*state == State::Repaired && checked.nState != DiscFileState::Good)
            checked.nState = DiscFileState::Repaired;
        else if (*state == State::Lost && checked.nState == DiscFileState::NoKey)
        {
            // Wrong by its sectors' CRCs, though there is no MD5 to tell.
            checked.nState = DiscFileState::Changed;
        }
    }
    for (const auto& pSession : discRecovery.Sessions())
    {
        DISC_RECOVERY_SESSION session;
        const DWORD nFirst = pSession->geometry.nFirstBlock;
        for (size_t i = 0; i < content.sessions.size(); ++i)
        {
            const SESSION_INFO& info = content.sessions[i];
            if (nFirst >= info.dwStart && nFirst - info.dwStart < info.dwBlocks)
                session.nSession = static_cast<int>(i) + 1;
        }
        session.bUsable = pSession->nResult == recovery::CRecoveryRepairer::Result::Done;
        if (session.bUsable)
        {
            const recovery::CRecoveryRepairer& repairer = pSession->repairer;
            session.nMargin = repairer.Margin();
            session.nRepaired = repairer.RepairedCount();
            session.nLost = repairer.LostCount();
            session.nLostFileSectors = repairer.LostFileSectors();
        }
        result.recovery.push_back(session);
    }
}

} // namespace

int DISC_CHECK_RESULT::Count(DiscFileState n) const
{
    return static_cast<int>(std::count_if(files.begin(), files.end(),
                                          [n](const DISC_CHECK_FILE& f) { return f.nState == n; }));
}

bool DISC_CHECK_RESULT::AllGood() const
{
    return Count(DiscFileState::Changed) == 0 && Count(DiscFileState::Unreadable) == 0 &&
           !bDamaged && lostSessions.empty();
}

long long DISC_CHECK_RESULT::Margin() const
{
    long long nMargin = -1;
    for (const DISC_RECOVERY_SESSION& session : recovery)
    {
        const long long n = session.bUsable ? session.nMargin : 0;
        nMargin = nMargin < 0 ? n : std::min(nMargin, n);
    }
    return nMargin;
}

CDiscCheck::CDiscCheck() = default;
CDiscCheck::~CDiscCheck() = default;

const DISC_CHECK_RESULT& CDiscCheck::GetResult() const
{
    return m_result;
}

int CDiscCheck::Run(BX_DEVICE_TYPE dev, const std::atomic_bool& bCancel, Progress progress)
{
    m_result = DISC_CHECK_RESULT();
    const auto start = Clock::now();
    // The disc stays in the drive, and the same disc, while it is read.
    CHeldDisc disc(dev);
    morvane::DiscSessionsContent content;
    const int nRead = ReadContent(disc, bCancel, &content, &m_result);
    if (nRead != BX_OK)
        return nRead;
    CStretchMeter meter(EndBlock(content), kDiscCheckStretches);
    // The sessions' repairers take the protected blocks as the check reads them.
    CDiscRecovery discRecovery(dev, content, 0);
    const ULONGLONG nRecoveryBytes = discRecovery.FileBlocks() * kBlock;
    const ULONGLONG nTotal = TotalBytes(content.files) + nRecoveryBytes;
    if (!discRecovery.BeginAll(&bCancel,
                               [&](ULONGLONG nBlocks)
                               {
                                   if (progress)
                                       progress(std::min(nRecoveryBytes, nBlocks * kBlock), nTotal);
                               }))
    {
        m_result.bCancelled = bCancel.load();
        return bCancel.load() ? BX_ABORTED : BX_ERR_READ;
    }

    std::vector<size_t> broken;
    std::vector<DataSpan> plan = PlanSpans(content.files, &broken);
    for (const size_t nFile : broken)
    {
        const DiscSessionFile& file = content.files[nFile];
        m_result.files.push_back(DISC_CHECK_FILE{
            file.strPath, file.nSession, DiscFileState::Unreadable, file.nSize, file.nSize});
    }

    CCheckReading reading(dev, plan, meter, m_result, &discRecovery);
    int nResult = BX_OK;
    {
        CHashPipe pipe(content.files);
        nResult = reading.Run(
            pipe, bCancel,
            [&](ULONGLONG nDone, ULONGLONG)
            {
                if (progress)
                    progress(nRecoveryBytes + nDone, nTotal);
            },
            nTotal);
        pipe.Finish();
        pipe.TakeResults(m_result.files);
    }
    if (nResult == BX_OK)
    {
        // What of the protected ranges lay between the files' data is read now.
        const bool bRan = discRecovery.EndAll(&bCancel);
        if (bRan)
            ApplyRecovery(discRecovery, content, m_result);
        else
            nResult = bCancel.load() ? BX_ABORTED : BX_ERR_READ;
    }
    m_result.stretches = meter.Result();
    m_result.dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    m_result.bCancelled = nResult == BX_ABORTED;
    if (nResult == BX_OK && progress)
        progress(nTotal, nTotal);
    return nResult;
}
