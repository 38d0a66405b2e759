// The automation's acceptance against the cloud stand-in: only the orders
// the card itself could accept, one update per order (with the check when
// one is wanted), and what each kind of reply leaves locally.

#include "tests/orders/orders_cloud_fixture.h"

#include "order_sources/order_sources.h"
#include "services/orders/orders_repository.h"
#include "state/orders/online_order_automation.h"
#include "support/fake_clock_drive.h"

#include <QTimeZone>

namespace zelmora::testing {
namespace {

using OJson = nlohmann::ordered_json;

class AutomationAcceptTest : public OrdersCloudFixture {
 protected:
  void SetUp() override {
    OrdersCloudFixture::SetUp();
    // Stops here if the first pass fails, because the organization looked up next comes from the
    // state.
    ASSERT_NO_FATAL_FAILURE(fullPass());
    for (const auto& org : state->organizations())
      if (org && org->id == QString::fromLatin1(standin::demo::organizationId)) org->acceptOrdersAutomatically = true;
    // Drops what the first pass left, so that only the test's own orders and posts are counted.
    orders().orders.clear();
    orders().posts.clear();
  }

  // A guest-app order placed in the cloud, due in `days` at 18:30 local time.
  std::string place(bool paid, int days, const std::function<void(OJson&)>& change = {}) {
    standin::OrderDetails details;
    // The day is counted from the application's clock, which the test drives, so "today" does not
    // depend on the machine's date.
    details.makeUntil = QDateTime(orders::localDayOf(appClock().now()).addDays(days), QTime(18, 30));
    OJson order = sources.guestApp(paid, details);
    if (change) change(order);
    return standin::placeOrder(mobile, order)["orderTechnicalName"].get<std::string>();
  }
  sales::OrderPtr local(const std::string& name) const {
    for (const auto& o : state->recentOrders())
      if (o->orderTechnicalName == QString::fromStdString(name)) return o;
    return nullptr;
  }
  std::vector<OJson> postsOf(const std::string& name) {
    std::vector<OJson> out;
    for (const OJson& p : orders().posts)
      if (p["order"].value("orderTechnicalName", "") == name) out.push_back(p);
    return out;
  }
  int checksOf(const sales::Order& order) const {
    int n = 0;
    for (const auto& c : state->getLocalChecks())
      if (c && c->onlineOrderId == order.id) ++n;
    return n;
  }
  // Each call makes a new automation, so what carries over between two calls is the shared state.
  // The wrapper gives the void task a result for runAdvancing() and takes the task by value, which
  // keeps it alive in the coroutine frame.
  void acceptAll() {
    auto automation = std::make_shared<OnlineOrderAutomation>(*state, true, false);
    auto asValue = [](QCoro::Task<void> t) -> QCoro::Task<bool> {
      co_await std::move(t);
      co_return true;
    };
    runAdvancing(asValue(automation->acceptOrders()));
  }

  // The fake clock counts microseconds, hence the division by 1000.
  standin::OrderSources sources{[this] { return QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000, QTimeZone::utc()); }};
};

TEST_F(AutomationAcceptTest, EachOrderTheCardCouldAcceptIsAcceptedOnceAndGetsItsCheckWhenDue) {
  struct Case {
    const char* what;
    bool paid;
    int days;
    std::function<void(OJson&)> change;
    int posts;
    bool createCheck;
    const char* state;  // locally afterwards
    int checks;
  };
  // A paid order gets its check even when it is due tomorrow, while an unpaid one for tomorrow is
  // accepted without. The last three must send nothing and keep their state.
  const Case cases[] = {
      {"paid, due today", true, 0, {}, 1, true, "Готовится", 1},
      {"paid, due tomorrow: its check at once", true, 1, {}, 1, true, "Готовится", 1},
      {"unpaid, due tomorrow: accepted without a check", false, 1, {}, 1, false, "Готовится", 0},
      {"cancelled by the guest", true, 0, [](OJson& o) { o["canceledByClient"] = true; }, 0, false, "Оплачен", 0},
      {"another venue's order", true, 0, [](OJson& o) { o["spot"] = "demo-org-2"; }, 0, false, "Оплачен", 0},
      {"with the courier, no check creation pending", true, 0, [](OJson& o) { o["orderState"] = "Отдан курьеру"; }, 0,
       false, "Отдан курьеру", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = place(c.paid, c.days, c.change);
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(4000);  // the poll holds back for 3 s after a check was made
    pollAdvancing();
    auto before = local(name);
    ASSERT_NE(before, nullptr);
    // Read before accepting, since the update has to carry exactly the next version.
    const qint64 version = before->version.toInt();
    // Orders left over from earlier cases must not count here, whether they were accepted or
    // passed over.
    EXPECT_EQ(automation::ordersToAccept(*state, state->ordersRepository()), c.posts > 0);
    acceptAll();
    const auto posts = postsOf(name);
    // Has to stop on a wrong count, because posts[0] is read below.
    ASSERT_EQ(int(posts.size()), c.posts);
    auto after = local(name);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->orderState, QString::fromUtf8(c.state));
    EXPECT_EQ(checksOf(*after), c.checks);
    if (c.posts == 0) continue;
    EXPECT_EQ(posts[0].value("updateAcceptedDateTime", false), true);
    EXPECT_EQ(posts[0].value("createCheck", false), c.createCheck);
    EXPECT_EQ(posts[0]["order"]["version"].get<qint64>(), version + 1);
    EXPECT_EQ(posts[0]["order"]["acceptedSpot"], standin::demo::organizationId);
    EXPECT_FALSE(state->ordersRepository().hasPendingCheckCreation(*after));
    EXPECT_FALSE(state->orderAcceptanceAlreadyInProgress());
    // Accepted orders are not offered again.
    EXPECT_FALSE(automation::ordersToAccept(*state, state->ordersRepository()));
  }
}

TEST_F(AutomationAcceptTest, ALostCloudLeavesTheOrderAndAnotherTerminalsLockCreatesNoCheck) {
  const std::string lost = place(true, 0);
  pollAdvancing();
  orders().failNextPosts = 20;  // more than the client's retries
  // The failed run leaves the order paid and without a check, marks the connection as lost and
  // releases the in-progress flag, so that the next run can start.
  acceptAll();
  auto order = local(lost);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->orderState, QStringLiteral("Оплачен"));
  EXPECT_EQ(checksOf(*order), 0);
  EXPECT_FALSE(state->cloudConnectionAlive());
  EXPECT_FALSE(state->orderAcceptanceAlreadyInProgress());
  // The stored request goes out again unchanged and now gets its check.
  orders().failNextPosts = 0;
  acceptAll();
  const auto posts = postsOf(lost);
  ASSERT_GE(posts.size(), 2u);
  // The same request id on the first and the last post shows a repeat of the stored request, not a
  // second acceptance.
  EXPECT_EQ(posts.front()["orderRequestId"], posts.back()["orderRequestId"]);
  EXPECT_EQ(checksOf(*local(lost)), 1);

  const std::string held = place(true, 0);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(4000);
  pollAdvancing();
  // The hold is set in the cloud only after the poll; this terminal still sends its one update,
  // but must not make a check.
  standin::secondTerminalHoldsAcceptance(mobile, held);
  acceptAll();
  EXPECT_EQ(postsOf(held).size(), 1u);
  EXPECT_EQ(checksOf(*local(held)), 0);
  EXPECT_FALSE(state->orderAcceptanceAlreadyInProgress());

  // A manual acceptance in progress: the automation changes nothing.
  const std::string busy = place(true, 0);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(4000);
  pollAdvancing();
  // Set by hand to play the manual acceptance; nothing may be posted for the order meanwhile.
  state->setOrderAcceptanceAlreadyInProgress(true);
  acceptAll();
  EXPECT_TRUE(postsOf(busy).empty());
  state->setOrderAcceptanceAlreadyInProgress(false);
}

}  // namespace
}  // namespace zelmora::testing
