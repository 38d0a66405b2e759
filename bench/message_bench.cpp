// The translation of system messages as screens call it: once per row of a
// list or dialog. Fixed texts hit a table; a long device error text runs
// through every template, so its cost must grow no faster than the text.

#include "bench_main.h"
#include "l10n/app_localizations.h"
#include "l10n/terminal_messages.h"

#include <QString>

#include <benchmark/benchmark.h>

using namespace zelmora::l10n;

namespace {

const AppLocalizations& english() {
  static const AppLocalizationsEn catalog;
  return catalog;
}

// A device error text of about `kb` kilobytes of UTF-16: many lines that look
// like the literal pieces of templates without completing any of them.
QString deviceError(int kb) {
  const QString line = QStringLiteral("Ошибка ФН: код 0x1F, ответ ККТ: нет связи с фискальным накопителем, повторите");
  QString text;
  while (text.size() * 2 < kb * 1024) text += line + QLatin1Char('\n');
  return text;
}

void BM_Mix(benchmark::State& state) {
  const QString texts[] = {
      QStringLiteral("Да"),                                                // exact row
      QStringLiteral("ЮР. ЛИЦО"),                                          // upper-case row
      QStringLiteral("При печати фискального чека произошла ошибка: нет бумаги. "
                     "Сообщите о ней администратору."),                    // an early template
      QStringLiteral("к столу 5"),                                         // the last template
      QStringLiteral("Совсем неизвестный текст без шаблона"),              // miss
  };
  for (auto _ : state)
    for (const QString& t : texts) benchmark::DoNotOptimize(localizeTerminalMessage(english(), t));
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_Mix);

void BM_DeviceErrorText(benchmark::State& state) {
  const int kb = int(state.range(0));
  const QString text = deviceError(kb);
  for (auto _ : state) benchmark::DoNotOptimize(localizeTerminalMessage(english(), text));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
  // Time per kilobyte: flat across sizes when the cost is linear.
  state.counters["per_kB"] =
      benchmark::Counter(double(state.iterations()) * kb, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DeviceErrorText)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// A long error text that a template takes whole (its error ends the text).
void BM_DeviceErrorInTemplate(benchmark::State& state) {
  const QString text = QStringLiteral("При печати фискального чека произошла ошибка: ") + deviceError(10);
  for (auto _ : state) benchmark::DoNotOptimize(localizeTerminalMessage(english(), text));
}
BENCHMARK(BM_DeviceErrorInTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return zelmora::bench::runBenchmarks(argc, argv); }
