#include "DiscImage.h"

#include "IsoTreeGuard.h"
#include "brenix/BrenixTypes.h"
#include "brenix/CDriveSession.h"
#include "brenix/private/LibBurnia.h"

#include <algorithm>
#include <iterator>

namespace morvane
{

void IsoImageUnref::operator()(IsoImage* pImage) const
{
    iso_image_unref(pImage);
}

namespace
{

struct ReadOptsFree
{
    void operator()(isoburn_read_opts* pOpts) const { isoburn_ropt_destroy(&pOpts, 0); }
};

IsoImagePtr TryLoad(burn::burn_drive* pDrive, int nExtensions)
{
    isoburn_read_opts* pRawOpts = nullptr;
    if (isoburn_ropt_new(&pRawOpts, 0) <= 0)
        return nullptr;
    const std::unique_ptr<isoburn_read_opts, ReadOptsFree> pOpts(pRawOpts);
    isoburn_ropt_set_extensions(pOpts.get(), nExtensions);
    isoburn_ropt_set_input_charset(pOpts.get(), const_cast<char*>("UTF-8"));
    IsoImage* pRawImage = nullptr;
    const int nRead = isoburn_read_image(pDrive, pOpts.get(), &pRawImage);
    IsoImagePtr pImage(pRawImage);
    if (nRead <= 0)
        pImage.reset();
    return pImage;
}

// The image as its volume descriptor at the newest session's start claims it reaches beyond
// what the medium holds: data of it are missing.
bool ClaimsMoreThanReadable(burn::burn_drive* pDrive, ULONGLONG nReadableBytes)
{
    int nStart = 0;
    int nBlocks = 0;
    if (isoburn_disc_get_msc1(pDrive, &nStart) <= 0 || nStart < 0 ||
        isoburn_read_iso_head(pDrive, nStart, &nBlocks, nullptr, 0) <= 0 || nBlocks <= 0)
        return false;
    return (static_cast<ULONGLONG>(nStart) + static_cast<ULONGLONG>(nBlocks)) * 2048 >
           nReadableBytes;
}

// Whether the tree at the session libisoburn reads (msc1) can be handed to libisofs at all.
IsoTreeVerdict GuardTree(burn::burn_drive* pDrive, ULONGLONG nReadableBytes,
                         const std::atomic_bool* pCancel)
{
    int nStart = 0;
    if (isoburn_disc_get_msc1(pDrive, &nStart) <= 0 || nStart < 0)
        return IsoTreeVerdict::Sound;
    const DWORD nMediumBlocks =
        static_cast<DWORD>(std::min<ULONGLONG>(nReadableBytes / 2048, 0xFFFFFFFFULL));
    const IsoBlockReader read = [&](DWORD nBlock, DWORD nCount, char* pOut)
    {
        const off_t nBytes = static_cast<off_t>(nCount) * 2048;
        off_t nGot = 0;
        // bit1: no message for a read error, bit2: no second try.
        return burn_read_data(pDrive, static_cast<off_t>(nBlock) * 2048, pOut, nBytes, &nGot,
                              2 | 4) > 0 &&
               nGot == nBytes;
    };
    const IsoTreeVerdict verdict =
        CheckIsoTree(read, static_cast<DWORD>(nStart), nMediumBlocks, pCancel);
    brenix::CDriveSession::TakeLibraryMessages();
    return verdict;
}

} // namespace

int LoadDiscImage(burn::burn_drive* pDrive, ULONGLONG nReadableBytes, IsoImagePtr* ppImage,
                  bool* pDamaged, const std::atomic_bool* pCancel)
{
    // A tree that leads back into itself would never finish loading.
    switch (GuardTree(pDrive, nReadableBytes, pCancel))
    {
    case IsoTreeVerdict::Sound:
        break;
    case IsoTreeVerdict::Looped:
        *pDamaged = true;
        return brenix::BX_ERR_MEDIUM;
    case IsoTreeVerdict::Cancelled:
        *pDamaged = false;
        return brenix::BX_ABORTED;
    }
    const int nBase = isoburn_ropt_noacl | isoburn_ropt_noea;
    // The tags first; then without them, still loading the MD5 of every file; then without the
    // MD5 array too. An image cut short has lost its end, where the array and the last tag lie:
    // it goes straight to the last attempt (libisoburn also leaks a little on every load that
    // fails with a read error).
    const bool bCutShort = ClaimsMoreThanReadable(pDrive, nReadableBytes);
    const int attempts[] = {nBase, nBase | isoburn_ropt_nomd5tag, nBase | isoburn_ropt_nomd5};
    *pDamaged = bCutShort;
    for (size_t i = bCutShort ? std::size(attempts) - 1 : 0; i < std::size(attempts); ++i)
    {
        IsoImagePtr pImage = TryLoad(pDrive, attempts[i]);
        if (!pImage)
        {
            *pDamaged = true;
            continue;
        }
        brenix::CDriveSession::TakeLibraryMessages();
        *ppImage = std::move(pImage);
        return brenix::BX_OK;
    }
    *pDamaged = false;
    return brenix::BX_ERR_MEDIUM;
}

} // namespace morvane
