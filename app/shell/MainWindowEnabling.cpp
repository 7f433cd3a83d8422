#include "MainWindowEnabling.h"

#include "res/ResourceIds.h"

std::vector<BUTTON_ENABLING> ComputeEnabling(const MAIN_WINDOW_STATE& s)
{
    const bool bFolderView = s.nSourceMode == 0;
    const bool bFolderOpen = bFolderView && !s.bMyComputer;
    return {
        {IDC_SOURCE_BACK, bFolderView ? s.bFolderCanBack : s.bTimelineCanBack},
        {IDC_SOURCE_FORWARD, bFolderView ? s.bFolderCanForward : s.bTimelineCanForward},
        {IDC_SOURCE_UP, bFolderOpen},
        // The Edit menu acts on the items of a folder or timeline position, never on drives.
        {IDC_SOURCE_EDIT, !s.bSourceFilling && s.bSourceHasItems && !s.bMyComputer},
        {IDC_ADD_TO_ALBUM, s.bSourceRecord && s.bSourceChecked && !s.bTransferRunning},
        {IDC_DEST_BACK, s.bDestCanBack},
        {IDC_DEST_FORWARD, s.bDestCanForward},
        {IDC_DEST_UP, s.bDestHasParent},
        {IDC_DEST_EDIT, s.bDestHasNewEntries || s.bDiscCheckable},
        {IDC_EJECT, s.bHaveWriter && !s.bDiscReading},
        {IDC_BURN, s.bHaveWriter && s.bDestHasNewEntries && s.bDestFits && !s.bTransferRunning &&
                       !s.bDiscReading && !s.bDiscLoading},
    };
}
