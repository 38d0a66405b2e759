// The card on the whole terminal against the demo venue's relay box: a tap
// sweeps, stamps the finish and queues one MARK_PRODUCT_FINISHED that reaches
// the relay box; two quick taps on a line give one finish time and one
// operation; a constructor row finishes its first record at once; a new
// object of the check mid-sweep gets the finish; a card gone mid-sweep
// records nothing.

#include "ui/demo_venue_relay_box_test.h"

#include "cloud/demo_venue.h"
#include "components/kitchen_item/kitchen_item_widget.h"
#include "components/kitchen_item/kitchen_item_widget_state.h"
#include "records/check.h"
#include "records/product_date_times_object.h"
#include "screens/kitchen/kitchen_item_hooks.h"
#include "support/screenshot.h"

#include <QHBoxLayout>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;

// Drives a real card with mouse clicks on a signed-in terminal and follows a finish from the tap
// to the operation the relay box receives. A test saves a check, shows its card, clicks the middle
// of a rectangle the card itself reports, and then moves the clock by hand, so the moments before
// and after the stamp can both be looked at. The sign-in and the relay box must be ready before
// any tap. The card works on the state, so it is destroyed before the base fixture is taken down.
class KitchenCardTerminalTest : public DemoVenueRelayBoxTest {
 protected:
  void SetUp() override {
    DemoVenueRelayBoxTest::SetUp();
    registerKitchenItemHooks();
    // A fatal failure inside a helper returns from that helper alone; the wrapper also ends SetUp
    // here, so the wait below does not run without a sign-in.
    ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
    // The operations go to the organization's relay box once the devices are in.
    ASSERT_TRUE(waitWhileTicking([&] { return state->terminalRelayBox().has_value(); }));
  }
  void TearDown() override {
    // The cards were built with a reference to the state, so they go before the base class tears
    // its part down.
    cards.reset();
    DemoVenueRelayBoxTest::TearDown();
  }

  // All records share one realId, so uniqueId is the only thing hitOf() can tell them apart by.
  // Printed 4 minutes ago against a cooking time of 10, they are still open.
  std::shared_ptr<sales::ProductDateTimesObject> record(const char* id, const char* name, std::optional<QString> combo = {}) {
    auto r = std::make_shared<sales::ProductDateTimesObject>();
    r->uniqueId = QString::fromLatin1(id);
    r->name = QString::fromUtf8(name);
    r->realId = QStringLiteral("prod-05");
    r->quantity = sales::Number(qint64(1));
    r->cookingTime = sales::Number(qint64(10));
    r->servingNumber = sales::Number(qint64(1));
    r->tablePersonNumber = sales::Number(qint64(1));
    r->constructorId = std::move(combo);
    r->productPrintedDateTime = appClock().now().addMinutes(-4);
    return r;
  }
  std::shared_ptr<sales::Check> kitchenCheck() {
    auto check = std::make_shared<sales::Check>();
    check->checkHumanName = QStringLiteral("31");
    check->checkTechnicalName = QStringLiteral("demo_kitchen_card_31");
    check->cloudPrefix = QString::fromLatin1(demo::cloudPrefix);
    check->organizationId = QString::fromLatin1(demo::organizationId);
    check->terminalId = QString::fromLatin1(demo::terminalId);
    // The starting number for the counts below: one finish must give 4, two would give 5.
    check->checkOperationNumber = sales::Number(qint64(3));
    check->tableName = QStringLiteral("7");
    // Indexes matter to the tests: 0 and 1 are plain lines, 2 and 3 are the parts of combo "9".
    check->productsDateTimes = {record("line-1", "Стейк"), record("line-2", "Салат"),
                                record("combo-1", "Бургер", QStringLiteral("9")),
                                record("combo-2", "Картофель фри", QStringLiteral("9"))};
    zelmora::testing::runVoidTask(state->updateInLocalChecks(check));
    return check;
  }
  // The returned pointer belongs to the cards window and is valid until that window is reset or
  // replaced.
  KitchenItemWidget* showCard(std::shared_ptr<sales::Check> check) {
    cards = std::make_unique<QWidget>();
    cards->resize(420, 640);
    auto* row = new QHBoxLayout(cards.get());
    auto* card = new KitchenItemWidget(*state, std::move(check), cards.get());
    row->addWidget(card, 0, Qt::AlignTop);
    cards->show();
    settle();
    return card;
  }
  // Takes the first hit of the given kind whose record has this id; hits without a record are
  // skipped before the pointer is read. With no match it adds a non-fatal failure and returns an
  // empty rectangle, so the test goes on and the message names the id.
  QRect hitOf(KitchenItemWidget* card, KitchenItemWidget::HitKind kind, const QString& id) {
    for (const auto& hit : card->hits())
      if (hit.kind == kind && hit.record && hit.record->uniqueId == id) return hit.rect;
    ADD_FAILURE() << "no hit for " << id.toStdString();
    return {};
  }
  // The point is in the card's own coordinates, the same ones hits() uses.
  void tap(KitchenItemWidget* card, QPoint at) {
    QTest::mouseClick(card, Qt::LeftButton, {}, at);
    zelmora::testing::pumpEvents();
  }
  // Looks at what is still waiting on the terminal, whereas received() tells what arrived at the
  // relay box.
  std::vector<PendingOperation> queuedFinishes() {
    std::vector<PendingOperation> found;
    for (const PendingOperation& op : state->getPendingOperations())
      if (op.type == u"MARK_PRODUCT_FINISHED") found.push_back(op);
    return found;
  }

  std::unique_ptr<QWidget> cards;
};

TEST_F(KitchenCardTerminalTest, TapFinishesTheLineAndTheOperationReachesTheRelayBox) {
  auto check = kitchenCheck();
  KitchenItemWidget* card = showCard(check);
  ASSERT_TRUE(card->terminalMode());
  // Sharing the pointer lets the test see the stamp appear on the very record the check holds.
  const auto line = check->productsDateTimes[0];

  tap(card, hitOf(card, KitchenItemWidget::HitKind::line, u"line-1"_qs).center());
  ASSERT_EQ(card->state().finishSweepColors.size(), 1u);
  EXPECT_EQ(card->state().finishSweepColors.begin()->second, QColor::fromRgba(0xFF24AC5C));
  // After 200 the sweep is still running and nothing is recorded. The next 50 brings the total to
  // 250, where the stamp appears and the sweep is gone; at 350 the press has ended as well.
  advance(200, 50);
  EXPECT_FALSE(line->productFinishedDateTime);
  EXPECT_TRUE(queuedFinishes().empty());
  advance(50, 50);
  ASSERT_TRUE(line->productFinishedDateTime);
  EXPECT_TRUE(card->state().finishSweepColors.empty());
  advance(100, 50);
  EXPECT_TRUE(card->state().pressedKeys.empty());

  ASSERT_TRUE(reached("MARK_PRODUCT_FINISHED"));
  const std::vector<Json> ops = received("MARK_PRODUCT_FINISHED");
  ASSERT_EQ(ops.size(), 1u);
  const Json& data = ops[0]["operationData"];
  EXPECT_EQ(ops[0]["checkOperationNumber"], 4);
  // The product travels with both times as null, even though the record was printed and is now
  // finished. The finish time is in the copy of the check, at index 0.
  EXPECT_TRUE(data["product"]["productFinishedDateTime"].is_null());
  EXPECT_TRUE(data["product"]["productPrintedDateTime"].is_null());
  EXPECT_EQ(data["product"]["_id"], "line-1");
  EXPECT_TRUE(data["check"]["productsDateTimes"][0]["productFinishedDateTime"].is_string());
  EXPECT_EQ(data["check"]["checkOperationNumber"], 4);
  zelmora::testing::saveScreenshot(cards.get(), QStringLiteral("kitchen_card_finished_line"));
}

TEST_F(KitchenCardTerminalTest, TwoQuickTapsOnTheSameLineGiveOneFinishTimeAndOneOperation) {
  auto check = kitchenCheck();
  KitchenItemWidget* card = showCard(check);
  const auto line = check->productsDateTimes[1];
  const QPoint at = hitOf(card, KitchenItemWidget::HitKind::line, u"line-2"_qs).center();
  tap(card, at);
  // The second tap comes at 100 and the finish is expected by 300. A sweep started over by that
  // tap would need until 350, so this also shows that the first sweep keeps running.
  advance(100, 50);
  tap(card, at);  // during the sweep
  advance(200, 50);
  ASSERT_TRUE(line->productFinishedDateTime);
  // Copied by value, so a later overwrite of the record's time would show in the comparison.
  const DateTime first = *line->productFinishedDateTime;
  tap(card, at);  // during the press, the line finished
  advance(300, 50);
  EXPECT_EQ(*line->productFinishedDateTime, first);
  EXPECT_EQ(check->checkOperationNumber->toInt(), 4);
  // The operation may already have left the queue for the relay box, so zero is fine here too. The
  // exact count is taken from what was received.
  EXPECT_LE(queuedFinishes().size(), 1u);
  ASSERT_TRUE(reached("MARK_PRODUCT_FINISHED"));
  // Gives a second operation time to arrive before the count.
  advance(1000);
  EXPECT_EQ(received("MARK_PRODUCT_FINISHED").size(), 1u);
}

TEST_F(KitchenCardTerminalTest, ConstructorRowFinishesItsFirstRecordAtOnce) {
  auto check = kitchenCheck();
  KitchenItemWidget* card = showCard(check);
  // The hit of a combo row is found by its first record, combo-1. No clock movement follows the
  // tap, so the stamp must be there straight away.
  tap(card, hitOf(card, KitchenItemWidget::HitKind::constructor, u"combo-1"_qs).center());
  EXPECT_TRUE(card->state().finishSweepColors.empty());
  EXPECT_TRUE(check->productsDateTimes[2]->productFinishedDateTime);
  // The second part of the combo keeps its empty time: one tap stamps one record.
  EXPECT_FALSE(check->productsDateTimes[3]->productFinishedDateTime);
  ASSERT_TRUE(reached("MARK_PRODUCT_FINISHED"));
}

TEST_F(KitchenCardTerminalTest, NewCheckObjectMidSweepGetsTheFinish) {
  auto check = kitchenCheck();
  KitchenItemWidget* card = showCard(check);
  tap(card, hitOf(card, KitchenItemWidget::HitKind::line, u"line-1"_qs).center());
  advance(100, 50);
  // The grid's rebuild after a reload hands the card another object of the same check.
  auto reloaded = check->makeCopy();
  card->setCheck(reloaded);
  // Swapping the check must not drop the running sweep, or the tap would be lost.
  EXPECT_EQ(card->state().finishSweepColors.size(), 1u);
  advance(300, 50);
  // At 400 in total the sweep is over, and the finish and the new number must be on the object the
  // card holds now.
  EXPECT_TRUE(reloaded->productsDateTimes[0]->productFinishedDateTime);
  EXPECT_EQ(reloaded->checkOperationNumber->toInt(), 4);
  ASSERT_TRUE(reached("MARK_PRODUCT_FINISHED"));
  EXPECT_TRUE(received("MARK_PRODUCT_FINISHED")[0]["operationData"]["check"]["productsDateTimes"][0]
                  ["productFinishedDateTime"].is_string());
}

TEST_F(KitchenCardTerminalTest, CardGoneMidSweepRecordsNothing) {
  auto check = kitchenCheck();
  KitchenItemWidget* card = showCard(check);
  tap(card, hitOf(card, KitchenItemWidget::HitKind::line, u"line-1"_qs).center());
  advance(100, 50);
  // Deletes the card with its window. From here on the card pointer is dangling, so the rest looks
  // at the check and the queue.
  cards.reset();
  // Far beyond the 250 a sweep takes, so a finish that outlived the card would have happened by
  // now.
  advance(1000);
  EXPECT_FALSE(check->productsDateTimes[0]->productFinishedDateTime);
  EXPECT_EQ(check->checkOperationNumber->toInt(), 3);
  EXPECT_TRUE(queuedFinishes().empty());
}

}  // namespace
}  // namespace zelmora::ui::testing
