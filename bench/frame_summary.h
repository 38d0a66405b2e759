#pragma once
// The figures of a program's screen benchmarks in reference frames, noted as
// they run and printed at the end (by runBenchmarks): each figure's mean CPU
// time beside the reference frame of its own run, and for a list measured at
// 1x, 4x and 16x its size, the growth in frames from 1x.

#include <cstdio>
#include <map>
#include <string>

namespace zelmora::bench {

struct FrameFigure {
  double ms = 0;           // the mean CPU time of the measured part
  double referenceMs = 0;  // the reference frame of the same run
  double frames() const { return referenceMs > 0 ? ms / referenceMs : 0; }
};

// By figure, then by growth (1, 4, 16).
inline std::map<std::string, std::map<int, FrameFigure>>& frameFigures() {
  static std::map<std::string, std::map<int, FrameFigure>> all;
  return all;
}

inline void noteFrameFigure(const std::string& figure, int growth, double ms, double referenceMs) {
  frameFigures()[figure][growth] = FrameFigure{ms, referenceMs};
}

inline void printFrameSummary() {
  const auto& all = frameFigures();
  if (all.empty()) return;
  std::printf("\nCPU of the UI thread in reference frames (a bare widget of the screen's size painted the same way, "
              "measured in the same run; the frames read on any machine, the ms do not):\n");
  for (const auto& [figure, byGrowth] : all)
    for (const auto& [growth, f] : byGrowth)
      std::printf("  %-44s %3dx %10.3f ms  ref %7.3f ms  %8.2f frames\n", figure.c_str(), growth, f.ms, f.referenceMs,
                  f.frames());
  bool header = false;
  for (const auto& [figure, byGrowth] : all) {
    const auto one = byGrowth.find(1);
    if (byGrowth.size() < 2 || one == byGrowth.end() || one->second.frames() <= 0) continue;
    if (!header) std::printf("growth from 1x, in frames:\n");
    header = true;
    std::printf("  %-44s", figure.c_str());
    for (const auto& [growth, f] : byGrowth)
      if (growth != 1) std::printf("  %dx: %6.2fx", growth, f.frames() / one->second.frames());
    std::printf("\n");
  }
  std::fflush(stdout);
}

}  // namespace zelmora::bench
