#pragma once
// The window messages of Lumarch's own windows, by number, in one place: who posts each and
// what its parameters are is the receiving window's business. Numbers are the system's.

#include "os/WinTypes.h"

// To the main window.
constexpr UINT WM_FILL_SOURCE = WM_USER + 100;       // 0x464: fill the source pane here and now
constexpr UINT WM_SOURCE_VIEW = WM_USER + 101;       // 0x465: wParam 1 report, 0 thumbnails
constexpr UINT WM_DEST_VIEW = WM_USER + 102;         // 0x466: the same for the destination
constexpr UINT WM_FILL_DEST = WM_USER + 103;         // 0x467: fill the destination pane here
constexpr UINT WM_SELECTION_CHANGED = WM_USER + 104; // 0x468: wParam the list that changed
constexpr UINT WM_PATHBAR_SHOW = WM_USER + 105;      // 0x469: wParam the wanted path bar state
constexpr UINT WM_PATHBAR_CHOSEN = WM_USER + 106;    // 0x46A: the path bar chose a folder
constexpr UINT WM_PATHBAR_DROPDOWN = WM_USER + 107;  // 0x46B: open the path combo's list
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 108;       // 0x46C: notification icon events
constexpr UINT WM_DROP_FILES = WM_APP + 1008;        // 0x83F0, sent: files dropped from outside
constexpr UINT WM_RENAME_DONE = WM_APP + 1009;       // 0x83F1, sent: the name editor finished
constexpr UINT WM_DROP_FROM_SOURCE = WM_APP + 1010;  // 0x83F2, sent: source items dropped on the
                                                     // destination; wParam the item hit or -1
constexpr UINT WM_REDRAW_TILE = WM_APP + 1015;       // 0x83F7: wParam item, lParam pane

// The disc work's reports to the main window (its own numbers, WM_APP + 1100 on).
constexpr UINT WM_DISC_LOAD_DONE = WM_APP + 1100; // the disc-load worker ended
constexpr UINT WM_DISC_CONTROLS = WM_APP + 1101;  // wParam: enable Eject and the writer list
constexpr UINT WM_DISC_LOADING = WM_APP + 1103;   // wParam: show the destination's loading window
constexpr UINT WM_DISC_MARKS = WM_APP + 1104;     // the marking worker has changed marks to apply
constexpr UINT WM_ASK_CONFLICT = WM_APP + 1105;   // sent: lParam a CONFLICT_QUESTION*; answer
constexpr UINT WM_TRANSFER_DONE = WM_APP + 1106;  // the transfer worker ended
constexpr UINT WM_TRANSFER_STEP = WM_APP + 1107;  // the transfer worker added or replaced entries
constexpr UINT WM_DISC_TREE = WM_APP + 1110;      // sent: lParam a const std::function<void()>*, a
                                                  // change of the compilation tree to make
constexpr UINT WM_DISC_LIBRARY_LOOKS = WM_APP + 1112; // a burned session's thumbnails are made

// To the insert-disc dialog from its worker: wParam 1 when a disc is in the drive.
constexpr UINT WM_INSERT_DISC_ANSWER = WM_APP + 1111;

// A disc job to itself, from its worker.
constexpr UINT WM_DISC_JOB_PROGRESS = WM_APP + 1120; // a report waits to be delivered
constexpr UINT WM_DISC_JOB_ENDED = WM_APP + 1121;    // the steps have returned
constexpr UINT WM_DISC_JOB_ASK = WM_APP + 1122;      // sent: lParam a const std::function<void()>*,
                                                     // the question to ask on the job's thread
constexpr UINT WM_BURN_ENGINE_ERROR = WM_APP + 1123; // wParam: the engine's error code

// To the library window from its workers: one result waits in its queue.
constexpr UINT WM_LIBRARY_RESULT = WM_APP + 1130;

// To the source pane's backup lookup from its worker; wParam the lookup's run.
constexpr UINT WM_BACKUPS_LISTED = WM_APP + 1131; // the files are listed and sized: ask
constexpr UINT WM_BACKUPS_KEYED = WM_APP + 1132;  // the missing keys are made: ask again

// WM_DEVICECHANGE (WindowMessages.h) events: a medium arrived in or left a drive.
constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
