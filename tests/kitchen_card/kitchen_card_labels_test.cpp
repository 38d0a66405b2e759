// The card's finishing against a label venue: a tap on a labelled line with a
// sticker printer sweeps, finishes the line and opens the label sheet that
// prints on the TSPL stand-in; a line whose cooking place has no sticker
// printer opens nothing and offers no retry; a failed printer leaves the
// retry button, which goes once the stored job is complete. With a staff
// member signed in taps finish nothing. Screenshots of cards, light and dark.

#include "label_jobs/label_jobs_fixture.h"

#include "components/kitchen_item/kitchen_item_hooks.h"
#include "components/kitchen_item/kitchen_item_widget.h"
#include "components/kitchen_item/kitchen_item_widget_state.h"
#include "screens/kitchen/kitchen_item_hooks.h"
#include "screens/check_editor/check_comment.h"
#include "screens/labels/product_labels_sheet.h"
#include "screens/order_menu/product_page.h"
#include "screens/labels/state_label_jobs.h"
#include "services/labels/product_labels.h"
#include "services/store/box.h"
#include "support/fake_clock_drive.h"
#include "support/screenshot.h"

#include <QHBoxLayout>
#include <QTest>

#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

using ui::KitchenItemWidget;

class KitchenCardLabelsTest : public LabelVenueTest {
 protected:
  void SetUp() override {
    LabelVenueTest::SetUp();
    ui::registerKitchenItemHooks();
    runVoidTask(state->saveTerminalTokenToStorage(QStringLiteral("terminal-token")));
    openWindow(900, 700);
  }

  // The card of the salad check, unfinished and printed 10 minutes ago, as the navigator's page.
  KitchenItemWidget* showCard(std::shared_ptr<sales::Check> check) {
    for (const auto& r : check->productsDateTimes) {
      r->productFinishedDateTime.reset();
      r->productPrintedDateTime = appClock().now().addMinutes(-10);
    }
    check->checkHumanName = QStringLiteral("5");
    // Modifier groups of a sent line carry their ids.
    for (const auto& r : check->productsDateTimes)
      for (const auto& group : r->modifiers) group->id = QStringLiteral("group-") + group->realId;
    state->addToTerminalLocalChecks(check);
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    auto* card = new KitchenItemWidget(*state, check, page);
    card->setFixedWidth(380);
    row->addWidget(card, 0, Qt::AlignTop);
    row->addStretch();
    nav->setRoot(page);
    pumpEvents();
    return card;
  }
  QRect lineOf(KitchenItemWidget* card) {
    for (const auto& hit : card->hits())
      if (hit.kind == KitchenItemWidget::HitKind::line) return hit.rect;
    ADD_FAILURE() << "no line on the card";
    return {};
  }
  QRect retryOf(KitchenItemWidget* card) {
    for (const auto& hit : card->hits())
      if (hit.kind == KitchenItemWidget::HitKind::labelRetry) return hit.rect;
    return {};
  }
  void tap(KitchenItemWidget* card, QPoint at) {
    QTest::mouseClick(card, Qt::LeftButton, {}, at);
    pumpEvents();
  }
  template <typename F>
  bool tick(F condition, int steps = 400) {
    for (int i = 0; i < steps && !condition(); ++i) {
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(50);
      pumpEvents(std::chrono::milliseconds(5));
    }
    return condition();
  }
  ui::ProductLabelsSheet* sheet() const { return window->findChild<ui::ProductLabelsSheet*>(); }
};

TEST_F(KitchenCardLabelsTest, FinishedLabelledLineOpensTheSheetAndPrints) {
  standin::TsplPrinter& printer = addPrinter(QStringLiteral("Стикеры"));
  auto check = checkWithSalad(1);
  KitchenItemWidget* card = showCard(check);
  ASSERT_TRUE(card->terminalMode());
  const auto record = check->productsDateTimes[0];

  tap(card, lineOf(card).center());
  EXPECT_EQ(card->state().finishSweepColors.size(), 1u);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(120);
  pumpEvents();
  saveScreenshot(window.get(), QStringLiteral("kitchen_card_sweep"));
  EXPECT_FALSE(record->productFinishedDateTime);

  ASSERT_TRUE(tick([&] { return sheet() != nullptr; }));
  EXPECT_TRUE(record->productFinishedDateTime);
  saveScreenshot(window.get(), QStringLiteral("kitchen_card_label_sheet"));
  ASSERT_TRUE(tick([&] { return printer.labels().size() == 1; }));
  // A clean print closes the sheet by itself.
  const QString key = ui::KitchenItemHooks::instance().labelKey(*state, *check, *record).value();
  EXPECT_TRUE(tick([&] { return !ui::ProductLabelsSheet::isScheduled(key); }));
  EXPECT_FALSE(labels::ProductLabels::pending(key));
}

TEST_F(KitchenCardLabelsTest, NoStickerPrinterNoSheetNoRetry) {
  auto check = checkWithSalad(1);
  KitchenItemWidget* card = showCard(check);
  tap(card, lineOf(card).center());
  ASSERT_TRUE(tick([&] { return check->productsDateTimes[0]->productFinishedDateTime.has_value(); }));
  tick([] { return false; }, 40);
  EXPECT_EQ(sheet(), nullptr);
  EXPECT_TRUE(retryOf(card).isNull());
}

TEST_F(KitchenCardLabelsTest, RetryButtonFollowsTheStoredJob) {
  standin::TsplPrinter& printer = addPrinter(QStringLiteral("Стикеры"));
  auto check = checkWithSalad(1);
  KitchenItemWidget* card = showCard(check);
  const auto record = check->productsDateTimes[0];
  const QString key = ui::KitchenItemHooks::instance().labelKey(*state, *check, *record).value();

  // A job still owing its copy, as an interrupted print leaves it.
  record->productFinishedDateTime = appClock().nowUtc();
  const ui::StateLabelJobs jobsState(*state);
  const auto prepared = drive(labels::ProductLabels::prepare(jobsState, check, record));
  ASSERT_TRUE(prepared);
  ASSERT_EQ(*prepared, key);
  ASSERT_TRUE(labels::ProductLabels::pending(key));
  card->setCheck(check);
  const QRect retry = retryOf(card);
  ASSERT_FALSE(retry.isNull());
  saveScreenshot(window.get(), QStringLiteral("kitchen_card_label_retry"));

  // The button prints the job again; once every copy is out the stored job hides it.
  tap(card, retry.center());
  ASSERT_TRUE(tick([&] { return printer.labels().size() == 1; }));
  ASSERT_TRUE(tick([&] { return !labels::ProductLabels::pending(key); }));
  pumpEvents();
  EXPECT_TRUE(retryOf(card).isNull());
}

TEST_F(KitchenCardLabelsTest, StaffSignedInFinishesNothing) {
  runVoidTask(state->setStaffToken(QStringLiteral("staff-token")));
  auto check = checkWithSalad(1);
  KitchenItemWidget* card = showCard(check);
  EXPECT_FALSE(card->terminalMode());
  tap(card, lineOf(card).center());
  tick([] { return false; }, 20);
  EXPECT_TRUE(card->state().finishSweepColors.empty());
  EXPECT_FALSE(check->productsDateTimes[0]->productFinishedDateTime);
}

TEST_F(KitchenCardLabelsTest, LongPressOpensTheCommentSheetAndThePictureTheProductPage) {
  runVoidTask(state->setStaffToken(QStringLiteral("staff-token")));
  auto check = checkWithSalad(1);
  KitchenItemWidget* card = showCard(check);
  QRect image;
  for (const auto& hit : card->hits())
    if (hit.kind == KitchenItemWidget::HitKind::image) image = hit.rect;
  ASSERT_FALSE(image.isNull());

  // A tap on the picture opens the product page and finishes nothing.
  tap(card, image.center());
  ASSERT_TRUE(tick([&] { return window->findChild<ui::ProductPage*>() != nullptr; }, 20));
  EXPECT_FALSE(check->productsDateTimes[0]->productFinishedDateTime);
  nav->popRoute(nav->top());
  tick([] { return false; }, 10);

  // A long press opens the comment sheet while the terminal holds its token, staff or not.
  QTest::mousePress(card, Qt::LeftButton, {}, lineOf(card).center());
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(KitchenItemWidget::longPressMs + 10);
  pumpEvents();
  QTest::mouseRelease(card, Qt::LeftButton, {}, lineOf(card).center());
  ASSERT_TRUE(tick([&] { return window->findChild<ui::CheckCommentSheet*>() != nullptr; }, 20));
  EXPECT_FALSE(check->productsDateTimes[0]->productFinishedDateTime);
  saveScreenshot(window.get(), QStringLiteral("kitchen_card_comment_sheet"));
}

}  // namespace
}  // namespace zelmora::testing
