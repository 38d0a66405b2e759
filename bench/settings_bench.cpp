// The settings page left open on a busy terminal: what one notice of the
// state costs it when the notice changes nothing it shows (the sync passes,
// the queue, the checks of other screens), with the cards it paints per
// notice as a counter, beside one full frame of the page measured in the
// same run.

#include "bench_check_venue.h"
#include "bench_widgets_main.h"

#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace zelmora {
namespace {

// Counts the paint events of every settings card.
class CardPaints final : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && qobject_cast<ui::SettingsItem*>(watched)) ++count;
    return QObject::eventFilter(watched, event);
  }
};

struct SettingsWindow {
  bench::CheckBenchVenue venue;
  QWidget window;
  ui::SettingsPage* page;
  CardPaints paints;
  SettingsWindow() {
    // A manager with every right: the page offers all its cards.
    Json rights = Json::object();
    for (const char* right : {"checklists", "checks", "checksRemoval", "cloudExit", "courier", "courierActions", "courierAssign", "courierSelfAssign", "devices", "devicesDisable", "egais", "finance", "kassa", "kassaAdmin", "kassaDangerous", "leftovers", "mainOrdersActions", "menuRegistration", "orders", "production", "productionFinance", "realizations", "realizationsFinance", "schedule", "shiftFinance", "shipments", "shipmentsFinance", "timingControl", "transfers", "transfersFinance", "writeoffs"})
      rights[right] = true;
    zelmora::testing::signInKassaAdmin(*venue.state, rights);
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    page = new ui::SettingsPage(*venue.state, nullptr);
    layout->addWidget(page);
    window.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    for (QWidget* w : page->findChildren<ui::SettingsItem*>()) w->installEventFilter(&paints);
  }
};

// A notice that changes nothing the page shows, and the frame that follows it.
void BM_SettingsIdleNotice(benchmark::State& st) {
  SettingsWindow w;
  w.paints.count = 0;
  for (auto _ : st) {
    w.venue.state->notify();
    QCoreApplication::processEvents();  // the rebuild, then the frame
    QCoreApplication::processEvents();
  }
  st.counters["cards"] = double(w.page->findChildren<ui::SettingsItem*>().size());
  st.counters["cardPaintsPerNotice"] = double(w.paints.count) / double(std::max<int64_t>(1, st.iterations()));
}
BENCHMARK(BM_SettingsIdleNotice)->Unit(benchmark::kMillisecond);

// The reference: one full frame of the page.
void BM_SettingsFullFrame(benchmark::State& st) {
  SettingsWindow w;
  for (auto _ : st) w.window.repaint();
}
BENCHMARK(BM_SettingsFullFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) { return zelmora::bench::runQuietWidgetBenchmarks(argc, argv); }
