// How fast project.xml loads, against the fastest Expat can go over the same bytes.
//
// Usage: parser_benchmark PROJECT_XML [--benchmark_... flags]
//
// The raw Expat run does no work in its handlers, so it is the ceiling for any
// Expat-based reader; the parser is expected to keep at least half of it. Missing
// that is reported, never turned into a failure: timings depend on the machine.

#include "BenchmarkSupport.h"
#include "MapData/CMapMetadataParser.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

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

    if (!plexa::bench::initialize(argc, argv, 1))
        return 2;

    benchmark::RegisterBenchmark(kRawName, rawExpat, bytes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(kParserName, mapMetadataParser, bytes)->Unit(benchmark::kMillisecond);

    plexa::bench::MedianCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto parser = reporter.median(kParserName, "bytes_per_second");
    const auto raw = reporter.median(kRawName, "bytes_per_second");
    const std::optional<double> ratio = parser && raw ? std::optional(*parser / *raw) : std::nullopt;
    std::printf("parser: %s, raw expat: %s, %s\n", mebibytesPerSecond(parser).c_str(),
        mebibytesPerSecond(raw).c_str(), plexa::bench::verdict(ratio, kGoal).c_str());
    std::fflush(stdout);
    return 0;
}
