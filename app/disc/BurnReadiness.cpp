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

InsertDiscMode InsertModeFor(BurnReadiness nReadiness)
{
    switch (nReadiness)
    {
    case BurnReadiness::InsertNoDisc:
        return InsertDiscMode::AnyWritable;
    case BurnReadiness::InsertBlank:
        return InsertDiscMode::Blank;
    case BurnReadiness::NotEnoughSpace:
        return InsertDiscMode::NoSpace;
    default:
        return InsertDiscMode::None;
    }
}
