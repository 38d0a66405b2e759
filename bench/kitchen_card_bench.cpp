// One kitchen check card of 20 lines (three servings, two combos of three
// parts, comments and modifiers on some lines): its reconfiguration (comment
// map, rows with every record's display fields, label-job keys and their
// watches), its layout at a new width, and one paint.
//
//   bench_kitchen_card_bench

#include "bench_main.h"
#include "bench_store.h"
#include "reference_frame.h"
#include "components/kitchen_item/kitchen_item_widget.h"
#include "records/check.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "records/product_date_times_object.h"
#include "services/cloud/cloud_key_values.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

// Builds one venue on first use and measures three operations on the same card widget. The venue
// opens a store, then the state, fills one check with paired ordered lines and cooking records,
// and hands state and check to the card. The row benchmark gives the card its own check again, the
// layout benchmark only asks it for a height, and the paint benchmark renders it into an image.
// main creates the QApplication before any benchmark body can reach the venue, because widgets
// cannot exist without one.
struct KitchenCardVenue {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  std::shared_ptr<sales::Check> check;
  std::unique_ptr<ui::KitchenItemWidget> card;

  KitchenCardVenue() {
    store = bench::openStoreForState(dir.path());
    state = bench::makeStateInstance();

    check = std::make_shared<sales::Check>();
    check->checkHumanName = QStringLiteral("118");
    check->checkTechnicalName = QStringLiteral("bench-kitchen-card");
    check->tableName = QStringLiteral("12");
    check->comments = QStringLiteral("Гость с аллергией на орехи");
    // Ordered line i and record i share name, realId, serving, guest and quantity. For i = 5 both
    // have quantity 2 and serving 3; the line costs 150 and has no comment, and the record gets
    // constructor id "1" and a modifier group.
    for (int i = 0; i < 20; ++i) {
      const QString id = QStringLiteral("line-%1").arg(i);
      auto line = std::make_shared<sales::Product>();
      line->name = QStringLiteral("Блюдо %1").arg(i);
      line->realId = QStringLiteral("real-%1").arg(i);
      line->price = sales::Number(qint64(100 + i * 10));
      line->setQuantity(sales::Number(qint64(1 + i % 2)));
      line->servingNumber = sales::Number(qint64(1 + i % 3));
      line->tablePersonNumber = sales::Number(qint64(1));
      if (i % 4 == 0) line->productComments = QStringLiteral("Без лука, соус отдельно");
      check->productsOrdered.push_back(line);

      auto r = std::make_shared<sales::ProductDateTimesObject>();
      r->uniqueId = id;
      r->name = line->name;
      r->realId = line->realId;
      r->quantity = sales::Number(qint64(1 + i % 2));
      r->servingNumber = line->servingNumber;
      r->tablePersonNumber = line->tablePersonNumber;
      r->cookingTime = sales::Number(qint64(8));
      // Integer division puts records 0 to 2 under "0" and 3 to 5 under "1"; the other fourteen
      // are given no constructor id.
      if (i < 6) r->constructorId = QStringLiteral("%1").arg(i / 3);
      r->productPrintedDateTime = appClock().now().addMinutes(-i);
      if (i % 5 == 0) {
        auto group = std::make_shared<sales::Modifier>();
        group->id = QStringLiteral("group-%1").arg(i);
        for (int k = 0; k < 3; ++k) {
          auto o = std::make_shared<sales::ModifierOption>();
          o->name = QStringLiteral("Добавка %1").arg(k);
          // The applied quantities are 0, 1 and 2, so the first option of a group is listed with
          // nothing applied.
          o->appliedQuantity = sales::Number(qint64(k));
          group->options.push_back(o);
        }
        r->modifiers = {group};
      }
      check->productsDateTimes.push_back(r);
    }
    card = std::make_unique<ui::KitchenItemWidget>(*state, check);
    card->resize(360, card->heightForWidth(360));
  }
  ~KitchenCardVenue() {
    // Reverse order of construction: the card was built on *state, so it goes before the state,
    // and the state before the store.
    card.reset();
    state.reset();
    store.reset();
    store::Store::setInstance(nullptr);
  }
};

KitchenCardVenue& kitchenCardVenue() {
  // Held by a pointer that is not deleted, so no widget is destroyed during static destruction,
  // after main's QApplication has gone.
  static KitchenCardVenue* venue = new KitchenCardVenue;
  return *venue;
}

void BM_CardRowPreparation(benchmark::State& s) {
  KitchenCardVenue& v = kitchenCardVenue();
  bench::FrameRatio frames(v.card->size());
  for (auto _ : s) {
    frames.start();
    v.card->setCheck(v.check);
    frames.stop();
  }
  frames.report(s, "kitchen card row preparation");
}
BENCHMARK(BM_CardRowPreparation)->Unit(benchmark::kMicrosecond);

void BM_CardLayoutAtNewWidth(benchmark::State& s) {
  KitchenCardVenue& v = kitchenCardVenue();
  int width = 340;
  bench::FrameRatio frames(v.card->size());
  for (auto _ : s) {
    frames.start();
    // The first pass asks for 360 and the next for 340, so no two passes in a row repeat a width
    // and a height kept for the last width alone cannot answer. The card itself is not resized.
    width = width == 340 ? 360 : 340;
    benchmark::DoNotOptimize(v.card->heightForWidth(width));
    frames.stop();
  }
  frames.report(s, "kitchen card layout at a new width");
}
BENCHMARK(BM_CardLayoutAtNewWidth)->Unit(benchmark::kMicrosecond);

void BM_CardPaint(benchmark::State& s) {
  KitchenCardVenue& v = kitchenCardVenue();
  QImage target(v.card->size(), QImage::Format_ARGB32_Premultiplied);
  bench::FrameRatio frames(v.card->size());
  for (auto _ : s) {
    frames.start();
    // Clearing is part of the timed frame; without it, translucent pixels would build up over the
    // previous pass.
    target.fill(Qt::transparent);
    v.card->render(&target);
    frames.stop();
  }
  frames.report(s, "kitchen card paint");
}
BENCHMARK(BM_CardPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Has to precede the QApplication constructor, which is where Qt chooses its platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return zelmora::bench::runBenchmarks(argc, argv);
}
