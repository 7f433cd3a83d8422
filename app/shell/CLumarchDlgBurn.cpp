// The main window's Burn command (button 1021): its state handed to the burn command of the disc
// work, and what only the window does (enabling Eject and Burn, the insert-disc dialog).

#include "CLumarchDlg.h"

#include "disc/CBurnCommand.h"
#include "disc/CInsertDisc.h"
#include "brenix/Brenix.h"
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
    state.enableBurn = [this](bool bEnable)
    { EnableControl(IDC_BURN, bEnable && CompilationFits()); };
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
