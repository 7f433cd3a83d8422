// The main window's Burn command (button 1021): its state handed to the burn command of the disc
// work, and what only the window does (enabling Eject and Burn, the insert-disc dialog); and its
// Erase Disc command, the erase dialog on the user's word, after which the disc is read again.

#include "CLumarchDlg.h"
#include "CEraseWarningDlg.h"

#include "controls/CMsgDlg.h"
#include "disc/CBurnCommand.h"
#include "disc/CEraseDlg.h"
#include "disc/CInsertDisc.h"
#include "brenix/Brenix.h"
#include "brenix/MediumTable.h"
#include "media/CompilationSave.h"
#include "res/ResourceIds.h"

void CLumarchDlg::OnBurn()
{
    if (m_disc.m_writer < 0)
        return;
    // The program's one burn group; adding it again changes nothing.
    brenix::AddBurnGroup(0);
    BURN_COMMAND_STATE state;
    state.pParent = this;
    state.group = 0;
    state.writer = m_disc.m_writer;
    state.pCompilation = m_compilation.get();
    state.bDiscLoaded = m_disc.m_bDiscLoaded;
    state.nFileSystem = m_disc.m_fileSystem;
    state.nDiscValue = m_disc.m_nDiscValue;
    state.strDiscLabel = m_disc.m_strDiscLabel;
    state.nBurnState = m_disc.m_nBurnState;
    state.pBurnState = &m_disc.m_nBurnState;
    state.bFits = CompilationFits();
    state.enableEject = [this](bool bEnable) { EnableControl(IDC_EJECT, bEnable); };
    // Enabled only through the window's rules, which also wait for a disc read or a transfer.
    state.enableBurn = [this](bool bEnable)
    {
        if (bEnable)
            ApplyEnabling();
        else
            EnableControl(IDC_BURN, false);
    };
    state.insertDisc = [this](int nMode)
    {
        CInsertDisc dlg(m_disc.m_writer, nMode, this);
        dlg.DoModal();
    };
    // What was kept for the next run is on the disc now.
    state.burned = [] { ClearCompilationSave(CompilationSavePath()); };
    CBurnCommand::Run(state);
    m_disc.m_strDiscLabel = state.strDiscLabel;
}

bool CLumarchDlg::CanEraseDisc() const
{
    return m_nWriterItem >= 0 && m_disc.m_writer >= 0 && m_disc.m_bDiscErasable && !IsDiscBusy();
}

void CLumarchDlg::OnEraseDisc()
{
    if (!CanEraseDisc())
        return;
    CEraseWarningDlg warning(m_disc.m_strDiscLabel, brenix::ProfileName(m_disc.m_nMediumType),
                             this);
    if (warning.DoModal() != IDOK)
        return;
    // The erase has the disc: media events wait until it ends, and the tray stays shut.
    BeginDiscReading();
    CEraseDlg::Erase(m_disc.m_writer, this);
    // Erased or not (a failed erase may have taken part of the data), the medium counts as
    // changed: it is read again, the old disc's entries go, the new ones stay, and the capacity
    // is the disc's as it is now.
    m_bMediaChanged = true;
    EndDiscReading();
}
