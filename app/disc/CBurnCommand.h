#pragma once
// The Burn command of the main window, apart from the window: the source check, the readiness
// check (with the offer to erase a rewritable disc), the disc name, the progress dialog with the
// system kept awake, eject afterwards and the result note. The window gives its state and the
// few things only it can do; CLumarchDlgBurn.cpp is that glue.

#include "brenix/BrenixTypes.h"
#include "morvane/MorvaneTypes.h"

#include <QString>

#include <atomic>
#include <functional>

class CFileNode;
class QWidget;

struct BURN_COMMAND_STATE
{
    QWidget* pParent = nullptr;
    brenix::GROUP_TYPE group = 0;
    brenix::BX_DEVICE_TYPE writer = -1;
    CFileNode* pCompilation = nullptr;
    bool bDiscLoaded = false;
    morvane::ZEL_FILE_SYSTEM_TYPE nFileSystem = morvane::ZEL_FS_ISO_JOLIET_RR;
    int nDiscValue = -1;
    QString strDiscLabel; // in: offered; out: the name given
    int nBurnState = 0;   // m_nBurnState, in and out
    // The window's m_nBurnState, kept current while the command runs (media events read it);
    // null: nBurnState alone.
    std::atomic_int* pBurnState = nullptr;
    bool bFits = true; // the compilation fits on the disc (capacity bar figures)

    // What only the window does; each may be empty.
    std::function<void(bool bEnable)> enableEject;
    std::function<void(bool bEnable)> enableBurn;
    std::function<void(int nMode)> insertDisc; // CInsertDisc in that mode
    // The compilation's new entries are on the disc now (burn state 2), before the note.
    std::function<void()> burned;
};

class CBurnCommand
{
public:
    // -1 when nothing was burned (nothing new, a check failed, the user cancelled before the
    // progress dialog), else the outcome code shown in the note.
    static int Run(BURN_COMMAND_STATE& state);
    // The disc readiness check; may run the erase dialog.
    static bool ReadyToBurn(BURN_COMMAND_STATE& state);
    // The note's lines after the outcome's message: the file verification found wrong and, on
    // a write-once medium, that the faulty session stays on it.
    static QString NoteDetail(int nOutcome, const QString& strFailedPath, bool bWriteOnce);
};
