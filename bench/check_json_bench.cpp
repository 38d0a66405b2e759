// Reading and writing a large check: 200 lines with 10 modifier groups each,
// the shape of a busy banquet check on a modest terminal.

#include "bench_main.h"
#include "checks_bench_check.h"
#include "records/check.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

using namespace zelmora;
using namespace zelmora::sales;

namespace {

using bench::bigCheckText;

void BM_CheckRead(benchmark::State& state) {
  const std::string& text = bigCheckText();
  for (auto _ : state) {
    const Json j = parseJson(text);
    auto check = Check::fromJson(j, QStringLiteral("65f0a1b2c3"));
    benchmark::DoNotOptimize(check);
  }
  state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
}
BENCHMARK(BM_CheckRead)->Unit(benchmark::kMillisecond);

// The text alone, read into ordered values (and let go).
void BM_CheckParse(benchmark::State& state) {
  const std::string& text = bigCheckText();
  for (auto _ : state) benchmark::DoNotOptimize(parseJson(text));
  state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
}
BENCHMARK(BM_CheckParse)->Unit(benchmark::kMillisecond);

// The same text through the JSON library's own ordered parser, the reader's
// yardstick.
void BM_CheckParseWithLibrary(benchmark::State& state) {
  const std::string& text = bigCheckText();
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
  state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
}
BENCHMARK(BM_CheckParseWithLibrary)->Unit(benchmark::kMillisecond);

// The records alone, from an already parsed value.
void BM_CheckFromParsedJson(benchmark::State& state) {
  const Json j = parseJson(bigCheckText());
  for (auto _ : state) {
    auto check = Check::fromJson(j, QStringLiteral("65f0a1b2c3"));
    benchmark::DoNotOptimize(check);
  }
}
BENCHMARK(BM_CheckFromParsedJson)->Unit(benchmark::kMillisecond);

void BM_CheckWrite(benchmark::State& state) {
  const auto check = Check::fromJson(parseJson(bigCheckText()), QStringLiteral("65f0a1b2c3"));
  for (auto _ : state) {
    std::string text = jsonText(check->toJson());
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(qint64(state.iterations()) * qint64(bigCheckText().size()));
}
BENCHMARK(BM_CheckWrite)->Unit(benchmark::kMillisecond);

void BM_CheckCopy(benchmark::State& state) {
  const auto check = Check::fromJson(parseJson(bigCheckText()), QStringLiteral("65f0a1b2c3"));
  for (auto _ : state) {
    auto copy = check->makeCopy();
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CheckCopy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zelmora::bench::runBenchmarks(argc, argv); }
