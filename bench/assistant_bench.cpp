// The assistant's streamed answer as the reader takes it: 100 kB of events
// cut into random pieces (inside characters, between CR and LF), and the
// merge of a poll into an open chat of 500 messages.

#include "bench_main.h"
#include "services/assistant/assistant_controller.h"
#include "services/assistant/assistant_event_reader.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <random>

using namespace zelmora;
using namespace zelmora::assistant;

namespace {

struct Stream {
  QByteArray bytes;
  std::vector<int> cuts;
  int deltas = 0;
};

// About 100 kB of deltas of mixed Cyrillic, Latin and emoji text, CR LF line ends.
Stream answerStream() {
  Stream s;
  s.bytes = "data: {\"type\":\"started\",\"messageId\":\"m1\",\"userId\":\"u1\"}\r\n\r\n";
  const QString pieces[] = {QStringLiteral("Откройте вкладку «Смена» "), QStringLiteral("and tap **Open**. "),
                            QStringLiteral("Готово 🙂 "), QStringLiteral("| a | b |\n|---|---|\n")};
  while (s.bytes.size() < 100 * 1024) {
    const Json event{{"type", "delta"}, {"text", u8(pieces[s.deltas % 4])}};
    s.bytes += "data: " + QByteArray::fromStdString(event.dump()) + "\r\n\r\n";
    ++s.deltas;
  }
  s.bytes += "data: {\"type\":\"done\"}\r\n\r\n";
  std::mt19937 random(91);
  for (int at = 0; at < s.bytes.size();) {
    at += 1 + int(random() % 1500);  // the sizes a TLS link delivers, and smaller
    if (at < s.bytes.size()) s.cuts.push_back(at);
  }
  return s;
}

void BM_StreamedAnswer(benchmark::State& state) {
  static const Stream stream = answerStream();
  size_t events = 0;
  for (auto _ : state) {
    AssistantEventReader reader;
    const AssistantEventReader::Sink sink = [&events](Json&& e) {
      ++events;
      benchmark::DoNotOptimize(e);
      return true;
    };
    int from = 0;
    for (int cut : stream.cuts) {
      reader.feed(stream.bytes.mid(from, cut - from), sink);
      from = cut;
    }
    reader.feed(stream.bytes.mid(from), sink);
    reader.finish(sink);
  }
  state.SetBytesProcessed(qint64(state.iterations()) * stream.bytes.size());
  state.counters["deltas"] = stream.deltas;
  state.counters["per_delta"] = benchmark::Counter(double(state.iterations()) * stream.deltas,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(events);
}
BENCHMARK(BM_StreamedAnswer)->Unit(benchmark::kMillisecond);

std::vector<Json> messages(int from, int count) {
  std::vector<Json> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(Json{{"id", "m" + std::to_string(from + i)},
                       {"role", i % 2 ? "assistant" : "user"},
                       {"content", "Сообщение с **Markdown** и таблицей | a | b |"},
                       {"status", "complete"},
                       {"attachments", Json::array()},
                       {"position", from + i}});
  }
  return out;
}

// 500 messages held, a poll of the newest 20 (the last 19 known, one new).
void BM_PollMerge500(benchmark::State& state) {
  const std::vector<Json> held = messages(1, 500);
  const std::vector<Json> page = messages(482, 20);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Json> h = held;
    std::vector<Json> p = page;
    state.ResumeTiming();
    auto merged = mergePolledMessages(std::move(h), std::move(p));
    benchmark::DoNotOptimize(merged);
    state.PauseTiming();
    merged.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PollMerge500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
