#pragma once
// Which of the main window's buttons are enabled, as a plain function of what the window knows.
// The window gathers the record on WM_USER + 104 and after every navigation step, and applies
// the answer to its controls.

#include "os/WinTypes.h"

#include <vector>

struct MAIN_WINDOW_STATE
{
    // The source pane: m_nSourceMode (0 folder view, 1 to 3 timeline) and whether the drives
    // list is shown.
    INT nSourceMode = 0;
    bool bMyComputer = false;
    // The histories of the source pane: folders (folder view) and timeline positions.
    bool bFolderCanBack = false;
    bool bFolderCanForward = false;
    bool bTimelineCanBack = false;
    bool bTimelineCanForward = false;
    // The source list: the open place has a record, items of it are checked, it lists items,
    // a fill of it runs.
    bool bSourceRecord = false;
    bool bSourceChecked = false;
    bool bSourceHasItems = false;
    bool bSourceFilling = false;
    // The destination: its history, whether the listed folder has a parent, and whether the
    // compilation holds entries not yet on the disc.
    bool bDestCanBack = false;
    bool bDestCanForward = false;
    bool bDestHasParent = false;
    bool bDestHasNewEntries = false;
    // The disc in the writer can be checked (its Edit menu has a command even without new
    // entries).
    bool bDiscCheckable = false;
    // A check or restore reads the disc: it stays in the tray and nothing is burned meanwhile.
    bool bDiscReading = false;
    // The disc just put in is still being read: what it holds, and so what Burn would write, is
    // not known yet.
    bool bDiscLoading = false;
    // The compilation fits on the disc (Burn needs it).
    bool bDestFits = true;
    // A writer is chosen; a transfer to the compilation runs.
    bool bHaveWriter = false;
    bool bTransferRunning = false;
};

struct BUTTON_ENABLING
{
    UINT nId;
    bool bEnabled;
};

// The enabling of 1010, 1011, 1103, 1004, 1019, 1000, 1001, 1113, 1014, 1020 and 1021.
std::vector<BUTTON_ENABLING> ComputeEnabling(const MAIN_WINDOW_STATE& state);
