#include "CBurnCommand.h"

#include "BurnReadiness.h"
#include "CBurnJob.h"
#include "CBurnNote.h"
#include "CBurnProgress.h"
#include "CDiscLabel.h"
#include "CDlgValidate.h"
#include "CEraseDlg.h"
#include "brenix/Brenix.h"
#include "controls/CMsgDlg.h"
#include "media/CFileNode.h"
#include "media/CompilationTree.h"
#include "os/Power.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

using namespace brenix;

bool CBurnCommand::ReadyToBurn(BURN_COMMAND_STATE& state)
{
    BURN_READINESS_FACTS facts;
    facts.bDiscPresent = IsDiscPresent(state.writer);
    DISC_FULL_INFO info;
    facts.bInfoRead = facts.bDiscPresent && GetDiscInfo(state.writer, info) == BX_OK;
    facts.bFits = state.bFits;
    facts.bDiscLoaded = state.bDiscLoaded;
    facts.byDiscStatus = info.byDiscStatus & 0x03;
    facts.dwRecordedBlocks = info.dwRecordedBlocks;
    facts.nMedium = info.dwMediumType;
    const BurnReadiness nReadiness = DecideBurnReadiness(facts);
    if (nReadiness == BurnReadiness::Ready)
        return true;
    if (nReadiness == BurnReadiness::OfferErase)
    {
        if (CMsgDlg::ShowMessage(IDS_CONFIRM_ERASE, 4, CMsgDlg::ICON_QUESTION, state.pParent) !=
            IDYES)
            return false;
        return CEraseDlg::Erase(state.writer, state.pParent) == IDOK;
    }
    if (state.insertDisc)
        state.insertDisc(InsertDiscMode(nReadiness));
    return false;
}

QString CBurnCommand::NoteDetail(int nOutcome, const QString& strFailedPath, bool bWriteOnce)
{
    if (nOutcome != CBurnJob::OUTCOME_VERIFY_FAILED)
        return QString();
    QStringList lines;
    if (!strFailedPath.isEmpty())
        lines << os::LoadResString(IDS_VERIFY_FILE_DIFFERS)
                     .replace(QStringLiteral("%s"), strFailedPath);
    if (bWriteOnce)
        lines << os::LoadResString(IDS_VERIFY_WRITE_ONCE);
    return lines.join(QLatin1Char('\n'));
}

int CBurnCommand::Run(BURN_COMMAND_STATE& state)
{
    const auto enableEject = [&](bool bEnable)
    {
        if (state.enableEject)
            state.enableEject(bEnable);
    };
    std::atomic_int localState{state.nBurnState};
    std::atomic_int& burnState = state.pBurnState ? *state.pBurnState : localState;
    const auto finish = [&](int nResult)
    {
        state.nBurnState = burnState;
        return nResult;
    };
    if (!HasNewEntries(state.pCompilation) || burnState == 1)
        return finish(-1);
    {
        CDlgValidate check(state.pCompilation, state.pParent);
        if (check.DoModal() != IDOK)
            return finish(-1);
    }
    burnState = 1;
    if (!ReadyToBurn(state))
    {
        burnState = 0;
        return finish(-1);
    }
    enableEject(false);
    LockUnit(state.writer, true);
    {
        CDiscLabel label(state.strDiscLabel, state.pParent);
        if (label.DoModal() != IDOK)
        {
            burnState = 0;
            enableEject(true);
            LockUnit(state.writer, false);
            return finish(-1);
        }
        state.strDiscLabel = label.GetName();
    }
    // Written before the burn: whether a faulty session could be taken back afterwards.
    const bool bWriteOnce = !IsCurrentRecordable(state.writer);

    os::SetThreadExecutionState(os::ES_CONTINUOUS | os::ES_SYSTEM_REQUIRED);
    BURN_JOB_INPUT input;
    input.group = state.group;
    input.writer = state.writer;
    input.pRoot = state.pCompilation;
    input.strLabel = state.strDiscLabel;
    input.bAppend = state.bDiscLoaded;
    input.nFileSystem = state.nFileSystem;
    input.nDiscValue = state.nDiscValue;
    int nOutcome = CBurnJob::OUTCOME_BURN_FAILED;
    QString strFailedPath;
    {
        CBurnProgress progress(input, state.pParent);
        progress.DoModal();
        nOutcome = progress.GetResult();
        strFailedPath = progress.GetVerifyFailedPath();
    }
    enableEject(true);
    burnState = 0;
    LockUnit(state.writer, false);
    OpenTray(state.writer, true);
    os::SetThreadExecutionState(os::ES_CONTINUOUS);

    if (nOutcome == CBurnJob::OUTCOME_SUCCESS || nOutcome == CBurnJob::OUTCOME_VERIFY_ABORTED)
    {
        burnState = 2;
        if (state.burned)
            state.burned();
    }
    if (state.enableBurn)
        state.enableBurn(HasNewEntries(state.pCompilation));
    CBurnNote note(state.writer, nOutcome, NoteDetail(nOutcome, strFailedPath, bWriteOnce),
                   state.pParent);
    note.DoModal();
    return finish(nOutcome);
}
