#pragma once
// The Burn command of the main window, apart from the window: the sources check, the readiness
// check (with the offer to erase a rewritable disc), the disc name, the burn job (write, verify)
// with the system kept awake, the eject and the result note. Everything the user sees or answers
// goes through the handler; the window's own controls through the events.

#include "BurnOrder.h"

#include <QString>

#include <atomic>
#include <functional>

class CDiscJobHandler;

// What only the window does while the command runs; each may be empty.
struct BURN_COMMAND_EVENTS
{
    std::function<void(bool bEnable)> enableEject;
    std::function<void(bool bEnable)> enableBurn;
    // The burn's outcome put the compilation's new entries on the disc (BURN_BURNED); said
    // before the note.
    std::function<void()> burned;
    // The session's own files (BURN_ORDER::ownFiles), made once the disc has its name and
    // before anything is written.
    std::function<void(BURN_ORDER& order)> ownFiles;
};

class CBurnCommand
{
public:
    // Run's result when nothing was burned.
    static constexpr int NOT_BURNED = -1;

    // NOT_BURNED when nothing was burned (nothing new, a check failed, the user cancelled before
    // the burn), else the job's outcome code (CBurnJob::Outcome) shown in the note.
    // order.strLabel: the name offered in, the name given out. burnState is the window's
    // (BurnState), kept current while the command runs: media events read it.
    static int Run(BURN_ORDER& order, std::atomic_int& burnState, CDiscJobHandler& handler,
                   const BURN_COMMAND_EVENTS& events = {});
    // The disc readiness check; may ask for another disc or to erase this one.
    static bool ReadyToBurn(const BURN_ORDER& order, CDiscJobHandler& handler);
    // The note's lines after the outcome's message: the file verification found wrong and, on
    // a write-once medium, that the faulty session stays on it.
    static QString NoteDetail(int nOutcome, const QString& strFailedPath, bool bWriteOnce);
};
