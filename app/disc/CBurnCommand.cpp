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

bool CBurnCommand::ReadyToBurn(const BURN_ORDER& order, CDiscJobHandler& handler)
{
    BURN_READINESS_FACTS facts;
    facts.bDiscPresent = IsDiscPresent(order.writer);
    DISC_FULL_INFO info;
    facts.bInfoRead = facts.bDiscPresent && GetDiscInfo(order.writer, info) == BX_OK;
    facts.bFits = order.bFits;
    facts.bDiscLoaded = order.bDiscLoaded;
    facts.byDiscStatus = info.byDiscStatus & 0x03;
    facts.dwRecordedBlocks = info.dwRecordedBlocks;
    facts.nMedium = info.dwMediumType;
    const BurnReadiness nReadiness = DecideBurnReadiness(facts);
    if (nReadiness == BurnReadiness::Ready)
        return true;
    if (nReadiness == BurnReadiness::OfferErase)
        return handler.ConfirmEraseFirst() && handler.EraseDisc(order.writer);
    handler.InsertDisc(order.writer, InsertModeFor(nReadiness));
    return false;
}

QString CBurnCommand::NoteDetail(int nOutcome, const QString& strFailedPath, bool bWriteOnce)
{
    // The other outcomes need no lines beyond their own message.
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

int CBurnCommand::Run(BURN_ORDER& order, std::atomic_int& burnState, CDiscJobHandler& handler,
                      const BURN_COMMAND_EVENTS& events)
{
    const auto enableEject = [&](bool bEnable)
    {
        if (events.enableEject)
            events.enableEject(bEnable);
    };
    if (!HasNewEntries(order.pCompilation) || burnState == BURN_RUNNING)
        return NOT_BURNED;
    if (!handler.CheckSources(order.pCompilation))
        return NOT_BURNED;
    burnState = BURN_RUNNING;
    if (!ReadyToBurn(order, handler))
    {
        burnState = BURN_IDLE;
        return NOT_BURNED;
    }
    // Asked before anything is written: the files fit, their recovery data does not.
    if (order.nRecoveryPercent > 0 && !order.bFitsWithRecovery)
    {
        if (!handler.ConfirmBurnWithoutRecovery())
        {
            burnState = BURN_IDLE;
            return NOT_BURNED;
        }
        order.nRecoveryPercent = 0;
    }
    // The drive stays the command's from the name until the burn's outcome.
    enableEject(false);
    LockUnit(order.writer, true);
    QString strName = order.strLabel;
    if (!handler.AskDiscName(strName))
    {
        burnState = BURN_IDLE;
        enableEject(true);
        LockUnit(order.writer, false);
        return NOT_BURNED;
    }
    order.strLabel = strName;
    if (events.ownFiles)
        events.ownFiles(order);
    // Written before the burn: whether a faulty session could be taken back afterwards.
    const bool bWriteOnce = !IsCurrentRecordable(order.writer);

    os::SetThreadExecutionState(os::ES_CONTINUOUS | os::ES_SYSTEM_REQUIRED);
    int nOutcome = CBurnJob::OUTCOME_BURN_FAILED;
    QString strFailedPath;
    {
        CBurnJob job(order);
        handler.WatchJob(job);
        nOutcome = job.GetResult().nCode;
        strFailedPath = job.GetResult().strFailedFile;
    }
    enableEject(true);
    burnState = BURN_IDLE;
    LockUnit(order.writer, false);
    // Right before the note, with no message handled in between: the removal it causes is
    // handled while the note is up, as a user who puts the disc straight back expects.
    OpenTray(order.writer, true);
    os::SetThreadExecutionState(os::ES_CONTINUOUS);

    if (CBurnJob::IsBurned(nOutcome))
    {
        burnState = BURN_BURNED;
        if (events.burned)
            events.burned();
    }
    if (events.enableBurn)
        events.enableBurn(HasNewEntries(order.pCompilation));
    handler.ShowBurnOutcome(order.writer, nOutcome,
                            NoteDetail(nOutcome, strFailedPath, bWriteOnce));
    return nOutcome;
}
