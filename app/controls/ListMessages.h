#pragma once
// The messages the list control posts or sends to its parent, and the notification record of
// an opened item.

#include "framework/AppMessages.h"
#include "os/WinTypes.h"

class QObject;

// Of AppMessages.h: WM_SELECTION_CHANGED (posted when a check state or the report selection
// changed: wParam the list, lParam the changed entry in the destination pane, else 0),
// WM_REDRAW_TILE (posted: wParam the item, lParam the pane) and WM_DROP_FILES (sent: wParam
// points to the QStringList of dropped paths, valid during the call). The destination list
// sends WM_DROP_FROM_SOURCE when a drag from the source list ends on it.
// The list's notifications (wParam the control id, lParam an NMITEMACTIVATE*), sent.
constexpr UINT WM_NOTIFY = 0x004E;
// After a vertical scroll: wParam SB_ENDSCROLL, lParam the control id. Posted.
constexpr UINT WM_VSCROLL = 0x0115;
constexpr WPARAM SB_ENDSCROLL = 8;

constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);

struct NMITEMACTIVATE
{
    QObject* hwndFrom = nullptr;
    UINT idFrom = 0;
    UINT code = 0;
    int iItem = -1;
};

// The private drag format: marks drags from the program's own lists.
constexpr char kszListDragFormat[] =
    "application/x-lumarch-KTZ_F70A42E8_42AB_4d6b_8D37_3E1662E62396";
