#pragma once
// The main of the benchmark programs that build widgets: quiet logs, the
// offscreen platform, a QApplication, then the benchmarks.

#include "bench_main.h"

#include <QApplication>

namespace zelmora::bench {

inline int runQuietWidgetBenchmarks(int argc, char** argv) {
  qputenv("ZELMORA_QUIET_LOG", "1");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return runBenchmarks(argc, argv);
}

}  // namespace zelmora::bench
