#pragma once
// Follows the time display of a running dialog as a user sees it: its labels are read every
// 20 ms and each change is kept with the stage the dialog was in (its headline, say). Then it
// tells whether the elapsed time counted during a stage and whether the remaining time fell
// from one tick to the next.

#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace timewatch
{

struct SHOWN_TIMES
{
    QString strStage;
    QString strElapsed;
    QString strRemaining;
    bool operator==(const SHOWN_TIMES&) const = default;
};

// "h:mm:ss" as seconds; -1 when the text is no time.
inline long long Seconds(const QString& strTime)
{
    const QStringList parts = strTime.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return -1;
    long long nSeconds = 0;
    for (const QString& strPart : parts)
    {
        bool bOk = false;
        const int nValue = strPart.toInt(&bOk);
        if (!bOk || nValue < 0)
            return -1;
        nSeconds = nSeconds * 60 + nValue;
    }
    return nSeconds;
}

class TimeDisplayWatch
{
public:
    // fnRead: what the display shows now, or nothing while no dialog is there to read.
    explicit TimeDisplayWatch(std::function<std::optional<SHOWN_TIMES>()> fnRead)
        : m_fnRead(std::move(fnRead))
    {
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this]
                         {
                             const std::optional<SHOWN_TIMES> shown = m_fnRead();
                             if (shown && (m_seen.empty() || !(m_seen.back() == *shown)))
                                 m_seen.push_back(*shown);
                         });
        m_timer.start(20);
    }

    // Every change seen, for failure messages.
    std::string Log() const
    {
        QStringList lines;
        for (const SHOWN_TIMES& shown : m_seen)
            lines << shown.strStage + QStringLiteral(": ") + shown.strElapsed +
                         QStringLiteral(" / ") + shown.strRemaining;
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    // During strStage the elapsed time rose at least nRises times and never went back, and the
    // remaining time fell on at least one of those rises. What the stage showed before its first
    // tick is what the stage before it left, and does not count.
    ::testing::AssertionResult Ticked(const QString& strStage, int nRises) const
    {
        int nRose = 0;
        bool bFell = false;
        const SHOWN_TIMES* pLast = nullptr;
        for (size_t i = 0; i < m_seen.size(); ++i)
        {
            const SHOWN_TIMES& shown = m_seen[i];
            if (shown.strStage != strStage)
                continue;
            if (!pLast && i > 0 && shown.strElapsed == m_seen[i - 1].strElapsed &&
                shown.strRemaining == m_seen[i - 1].strRemaining)
                continue;
            if (pLast)
            {
                const long long nElapsed = Seconds(shown.strElapsed);
                const long long nWas = Seconds(pLast->strElapsed);
                if (nElapsed < nWas)
                    return ::testing::AssertionFailure() << "the elapsed time went back:\n"
                                                         << Log();
                if (nElapsed > nWas)
                {
                    ++nRose;
                    bFell = bFell || Seconds(shown.strRemaining) < Seconds(pLast->strRemaining);
                }
            }
            pLast = &shown;
        }
        if (nRose < nRises || !bFell)
            return ::testing::AssertionFailure()
                   << strStage.toStdString() << ": elapsed rose " << nRose << " times (at least "
                   << nRises << " wanted), remaining " << (bFell ? "fell" : "never fell")
                   << "; seen:\n"
                   << Log();
        return ::testing::AssertionSuccess();
    }

private:
    std::function<std::optional<SHOWN_TIMES>()> m_fnRead;
    QTimer m_timer;
    std::vector<SHOWN_TIMES> m_seen;
};

} // namespace timewatch
