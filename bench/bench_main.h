#pragma once
// The main of the benchmark programs: runs the benchmarks the command line
// selects, then prints the figures noted in reference frames (if any).

#include "frame_summary.h"
#include "utils/memory_allocator.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace zelmora::bench {

inline int runBenchmarks(int argc, char** argv) {
  tuneMemoryAllocator();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printFrameSummary();
  return 0;
}

// A venue the program's benchmarks share, made at first use. One that holds
// widgets is let go (`release`) before the QApplication ends.
template <typename Venue>
class SharedVenue {
 public:
  static Venue& get() {
    auto& venue = slot();
    if (!venue) venue = std::make_unique<Venue>();
    return *venue;
  }
  static void release() { slot().reset(); }

 private:
  static std::unique_ptr<Venue>& slot() {
    static std::unique_ptr<Venue> venue;
    return venue;
  }
};

}  // namespace zelmora::bench
