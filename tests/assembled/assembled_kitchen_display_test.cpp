// The assembled terminal's kitchen display: signed in by touch, a borscht sold
// at a table and sent to the kitchen, the kitchen tab opened; while full passes
// run a second check reaches the kitchen behind the first. The first card stays
// the same widget at the same place through the passes and the arrival, and a
// press held across a pass finishes the line under the finger on that card only.

#include "assembled/assembled_terminal.h"

#include "components/kitchen_grid/kitchen_grid.h"
#include "components/kitchen_item/kitchen_card_rows.h"
#include "components/kitchen_item/kitchen_item_widget.h"
#include "records/check.h"
#include "records/product_date_times_object.h"

#include <QTest>

namespace zelmora::testing {
namespace {

constexpr const char* kKitchen = "KitchenDisplay.DISABLED_CardsHoldStillWhilePassesRun";

class KitchenDisplay : public TouchTerminal {
 protected:
  ui::KitchenGrid* grid() const { return qobject_cast<ui::KitchenGrid*>(_finger->byName(QStringLiteral("kitchenGrid"))); }
  static AppStateModel& model() { return *AppStateModel::instance(); }
  int fullPasses() const { return AppStateModel::instance() ? model().syncPassCounts().full : 0; }
  // Until `n` more full passes have ended (each wakes every listener), at most `seconds`.
  bool passesRun(int n, int seconds) {
    const int from = fullPasses();
    return waitFor([&] { return fullPasses() >= from + n && !model().fullSyncRunning(); }, seconds);
  }
  static bool finished(const QString& check) {
    const auto c = model().getLocalCheckByTechnicalName(check);
    if (!c) return false;
    for (const auto& line : c->productsDateTimes)
      if (line && !ui::kitchen_card::isFinished(*line)) return false;
    return !c->productsDateTimes.empty();
  }
};

TEST_F(KitchenDisplay, DISABLED_CardsHoldStillWhilePassesRun) {
  ASSERT_TRUE(signIn()) << screen();
  // A borscht at table 1, sent to the kitchen as a waiter sends it.
  ASSERT_TRUE(tapTab(QStringLiteral("Касса"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tableMode"))) << screen();
  ASSERT_TRUE(openShiftsAt(QStringLiteral("guestTable_demo-table-1"))) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("openCheckButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("checkSelector"))) << screen();
  ASSERT_TRUE(tapTile(QStringLiteral("Супы"))) << screen();
  ASSERT_TRUE(tapTile(QStringLiteral("Борщ с говядиной"))) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("confirmLineButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return footerTotal().contains(QStringLiteral("390")); })) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("sendToKitchenButton"))) << screen();
  QString first;
  ASSERT_TRUE(waitFor([&] {
    for (const auto& c : model().getLocalChecks())
      if (c && c->sentToKitchenDateTime && !c->productsDateTimes.empty()) first = c->checkTechnicalName;
    return !first.isEmpty();
  }, 30)) << screen();

  ASSERT_TRUE(tapTab(QStringLiteral("Раздача"))) << screen();
  QPointer<ui::KitchenItemWidget> card;
  ASSERT_TRUE(waitFor([&] {
    ui::KitchenGrid* g = grid();
    card = g ? g->card(first) : nullptr;
    return card && card->isVisible() && !card->hits().empty();
  }, 30)) << screen();
  pumpEvents(_still);
  shot(QStringLiteral("kitchen"));
  const QPoint place = card->mapTo(_window.get(), QPoint(0, 0));

  // A check sent a minute before the first reaches the kitchen late: its card goes behind the first.
  const auto sent = model().getLocalCheckByTechnicalName(first);
  ASSERT_TRUE(sent);
  auto late = sent->makeCopy();
  const QString second = first + QStringLiteral("-late");
  late->checkTechnicalName = second;
  late->id.reset();
  for (auto& line : late->productsDateTimes) {
    if (!line) continue;
    if (line->productPrintedDateTime) line->productPrintedDateTime = line->productPrintedDateTime->addSeconds(-60);
    line->productFinishedDateTime.reset();
  }
  if (late->sentToKitchenDateTime) late->sentToKitchenDateTime = late->sentToKitchenDateTime->addSeconds(-60);
  if (late->kitchenSortDateTime) late->kitchenSortDateTime = late->kitchenSortDateTime->addSeconds(-60);
  if (late->createdDateTime) late->createdDateTime = late->createdDateTime->addSeconds(-60);
  runVoidTask(model().updateInLocalChecks(late));

  QPointer<ui::KitchenItemWidget> behind;
  ASSERT_TRUE(waitFor([&] {
    ui::KitchenGrid* g = grid();
    behind = g ? g->card(second) : nullptr;
    return behind && behind->isVisible();
  }, 30)) << screen();
  ASSERT_TRUE(passesRun(2, 60)) << "no full pass ended";
  ui::KitchenGrid* g = grid();
  ASSERT_TRUE(g) << screen();
  EXPECT_EQ(g->card(first), card.data()) << "the first card was made again";
  ASSERT_TRUE(card);
  EXPECT_EQ(card->mapTo(_window.get(), QPoint(0, 0)), place) << "the first card moved";
  EXPECT_EQ(g->card(second), behind.data()) << "the late card was made again";
  shot(QStringLiteral("kitchen-after-passes"));

  // A finger on the first card's line while a notice of every area (as a pass's end sends) is
  // answered: the card stays under it, and the release finishes that line.
  const auto hits = card->hits();
  auto line = std::find_if(hits.begin(), hits.end(), [](const auto& h) { return h.kind == ui::KitchenItemWidget::HitKind::line; });
  ASSERT_NE(line, hits.end());
  const QPoint at = card->mapTo(_window.get(), line->rect.center());
  QPointer<QWidget> pressed = _window->childAt(at);
  ASSERT_EQ(pressed.data(), card.data());
  const int builds = g->gridBuildCount();
  QTest::mousePress(pressed, Qt::LeftButton, {}, pressed->mapFrom(_window.get(), at));
  model().notify();
  // Not a fixed wait: the grid's answer to the notice, well inside a long press.
  ASSERT_TRUE(waitUntil([&] { return grid() && grid()->gridBuildCount() > builds; }, std::chrono::milliseconds(400)))
      << "the grid did not answer the notice";
  ASSERT_EQ(grid()->card(first), card.data()) << "the pressed card was made again";
  ASSERT_EQ(_window->childAt(at), card.data()) << "the pressed card moved from under the finger";
  QTest::mouseRelease(pressed, Qt::LeftButton, {}, pressed->mapFrom(_window.get(), at), 40);
  EXPECT_TRUE(waitFor([&] { return finished(first); }, 20)) << "the tapped line was not finished";
  pumpEvents(std::chrono::milliseconds(500));
  EXPECT_FALSE(finished(second)) << "the tap finished the other card's line";
  shot(QStringLiteral("kitchen-finished"));
  // Alive at the end: the window still answers.
  EXPECT_TRUE(_window->isVisible());
  EXPECT_TRUE(grid() != nullptr);
}

}  // namespace

TEST(AssembledTerminal, KitchenDisplayInRussian) { runInChild(kKitchen, "ru", "ru_RU.UTF-8", "127.0.0.100"); }
TEST(AssembledTerminal, KitchenDisplayInEnglish) { runInChild(kKitchen, "en", "C.UTF-8", "127.0.0.101"); }

}  // namespace zelmora::testing
