#include "BurnReadiness.h"

#include "BurnMedia.h"

BurnReadiness DecideBurnReadiness(const BURN_READINESS_FACTS& facts)
{
    if (!facts.bDiscPresent)
        return BurnReadiness::InsertNoDisc;
    if (!facts.bInfoRead)
        return BurnReadiness::InsertBlank;
    if (!facts.bFits)
        return BurnReadiness::NotEnoughSpace;
    if (facts.bDiscLoaded || (facts.byDiscStatus & 0x03) == 0 || facts.dwRecordedBlocks == 0)
        return BurnReadiness::Ready;
    // Data the program could not read in: appending would lose the user's sight of it, so the
    // disc is offered for erasing where that is possible.
    if (IsBlankableMedium(facts.nMedium) || IsOverwritableMedium(facts.nMedium))
        return BurnReadiness::OfferErase;
    return BurnReadiness::InsertBlank;
}

int InsertDiscMode(BurnReadiness nReadiness)
{
    switch (nReadiness)
    {
    case BurnReadiness::InsertNoDisc:
        return 0x1015;
    case BurnReadiness::InsertBlank:
        return 0x1007;
    case BurnReadiness::NotEnoughSpace:
        return 0x1018;
    default:
        return 0;
    }
}
