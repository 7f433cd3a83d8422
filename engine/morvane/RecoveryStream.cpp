#include "RecoveryStream.h"

#include "CRecoveryEncoder.h"
#include "brenix/private/LibBurnia.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace morvane
{

namespace
{

constexpr ULONGLONG kSector = recovery::kSectorBytes;
// The recovery file's stream id: a file system id of our own, a number per stream.
constexpr unsigned int kRecoveryFsId = 0x4C4D5243;
std::atomic<ino_t> g_nNextRecoveryId{1};

// libisofs declares struct iso_stream only for C; the same layout (see PacedStream.cpp).
struct StreamLayout
{
    IsoStreamIface* pClass;
    int nRefcount;
    void* pData;
};

template <typename T>
T* Data(IsoStream* pStream)
{
    return static_cast<T*>(reinterpret_cast<StreamLayout*>(pStream)->pData);
}

// The record is freed by libisofs with free() after the class's free has run, which deletes
// the data.
template <typename T>
IsoStream* MakeStream(IsoStreamIface* pClass, std::unique_ptr<T> pData)
{
    auto* pLayout = static_cast<StreamLayout*>(std::calloc(1, sizeof(StreamLayout)));
    if (!pLayout)
        return nullptr;
    pLayout->pClass = pClass;
    pLayout->nRefcount = 1;
    pLayout->pData = pData.release();
    return reinterpret_cast<IsoStream*>(pLayout);
}

} // namespace

struct TapStreamData
{
    IsoStream* pInput = nullptr;
    std::shared_ptr<CRecoveryTap> pTap;
    ULONGLONG nSize = 0;  // as reserved
    ULONGLONG nRead = 0;  // of the pass that is open
    bool bFed = false;    // the first pass went to the tap (a second, for the MD5, does not)
    bool bFeeding = true; // the tap still takes bytes

    // The bytes of the first pass from nRead on, cut at the reserved size.
    void Take(const unsigned char* pBytes, ULONGLONG nBytes)
    {
        if (bFed || nRead >= nSize)
            return;
        const ULONGLONG nUse = std::min(nBytes, nSize - nRead);
        if (bFeeding)
            bFeeding = pTap->Feed(pBytes, static_cast<size_t>(nUse));
    }

    // The end of the first pass: the rest of the file's sectors as the image has them, zeros.
    void Close()
    {
        if (bFed)
            return;
        bFed = true;
        const ULONGLONG nEnd = (nSize + kSector - 1) / kSector * kSector;
        static const unsigned char s_zeros[kSector] = {};
        for (ULONGLONG nAt = std::min(nRead, nSize); nAt < nEnd && bFeeding;)
        {
            const ULONGLONG nPiece = std::min<ULONGLONG>(kSector - nAt % kSector, nEnd - nAt);
            bFeeding = pTap->Feed(s_zeros, static_cast<size_t>(nPiece));
            nAt += nPiece;
        }
    }

    static int Open(IsoStream* pStream)
    {
        auto* pData = Data<TapStreamData>(pStream);
        pData->nRead = 0;
        return iso_stream_open(pData->pInput);
    }
    static int CloseStream(IsoStream* pStream)
    {
        auto* pData = Data<TapStreamData>(pStream);
        pData->Close();
        return iso_stream_close(pData->pInput);
    }
    static off_t Size(IsoStream* pStream)
    {
        return iso_stream_get_size(Data<TapStreamData>(pStream)->pInput);
    }
    static int Read(IsoStream* pStream, void* pBuffer, size_t nCount)
    {
        auto* pData = Data<TapStreamData>(pStream);
        const int nRead = iso_stream_read(pData->pInput, pBuffer, nCount);
        if (nRead > 0)
        {
            pData->Take(static_cast<const unsigned char*>(pBuffer), static_cast<ULONGLONG>(nRead));
            pData->nRead += static_cast<ULONGLONG>(nRead);
        }
        return nRead;
    }
    static int Repeatable(IsoStream* pStream)
    {
        return iso_stream_is_repeatable(Data<TapStreamData>(pStream)->pInput);
    }
    static void Id(IsoStream* pStream, unsigned int* pFs, dev_t* pDev, ino_t* pIno)
    {
        iso_stream_get_id(Data<TapStreamData>(pStream)->pInput, pFs, pDev, pIno);
    }
    static void Free(IsoStream* pStream)
    {
        std::unique_ptr<TapStreamData> pData(Data<TapStreamData>(pStream));
        iso_stream_unref(pData->pInput);
    }
    static int UpdateSize(IsoStream* pStream)
    {
        return iso_stream_update_size(Data<TapStreamData>(pStream)->pInput);
    }
    static IsoStream* Input(IsoStream* pStream, int /*nFlag*/)
    {
        return Data<TapStreamData>(pStream)->pInput;
    }
    static int Compare(IsoStream* pFirst, IsoStream* pSecond)
    {
        return iso_stream_cmp_ino(Data<TapStreamData>(pFirst)->pInput,
                                  Data<TapStreamData>(pSecond)->pInput, 0);
    }
    static int Clone(IsoStream* /*pOld*/, IsoStream** /*ppNew*/, int /*nFlag*/)
    {
        return static_cast<int>(ISO_STREAM_NO_CLONE);
    }
};

namespace
{

IsoStreamIface g_tapClass = {4,
                             {'u', 's', 'e', 'r'},
                             TapStreamData::Open,
                             TapStreamData::CloseStream,
                             TapStreamData::Size,
                             TapStreamData::Read,
                             TapStreamData::Repeatable,
                             TapStreamData::Id,
                             TapStreamData::Free,
                             TapStreamData::UpdateSize,
                             TapStreamData::Input,
                             TapStreamData::Compare,
                             TapStreamData::Clone};

struct RecoveryFileData
{
    std::shared_ptr<CRecoveryTap> pTap;
    ULONGLONG nSize = 0;
    ULONGLONG nRead = 0;
    ino_t nId = 0;
};

int RecoveryOpen(IsoStream* pStream)
{
    Data<RecoveryFileData>(pStream)->nRead = 0;
    return ISO_SUCCESS;
}

int RecoveryClose(IsoStream* /*pStream*/)
{
    return ISO_SUCCESS;
}

off_t RecoverySize(IsoStream* pStream)
{
    return static_cast<off_t>(Data<RecoveryFileData>(pStream)->nSize);
}

// Every file before this one has been read by now: the encoder finishes with what it got.
int RecoveryRead(IsoStream* pStream, void* pBuffer, size_t nCount)
{
    auto* pData = Data<RecoveryFileData>(pStream);
    const QByteArray& file = pData->pTap->File();
    const ULONGLONG nLeft = pData->nSize - std::min(pData->nRead, pData->nSize);
    const size_t nUse = static_cast<size_t>(std::min<ULONGLONG>(nLeft, nCount));
    if (nUse == 0)
        return 0;
    if (static_cast<ULONGLONG>(file.size()) == pData->nSize)
        std::memcpy(pBuffer, file.constData() + pData->nRead, nUse);
    else
        std::memset(pBuffer, 0, nUse); // no recovery data after all: a file no header names
    pData->nRead += nUse;
    return static_cast<int>(nUse);
}

int RecoveryRepeatable(IsoStream* /*pStream*/)
{
    return 1;
}

void RecoveryId(IsoStream* pStream, unsigned int* pFs, dev_t* pDev, ino_t* pIno)
{
    *pFs = kRecoveryFsId;
    *pDev = 0;
    *pIno = Data<RecoveryFileData>(pStream)->nId;
}

void RecoveryFree(IsoStream* pStream)
{
    std::unique_ptr<RecoveryFileData> pData(Data<RecoveryFileData>(pStream));
}

int RecoveryUpdateSize(IsoStream* /*pStream*/)
{
    return ISO_SUCCESS;
}

IsoStream* RecoveryInput(IsoStream* /*pStream*/, int /*nFlag*/)
{
    return nullptr;
}

int RecoveryClone(IsoStream* /*pOld*/, IsoStream** /*ppNew*/, int /*nFlag*/)
{
    return static_cast<int>(ISO_STREAM_NO_CLONE);
}

IsoStreamIface g_recoveryClass = {4,
                                  {'u', 's', 'e', 'r'},
                                  RecoveryOpen,
                                  RecoveryClose,
                                  RecoverySize,
                                  RecoveryRead,
                                  RecoveryRepeatable,
                                  RecoveryId,
                                  RecoveryFree,
                                  RecoveryUpdateSize,
                                  RecoveryInput,
                                  nullptr,
                                  RecoveryClone};

} // namespace

CRecoveryTap::CRecoveryTap(int nPercent)
    : m_nPercent(std::clamp(nPercent, 0, recovery::kMaxPercent))
{
}

CRecoveryTap::~CRecoveryTap() = default;

ULONGLONG CRecoveryTap::FileBytes() const
{
    return recovery::RecoveryFileBytes(m_nCapacity, m_nPercent);
}

void CRecoveryTap::Reserve(ULONGLONG nBytes)
{
    m_nCapacity += static_cast<DWORD>((nBytes + kSector - 1) / kSector);
}

void CRecoveryTap::Start(DWORD nFirstBlock)
{
    {
        const std::lock_guard lock(m_mutex);
        m_pEncoder =
            std::make_unique<recovery::CRecoveryEncoder>(nFirstBlock, m_nCapacity, m_nPercent);
        m_bStarted = true;
    }
    m_started.notify_all();
}

void CRecoveryTap::Cancel()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bCancelled = true;
    }
    m_started.notify_all();
}

bool CRecoveryTap::Feed(const void* pData, size_t nBytes)
{
    if (!m_bStarted.load())
    {
        std::unique_lock lock(m_mutex);
        m_started.wait(lock, [this] { return m_bStarted.load() || m_bCancelled.load(); });
    }
    if (m_bCancelled || m_bBroken)
        return false;
    if (!m_pEncoder->Add(pData, nBytes))
        m_bBroken = true;
    return !m_bBroken;
}

const QByteArray& CRecoveryTap::File()
{
    if (!m_bFinished)
    {
        m_bFinished = true;
        const std::lock_guard lock(m_mutex);
        if (m_pEncoder && !m_bBroken && !m_bCancelled)
            m_file = m_pEncoder->Finish();
    }
    return m_file;
}

IsoStream* MakeTappedStream(IsoStream* pInput, const std::shared_ptr<CRecoveryTap>& pTap)
{
    auto pData = std::make_unique<TapStreamData>();
    pData->pInput = pInput;
    pData->pTap = pTap;
    pData->nSize = static_cast<ULONGLONG>(std::max<off_t>(iso_stream_get_size(pInput), 0));
    const ULONGLONG nSize = pData->nSize;
    IsoStream* pStream = MakeStream(&g_tapClass, std::move(pData));
    if (!pStream)
    {
        iso_stream_unref(pInput);
        return nullptr;
    }
    pTap->Reserve(nSize);
    return pStream;
}

IsoStream* MakeRecoveryFileStream(const std::shared_ptr<CRecoveryTap>& pTap)
{
    auto pData = std::make_unique<RecoveryFileData>();
    pData->pTap = pTap;
    pData->nSize = pTap->FileBytes();
    pData->nId = g_nNextRecoveryId++;
    return MakeStream(&g_recoveryClass, std::move(pData));
}

} // namespace morvane
