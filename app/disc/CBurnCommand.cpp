#include "CBurnCommand.h"

#include "BurnReadiness.h"
#include "CBurnJob.h"
#include "CDiscJobHandler.h"
#include "brenix/Brenix.h"
#include "media/CFileNode.h"
#include "media/CompilationTree.h"
#include "os/Power.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

using namespace brenix;

bool CBurnCommand::ReadyToBurn(const BURN_SPEC& spec, CDiscJobHandler& handler)
{
    BURN_READINESS_FACTS facts;
    facts.bDiscPresent = IsDiscPresent(spec.writer);
    DISC_FULL_INFO info;
    facts.bInfoRead = facts.bDiscPresent && GetDiscInfo(spec.writer, info) == BX_OK;
    facts.bFits = spec.bFits;
    facts.bDiscLoaded = spec.bDiscLoaded;
    facts.byDiscStatus = info.byDiscStatus & 0x03;
    facts.dwRecordedBlocks = info.dwRecordedBlocks;
    facts.nMedium = info.dwMediumType;
    const BurnReadiness nReadiness = DecideBurnReadiness(facts);
    if (nReadiness == BurnReadiness::Ready)
        return true;
    if (nReadiness == BurnReadiness::OfferErase)
        return handler.ConfirmEraseFirst() && handler.EraseDisc(spec.writer);
    handler.InsertDisc(spec.writer, InsertModeFor(nReadiness));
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

int CBurnCommand::Run(BURN_SPEC& spec, std::atomic_int& burnState, CDiscJobHandler& handler,
                      const BURN_COMMAND_EVENTS& events)
{
    const auto enableEject = [&](bool bEnable)
    {
        if (events.enableEject)
            events.enableEject(bEnable);
    };
    if (!HasNewEntries(spec.pCompilation) || burnState == BURN_RUNNING)
        return NOT_BURNED;
    if (!handler.CheckSources(spec.pCompilation))
        return NOT_BURNED;
    burnState = BURN_RUNNING;
    if (!ReadyToBurn(spec, handler))
    {
        burnState = BURN_IDLE;
        return NOT_BURNED;
    }
    // Asked before anything is written: the files fit, their recovery data does not.
    if (spec.nRecoveryPercent > 0 && !spec.bFitsWithRecovery)
    {
        if (!handler.ConfirmBurnWithoutRecovery())
        {
            burnState = BURN_IDLE;
            return NOT_BURNED;
        }
        spec.nRecoveryPercent = 0;
    }
    // The drive stays the command's from the name until the burn's outcome.
    enableEject(false);
    LockUnit(spec.writer, true);
    QString strName = spec.strLabel;
    if (!handler.AskDiscName(strName))
    {
        burnState = BURN_IDLE;
        enableEject(true);
        LockUnit(spec.writer, false);
        return NOT_BURNED;
    }
    spec.strLabel = strName;
    if (events.ownFiles)
        events.ownFiles(spec);
    // Written before the burn: whether a faulty session could be taken back afterwards.
    const bool bWriteOnce = !IsCurrentRecordable(spec.writer);

    os::SetThreadExecutionState(os::ES_CONTINUOUS | os::ES_SYSTEM_REQUIRED);
    int nOutcome = CBurnJob::OUTCOME_BURN_FAILED;
    QString strFailedPath;
    {
        CBurnJob job(spec);
        handler.WatchJob(job);
        nOutcome = job.GetResult().nCode;
        strFailedPath = job.GetResult().strFailedFile;
    }
    enableEject(true);
    burnState = BURN_IDLE;
    LockUnit(spec.writer, false);
    // Right before the note, with no message handled in between: the removal it causes is
    // handled while the note is up, as a user who puts the disc straight back expects.
    OpenTray(spec.writer, true);
    os::SetThreadExecutionState(os::ES_CONTINUOUS);

    if (CBurnJob::IsBurned(nOutcome))
    {
        burnState = BURN_BURNED;
        if (events.burned)
            events.burned();
    }
    if (events.enableBurn)
        events.enableBurn(HasNewEntries(spec.pCompilation));
    handler.ShowBurnOutcome(spec.writer, nOutcome, NoteDetail(nOutcome, strFailedPath, bWriteOnce));
    return nOutcome;
}
