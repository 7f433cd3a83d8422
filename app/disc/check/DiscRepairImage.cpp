#include "DiscRepairImage.h"

#include "CDiscRangeReader.h"
#include "CDiscRecovery.h"
#include "CHeldDisc.h"

#include <QSaveFile>

#include <algorithm>
#include <memory>

using namespace brenix;
using recovery::CRecoveryRepairer;

namespace
{

constexpr DWORD kBlock = 2048;
constexpr DWORD kWindowBlocks = 1024;
// Further attempts at a block the disc does not deliver before it counts as lost.
constexpr int kRetries = 3;

} // namespace

int WriteRepairedImage(BX_DEVICE_TYPE dev, const QString& strOut, const std::atomic_bool& bCancel,
                       const std::function<void(ULONGLONG nDone, ULONGLONG nTotal)>& progress,
                       DISC_REPAIR_RESULT* pResult)
{
    *pResult = DISC_REPAIR_RESULT();
    CHeldDisc disc(dev);
    morvane::DiscSessionsContent content;
    const int nRead = disc.ReadSessions(&content, &bCancel);
    if (nRead != BX_OK)
        return nRead;
    DWORD nEnd = 0;
    for (const SESSION_INFO& session : content.sessions)
        nEnd = std::max(nEnd, session.dwStart + session.dwBlocks);
    for (const morvane::DiscSessionFile& file : content.files)
    {
        for (const morvane::DiscExtent& extent : file.extents)
            nEnd = std::max<DWORD>(nEnd, extent.nBlock + (extent.nBytes + kBlock - 1) / kBlock);
    }

    CDiscRecovery discRecovery(dev, content, kRetries);
    const ULONGLONG nTotal = discRecovery.BlocksToRead() + nEnd;
    if (!discRecovery.RunAll(&bCancel,
                             [&](ULONGLONG nBlocks)
                             {
                                 if (progress)
                                     progress(std::min(nBlocks, nTotal), nTotal);
                             }))
        return bCancel.load() ? BX_ABORTED : BX_ERR_READ;
    for (const auto& pSession : discRecovery.Sessions())
        pResult->nRecoverySessions += pSession->nResult == CRecoveryRepairer::Result::Done;

    QSaveFile out(strOut);
    if (!out.open(QIODevice::WriteOnly))
        return BX_ERR_INVALID_ARGUMENT;
    CDiscRangeReader reader(dev, kRetries);
    const auto pBuffer = std::make_unique<char[]>(size_t(kWindowBlocks) * kBlock);
    std::vector<bool> bad(nEnd, false); // lost or wrong for good
    std::vector<CDiscRangeReader::Lost> lost;
    const ULONGLONG nBefore = discRecovery.BlocksToRead();
    for (DWORD nFirst = 0; nFirst < nEnd; nFirst += kWindowBlocks)
    {
        if (bCancel.load())
            return BX_ABORTED;
        const DWORD nCount = std::min(kWindowBlocks, nEnd - nFirst);
        lost.clear();
        const int nWindow = reader.Read(ULONGLONG(nFirst) * kBlock, pBuffer.get(), nCount * kBlock,
                                        &lost, &bCancel);
        if (nWindow == BX_ABORTED)
            return BX_ABORTED;
        if (nWindow != BX_OK && nWindow != BX_ERR_READ)
            return nWindow;
        std::vector<bool> unreadable(nCount, false);
        for (const CDiscRangeReader::Lost& gap : lost)
        {
            for (ULONGLONG n = gap.nByteAddress; n < gap.nByteAddress + gap.nBytes; n += kBlock)
                unreadable[n / kBlock - nFirst] = true;
        }
        for (DWORD i = 0; i < nCount; ++i)
        {
            const DWORD nBlock = nFirst + i;
            const CRecoveryRepairer* pRepairer = discRecovery.For(nBlock, &bCancel);
            const DWORD nIndex = pRepairer ? nBlock - pRepairer->Geometry().nFirstBlock : 0;
            const CRecoveryRepairer::State nState =
                pRepairer ? pRepairer->SectorState(nIndex) : CRecoveryRepairer::State::Good;
            if (nState == CRecoveryRepairer::State::Repaired)
            {
                std::copy_n(pRepairer->RepairedSector(nIndex), kBlock,
                            pBuffer.get() + size_t(i) * kBlock);
                ++pResult->nRebuilt;
            }
            else if (unreadable[i])
            {
                ++pResult->nLost;
                bad[nBlock] = true;
            }
            else if (nState == CRecoveryRepairer::State::Lost)
            {
                ++pResult->nWrong;
                bad[nBlock] = true;
            }
        }
        if (out.write(pBuffer.get(), qint64(nCount) * kBlock) != qint64(nCount) * kBlock)
            return BX_ERR_INVALID_ARGUMENT;
        if (progress)
            progress(nBefore + nFirst + nCount, nTotal);
    }
    pResult->nBlocks = nEnd;
    for (const morvane::DiscSessionFile& file : content.files)
    {
        bool bLost = false;
        ForEachFileBlock(file, [&](DWORD nBlock, ULONGLONG, DWORD)
                         { bLost = bLost || (nBlock < nEnd && bad[nBlock]); });
        if (bLost)
            pResult->lostFiles.push_back(file.strPath);
    }
    return out.commit() ? BX_OK : BX_ERR_INVALID_ARGUMENT;
}
