// How fast project.xml loads, against the fastest Expat can go over the same bytes.
//
// Usage: parser_benchmark PROJECT_XML [--benchmark_... flags]
//
// The raw Expat run does no work in its handlers, so it is the ceiling for any
// Expat-based reader; the parser is expected to keep at least half of it. Missing
// that is reported, never turned into a failure: timings depend on the machine.

#include "MapData/CMapMetadataParser.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kGoal = 0.50;
constexpr const char* kParserName = "BM_MapMetadataParser";
constexpr const char* kRawName = "BM_RawExpat";

void XMLCALL ignoreStart(void*, const XML_Char*, const XML_Char**) { }
void XMLCALL ignoreEnd(void*, const XML_Char*) { }
void XMLCALL ignoreText(void*, const XML_Char*, int) { }

void rawExpat(benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetElementHandler(parser, ignoreStart, ignoreEnd);
        XML_SetCharacterDataHandler(parser, ignoreText);
        const XML_Status status = XML_Parse(parser, bytes.data(), int(bytes.size()), XML_TRUE);
        XML_ParserFree(parser);
        if (status != XML_STATUS_OK) {
            state.SkipWithError("Expat rejected the file");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void mapMetadataParser(benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state) {
        const auto parser = plexa::CMapMetadataParser::create();
        const bool ok = parser->parseData(bytes);
        const auto& model = parser->mapMetaData();
        // A fast parse of the wrong thing is no result: stop rather than report it.
        if (!ok || !model || model->floors().size() != 4) {
            std::fprintf(stderr, "parser_benchmark: parse %s, %zu floors (expected 4): %s\n",
                ok ? "succeeded" : "failed", model ? model->floors().size() : size_t(0),
                parser->errorDescription().c_str());
            std::abort();
        }
        benchmark::DoNotOptimize(model.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// Prints the usual table and keeps each benchmark's throughput for the summary.
class RateCollector : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const auto rate = run.counters.find("bytes_per_second");
            if (rate == run.counters.end())
                continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration)
                samples_[name].push_back(rate->second.value);
            else if (run.aggregate_name == "median")
                medians_[name] = rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Bytes per second; the median when the run was repeated.
    std::optional<double> rate(const std::string& name) const
    {
        if (const auto median = medians_.find(name); median != medians_.end())
            return median->second;
        const auto found = samples_.find(name);
        if (found == samples_.end() || found->second.empty())
            return std::nullopt;
        std::vector<double> values = found->second;
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> samples_;
    std::map<std::string, double> medians_;
};

std::string mebibytesPerSecond(std::optional<double> rate)
{
    if (!rate)
        return "not run";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB/s", *rate / (1024.0 * 1024.0));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s PROJECT_XML [--benchmark_... flags]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "parser_benchmark: cannot open %s\n", argv[1]);
        return 2;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The raw run hands Expat the file in one call, whose length is an int.
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) {
        std::fprintf(stderr, "parser_benchmark: %s is empty or too large\n", argv[1]);
        return 2;
    }

    // Google Benchmark sees everything but the file name. On a shared machine single
    // runs of either side swing by a fifth, so by default both are repeated, in mixed
    // order, and compared by their medians; flags given on the command line come later
    // and win.
    char repetitions[] = "--benchmark_repetitions=5";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args { argv[0], repetitions, interleave, aggregatesOnly };
    args.insert(args.end(), argv + 2, argv + argc);
    int benchmarkArgc = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&benchmarkArgc, args.data());
    if (benchmark::ReportUnrecognizedArguments(benchmarkArgc, args.data()))
        return 2;

    benchmark::RegisterBenchmark(kRawName, rawExpat, bytes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(kParserName, mapMetadataParser, bytes)->Unit(benchmark::kMillisecond);

    RateCollector reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                 : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto parser = reporter.rate(kParserName);
    const auto raw = reporter.rate(kRawName);
    std::string verdict = "ratio n/a";
    if (parser && raw && *raw > 0) {
        // Shown rounded down, so that a ratio printed as 0.50 has met a goal of 0.50.
        const double ratio = std::floor(*parser / *raw * 100.0) / 100.0;
        char text[64];
        std::snprintf(text, sizeof text, "ratio %.2f (goal >= %.2f%s)", ratio, kGoal,
            ratio >= kGoal ? "" : ", below goal");
        verdict = text;
    }
    std::printf("parser: %s, raw expat: %s, %s\n", mebibytesPerSecond(parser).c_str(),
        mebibytesPerSecond(raw).c_str(), verdict.c_str());
    std::fflush(stdout);
    return 0;
}
