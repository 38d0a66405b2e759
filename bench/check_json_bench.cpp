// Reading and writing a large check: 200 lines with 10 modifier groups each,
// the shape of a busy banquet check on a modest terminal.

#include "checks_bench_check.h"
#include "records/check.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

using namespace zelmora;
using namespace zelmora::sales;

namespace {

// 200 lines of ten modifier groups, one serving.
std::shared_ptr<Check> bigCheck() {
  return bench::makeBenchCheck({QStringLiteral("demo_3f0c9e2a-1111-4222-8333-444455556666_1709636829120"), 200, 10,
                                false, true});
}

const std::string& bigCheckText() {
  static const std::string text = jsonText(bigCheck()->toJson());
  return text;
}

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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
