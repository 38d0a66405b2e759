/*
 * Checks how the app state fetches, filters, counts and sends orders against the loopback cloud. A
 * test edits the cloud's own order list through orders(), runs poll(), and then reads the state's
 * list, its three day counts and its waiting flags, so an edit shows only after the next poll.
 * Calls that retry or run into a time limit go through pollAdvancing() or runAdvancing(), because
 * those waits end only when the fake clock moves. The sending tests start from a copy of a polled
 * order and compare the answer with the request bodies the cloud kept in posts.
 */
#include "orders/orders_cloud_fixture.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/orders/orders_repository.h"
#include "state/app_state_model.h"

#include <QUrlQuery>

using namespace zelmora;
using namespace zelmora::testing;

namespace {

using Json = standin::CloudOrders::Json;

class OrdersPoll : public OrdersCloudFixture {};

}  // namespace

// The nine demo orders split into five for today, two for tomorrow, one for later and one from
// yesterday that enters no count. The raw list, the counts and the day lists each apply their own
// rule, so all three are checked.
TEST_F(OrdersPoll, MergesCountsAndListsTheCloudOrders) {
  // One order of another organization: listed for nobody here, counted for nobody.
  Json foreign = orders().orders.front();
  foreign["orderTechnicalName"] = "foreign-order";
  // Apart from its name, the copy differs from a demo order only in its spot, so the spot is what
  // must keep it out of the counts and the day lists. The raw list still holds it: nine orders
  // plus this one.
  foreign["spot"] = "another-org";
  orders().orders.push_back(foreign);

  poll();
  EXPECT_EQ(state->recentOrders().size(), orders().orders.size()) << "every fetched order is kept, in cloud order";
  EXPECT_EQ(localNames().front(), "demo-order-hall-today");
  EXPECT_EQ(state->ordersTodayCount, 5) << "hall, takeaway, two deliveries today and the undated one";
  EXPECT_EQ(state->ordersTomorrowCount, 2);
  EXPECT_EQ(state->ordersLaterCount, 1);
  EXPECT_TRUE(state->hasWaitingOrdersToday());
  EXPECT_TRUE(state->hasWaitingOrdersTomorrow());
  EXPECT_TRUE(state->hasWaitingOrdersLater());

  // The argument picks the day: 0 for today, 1 for tomorrow, 2 for later. The six here are the
  // five counted orders plus yesterday's.
  const QStringList today = namesOf(state->getRecentOrdersFiltered(0));
  EXPECT_EQ(today.size(), 6) << "yesterday's order is listed though not counted";
  EXPECT_TRUE(today.contains("demo-order-takeaway-yesterday"));
  EXPECT_FALSE(today.contains("foreign-order"));
  EXPECT_EQ(today.back(), "demo-order-takeaway-yesterday") << "latest created first";
  EXPECT_EQ(namesOf(state->getRecentOrdersFiltered(1)),
            (QStringList{"demo-order-delivery-tomorrow", "demo-order-hall-tomorrow"}));
  EXPECT_EQ(namesOf(state->getRecentOrdersFiltered(2)), QStringList{"demo-order-delivery-later"});

  // The cloud accepts one order and forgets two: the next poll follows it.
  orders().orders.erase(orders().orders.begin() + 1, orders().orders.begin() + 3);
  // The erase began at index 1, so the front is still the hall order polled before, now changed in
  // place.
  orders().orders.front()["version"] = 2;
  orders().orders.front()["orderState"] = "Готовится";
  poll();
  EXPECT_EQ(state->recentOrders().size(), orders().orders.size());
  EXPECT_FALSE(localNames().contains("demo-order-takeaway-today"));
  EXPECT_EQ(state->recentOrders().front()->orderState, "Готовится");
  // Counting and waiting are separate: three orders still belong to today, yet none of them waits
  // for acceptance any more.
  EXPECT_EQ(state->ordersTodayCount, 3);
  EXPECT_FALSE(state->hasWaitingOrdersToday());
}

// The role and its access modules decide what a poll keeps in recentOrders itself, not just what
// is displayed. The list must also shrink when the next sign-in may see less, here from nine
// orders to none.
TEST_F(OrdersPoll, RoleTable) {
  auto kitchen = std::make_shared<sales::CookingPlace>();
  kitchen->id = QStringLiteral("cp-kitchen");
  // Only the cashier's role is attached to a cooking place. That is the whole difference between
  // the second and third case, which have the same "orders" module.
  kitchen->roles = std::make_shared<Json>(Json::array({standin::demo::cashierRoleId}));
  state->setCookingPlaces({kitchen});
  struct Case {
    const char* what;
    const char* role;
    Json modules;
    int visible;
  };
  // The courier case also grants allOrders and still sees two orders instead of nine, so the
  // courier rule narrows the list even where the wider right is present.
  const Case cases[] = {
      {"all orders", standin::demo::managerRoleId, Json{{"allOrders", true}}, 9},
      {"orders at a cooking place of the role", standin::demo::cashierRoleId, Json{{"orders", true}}, 9},
      {"orders without a role at any cooking place", standin::demo::waiterRoleId, Json{{"orders", true}}, 0},
      {"courier: deliveries past acceptance, not declined", standin::demo::courierRoleId,
       Json{{"courier", true}, {"allOrders", true}}, 2},
  };
  for (const Case& c : cases) {
    // A new sign-in is followed by a poll before the list is read, since the poll is what applies
    // the new rights.
    signInAs(c.role, c.modules);
    poll();
    EXPECT_EQ(int(state->recentOrders().size()), c.visible) << c.what;
  }
  state->setAuthenticatedStaffMember(nullptr);
  poll();
  EXPECT_TRUE(state->recentOrders().empty()) << "nobody signed in sees nothing";
}

// The player is passed in with each poll that may ring, and the observer set in SetUp records the
// file name of each sound started, so played grows by one per ring.
TEST_F(OrdersPoll, RingsOnlyForATerminalSignIn) {
  poll(&player);
  EXPECT_EQ(played, QStringList{"order_notification_apple.wav"}) << "no sound chosen: the default one";
  poll(&player);
  EXPECT_EQ(played.size(), 2) << "while an order waits, every poll rings";

  put("orderNotificationSoundTechnicalName", "bell");
  // The state works from the choice it last loaded, so each change in storage is followed by this
  // call.
  state->loadNotificationSoundTechnicalNameFromStorage();
  poll(&player);
  EXPECT_EQ(played.back(), "order_notification_bell.wav");
  put("orderNotificationSoundTechnicalName", "no_sound");
  state->loadNotificationSoundTechnicalNameFromStorage();
  poll(&player);
  // The three sounds are the default one twice and the bell once; this poll added nothing.
  EXPECT_EQ(played.size(), 3) << "no_sound has no path";

  // A staff member signed in by phone: the same orders, no sound.
  ASSERT_TRUE(runVoidTask(box("cloudInformationBox").safeDelete(QStringLiteral("terminalToken"))));
  // With "no_sound" still chosen, the silence below would prove nothing. Removing the choice
  // brings back the default sound, which would ring for a terminal.
  ASSERT_TRUE(runVoidTask(box("cloudInformationBox").safeDelete(QStringLiteral("orderNotificationSoundTechnicalName"))));
  state->loadNotificationSoundTechnicalNameFromStorage();
  put("staffToken", standin::demo::managerStaffToken);
  cloud::InterceptorHttpClient::clearApiHealth();
  poll(&player);
  // An order does wait, so the missing sound comes from the kind of sign-in and not from having
  // nothing to announce.
  EXPECT_TRUE(state->hasWaitingOrdersToday());
  EXPECT_EQ(played.size(), 3);
}

// Two ways for a poll to change nothing: the cloud stays silent until the time limit, or it
// answers while a local edit is still fresh. Only the first marks the connection as lost.
TEST_F(OrdersPoll, FailuresAndFreshEditsLeaveTheListAlone) {
  poll();
  const QStringList before = localNames();
  const int today = state->ordersTodayCount;

  standin::HttpAnswer silence;
  silence.neverAnswer = true;
  mobile.http().queue("GET", QStringLiteral("/order"), silence);
  // The request is never answered, so the poll can end only by its limit, which needs the fake
  // clock to move.
  pollAdvancing(&player);
  EXPECT_FALSE(state->cloudConnectionAlive());
  EXPECT_EQ(localNames(), before);
  EXPECT_EQ(state->ordersTodayCount, today);

  // The failed poll left this false. It is set back so that the last check can show that a dropped
  // answer does not count as a lost connection.
  state->setCloudConnectionAlive(true);
  // An empty cloud makes a wrong merge visible at once: the local list would become empty too.
  orders().orders.clear();
  state->setLastUpdateTime(clock.now());  // a check edit under 3 s old
  poll(&player);
  EXPECT_EQ(localNames(), before) << "the answer is dropped, not merged";
  // Both polls that were given the player are covered here, the unanswered one and the dropped
  // one.
  EXPECT_TRUE(played.isEmpty()) << "nor rung";
  EXPECT_TRUE(state->cloudConnectionAlive());
}

// A full synchronisation pass asks for the orders exactly once, and removing the cloud prefix and
// token must leave no order, count or flag of the old sign-in behind.
TEST_F(OrdersPoll, FullPassStartsThePollAndSignOutEmptiesIt) {
  ASSERT_NO_FATAL_FAILURE(fullPass("terminal"));
  EXPECT_EQ(requests("/order"), 1);
  ASSERT_FALSE(state->recentOrders().empty());
  EXPECT_GT(state->ordersTodayCount, 0);

  ASSERT_TRUE(runVoidTask(state->removeCloudPrefixAndToken(), std::chrono::seconds(20)));
  EXPECT_TRUE(state->recentOrders().empty());
  EXPECT_EQ(state->ordersTodayCount + state->ordersTomorrowCount + state->ordersLaterCount, 0);
  EXPECT_FALSE(state->hasWaitingOrdersToday() || state->hasWaitingOrdersTomorrow() || state->hasWaitingOrdersLater());
  EXPECT_FALSE(state->orderAcceptanceAlreadyInProgress());
}

// Only the newest archive load may deliver. A load still running when another starts ends with
// cancelled set and an empty value, so its caller can tell this from an archive that really is
// empty.
TEST_F(OrdersPoll, ArchiveLoadCancelsThePendingOne) {
  const DateTime now = clock.now();
  // The range runs from midnight at the start of yesterday to the last millisecond of tomorrow:
  // one day of 86400 s is taken from today's start and one is added to today's end.
  state->setTopMenuSelectedDateTimeBegin(DateTime::local(now.year(), now.month(), now.day()).addSeconds(-86400));
  state->setTopMenuSelectedDateTimeEnd(DateTime::local(now.year(), now.month(), now.day(), 23, 59, 59, 999).addSeconds(86400));

  standin::HttpAnswer slow = standin::HttpAnswer::json(R"({"statusCode":200,"orders":[]})");
  // The delay keeps the first load waiting while the second one starts and finishes. The queued
  // answer serves one request, so the second load gets the cloud's own orders.
  slow.delayMs = 300;
  mobile.http().queue("GET", QStringLiteral("/archiveOrder"), slow);
  std::optional<ListLoad<sales::OrderList>> first;
  // The captures live in the lambda object, not in the coroutine, so the lambda needs a name and
  // must outlive the pending load.
  auto firstLoad = [&]() -> QCoro::Task<void> { first = co_await state->loadArchiveOrders(); };
  // A QCoro task starts running when it is called, so the first request is under way before the
  // second load begins.
  QCoro::Task<void> pending = firstLoad();
  std::optional<ListLoad<sales::OrderList>> second = runTask(state->loadArchiveOrders());
  ASSERT_TRUE(second && !second->cancelled);
  EXPECT_EQ(namesOf(second->value),
            (QStringList{"demo-order-takeaway-yesterday", "demo-order-delivery-tomorrow", "demo-archive-delivery-1",
                         "demo-archive-delivery-2", "demo-archive-hall-declined", "demo-archive-bar-takeaway",
                         "demo-archive-bar-delivery"}));
  ASSERT_TRUE(waitUntil([&] { return first.has_value(); }));
  EXPECT_TRUE(first->cancelled) << "the cancelled load's caller is told so";
  EXPECT_TRUE(first->value.empty());

  const auto asked = mobile.http().requestsTo(QStringLiteral("/archiveOrder"));
  ASSERT_EQ(asked.size(), 2);
  // The query value is percent-encoded on the wire, so it is decoded before its ending is
  // compared. A final Z would mark the time as UTC; a local text needs the deviceTimezone sent
  // beside it.
  const QString start = asked.back().query.queryItemValue(QStringLiteral("startDate"), QUrl::FullyDecoded);
  EXPECT_FALSE(start.endsWith(u'Z')) << "local date-time texts";
  EXPECT_FALSE(asked.back().query.queryItemValue(QStringLiteral("deviceTimezone")).isEmpty());
}

// Using the order's own name as the request id gives every attempt to send the same order the same
// id. The answer is a variant: Json on success, a QString error code on failure.
TEST_F(OrdersPoll, InternalOrderCarriesItsNameAsRequestId) {
  poll();
  // A copy, so that sending works on a separate order and not on the entry in the polled list.
  sales::Order order = *state->recentOrders().front()->makeCopy();
  auto answer = runTask(state->placeInternalOrder(order));
  ASSERT_TRUE(answer);
  ASSERT_TRUE(std::holds_alternative<Json>(*answer));
  EXPECT_FALSE(state->canWeSyncDataWithoutGlitch()) << "the sync passes wait 3 s";
  ASSERT_EQ(orders().posts.size(), 1u);
  const Json& body = orders().posts.back();
  EXPECT_EQ(body["orderRequestId"], "demo-order-hall-today");
  EXPECT_EQ(body["updateAcceptedDateTime"], true);
  EXPECT_EQ(body["order"]["orderTechnicalName"], "demo-order-hall-today");

  // Far more failures than the client has attempts, so the call has to give up with its error
  // code.
  orders().failNextPosts = 100;  // retries included
  auto failed = runAdvancing(state->placeInternalOrder(order));
  ASSERT_TRUE(failed);
  ASSERT_TRUE(std::holds_alternative<QString>(*failed));
  EXPECT_EQ(std::get<QString>(*failed), "CONNECTION_ERROR");
}

// Follows one check creation through four sends: a failed one, a retry, a repeat and one to a
// cloud that no longer knows the id. The body is stored under a key made from the order, and each
// later send must reuse it until the cloud reports a terminal's check.
TEST_F(OrdersPoll, CheckCreationRequestIsStoredAndResentUnchanged) {
  poll();
  sales::Order order = *state->recentOrders().front()->makeCopy();
  const QString key = orders::OrdersRepository::_checkCreationKey(order);
  orders().failNextPosts = 100;  // retries included
  auto failed = runAdvancing(state->ordersRepository().updateOrder(state->getCloudApiUrl(), order,
                                                                   QStringLiteral("updateAcceptedDateTime"), std::nullopt,
                                                                   true, QStringLiteral("cp-kitchen")));
  ASSERT_TRUE(failed && std::holds_alternative<QString>(*failed));
  EXPECT_TRUE(box("dataBox").containsKey(key)) << "kept for the retry";
  ASSERT_FALSE(orders().posts.empty());
  // The front is the body of the very first attempt, which every later send is compared with.
  const Json firstBody = orders().posts.front();
  EXPECT_EQ(firstBody["createCheck"], true);
  EXPECT_EQ(firstBody["cookingPlaceId"], "cp-kitchen");

  orders().failNextPosts = 0;
  order.orderState = QStringLiteral("Выполнен");  // the retry sends what was stored, not this
  auto sent = runAdvancing(state->ordersRepository().updateOrder(state->getCloudApiUrl(), order,
                                                                 QStringLiteral("updateAcceptedDateTime"), std::nullopt,
                                                                 true, QStringLiteral("cp-kitchen")));
  ASSERT_TRUE(sent && std::holds_alternative<Json>(*sent));
  // No request id was passed, and a newly built body would get a new one and the changed state, so
  // equality shows that the stored body was sent.
  EXPECT_EQ(orders().posts.back(), firstBody) << "one request id for every send";
  EXPECT_TRUE(box("dataBox").containsKey(key)) << "no terminal's check yet: kept until the caller completes it";
  EXPECT_TRUE(state->ordersRepository().hasPendingCheckCreation(order));

  // The same request once more (the caller never completed it): the cloud
  // knows its id and gives its first answer again.
  auto again = runAdvancing(state->ordersRepository().updateOrder(state->getCloudApiUrl(), order, std::nullopt,
                                                                  std::nullopt, true, std::nullopt));
  ASSERT_TRUE(again && std::holds_alternative<Json>(*again));
  // This call names neither a tag nor a cooking place, yet the body still carries both from the
  // first call.
  EXPECT_EQ(orders().posts.back(), firstBody);
  EXPECT_EQ(std::get<Json>(*again), std::get<Json>(*sent)) << "the first answer again";
  EXPECT_TRUE(box("dataBox").containsKey(key));

  // A cloud that has forgotten the id answers afresh: a terminal's check exists.
  orders().forgetsRequestIds = true;
  auto afresh = runAdvancing(state->ordersRepository().updateOrder(state->getCloudApiUrl(), order, std::nullopt,
                                                                   std::nullopt, true, std::nullopt));
  ASSERT_TRUE(afresh && std::holds_alternative<Json>(*afresh));
  EXPECT_EQ(orders().posts.back(), firstBody);
  EXPECT_EQ(std::get<Json>(*afresh)["terminalLocalCheckCreated"], true);
  // The answer's terminalLocalCheckCreated flag is what removes the record here;
  // completeCheckCreation() was not called.
  EXPECT_FALSE(box("dataBox").containsKey(key)) << "gone once the cloud says a terminal's check exists";
  EXPECT_FALSE(state->ordersRepository().hasPendingCheckCreation(order));
}
