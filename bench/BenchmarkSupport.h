#pragma once

// What the benchmark programs share: default flags for a noisy machine, and a reporter
// that keeps each benchmark's median figures for the summary line printed after the
// table, beside the figure it is measured against.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace plexa::bench {

// Hands Google Benchmark the flags after the program's own `skip` arguments. On a
// shared machine single runs swing by a fifth, so by default every benchmark is
// repeated, in mixed order, and compared by medians; flags given on the command line
// come later and win. False on a flag it does not know.
inline bool initialize(int argc, char** argv, int skip)
{
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    static std::vector<char*> args;
    args = {argv[0], repetitions, interleave, aggregatesOnly};
    args.insert(args.end(), argv + 1 + skip, argv + argc);
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

// Prints the usual table and keeps, per benchmark, the median of a counter
// ("bytes_per_second", "items_per_second") or of the real time per iteration (seconds).
class MedianCollector : public benchmark::ConsoleReporter {
public:
    MedianCollector()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // Repeated runs arrive as aggregates only; of those the median is the figure.
            Figures* figures = &samples_;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name != "median")
                    continue;
                figures = &medians_;
            }
            auto& samples = (*figures)[run.run_name.function_name];
            samples["seconds"].push_back(run.GetAdjustedRealTime() / multiplier(run.time_unit));
            for (const auto& [name, counter] : run.counters)
                samples[name].push_back(counter.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::optional<double> median(const std::string& benchmark, const std::string& figure) const
    {
        auto found = medians_.find(benchmark);
        if (found == medians_.end())
            found = samples_.find(benchmark);
        else if (found->second.count(figure))
            return found->second.at(figure).front();
        if (found == samples_.end() || !found->second.count(figure))
            return std::nullopt;
        std::vector<double> values = found->second.at(figure);
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

private:
    static double multiplier(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return 1e9;
        case benchmark::kMicrosecond: return 1e6;
        case benchmark::kMillisecond: return 1e3;
        default: return 1;
        }
    }

    using Figures = std::map<std::string, std::map<std::string, std::vector<double>>>;
    Figures samples_;
    Figures medians_;
};

// "ratio 0.93 (goal >= 0.80)", rounded down so that a printed ratio that equals the
// goal has met it; "below goal" when it has not. Never a failure: timings depend on
// the machine.
inline std::string verdict(std::optional<double> ratio, double goal)
{
    if (!ratio || !std::isfinite(*ratio))
        return "ratio n/a";
    const double shown = std::floor(*ratio * 100.0) / 100.0;
    char text[64];
    std::snprintf(text, sizeof text, "ratio %.2f (goal >= %.2f%s)", shown, goal, shown >= goal ? "" : ", below goal");
    return text;
}

} // namespace plexa::bench
