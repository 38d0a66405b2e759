#pragma once
// The main of the benchmark programs: runs the benchmarks the command line selects.

#include "utils/memory_arenas.h"

#include <benchmark/benchmark.h>

namespace zelmora::bench {

inline int runBenchmarks(int argc, char** argv) {
  useOneMemoryArena();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace zelmora::bench
