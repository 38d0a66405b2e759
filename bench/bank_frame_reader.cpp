// The Sber frame reader over long streams: a frame fed one byte at a time,
// and many replies arriving in one chunk, read out one by one. Both grow
// linearly with the stream (compare the per-byte times across the sizes).

#include "services/bank/sber_frame_reader.h"
#include "bench_main.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

using namespace zelmora;

namespace {

QByteArray benchFrame(int fieldBytes) {
  const int n = fieldBytes + 2;
  return QByteArray(1, char(n >> 8)) + QByteArray(1, char(n & 0xFF)) + QByteArray("\x97\xF2", 2) +
         QByteArray(fieldBytes, 'x');
}

// Nothing here waits: every read finds its bytes already buffered.
QByteArray readNow(bank::SberFrameReader& reader) {
  QByteArray out;
  auto task = [&]() -> QCoro::Task<void> { out = co_await reader.readFrame(); }();
  return out;
}

void FrameFedByteByByte(benchmark::State& state) {
  const QByteArray frame = benchFrame(int(state.range(0)));
  for (auto _ : state) {
    bank::SberFrameReader reader;
    for (char c : frame) reader.feed(QByteArray(1, c));
    benchmark::DoNotOptimize(readNow(reader));
  }
  state.SetBytesProcessed(state.iterations() * frame.size());
}
BENCHMARK(FrameFedByteByByte)->Arg(1000)->Arg(10000)->Arg(60000);

void ManyRepliesInOneChunk(benchmark::State& state) {
  const QByteArray one = benchFrame(30);
  QByteArray chunk;
  for (int i = 0; i < state.range(0); ++i) chunk += one;
  for (auto _ : state) {
    bank::SberFrameReader reader;
    reader.feed(chunk);
    for (int i = 0; i < state.range(0); ++i) benchmark::DoNotOptimize(readNow(reader));
  }
  state.SetBytesProcessed(state.iterations() * chunk.size());
}
BENCHMARK(ManyRepliesInOneChunk)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return bench::runBenchmarks(argc, argv);
}
