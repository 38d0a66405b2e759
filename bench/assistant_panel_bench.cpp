// A 100 kB answer streamed in 2,000 deltas into an open chat of 200 Markdown
// messages: the time the panel takes per delta (only the streaming message
// is laid out again).

#include "bench_widgets_main.h"
#include "components/assistant/assistant_panel.h"
#include "services/assistant/assistant_controller.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>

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

}  // namespace

int main(int argc, char** argv) { return bench::runQuietWidgetBenchmarks(argc, argv); }
