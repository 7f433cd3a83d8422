#include "BurnMedia.h"

using namespace brenix;
using namespace morvane;

bool IsBlankableMedium(MMC_MEDIUM_TYPE nMedium)
{
    return nMedium == MMC_MEDIUM_CD_RW || nMedium == MMC_MEDIUM_DVD_RW_RO ||
           nMedium == MMC_MEDIUM_DVD_RW;
}

bool IsErasableWithData(MMC_MEDIUM_TYPE nMedium, BYTE byDiscStatus, DWORD dwRecorded)
{
    // Only the low two status bits count: 0x0C masks to 0 and is blank, 0x0E masks to 2 and is
    // not.
    return (byDiscStatus & 0x03) != 0 && dwRecorded != 0 &&
           (IsBlankableMedium(nMedium) || IsOverwritableMedium(nMedium));
}

bool IsOverwritableMedium(MMC_MEDIUM_TYPE nMedium)
{
    switch (nMedium)
    {
    case MMC_MEDIUM_DVD_PLUS_RW:
    case MMC_MEDIUM_DVD_PLUS_RW_DL:
    case MMC_MEDIUM_DVD_RAM:
    case MMC_MEDIUM_BD_RE:
    case MMC_MEDIUM_REWRITABLE:
    case MMC_MEDIUM_HD_DVD_RAM:
    case MMC_MEDIUM_HD_DVD_RW:
        return true;
    default:
        return false;
    }
}

DWORD EraseFlagsFor(MMC_MEDIUM_TYPE nMedium)
{
    // Being overwritable is not enough for the flag: DVD-RAM is, yet gets 0.
    return nMedium == MMC_MEDIUM_DVD_PLUS_RW || nMedium == MMC_MEDIUM_DVD_PLUS_RW_DL
               ? ERASE_FLAG_PLUS_RW
               : 0;
}
