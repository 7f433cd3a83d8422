#pragma once
// The disc's figures as the capacity bar shows them: sectors of 2048 bytes turned into whole
// megabytes, the capacity text beside the bar, and how far the bar image is drawn.

#include "media/CompilationTree.h"
#include "os/WinTypes.h"

#include <QString>

// The three megabyte figures of the bar.
struct CAPACITY_MB
{
    int nTotal = 4482; // the default disc
    int nUsed = 0;     // already on the disc
    int nNew = 0;      // the compilation without the disc's own data

    // The compilation fits while total - new - used >= 0.
    bool Fits() const { return nTotal - nNew - nUsed >= 0; }
};

// Whole megabytes of nSectors (truncated).
int SectorsToMegabytes(ULONGLONG nSectors);
// The figures of a disc capacity, the sectors used on the disc and the compilation size (which
// includes the used sectors); a capacity of 0 counts as kDefaultDiscCapacity.
CAPACITY_MB CapacityFigures(DWORD dwCapacity, DWORD dwUsed, DWORD dwCompilationSize);

// The text of control 1022: free space "%4d MB" below 1024 MB, else "%.2f GB"; over the
// capacity "-%4d MB" up to 1023 MB, else "-%.2f GB".
QString CapacityText(const CAPACITY_MB& mb);

// The width of the bar image's left part that stands for nOccupied of nTotal megabytes:
// 2 + (image width - 6) * occupied / total pixels.
int CapBarFillWidth(int nImageWidth, int nOccupied, int nTotal);
