// The check's result as plain text: what lumarch-check prints.
#include "DiscCheck.h"

#include <QStringList>

#include <algorithm>

namespace
{

// Length in characters of the bar for the fastest stretch. The plot also pads shorter bars to this
// width, so the closing strokes and the speeds line up.
constexpr int kBarWidth = 40;

QString StateWord(DiscFileState n)
{
    switch (n)
    {
    case DiscFileState::Good:
        return QStringLiteral("good");
    case DiscFileState::Changed:
        return QStringLiteral("CHANGED");
    case DiscFileState::Unreadable:
        return QStringLiteral("UNREADABLE");
    case DiscFileState::NoKey:
        return QStringLiteral("no MD5");
    case DiscFileState::Repaired:
        return QStringLiteral("REPAIRED");
    }
    return QString();
}

QString LostWhy(DISC_LOST_SESSION::Why nWhy)
{
    switch (nWhy)
    {
    case DISC_LOST_SESSION::Why::NoHead:
        return QStringLiteral("its volume descriptor cannot be read");
    case DISC_LOST_SESSION::Why::NoTree:
        return QStringLiteral("its directory tree cannot be read");
    case DISC_LOST_SESSION::Why::Looped:
        return QStringLiteral("its directory tree leads back into itself");
    case DISC_LOST_SESSION::Why::PastEnd:
        return QStringLiteral("the disc ends before it");
    }
    return QString();
}

QString MiB(ULONGLONG nBytes)
{
    return QString::number(static_cast<double>(nBytes) / (1024.0 * 1024.0), 'f', 1);
}

} // namespace

QString FormatDiscCheckReport(const DISC_CHECK_RESULT& result)
{
    QStringList lines;
    const int nFiles = static_cast<int>(result.files.size());
    const double dSpeed = result.dSeconds > 0 ? static_cast<double>(result.nBytesRead) /
                                                    (1024.0 * 1024.0) / result.dSeconds
                                              : 0;
    lines << QStringLiteral("Disc check: %1 session(s), %2 file(s), %3 MiB read in %4 s (%5 MiB/s)")
                 .arg(result.nSessions)
                 .arg(nFiles)
                 .arg(MiB(result.nBytesRead))
                 .arg(result.dSeconds, 0, 'f', 1)
                 .arg(dSpeed, 0, 'f', 1);
    if (result.bDamaged)
        lines << QStringLiteral("The disc's file system is damaged; its files were read as far "
                                "as it goes.");
    if (result.bCancelled)
        lines << QStringLiteral("The check was cancelled; only the files listed were checked.");
    for (const DISC_LOST_SESSION& lost : result.lostSessions)
        lines << QStringLiteral("LOST        session %1  blocks %2-%3: %4; files only it "
                                "lists were not checked")
                     .arg(lost.nSession)
                     .arg(lost.nFirstBlock)
                     .arg(lost.nFirstBlock + std::max<DWORD>(lost.nBlocks, 1) - 1)
                     .arg(LostWhy(lost.nWhy));
    for (const DISC_CHECK_FILE& file : result.files)
    {
        if (file.nState != DiscFileState::Changed && file.nState != DiscFileState::Unreadable &&
            file.nState != DiscFileState::Repaired)
            continue;
        QString strLine = QStringLiteral("%1  session %2  %3")
                              .arg(StateWord(file.nState), -10)
                              .arg(file.nSession)
                              .arg(file.strPath);
        if (file.nState == DiscFileState::Unreadable)
            strLine += QStringLiteral("  (%1 of %2 bytes unreadable)")
                           .arg(file.nUnreadableBytes)
                           .arg(file.nSize);
        lines << strLine;
    }
    lines << QStringLiteral("Good: %1  Changed: %2  Unreadable: %3  Without MD5: %4")
                 .arg(result.Count(DiscFileState::Good))
                 .arg(result.Count(DiscFileState::Changed))
                 .arg(result.Count(DiscFileState::Unreadable))
                 .arg(result.Count(DiscFileState::NoKey));
    if (!result.recovery.empty())
        lines.back() += QStringLiteral("  Repaired: %1").arg(result.Count(DiscFileState::Repaired));
    for (const DISC_RECOVERY_SESSION& session : result.recovery)
    {
        if (!session.bUsable)
            lines << QStringLiteral("Recovery data of session %1: unreadable, nothing of the "
                                    "session can be repaired")
                         .arg(session.nSession);
        else
            lines << QStringLiteral("Recovery data of session %1: %2 sector(s) repaired, %3 lost, "
                                    "%4 of its own sectors damaged; it can lose %5 more")
                         .arg(session.nSession)
                         .arg(session.nRepaired)
                         .arg(session.nLost)
                         .arg(session.nLostFileSectors)
                         .arg(session.nMargin);
    }
    if (result.Margin() >= 0)
        lines << QStringLiteral("Margin: the disc can lose %1 more sector(s) before a file is lost")
                     .arg(result.Margin());

    if (!result.stretches.empty())
    {
        double dFastest = 0;
        for (const DISC_READ_STRETCH& stretch : result.stretches)
            dFastest = std::max(dFastest, stretch.dMiBPerSecond);
        lines << QStringLiteral("Read speed by stretch of blocks (MiB/s; SLOW marks a slow or "
                                "unreadable stretch):");
        for (const DISC_READ_STRETCH& stretch : result.stretches)
        {
            const int nBar =
                dFastest > 0 ? static_cast<int>(stretch.dMiBPerSecond / dFastest * kBarWidth + 0.5)
                             : 0;
            const QString strSpeed = stretch.bMeasured
                                         ? QString::number(stretch.dMiBPerSecond, 'f', 1)
                                         : QStringLiteral("-");
            lines << QStringLiteral("  %1 - %2 |%3| %4%5")
                         .arg(stretch.nFirstBlock, 9)
                         .arg(stretch.nFirstBlock + stretch.nBlocks - 1, 9)
                         .arg(QString(nBar, QLatin1Char('#')), -kBarWidth)
                         .arg(strSpeed, 7)
                         .arg(stretch.bSlow ? QStringLiteral("  SLOW") : QString());
        }
    }
    const int nBad = result.Count(DiscFileState::Changed) + result.Count(DiscFileState::Unreadable);
    if (result.bCancelled)
    {
        lines << QStringLiteral("Result: cancelled.");
    }
    else if (result.AllGood())
    {
        const int nRepaired = result.Count(DiscFileState::Repaired);
        lines << (nRepaired > 0
                      ? QStringLiteral("Result: every file with a recorded MD5 is good or "
                                       "repairable; %1 file(s) need their recovery data.")
                            .arg(nRepaired)
                      : QStringLiteral("Result: every file with a recorded MD5 is good."));
    }
    else
    {
        QStringList parts;
        if (nBad > 0)
            parts << QStringLiteral("%1 file(s) changed or unreadable.").arg(nBad);
        if (!result.lostSessions.empty())
            parts << QStringLiteral("%1 session(s) lost.").arg(result.lostSessions.size());
        if (result.bDamaged)
            parts << QStringLiteral("The disc's file system is damaged: files may be missing "
                                    "from the check.");
        lines << QStringLiteral("Result: ") + parts.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
