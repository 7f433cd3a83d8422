/*
 * Records the adjusted real time of successful runs by name on their way to the console output, so
 * that ratios can be looked up afterwards.
 */
#include "CRatioReporter.h"

#include <unistd.h>

CRatioReporter::CRatioReporter() : ConsoleReporter(::isatty(1) ? OO_ColorTabular : OO_Tabular) {}

void CRatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    // With repetitions the mean stands for the benchmark, else its single run.
    for (const Run& run : runs)
    {
        // A failed run leaves no entry, which is why Time gives 0 for it.
        if (run.error_occurred)
            continue;
        const std::string strName = run.run_name.str();
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean")
            m_means[strName] = run.GetAdjustedRealTime();
        else if (run.run_type == Run::RT_Iteration)
            m_times[strName] = run.GetAdjustedRealTime();
    }
    // The base class gets the full list, failed runs included, so they are still printed.
    ConsoleReporter::ReportRuns(runs);
}

double CRatioReporter::Time(const std::string& strName) const
{
    // The mean is looked up first because repeated runs also leave an entry in m_times, that of
    // the latest repetition.
    if (const auto it = m_means.find(strName); it != m_means.end())
        return it->second;
    const auto it = m_times.find(strName);
    return it == m_times.end() ? 0.0 : it->second;
}
