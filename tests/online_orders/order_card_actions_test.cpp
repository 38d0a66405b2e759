// The order card's guards as tables over orders, rights and sign-in kinds;
// the refund amount; the reading of a reply's date.

#include "components/order_item/order_card_actions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelmora::ui::order_card {
namespace {

using sales::Order;

// The default takeaway of 1 suits the accept and check table, while the courier table passes 2 to
// get a delivery. The spot "org" equals terminalOrganization in terminal(), so an unchanged order
// belongs to the terminal's own organization.
Order order(const QString& state, int takeaway = 1) {
  Order o;
  o.id = QStringLiteral("o1");
  o.orderTechnicalName = QStringLiteral("t1");
  o.orderState = state;
  o.takeaway = takeaway;
  o.spot = QStringLiteral("org");
  return o;
}

// A baseline that permits everything the tables ask about, so a case that switches one fact off
// shows what that fact alone decides. The fields not set here, such as busy, staffToken, inFuture
// and tablet, keep the defaults of ActionFacts, and the expected values rely on them.
ActionFacts terminal() {
  ActionFacts f;
  f.sameOrganization = true;
  f.ordersActionsRight = true;
  f.kitchenFinished = true;
  f.terminalOrganization = QStringLiteral("org");
  f.staffId = QStringLiteral("me");
  f.courierActions = true;
  f.courierAssign = true;
  f.courierSelfAssign = true;
  return f;
}

// The id decides whose order it is: "me" equals staffId in terminal(), any other id stands for
// another courier.
Json courier(const char* id) { return Json{{"name", "Курьер"}, {"id", id}}; }

TEST(OrderCardGuards, AcceptDeclineCloseCreateCheckAndTakeOver) {
  struct Case {
    const char* what;
    // Gets a fresh paid order and fresh terminal facts by reference and changes just what the case
    // is about.
    std::function<void(Order&, ActionFacts&)> change;
    bool accept, createCheck, close, takeOver;
  };
  // The expected values follow the field order accept, createCheck, close, takeOver. The "paid
  // order" case changes nothing and so pins the baseline: it can be accepted and nothing else.
  const std::vector<Case> cases = {
      {"new order", [](Order& o, ActionFacts&) { o.orderState = Order::stateCreated; }, true, false, false, false},
      {"paid order", [](Order&, ActionFacts&) {}, true, false, false, false},
      {"busy card", [](Order&, ActionFacts& f) { f.busy = true; }, false, false, false, false},
      {"staff phone", [](Order&, ActionFacts& f) { f.staffToken = true; }, false, false, false, false},
      {"no right", [](Order&, ActionFacts& f) { f.ordersActionsRight = false; }, false, false, false, false},
      {"other organization",
       [](Order& o, ActionFacts& f) {
         // The guards get sameOrganization as a ready fact, so the case sets it along with the
         // spot to keep order and facts in agreement.
         o.spot = QStringLiteral("other");
         f.sameOrganization = false;
       },
       false, false, false, true},
      {"other organization on a phone layout",
       [](Order& o, ActionFacts& f) {
         o.spot = QStringLiteral("other");
         f.sameOrganization = false;
         // The only difference from the case before, so it alone takes the take-over button away.
         f.tablet = false;
       },
       false, false, false, false},
      {"cancelled by the guest", [](Order& o, ActionFacts&) { o.canceledByClient = true; }, false, false, true, false},
      {"cancelled and declined",
       [](Order& o, ActionFacts&) {
         o.canceledByClient = true;
         // Closing is for a cancelled order that is still open: with the declined state added, the
         // button from the case above goes.
         o.orderState = Order::stateDeclined;
       },
       false, false, false, false},
      {"cooking without a check", [](Order& o, ActionFacts&) { o.orderState = Order::stateCooking; }, false, true, false,
       false},
      {"cooking with its check",
       [](Order& o, ActionFacts&) {
         o.orderState = Order::stateCooking;
         // With the check already made there is nothing left to create, so the button of the case
         // above disappears.
         o.terminalLocalCheckCreated = true;
       },
       false, false, false, false},
      {"check marked, request pending",
       [](Order& o, ActionFacts& f) {
         o.orderState = Order::stateWithCourier;
         o.terminalLocalCheckCreated = true;
         // A pending request outweighs the mark: the check counts as created, yet the button stays
         // until the request is settled.
         f.pendingCheckCreation = true;
       },
       false, true, false, false},
      {"cooking, due later", [](Order& o, ActionFacts& f) {
         o.orderState = Order::stateCooking;
         // Without this fact a cooking order with no check would show the button, as two cases
         // earlier in the table prove for an order due now.
         f.inFuture = true;
       }, false, false, false, false},
      {"cooking, internal", [](Order& o, ActionFacts&) {
         o.orderState = Order::stateCooking;
         o.internal = true;
       }, false, false, false, false},
      {"done elsewhere", [](Order& o, ActionFacts& f) {
         // Another organization's order on a tablet would offer the take-over, but a finished one
         // does not.
         o.orderState = Order::stateDone;
         o.spot = QStringLiteral("other");
         f.sameOrganization = false;
       }, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so no change leaks into the next one.
    Order o = order(Order::statePaid);
    ActionFacts f = terminal();
    c.change(o, f);
    EXPECT_EQ(canShowAcceptDeclineButtons(o, f), c.accept) << c.what;
    EXPECT_EQ(canShowCreateCheckButton(o, f), c.createCheck) << c.what;
    EXPECT_EQ(canShowCloseCanceledOrderButton(o, f), c.close) << c.what;
    EXPECT_EQ(canShowChangeOrganizationButton(o, f), c.takeOver) << c.what;
  }
  // Declining depends on the order alone, without facts, hence its place outside the table. A
  // kiosk key hides the button, and the same order without the key shows it.
  Order kiosk = order(Order::statePaid);
  kiosk.kioskApiKey = QStringLiteral("k");
  EXPECT_FALSE(canShowDeclineButton(kiosk));
  EXPECT_TRUE(canShowDeclineButton(order(Order::statePaid)));
}

TEST(OrderCardGuards, CourierSteps) {
  struct Case {
    const char* what;
    std::function<void(Order&, ActionFacts&)> change;
    // takeAssignRow stands for the row as a whole. It can be true with both assign buttons false,
    // as in the "paid" and "declined" cases.
    bool takeAssignRow, selfAssign, assign, grab, start, end;
  };
  // The baseline here is a cooking delivery without a courier, on a terminal with all three
  // courier rights.
  const std::vector<Case> cases = {
      {"cooking, no courier", [](Order&, ActionFacts&) {}, true, true, true, false, false, false},
      {"paid, no courier", [](Order& o, ActionFacts&) { o.orderState = Order::statePaid; }, true, false, false, false,
       false, false},
      {"declined", [](Order& o, ActionFacts&) { o.orderState = Order::stateDeclined; }, true, false, false, false, false,
       false},
      {"takeaway", [](Order& o, ActionFacts&) { o.takeaway = 1; }, false, false, false, false, false, false},
      {"only self-assign",
       [](Order&, ActionFacts& f) {
         // Only courierSelfAssign stays true, which keeps the row and the self-assign button but
         // drops the assign button. The next case is its mirror.
         f.courierActions = false;
         f.courierAssign = false;
       },
       true, true, false, false, false, false},
      {"only assign",
       [](Order&, ActionFacts& f) {
         f.courierActions = false;
         f.courierSelfAssign = false;
       },
       true, false, true, false, false, false},
      {"busy", [](Order&, ActionFacts& f) { f.busy = true; }, false, false, false, false, false, false},
      {"cancelled", [](Order& o, ActionFacts&) { o.canceledByClient = true; }, false, false, false, false, false, false},
      {"own marketplace courier", [](Order& o, ActionFacts&) {
         o.yandexEatsOrderId = QStringLiteral("y");
         // The discriminator decides who delivers: "marketplace" leaves the courier steps as for
         // an order of one's own, "native" removes them all.
         o.yandexEatsDiscriminator = QStringLiteral("marketplace");
       }, true, true, true, false, false, false},
      {"marketplace delivers", [](Order& o, ActionFacts&) {
         o.yandexEatsOrderId = QStringLiteral("y");
         o.yandexEatsDiscriminator = QStringLiteral("native");
       }, false, false, false, false, false, false},
      {"another courier's", [](Order& o, ActionFacts&) { o.courierApplied = std::make_shared<Json>(courier("other")); },
       false, false, false, true, false, false},
      {"mine, kitchen busy", [](Order& o, ActionFacts& f) {
         o.courierApplied = std::make_shared<Json>(courier("me"));
         // The order is mine, but the start button waits for the kitchen.
         f.kitchenFinished = false;
       }, false, false, false, false, false, false},
      {"mine, ready", [](Order& o, ActionFacts&) { o.courierApplied = std::make_shared<Json>(courier("me")); }, false,
       false, false, false, true, false},
      {"mine, ready, no rights", [](Order& o, ActionFacts& f) {
         o.courierApplied = std::make_shared<Json>(courier("me"));
         // Starting needs no courier right once the order is mine. Ending does, as the "no right"
         // case below shows by clearing courierActions.
         f.courierActions = f.courierAssign = f.courierSelfAssign = false;
       }, false, false, false, false, true, false},
      {"mine, on the way", [](Order& o, ActionFacts&) {
         o.courierApplied = std::make_shared<Json>(courier("me"));
         o.orderState = Order::stateWithCourier;
         // An order on the way has both the courier state and a finish time, and then the end
         // button replaces the start button.
         o.finishedDateTime = DateTime::utc(2026, 1, 1, 10);
       }, false, false, false, false, false, true},
      {"mine, on the way, no right", [](Order& o, ActionFacts& f) {
         o.courierApplied = std::make_shared<Json>(courier("me"));
         o.orderState = Order::stateWithCourier;
         o.finishedDateTime = DateTime::utc(2026, 1, 1, 10);
         f.courierActions = false;
       }, false, false, false, false, false, false},
      {"mine, delivered", [](Order& o, ActionFacts&) {
         o.courierApplied = std::make_shared<Json>(courier("me"));
         o.orderState = Order::stateDone;
         o.finishedDateTime = DateTime::utc(2026, 1, 1, 10);
         // The delivery time closes the chain: neither start nor end is offered any more.
         o.courierDeliveredDateTime = DateTime::utc(2026, 1, 1, 11);
       }, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Takeaway 2 makes it a delivery; with 1 the "takeaway" case expects no courier step at all.
    Order o = order(Order::stateCooking, 2);
    ActionFacts f = terminal();
    c.change(o, f);
    EXPECT_EQ(canShowCourierActionButtons(o, f), c.takeAssignRow) << c.what;
    EXPECT_EQ(canShowCourierSelfAssignButton(o, f), c.selfAssign) << c.what;
    EXPECT_EQ(canShowCourierAssignButton(o, f), c.assign) << c.what;
    EXPECT_EQ(canShowCourierGrabButton(o, f), c.grab) << c.what;
    EXPECT_EQ(canShowCourierStartButton(o, f), c.start) << c.what;
    EXPECT_EQ(canShowCourierEndButton(o, f), c.end) << c.what;
  }
}

TEST(OrderCardGuards, RefundAmountAndWho) {
  Order o = order(Order::statePaid);
  o.paid = true;
  // The half cent makes the rounding visible: 1234.565 less the gift of 10000 cents, which is
  // 100.00, leaves 1134.565, expected as 1134.57.
  o.totalCost = 1234.565;
  o.appliedGiftCents = 10000;
  EXPECT_TRUE(refundDue(o));
  EXPECT_DOUBLE_EQ(refundAmount(o), 1134.57);
  // A gift of 1234.57 is more than the total, so nothing is left to refund. The check accepts zero
  // as well as a small negative result.
  o.appliedGiftCents = 123457;
  EXPECT_LE(refundAmount(o), 0.0);
  // The conditions that rule out a refund are set one at a time and undone before the next, so
  // each false answer has a single cause.
  o.thirdPartyOrder = true;
  EXPECT_FALSE(refundDue(o));
  o.thirdPartyOrder = false;
  o.yandexEatsOrderId = QStringLiteral("y");
  EXPECT_FALSE(refundDue(o));
  o.yandexEatsOrderId.reset();
  o.paid = false;
  EXPECT_FALSE(refundDue(o));
}

TEST(OrderCardGuards, RepliesAndTheirDates) {
  EXPECT_TRUE(isConnectionError(orders::OrderUpdateAnswer(QStringLiteral("CONNECTION_ERROR"))));
  // An array in place of an object counts as a failed connection too, while an empty object is a
  // proper reply.
  EXPECT_TRUE(isConnectionError(orders::OrderUpdateAnswer(Json::array())));
  EXPECT_FALSE(isConnectionError(orders::OrderUpdateAnswer(Json::object())));
  const auto plain = parseUpdatedDate(Json{{"updatedDate", "2024-05-01T10:00:00"}});
  const auto zoned = parseUpdatedDate(Json{{"updatedDate", "2024-05-01T10:00:00Z"}});
  // Both values are dereferenced below, so the test has to stop here if either is missing.
  ASSERT_TRUE(plain && zoned);
  EXPECT_EQ(plain->microsecondsSinceEpoch(), zoned->microsecondsSinceEpoch());
  // The comparison above only shows that a date without a zone is read like one marked Z. This
  // pins the moment itself, 10:00 UTC.
  EXPECT_EQ(*plain, DateTime::utc(2024, 5, 1, 10));
  // Empty, unreadable and missing dates give no value instead of throwing.
  EXPECT_FALSE(parseUpdatedDate(Json{{"updatedDate", ""}}));
  EXPECT_FALSE(parseUpdatedDate(Json{{"updatedDate", "soon"}}));
  EXPECT_FALSE(parseUpdatedDate(Json::object()));
}

}  // namespace
}  // namespace zelmora::ui::order_card
