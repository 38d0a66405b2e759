// The order details page of the whole terminal against the stand-in cloud,
// opened by the card's pencil: a save with each kind of edit, the picker
// sheet, marking cooking places ready until the completion buttons come and
// completing the order, the guest marks (not overwriting another terminal's
// mark; a refused mark shown as not set and saved again), the archive mode
// and the pictures on a tablet and a phone.

#include "ui/terminal_tab_test.h"

#include "cloud/guest_endpoints.h"
#include "cloud/order_endpoints.h"
#include "order_sources/order_sources.h"
#include "components/date_time_wheel_picker.h"
#include "components/order_item/order_widget.h"
#include "components/app_bar.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "records/staff_member.h"
#include "screens/online_orders/online_orders_page.h"
#include "screens/online_orders/orders_grid.h"
#include "screens/order_menu/order_menu_page.h"
#include "services/orders/order_rules.h"

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;
using OJson = standin::CloudOrders::Json;
using Field = OrderMenuPage::Field;

// Drives the order page from outside and then reads the result in three places: the widgets, the
// requests the cloud recorded and the app's own order list. A case places an order in the cloud
// first, then opens the orders tab, the order's card and the page, because the grid can only show
// what the cloud already holds. The cloud, the order source and the checks read one test clock, so
// their times can be compared exactly. Waiting moves that clock and lets widgets be rebuilt, so
// the helpers look widgets up again after a wait.
class OrderDetailsTest : public TerminalTabTest {
 protected:
  void SetUp() override {
    TerminalTabTest::SetUp();
    // Starts from an empty order list, so a case can count on its own order being the only one, as
    // the check for exactly one recent order does.
    cloudOrders().orders.clear();
    // The clock counts microseconds, so dividing by 1000 gives the milliseconds Qt expects. With
    // the cloud stamping from this clock, a case can bound a stamp between two clock readings of
    // its own.
    cloudOrders().now = [this] { return QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000, QTimeZone::utc()); };
  }

  standin::CloudOrders& cloudOrders() { return standin::cloudOrders(mobile); }
  standin::CloudGuests& cloudGuests() { return standin::cloudGuests(mobile); }

  // A guest-app order due in an hour (its lines at the bar and the cold kitchen), placed in the cloud.
  OJson placeOrder(int takeaway, const std::function<void(OJson&)>& change = {}) {
    standin::OrderDetails details;
    details.takeaway = takeaway;
    // No time zone is passed here, so this is local time, unlike the UTC times given to the cloud
    // and to the order source.
    details.makeUntil = QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000).addSecs(3600);
    OJson order = sources.guestApp(true, details);
    order["orderState"] = "Готовится";
    order["terminalLocalCheckCreated"] = true;
    // Runs last, so a case can override any field set above, such as clearing the due time or
    // dropping the cooking places. The default is an empty function, and calling that would throw.
    if (change) change(order);
    return standin::placeOrder(mobile, order);
  }

  // The cashier sees every order and may act on them.
  void grantOrderRights() {
    // Works on a copy of the signed-in member, and further down on a copy of the modules, because
    // both sit behind shared pointers and an edit in place would reach every other holder.
    // Somebody must be signed in already, since the pointer is dereferenced unchecked.
    auto staff = std::make_shared<sales::StaffMember>(*state->getAuthenticatedStaffMember());
    Json modules = staff->accessModules ? *staff->accessModules : Json::object();
    modules["allOrders"] = true;
    modules["mainOrdersActions"] = true;
    staff->accessModules = std::make_shared<Json>(modules);
    state->setAuthenticatedStaffMember(staff);
    state->notify();
  }

  // The order of steps matters: the rights are added to the member that signing in sets, and the
  // tab is opened only after that. Answers null on any failure, so callers assert the result
  // before using it.
  OnlineOrdersPage* openOrders(QSize size = {1280, 800}) {
    signInCashier(size);
    // An ASSERT inside a helper leaves only that helper, so a failed sign-in has to be noticed
    // here before the rights are granted to nobody.
    if (HasFatalFailure()) return nullptr;
    grantOrderRights();
    OnlineOrdersPage* page = openLateTab<OnlineOrdersPage>(QStringLiteral("Заказы"));
    if (!page) return nullptr;
    // The page may be destroyed while the wait runs the event loop. The guarded pointer then turns
    // null and the condition stays false instead of reading a dead widget.
    const QPointer<OnlineOrdersPage> guarded(page);
    if (!waitWhileTickingUpTo([&] { return guarded && guarded->grid(); }, std::chrono::seconds(30))) {
      ADD_FAILURE() << "the orders grid never came";
      return nullptr;
    }
    return page;
  }

  // The order's card once the grid shows it; none when it never does.
  OrderWidget* shownCard(OnlineOrdersPage* page, const OJson& order) {
    const QString id = QString::fromStdString(order["_id"].get<std::string>());
    const QPointer<OnlineOrdersPage> guarded(page);
    // Asks the grid on every call instead of keeping a card, so a card or grid replaced during the
    // wait is never used through an old pointer.
    const auto card = [&]() -> OrderWidget* { return guarded && guarded->grid() ? guarded->grid()->card(id) : nullptr; };
    waitWhileTickingUpTo([&] { return card() != nullptr; }, std::chrono::seconds(30));
    return card();
  }

  // Taps the card's pencil; answers the page once its sheet is shown.
  OrderMenuPage* openDetails(OnlineOrdersPage* orders, const OJson& order) {
    OrderWidget* card = shownCard(orders, order);
    if (!card || !card->editPencil()) return nullptr;
    advance(ui::OrdersGrid::settleMs + 100);  // a card that just took its place takes no press
    // The wait above may have replaced the card, so both the card and its pencil are checked a
    // second time before the press.
    card = shownCard(orders, order);
    if (!card || !card->editPencil()) return nullptr;
    QTest::mouseClick(card->editPencil(), Qt::LeftButton);
    zelmora::testing::pumpEvents();
    // Gives the sheet time to open before the page is looked up. If the press opened nothing, the
    // lookup answers null and the caller's assertion reports it.
    advance(600);
    return find<OrderMenuPage>();
  }

  // Types `text` into a field of the page as the keyboard does.
  static void type(OrderMenuPage* page, Field field, const QString& text) {
    keyboard::KeyboardTextController* c = page->controller(field);
    // The text goes into the controller first and the field's change callback is then called by
    // hand with the same text and the controller's new value. In the other order the callback
    // would be handed the old value.
    c->setText(text);
    page->field(field)->options().onChanged(text, c->value());
    zelmora::testing::pumpEvents();
  }
  // Looks a child up by object name and by type, with a push button as the default. A label or a
  // container needs its type named, because a child of another type is answered as null just like
  // a missing one.
  template <typename W = QPushButton>
  static W* part(QWidget* page, const QString& name) {
    return page ? page->findChild<W*>(name) : nullptr;
  }
  // A failed assertion here ends the tap but not the calling test, which goes on with the failure
  // recorded. The enabled check is needed because click() on a disabled button silently does
  // nothing.
  void tap(QPushButton* b) {
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    b->click();
    zelmora::testing::pumpEvents();
  }
  // The kinds of order request are told apart by a boolean flag at the top of the body. A post
  // without the flag counts as false. The result holds copies, so later posts do not disturb it.
  std::vector<OJson> postsWith(const char* tag) {
    std::vector<OJson> out;
    for (const OJson& p : cloudOrders().posts)
      if (p.value(tag, false) == true) out.push_back(p);
    return out;
  }
  // Searches afresh instead of asking the pointer a case holds, which may no longer be valid once
  // the page has closed.
  bool pageGone() { return find<OrderMenuPage>() == nullptr; }
  // A missing label reads as empty text, so a comparison with the expected words fails cleanly
  // instead of dereferencing null.
  static QString labelText(QWidget* page, const char* name) {
    auto* l = part<QLabel>(page, QString::fromLatin1(name));
    return l ? l->text() : QString();
  }

  standin::OrderSources sources{[this] { return QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000, QTimeZone::utc()); }};
};

// Covers the whole way of a save: the edits on the page, the single request they become, and the
// local order afterwards. The texts are typed with stray spaces on purpose, to show which fields
// are trimmed.
TEST_F(OrderDetailsTest, SaveSendsEachKindOfEdit) {
  const OJson placed = placeOrder(2);
  OnlineOrdersPage* orders = openOrders();
  ASSERT_NE(orders, nullptr);
  OrderMenuPage* page = openDetails(orders, placed);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->appBar()->title(), u"Заказ №"_qs + QString::number(placed["orderNumber"].get<int>()));
  EXPECT_FALSE(page->saveButton()->isEnabled()) << "nothing edited yet";
  EXPECT_EQ(page->controller(Field::flat)->text(), "4");
  EXPECT_TRUE(part(page, u"orderMenuMakeUntil"_qs)->property("chosen").toBool());
  EXPECT_FALSE(part(page, u"orderMenuSoon"_qs)->property("chosen").toBool());

  // As soon as possible, a new address with its details and a comment.
  tap(part(page, u"orderMenuSoon"_qs));
  EXPECT_TRUE(page->saveButton()->isEnabled());
  EXPECT_FALSE(part(page, u"orderMenuMakeUntil"_qs)->property("chosen").toBool());
  type(page, Field::address, u" ул. Новая, 7 "_qs);
  type(page, Field::flat, u"  15 "_qs);
  type(page, Field::entrance, u" 1"_qs);
  type(page, Field::floor, u"9 "_qs);
  type(page, Field::intercom, u" 15В "_qs);
  type(page, Field::comment, u"Без звонка "_qs);
  // Read before the save, because the cloud raises the version when it accepts the order. The
  // request must carry this number and the local order must end one higher.
  const long long versionBefore = cloudOrders().find(placed["orderTechnicalName"].get<std::string>())->value("version", 0);
  tap(page->saveButton());
  ASSERT_TRUE(waitWhileTicking([&] { return pageGone(); }, 300)) << "a saved page closes";

  const auto posts = postsWith("updateMakeUntilDateTime");
  ASSERT_EQ(posts.size(), 1u);
  const OJson& sent = posts[0]["order"];
  // As soon as possible is sent as an explicit null due time, not as a missing field.
  EXPECT_TRUE(sent["makeUntilDateTime"].is_null());
  // The address and the comment go out exactly as typed, spaces included, while flat, entrance,
  // floor and intercom are trimmed: "  15 " becomes "15".
  EXPECT_EQ(sent["clientAddress"], " ул. Новая, 7 ");
  EXPECT_EQ(sent["clientAddressFlat"], "15");
  EXPECT_EQ(sent["clientAddressEntrance"], "1");
  EXPECT_EQ(sent["clientAddressFloor"], "9");
  EXPECT_EQ(sent["clientAddressIntercom"], "15В");
  EXPECT_EQ(sent["clientComments"], "Без звонка ");
  EXPECT_EQ(sent["version"].get<long long>(), versionBefore) << "the save keeps the version";
  EXPECT_TRUE(cloudGuests().flagPosts.empty()) << "marks the page did not change are not sent";

  // The card's order and the app's list took the saved fields and the cloud's version.
  const auto local = state->recentOrders();
  ASSERT_EQ(local.size(), 1u);
  EXPECT_FALSE(local[0]->makeUntilDateTime.has_value());
  EXPECT_EQ(local[0]->clientAddressFlat, "15");
  // The local copy has to take the raised version, otherwise the next request for this order would
  // start from an outdated number.
  EXPECT_EQ(local[0]->version.toInt(), versionBefore + 1);
}

TEST_F(OrderDetailsTest, PickerHandsBackTheLastTurnedTime) {
  // Without a due time the page starts on "as soon as possible", which makes it visible whether
  // the picker alone sets a time.
  const OJson placed = placeOrder(1, [](OJson& o) { o["makeUntilDateTime"] = nullptr; });
  OnlineOrdersPage* orders = openOrders();
  ASSERT_NE(orders, nullptr);
  OrderMenuPage* page = openDetails(orders, placed);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->findChild<QWidget*>(u"orderMenuAddress"_qs), nullptr) << "no address on a takeaway order";
  EXPECT_TRUE(part(page, u"orderMenuSoon"_qs)->property("chosen").toBool());

  // The wheel starts five minutes from now; "OK" without a turn changes nothing.
  const QDateTime expectedStart = QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000 + 300000);
  tap(part(page, u"orderMenuMakeUntil"_qs));
  advance(400);
  auto* sheet = find<OrderTimePickerSheet>();
  ASSERT_NE(sheet, nullptr);
  const QDateTime start = sheet->wheel()->dateTime();
  // Date, hour and minute are compared separately, because seconds are not part of what the wheel
  // offers.
  EXPECT_EQ(start.date(), expectedStart.date());
  EXPECT_EQ(start.time().hour(), expectedStart.time().hour());
  EXPECT_EQ(start.time().minute(), expectedStart.time().minute());
  EXPECT_EQ(sheet->wheel()->width(), 400);
  EXPECT_EQ(sheet->wheel()->height(), 170);
  shoot(u"order_details_picker"_qs);
  tap(sheet->okButton());
  advance(400);
  EXPECT_EQ(find<OrderTimePickerSheet>(), nullptr);
  // Merely confirming the suggested time must not count as an edit: the page stays unchanged and
  // the order keeps having no due time.
  EXPECT_TRUE(page->isUnchanged());
  EXPECT_FALSE(page->makeUntil().has_value());

  // Turned two hours on, then closed by "OK": that time; opened again and closed, the same time.
  tap(part(page, u"orderMenuMakeUntil"_qs));
  advance(400);
  // The first sheet is gone by now, so the pointer has to be looked up again before the wheel is
  // turned.
  sheet = find<OrderTimePickerSheet>();
  ASSERT_NE(sheet, nullptr);
  sheet->wheel()->hourWheel()->turn(2);
  tap(sheet->okButton());
  advance(400);
  ASSERT_TRUE(page->makeUntil().has_value());
  const DateTime chosen = page->makeUntil()->toLocal();
  // A start at 10 gives 12, while a start at 22 would give 24 and is held at 23. The cap keeps the
  // case valid at any hour the clock shows.
  EXPECT_EQ(chosen.hour(), std::min(start.time().hour() + 2, 23)) << "the hour wheel stops at 23";
  EXPECT_EQ(chosen.minute(), start.time().minute());
  EXPECT_TRUE(part(page, u"orderMenuMakeUntil"_qs)->property("chosen").toBool());
  EXPECT_FALSE(labelText(page, "orderMenuMakeUntilText").isEmpty());
  tap(part(page, u"orderMenuMakeUntil"_qs));
  advance(400);
  sheet = find<OrderTimePickerSheet>();
  ASSERT_NE(sheet, nullptr);
  tap(sheet->okButton());
  advance(400);
  ASSERT_TRUE(page->makeUntil().has_value());
  // Opening and confirming again must keep the chosen time and not fall back to five minutes from
  // now. Building the expected value from minutes upward also requires the seconds to be zero.
  EXPECT_EQ(*page->makeUntil(), DateTime::local(chosen.year(), chosen.month(), chosen.day(), chosen.hour(), chosen.minute()));

  tap(page->saveButton());
  ASSERT_TRUE(waitWhileTicking([&] { return pageGone(); }, 300));
  const auto posts = postsWith("updateMakeUntilDateTime");
  ASSERT_EQ(posts.size(), 1u);
  // The text is parsed back and compared as a moment, so the check does not depend on how the
  // fraction of a second is written.
  const auto sentAt = DateTime::tryParse(QString::fromStdString(posts[0]["order"]["makeUntilDateTime"].get<std::string>()));
  ASSERT_TRUE(sentAt.has_value());
  EXPECT_EQ(*sentAt, DateTime::local(chosen.year(), chosen.month(), chosen.day(), chosen.hour(), chosen.minute()))
      << "sent as local wall time";
}

// Follows one order from a half-finished kitchen to completion. It matters that one place is
// finished by the kitchen and the other by hand on the page, since both must count towards showing
// the completion buttons.
TEST_F(OrderDetailsTest, CookingPlacesMarkedReadyThenTheOrderIsCompleted) {
  const OJson placed = placeOrder(1);
  const std::string name = placed["orderTechnicalName"].get<std::string>();
  // The kitchen reports the bar; the cold kitchen stays open.
  ASSERT_TRUE(standin::kitchenFinishesCookingPlace(mobile, name, "cp-bar",
                                                   QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000)));
  OnlineOrdersPage* orders = openOrders();
  ASSERT_NE(orders, nullptr);
  OrderWidget* card = shownCard(orders, placed);
  ASSERT_NE(card, nullptr);
  // The page is opened only after the card's order holds the bar's finish time. The card is
  // fetched again on each turn because the grid may replace it as polls arrive.
  ASSERT_TRUE(waitWhileTicking([&] {
    OrderWidget* c = orders->grid()->card(QString::fromStdString(placed["_id"].get<std::string>()));
    return c && c->order()->cookingPlacesFinishDateTimeMap.contains(u"cp-bar"_qs);
  }, 300));
  OrderMenuPage* page = openDetails(orders, placed);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(labelText(page, "orderMenuReadyAt_cp-bar").startsWith(u"Готово в "_qs));
  EXPECT_EQ(part(page, u"orderMenuReady_cp-bar"_qs), nullptr);
  ASSERT_NE(part(page, u"orderMenuReady_cp-cold"_qs), nullptr);
  EXPECT_EQ(part(page, u"orderMenuClose"_qs), nullptr) << "a place is not finished yet";
  EXPECT_EQ(part(page, u"orderMenuNotify"_qs), nullptr);

  // The cloud answers without the zone letter: the time is UTC all the same.
  cloudOrders().updatedDateWithZone = false;
  // Version and time are noted before the tap, since the answer changes the version and the wait
  // moves the clock.
  const long long version = page->order()->version.toInt();
  const long long tappedAt = clock.nowUs() / 1000000;
  tap(part(page, u"orderMenuReady_cp-cold"_qs));
  // Checked straight after the tap, before any waiting, because the busy state ends as soon as the
  // answer arrives.
  EXPECT_TRUE(page->isBusy());
  EXPECT_FALSE(Navigator::of(page)->maybePop()) << "no back request while a request runs";
  ASSERT_TRUE(waitWhileTicking([&] { return !page->isBusy(); }, 300));
  const auto ready = postsWith("manualUpdateCookingPlaceReady");
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0]["cookingPlaceId"], "cp-cold");
  EXPECT_EQ(ready[0]["order"]["version"].get<long long>(), version) << "sent as the page holds it";
  const auto at = page->order()->cookingPlacesFinishDateTimeMap.find(u"cp-cold"_qs);
  // Checks both that the place has an entry and that the entry holds a time, as the lines below
  // dereference it.
  ASSERT_TRUE(at && *at);
  // Stamped by the cloud while the wait above moved the clock: between the tap and now, hours off if read as local.
  EXPECT_GE((*at)->millisecondsSinceEpoch() / 1000, tappedAt) << "read as UTC";
  // Together the two bounds catch a wrong zone in either direction. In a zone three hours ahead of
  // UTC, a stamp of 12:00:05 read as local would mean 09:00:05 UTC and fall below the tap. In a
  // zone behind UTC it would land after the present.
  EXPECT_LE((*at)->millisecondsSinceEpoch() / 1000, clock.nowUs() / 1000000) << "read as UTC";
  EXPECT_EQ(page->order()->version.toInt(), cloudOrders().find(name)->value("version", 0LL));
  advance(200);
  EXPECT_TRUE(labelText(page, "orderMenuReadyAt_cp-cold").startsWith(u"Готово в "_qs));
  ASSERT_NE(part(page, u"orderMenuClose"_qs), nullptr) << "every place finished";
  ASSERT_NE(part(page, u"orderMenuNotify"_qs), nullptr);
  shoot(u"order_details_completion"_qs);

  // Read again here, because marking the place ready has already moved the version on.
  const long long before = page->order()->version.toInt();
  tap(part(page, u"orderMenuNotify"_qs));
  ASSERT_TRUE(waitWhileTicking([&] { return !page->isBusy(); }, 300));
  const auto done = postsWith("updateFinishedDateTime");
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0]["order"]["orderState"], "Выполнен");
  // Completing sends the held version plus one, unlike the ready mark and the ordinary save, which
  // send the version as it stands.
  EXPECT_EQ(done[0]["order"]["version"].get<long long>(), before + 1);
  EXPECT_EQ(page->order()->orderState, u"Выполнен"_qs);
  EXPECT_TRUE(page->order()->finishedDateTime.has_value());
  advance(200);
  EXPECT_EQ(part(page, u"orderMenuClose"_qs), nullptr);
  EXPECT_EQ(part(page, u"orderMenuNotify"_qs), nullptr);
  EXPECT_FALSE(pageGone()) << "the page stays open";
  // Starts as false, so an order missing from the app's list fails the check just as a wrong state
  // does.
  bool listed = false;
  for (const auto& o : state->recentOrders())
    if (o->orderTechnicalName == QString::fromStdString(name)) listed = o->orderState == u"Выполнен"_qs;
  EXPECT_TRUE(listed) << "the app's list has the completed order";
}

TEST_F(OrderDetailsTest, CompletionButtonsFollowTheTab) {
  // With no cooking places on any line there is nothing left to wait for, so the period is the
  // only thing that decides whether the buttons appear.
  const OJson placed = placeOrder(1, [](OJson& o) {
    for (OJson& line : o["productsOrdered"]) line.erase("cookingPlaces");
  });
  OnlineOrdersPage* orders = openOrders();
  ASSERT_NE(orders, nullptr);
  OrderWidget* card = shownCard(orders, placed);
  ASSERT_NE(card, nullptr);
  struct Case {
    int period;
    bool shown;
  };
  for (const Case c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
    // Opens the page directly instead of through the pencil, so the case can choose the period
    // itself.
    OrderMenuPage* page = OrderMenuPage::open(card, *state, card->order(), u"recent"_qs, c.period);
    advance(400);
    EXPECT_EQ(part(page, u"orderMenuClose"_qs) != nullptr, c.shown) << c.period;
    EXPECT_EQ(part(page, u"orderMenuNotify"_qs) != nullptr, c.shown) << c.period;
    EXPECT_EQ(page->findChild<QWidget*>(u"orderMenuReadiness"_qs), nullptr) << "no place named";
    Navigator* navigator = Navigator::of(page);
    // Each page is closed and given time to leave before the next opens, so the rounds do not
    // stack pages on one another.
    navigator->popRoute(navigator->routeOf(page));
    advance(400);
  }
}

// The page loads the guest as not blacklisted, and the mark is then set behind its back. If a save
// sent every mark and not just the changed ones, the page's old false would wipe out the new true.
TEST_F(OrderDetailsTest, GuestMarksOfAnotherTerminalAreNotOverwritten) {
  const OJson placed = placeOrder(1);
  OnlineOrdersPage* orders = openOrders();
  ASSERT_NE(orders, nullptr);
  OrderMenuPage* page = openDetails(orders, placed);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(part(page, u"orderMenuBlacklist"_qs), nullptr);
  // Another staff member blacklists the guest while this page is open.
  standin::CloudGuests::Json* guest = cloudGuests().byRealId("client-demo-guest-1");
  ASSERT_NE(guest, nullptr);
  (*guest)["blacklist"] = true;
  // An edit unrelated to the guest enables saving without touching a mark.
  type(page, Field::comment, u"Позвонить за 10 минут"_qs);
  tap(page->saveButton());
  ASSERT_TRUE(waitWhileTicking([&] { return pageGone(); }, 300));
  EXPECT_TRUE(cloudGuests().flagPosts.empty());
  EXPECT_EQ((*cloudGuests().byRealId("client-demo-guest-1"))["blacklist"], true) << "the other terminal's mark stands";
}

TEST_F(OrderDetailsTest, RefusedGuestMarkShowsAsNotSetAndSavesAgain) {
  const OJson placed = placeOrder(1);
  OnlineOrdersPage* orders = openOrders();
  ASSERT_NE(orders, nullptr);
  OrderMenuPage* page = openDetails(orders, placed);
  ASSERT_NE(page, nullptr);

  // A difficult-guest mark taken back before saving is not sent.
  tap(part(page, u"orderMenuHardGuest"_qs));
  EXPECT_EQ(labelText(page, "orderMenuHardGuestText"), u"Гость будет отмечен как сложный после сохранения."_qs);
  tap(part(page, u"orderMenuHardGuestUnmark"_qs));
  EXPECT_EQ(page->findChild<QWidget*>(u"orderMenuHardGuestNote"_qs), nullptr);
  ASSERT_NE(part(page, u"orderMenuHardGuest"_qs), nullptr) << "the button is back";

  tap(part(page, u"orderMenuBlacklist"_qs));
  EXPECT_EQ(labelText(page, "orderMenuBlacklistText"), u"Гость будет помещён в чёрный список после сохранения."_qs);
  cloudGuests().refuseNextFlags = 3;  // every attempt of the client
  tap(page->saveButton());
  ASSERT_TRUE(waitWhileTicking([&] { return topDialog() != nullptr; }, 300));
  EXPECT_EQ(dialogMessage(), u"Не удалось сохранить отметку гостя. Проверьте связь и повторите попытку."_qs);
  ASSERT_FALSE(pageGone()) << "the page stays open with its edits";
  EXPECT_FALSE(page->order()->blacklist) << "the refused mark is not on the order";
  EXPECT_TRUE(page->blacklistMark());
  // Shows the order of a save: the guest marks go first, and the order is sent only once they are
  // accepted.
  EXPECT_TRUE(postsWith("updateMakeUntilDateTime").empty()) << "the save stopped at the refused mark";
  // Without this check the loop below would pass on an empty list and prove nothing.
  ASSERT_FALSE(cloudGuests().flagPosts.empty());
  for (const auto& post : cloudGuests().flagPosts) {
    EXPECT_EQ(post["blacklist"], true);
    EXPECT_FALSE(post.contains("hardGuest")) << "the taken-back mark is not sent";
  }
  // The refused attempts stay in the record, so the retry is counted from here. With three
  // refusals recorded, one accepted post makes four.
  const size_t refused = cloudGuests().flagPosts.size();
  EXPECT_EQ(labelText(page, "orderMenuBlacklistText"), u"Гость будет помещён в чёрный список после сохранения."_qs);
  EXPECT_TRUE(page->saveButton()->isEnabled()) << "saving is enabled again";
  shoot(u"order_details_guest_mark_refused"_qs);
  pressInDialog(u"ОК"_qs);

  tap(page->saveButton());
  ASSERT_TRUE(waitWhileTicking([&] { return pageGone(); }, 300));
  ASSERT_EQ(cloudGuests().flagPosts.size(), refused + 1);
  EXPECT_EQ((*cloudGuests().byRealId("client-demo-guest-1"))["blacklist"], true);
  EXPECT_EQ((*cloudGuests().byRealId("client-demo-guest-1"))["hardGuest"], false);
  EXPECT_EQ(postsWith("updateMakeUntilDateTime").size(), 1u);
}

// The counterpart of the refused mark: the guest request succeeds and the order request fails. The
// mark is then already real on the order and must be shown as set, while the comment stays behind
// as an unsaved edit.
TEST_F(OrderDetailsTest, OrderSaveWithoutConnectionKeepsTheEdits) {
  const OJson placed = placeOrder(1);
  OnlineOrdersPage* orders = openOrders();
  ASSERT_NE(orders, nullptr);
  OrderMenuPage* page = openDetails(orders, placed);
  ASSERT_NE(page, nullptr);
  tap(part(page, u"orderMenuBlacklist"_qs));
  type(page, Field::comment, u"Код домофона 15"_qs);
  cloudOrders().failNextPosts = 3;  // every attempt of the client
  tap(page->saveButton());
  ASSERT_TRUE(waitWhileTicking([&] { return topDialog() != nullptr; }, 300));
  EXPECT_EQ(dialogMessage(), u"Не удалось подтвердить сохранение заказа. Проверьте связь и повторите попытку."_qs);
  EXPECT_FALSE(state->cloudConnectionAlive());
  EXPECT_TRUE(page->saveButton()->isEnabled());
  EXPECT_EQ(page->controller(Field::comment)->text(), u"Код домофона 15"_qs);
  EXPECT_TRUE(page->order()->blacklist) << "the guest request of that save went through";
  // The wording moves from "will be placed after saving" to "is in the blacklist", because that
  // half of the save is done even though the page is still open.
  EXPECT_EQ(labelText(page, "orderMenuBlacklistText"), u"Гость находится в чёрном списке!"_qs);
  pressInDialog(u"ОК"_qs);
}

TEST_F(OrderDetailsTest, ArchiveModeChangesOnlyTheGuestMarks) {
  const OJson placed = placeOrder(2);
  OnlineOrdersPage* orders = openOrders();
  ASSERT_NE(orders, nullptr);
  OrderWidget* card = shownCard(orders, placed);
  ASSERT_NE(card, nullptr);
  // A guarded pointer, because the page could be destroyed during the wait that follows. The
  // archive passes no period.
  const QPointer<OrderMenuPage> page = OrderMenuPage::open(card, *state, card->order(), u"archive"_qs, std::nullopt);
  advance(400);
  // Found anew after the wait; a part not there fails the case, not the binary.
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->findChild<QLabel*>(u"orderMenuMakeUntilLabel"_qs), nullptr);
  QPushButton* makeUntil = part(page, u"orderMenuMakeUntil"_qs);
  QPushButton* soon = part(page, u"orderMenuSoon"_qs);
  ASSERT_NE(makeUntil, nullptr);
  ASSERT_NE(soon, nullptr);
  // In the archive the time buttons are still present but disabled, so the case checks their state
  // and not their absence.
  EXPECT_FALSE(makeUntil->isEnabled());
  EXPECT_FALSE(soon->isEnabled());
  for (Field f : {Field::comment, Field::address, Field::flat, Field::entrance, Field::floor, Field::intercom}) {
    ASSERT_NE(page->field(f), nullptr);
    EXPECT_FALSE(page->field(f)->options().enabled);
  }
  EXPECT_EQ(page->findChild<QWidget*>(u"orderMenuReadiness"_qs), nullptr);
  EXPECT_EQ(part(page, u"orderMenuClose"_qs), nullptr);
  tap(part(page, u"orderMenuHardGuest"_qs));
  shoot(u"order_details_archive"_qs);
  tap(page->saveButton());
  ASSERT_TRUE(waitWhileTicking([&] { return pageGone(); }, 300));
  // Exactly one request, carrying the mark that was tapped, shows that the page can still save
  // guest marks here although its order fields are locked.
  ASSERT_EQ(cloudGuests().flagPosts.size(), 1u);
  EXPECT_EQ(cloudGuests().flagPosts[0]["hardGuest"], true);
  EXPECT_TRUE(postsWith("updateMakeUntilDateTime").empty()) << "the archive sends no order";
}

// A marketplace delivery the venue delivers, every place finished, a guest
// with both marks: every section of the page.
class OrderDetailsPictures : public OrderDetailsTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(OrderDetailsPictures, DeliveryOrderWithEverySection) {
  const QSize size = GetParam();
  // Written in UTC without a zone letter, with milliseconds.
  const QString at = QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000, QTimeZone::utc()).toString(u"yyyy-MM-dd HH:mm:ss.zzz"_qs);
  const OJson placed = placeOrder(2, [&](OJson& o) {
    o["yandexEatsOrderId"] = "ye-771";
    o["yandexEatsPlatform"] = "YE";
    o["yandexEatsDiscriminator"] = "native";
    o["hardGuest"] = true;
    o["blacklist"] = true;
    // Both places the order's lines use are finished, which is what lets the completion button
    // appear on this page.
    o["cookingPlacesFinishDateTimeMap"] = OJson{{"cp-bar", at.toStdString()}, {"cp-cold", at.toStdString()}};
  });
  OnlineOrdersPage* orders = openOrders(size);
  ASSERT_NE(orders, nullptr);
  OrderMenuPage* page = openDetails(orders, placed);
  ASSERT_NE(page, nullptr);
  EXPECT_NE(page->findChild<QWidget*>(u"orderMenuReadiness"_qs), nullptr);
  EXPECT_NE(part(page, u"orderMenuClose"_qs), nullptr);
  EXPECT_EQ(part(page, u"orderMenuNotify"_qs), nullptr) << "a delivery is not notified";
  EXPECT_EQ(labelText(page, "orderMenuHardGuestText"), u"Гость отмечен как сложный!"_qs);
  EXPECT_EQ(labelText(page, "orderMenuBlacklistText"), u"Гость находится в чёрном списке!"_qs);
  EXPECT_EQ(page->findChild<QWidget*>(u"orderMenuGuestButtons"_qs), nullptr) << "both marks set";
  ASSERT_NE(page->addressDetailsScroll(), nullptr);
  EXPECT_GE(page->addressDetailsScroll()->widget()->width(), 800) << "never narrower than 800";
  // Either side below 700 makes it a phone: 390 by 844 qualifies by its width, 1280 by 800 does
  // not.
  const bool phone = size.width() < 700 || size.height() < 700;
  shoot(phone ? u"order_details_delivery_phone"_qs : u"order_details_delivery_tablet"_qs);
  QScrollBar* down = page->findChild<QScrollArea*>(u"orderMenuScroll"_qs)->verticalScrollBar();
  // The page is taller than one picture may show, so a second one is taken from its lower end.
  down->setValue(down->maximum());
  advance(200);
  shoot(phone ? u"order_details_delivery_phone_end"_qs : u"order_details_delivery_tablet_end"_qs);
  if (phone) {
    // The address row keeps a width of at least 800 in a window 390 wide, so at least 410 pixels
    // must lie beyond the edge.
    EXPECT_GT(page->addressDetailsScroll()->horizontalScrollBar()->maximum(), 0) << "scrolls sideways";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, OrderDetailsPictures, ::testing::Values(QSize(1280, 800), QSize(390, 844)));

TEST_F(OrderDetailsTest, OrdersTabRebuildsOnAChangeOfTheLayoutClassOnly) {
  OnlineOrdersPage* orders = openOrders();
  ASSERT_NE(orders, nullptr);
  window->resize(1280, 800);  // a tablet in landscape, whatever an earlier case left
  // Settled first: the staff member, the venue and the first polls still come, each a build.
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return orders->grid() != nullptr; }));
  // Waits until three stretches of 400 ms in a row pass without a build; any build starts the
  // count again. The limit of 40 turns, 16 seconds of test time, keeps a page that never rests
  // from hanging the case.
  const auto settle = [&] {
    for (int quiet = 0, turn = 0; quiet < 3 && turn < 40; ++turn) {
      const int before = orders->pageBuildCount();
      advance(400);
      quiet = orders->pageBuildCount() == before ? quiet + 1 : 0;
    }
  };
  // Still a tablet in landscape: no build. A loaded machine's late polls may build it meanwhile, so a
  // build repeats the turn once settled again, the other size of the class each time.
  int builds = 0;
  for (int turn = 0; turn < 6; ++turn) {
    settle();
    builds = orders->pageBuildCount();
    // The sizes alternate so that every repeat is a real change: after a disturbed turn at 1200 by
    // 780 the next goes to 1280 by 800. Repeating one size would resize nothing and pass without
    // testing anything.
    window->resize(turn % 2 == 0 ? QSize(1200, 780) : QSize(1280, 800));
    advance(400);
    if (orders->pageBuildCount() == builds) break;
  }
  // If a build came in all six turns, the last count is still the one from before its resize, so
  // this fails instead of passing by exhaustion.
  EXPECT_EQ(orders->pageBuildCount(), builds);
  window->resize(800, 1200);  // a tablet in portrait
  advance(400);
  // The new class builds the page, and the bottom bar made for it may align the organization: a second build.
  EXPECT_GT(orders->pageBuildCount(), builds);
}

}  // namespace
}  // namespace zelmora::ui::testing
