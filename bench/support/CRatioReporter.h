#pragma once
// The console report of a benchmark program that prints ratios after the runs: it keeps each
// benchmark's real time per iteration.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    CRatioReporter();

    void ReportRuns(const std::vector<Run>& runs) override;
    // The real time per iteration of the named run ("Name/real_time"): the mean with
    // repetitions, else its single run; 0 when it did not run or failed.
    double Time(const std::string& strName) const;

private:
    std::map<std::string, double> m_times;
    std::map<std::string, double> m_means;
};
