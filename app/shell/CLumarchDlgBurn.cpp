// The main window's Burn command (button 1021): run by the disc controller with the program's
// dialogs answering, and what only the window does (enabling Eject and Burn); and its Erase Disc
// command, the erase dialog on the user's word, after which the disc is read again.

#include "CLumarchDlg.h"
#include "CEraseWarningDlg.h"

#include "controls/CMsgDlg.h"
#include "disc/CBurnCommand.h"
#include "disc/CDialogJobHandler.h"
#include "disc/CInsertDisc.h"
#include "brenix/Brenix.h"
#include "brenix/MediumTable.h"
#include "media/CompilationSave.h"
#include "res/ResourceIds.h"

void CLumarchDlg::OnBurn()
{
    if (m_pDisc->GetWriter() < 0)
        return;
    BURN_COMMAND_EVENTS events;
    events.enableEject = [this](bool bEnable) { EnableControl(IDC_EJECT, bEnable); };
    // Enabled only through the window's rules, which also wait for a disc read or a transfer.
    events.enableBurn = [this](bool bEnable)
    {
        if (bEnable)
            ApplyEnabling();
        else
            EnableControl(IDC_BURN, false);
    };
    // What was kept for the next run is on the disc now.
    events.burned = [] { ClearCompilationSave(CompilationSavePath()); };
    CDialogJobHandler handler(this);
    m_pDisc->Burn(CompilationFits(), handler, events);
}

bool CLumarchDlg::CanEraseDisc() const
{
    return m_pDisc->HasWriter() && m_pDisc->GetWriter() >= 0 &&
           m_pDisc->GetStatus().m_bDiscErasable && !IsDiscBusy();
}

void CLumarchDlg::OnEraseDisc()
{
    if (!CanEraseDisc())
        return;
    const DISC_STATUS& disc = m_pDisc->GetStatus();
    CEraseWarningDlg warning(disc.m_strDiscLabel, brenix::ProfileName(disc.m_nMediumType), this);
    if (warning.DoModal() != IDOK)
        return;
    // The erase has the disc: media events wait until it ends, and the tray stays shut. Then
    // the disc is read again: the old disc's entries go, the new ones stay, and the capacity is
    // the disc's as it is now.
    CDialogJobHandler handler(this);
    m_pDisc->Erase(handler);
}
