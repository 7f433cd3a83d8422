#pragma once
// The one description of a burn, from the window to the engine: the writer, what is known of
// its disc and the compilation. The command, the job and the worker read it; the engine is given
// only what it uses.

#include "brenix/BrenixTypes.h"
#include "morvane/MorvaneTypes.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

class CFileNode;

// The window's burn state (DISC_STATUS::m_nBurnState): media events wait while a burn is
// prepared or runs, and the removal after a burn makes its entries the disc's.
enum BurnState : int
{
    BURN_IDLE = 0,
    BURN_RUNNING = 1, // from the sources check to the burn's outcome
    BURN_BURNED = 2,  // the compilation's new entries are on the disc
};

struct BURN_ORDER
{
    brenix::GROUP_TYPE group = 0;
    brenix::BX_DEVICE_TYPE writer = -1;
    // The window thread's tree: the job reads it while the window only shows the job.
    CFileNode* pCompilation = nullptr;
    QString strLabel;         // offered; the command gives back the name the user gave
    bool bDiscLoaded = false; // the disc's contents were read in: the session is appended
    morvane::ZEL_FILE_SYSTEM_TYPE nFileSystem = morvane::ZEL_FS_ISO_JOLIET_RR;
    int nDiscValue = -1;
    bool bFits = true; // the compilation fits on the disc (the capacity bar's figures)
    // The session's recovery data in percent of its new data (0 none), and whether the
    // compilation still fits with it; when not, the user is asked to burn without.
    int nRecoveryPercent = 0;
    bool bFitsWithRecovery = true;
    // The session's own files for the disc's .lumarch folder, by name with their bytes.
    std::vector<std::pair<QByteArray, QByteArray>> ownFiles;
};
