// A 100 kB answer streamed in 2,000 deltas into an open chat of 200 Markdown
// messages: the time the panel takes per delta (only the streaming message
// is laid out again).
//
// One message's text streamed in pieces of 40 characters, for answers of 10k,
// 40k and 150k characters of each shape (one long line, lines without blank
// lines, a bullet list, 60-row tables, code blocks, paragraphs, a mix of
// them all, and a numbered list): the thread's CPU time per piece (mean, the last 50 and the
// worst; the worst wall time too), the heap held after streaming (mallinfo2,
// the view alive) and, measured in the same run, laying the whole answer out
// once, a reference frame (reference_frame.h) and the ratios to both. A 150k
// answer is laid out at once up to its last 2,000 characters, which are then
// streamed (its heap figure is of that path).

#include "bench_widgets_main.h"
#include "reference_frame.h"
#include "components/assistant/assistant_message_text.h"
#include "components/assistant/assistant_panel.h"
#include "utils/clock.h"
#include "services/assistant/assistant_controller.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QTextDocument>

#include <malloc.h>

#include <algorithm>
#include <chrono>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

void BM_PanelStreamedDelta(benchmark::State& state) {
  // No request leaves: the controller is never asked to load.
  assistant::AssistantController controller(
      std::make_unique<assistant::AssistantRepository>(QStringLiteral("zm1"), QStringLiteral("127.0.0.1:9"),
                                                       QStringLiteral("t")),
      nullptr, nullptr);
  for (int i = 0; i < 200; ++i) {
    controller.messages.push_back(Json{{"id", "m" + std::to_string(i)},
                                       {"role", i % 2 ? "assistant" : "user"},
                                       {"content", "## Шаг " + std::to_string(i) +
                                                       "\n\nОткройте **Смену** и `report`.\n\n| a | b |\n|---|---|\n| 1 | 2 |"},
                                       {"status", "complete"},
                                       {"position", i + 1}});
  }
  controller.messages.push_back(Json{{"id", "answer"}, {"role", "assistant"}, {"content", ""}, {"status", "streaming"}});
  ui::AssistantPanel panel(&controller, nullptr);
  panel.resize(600, 480);
  panel.show();
  controller.changed();
  QCoreApplication::processEvents();
  const std::string piece(50, 'x');  // 2,000 deltas of 50 bytes: 100 kB
  std::string content;
  int deltas = 0;
  for (auto _ : state) {
    content += deltas % 20 == 19 ? std::string("\n\n") : piece.substr(0, 10) + " ";
    content += piece;
    controller.messages.back()["content"] = content;
    controller.changed();
    QCoreApplication::processEvents();
    if (++deltas == 2000) {
      state.PauseTiming();
      content.clear();
      deltas = 0;
      state.ResumeTiming();
    }
  }
  state.counters["per_delta"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate |
                                                                                   benchmark::Counter::kInvert);
  controller.dispose();
}
BENCHMARK(BM_PanelStreamedDelta)->Iterations(2000)->Unit(benchmark::kMillisecond);

enum Shape { LongLine, Lines, Bullets, Table, Code, Paragraphs, Mixed, Numbered };

QString answerOfShape(int shape, int size) {
  const QString words = QStringLiteral("Откройте смену и нажмите **Открыть**, затем `report` and check the totals ");
  QString out;
  int n = 0;
  while (out.size() < size) {
    ++n;
    switch (shape) {
      case LongLine: out += words + QStringLiteral("*part %1* ").arg(n); break;
      case Lines: out += words + QStringLiteral("line %1\n").arg(n); break;
      case Bullets: out += QStringLiteral("- ") + words + QStringLiteral("item %1\n").arg(n); break;
      case Table:
        if (n % 61 == 1) out += QStringLiteral("Итоги смен:\n\n| Смена | Сумма | Заметка |\n|:---|---:|---|\n");
        out += QStringLiteral("| %1 | %2 ₽ | **ok** `x%1` and a few more words |\n").arg(n).arg(n * 100);
        if (n % 61 == 0) out += QStringLiteral("\n");
        break;
      case Numbered: out += QStringLiteral("%1. ").arg(n) + words + u'\n'; break;
      case Code:
        if (n % 200 == 1) out += QStringLiteral("Run:\n\n```sh\n");
        out += QStringLiteral("report --day %1 --all   # the totals of the day\n").arg(n);
        if (n % 200 == 0) out += QStringLiteral("```\n\n");
        break;
      case Mixed:
        // Per 10k: a heading, paragraphs, a 60-row table, a 40-item list, 40 lines of code.
        switch (n % 6) {
          case 1: out += QStringLiteral("## Шаг %1\n\n").arg(n) + words + words + QStringLiteral("\n\n"); break;
          case 2:
            out += QStringLiteral("| Чек | Сумма | Заметка |\n|:---|---:|---|\n");
            for (int row = 1; row <= 60; ++row) {
              out += QStringLiteral("| %1 | %2 ₽ | **ok** `x%1` and a few more words |\n").arg(row).arg(row * 100);
            }
            out += u'\n';
            break;
          case 3:
            for (int item = 1; item <= 40; ++item) out += QStringLiteral("- ") + words + QStringLiteral("item %1\n").arg(item);
            out += u'\n';
            break;
          case 4:
            out += QStringLiteral("```sh\n");
            for (int line = 1; line <= 40; ++line) out += QStringLiteral("report --day %1 --all   # totals\n").arg(line);
            out += QStringLiteral("```\n\n");
            break;
          default: out += words + words + words + QStringLiteral("\n\n"); break;
        }
        break;
      default: out += words + words + QStringLiteral("paragraph %1.\n\n").arg(n); break;
    }
  }
  return out.left(size);
}

// Bytes the heap hands out, the blocks it maps apart (a document's text buffer) included.
size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_MessageTextStreamed(benchmark::State& state) {
  const int shape = int(state.range(0));
  const int size = int(state.range(1));
  const QString content = answerOfShape(shape, size);
  FakeClock clock;  // every piece renders: the gap between deltas is always over
  setClock(&clock);
  constexpr int piece = 40;
  for (auto _ : state) {
    // The reference: the whole answer laid out once.
    const size_t heapBefore = heapInUse();
    auto start = std::chrono::steady_clock::now();
    double onceMs = 0;
    size_t onceHeap = 0;
    {
      const qint64 cpuFrom = bench::threadCpuNs();
      ui::AssistantMessageText once(content);
      once.resize(560, 10);
      once.setContent(content);
      onceMs = double(bench::threadCpuNs() - cpuFrom) / 1e6;
      onceHeap = heapInUse() - heapBefore;
    }
    const size_t streamBefore = heapInUse();
    std::vector<double> pieces;
    double worstWall = 0;
    int undoSteps = 0;
    size_t streamHeap = 0;
    {
      ui::AssistantMessageText streamed;
      streamed.resize(560, 10);
      qsizetype at = 0;
      if (size > 40000) {
        at = content.size() - 2000;
        streamed.setContent(content.left(at));
        clock.advanceMs(100);
      }
      for (; at < content.size();) {
        at = std::min<qsizetype>(at + piece, content.size());
        const QString part = content.left(at);
        start = std::chrono::steady_clock::now();
        const qint64 cpuFrom = bench::threadCpuNs();
        streamed.setContent(part);
        pieces.push_back(double(bench::threadCpuNs() - cpuFrom) / 1e6);
        worstWall = std::max(worstWall, msSince(start));
        clock.advanceMs(100);
      }
      undoSteps = streamed.document()->availableUndoSteps();
      streamHeap = heapInUse() - streamBefore;
    }
    double total = 0;
    for (double ms : pieces) total += ms;
    const size_t last = std::min<size_t>(50, pieces.size());
    double lastTotal = 0;
    for (size_t i = pieces.size() - last; i < pieces.size(); ++i) lastTotal += pieces[i];
    const double mean = total / double(pieces.size());
    state.SetIterationTime(total / 1000.0);
    const double worst = *std::max_element(pieces.begin(), pieces.end());
    state.counters["piece_ms"] = mean;
    state.counters["last50_ms"] = lastTotal / double(last);
    state.counters["worst_ms"] = worst;
    state.counters["worst_wall_ms"] = worstWall;
    // A frame of the message's width and a panel's height, measured now: the machine's load drifts.
    const double frameMs = bench::referenceFrameMs(QSize(560, 800));
    state.counters["ref_frame_ms"] = frameMs;
    state.counters["piece_frames"] = mean / frameMs;
    state.counters["worst_frames"] = worst / frameMs;
    state.counters["once_ms"] = onceMs;
    state.counters["piece_per_once"] = mean / onceMs;
    state.counters["stream_per_once"] = size > 40000 ? 0 : total / onceMs;
    state.counters["heap_MB"] = double(streamHeap) / 1e6;
    state.counters["once_heap_MB"] = double(onceHeap) / 1e6;
    state.counters["undo_steps"] = undoSteps;
  }
  setClock(nullptr);
}
BENCHMARK(BM_MessageTextStreamed)
    ->ArgNames({"shape", "chars"})
    ->ArgsProduct({{LongLine, Lines, Bullets, Table, Code, Paragraphs, Mixed, Numbered}, {10000, 20000, 40000, 150000}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runQuietWidgetBenchmarks(argc, argv); }
