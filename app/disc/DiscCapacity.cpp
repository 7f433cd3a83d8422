#include "DiscCapacity.h"

#include "media/DiscEstimate.h"

int SectorsToMegabytes(ULONGLONG nSectors)
{
    constexpr ULONGLONG kMegabyte = 1024 * 1024;
    return static_cast<int>(nSectors * disc::kSectorBytes / kMegabyte);
}

CAPACITY_MB CapacityFigures(DWORD dwCapacity, DWORD dwUsed, DWORD dwCompilationSize)
{
    CAPACITY_MB mb;
    mb.nTotal = SectorsToMegabytes(dwCapacity ? dwCapacity : kDefaultDiscCapacity);
    mb.nUsed = SectorsToMegabytes(dwUsed);
    // Without the comparison, a compilation smaller than the used sectors would wrap to a huge
    // unsigned number.
    mb.nNew = SectorsToMegabytes(dwCompilationSize > dwUsed ? dwCompilationSize - dwUsed : 0);
    return mb;
}

QString CapacityText(const CAPACITY_MB& mb)
{
    const int nOccupied = mb.nUsed + mb.nNew;
    if (nOccupied <= mb.nTotal)
    {
        const int nFree = mb.nTotal - mb.nNew - mb.nUsed;
        if (nFree < 1024)
            return QString::asprintf("%4d MB", nFree);
        return QString::asprintf("%.2f GB", nFree / 1024.0);
    }
    const int nOver = mb.nNew - mb.nTotal + mb.nUsed;
    if (nOver <= 1023)
        return QString::asprintf("-%4d MB", nOver);
    return QString::asprintf("-%.2f GB", nOver / 1024.0);
}

int CapBarFillWidth(int nImageWidth, int nOccupied, int nTotal)
{
    if (nTotal <= 0)
        return nImageWidth;
    const float fFraction = static_cast<float>(nOccupied) / static_cast<float>(nTotal);
    // An image 106 wide at 50 of 100 gives 2 + 50 = 52; nothing here limits an occupied figure
    // above the total.
    return 2 + static_cast<int>(static_cast<float>(nImageWidth - 6) * fFraction);
}
