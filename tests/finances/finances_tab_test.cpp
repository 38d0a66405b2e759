// The finances tab of the whole terminal signed in by phone: the range's
// shifts from the stand-in cloud as cards, an open card fetching its current
// totals, the closed card's result, the transactions filtered by
// organization and search, range changes reloading (also one made while a
// load runs), a touch drag scrolling the list, notices that change no card
// (or one) leaving the cards, the scroll and a held press as they were, and
// screenshots.

#include "finances/finances_tab_test.h"

#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "components/shifts_list/shift_list_item.h"
#include "components/shifts_list/shifts_list_with_refresher.h"
#include "components/pull_to_refresh.h"
#include "components/transactions_list/transactions_list_with_refresher.h"
#include "records/organization.h"
#include "records/shift.h"
#include "records/transaction.h"
#include "screens/finances/finances_page.h"
#include "state/app_state_areas.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;
using Json = nlohmann::ordered_json;

// The defaults hold no closing fields, so the result describes a shift that is still open unless
// `fields` adds them.
Json cloudShift(const char* name, const char* organization, const char* started, Json fields = Json::object()) {
  Json shift{{"_id", std::string("id-") + name}, {"cloudPrefix", demo::cloudPrefix}, {"organizationId", organization},
             {"businessUnitId", demo::businessUnitId1}, {"shiftTechnicalName", name}, {"startedBy", "Мария Управляющая"},
             {"startedDateTime", started}, {"totalCheckSum", 0}, {"totalCashPlan", 0}};
  // Entries in `fields` replace defaults of the same name: a given totalCheckSum takes the place
  // of the 0 above.
  for (const auto& [key, value] : fields.items()) shift[key] = value;
  return shift;
}

// Each transaction belongs to "shift-open", whatever its organization, so the tests can tell them
// apart by organization, comment and time. Unlike the shifts, the creation time is written in ISO
// form with a zone.
Json cloudTransaction(const char* id, const char* organization, const char* type, double amount, const char* comment,
                      const char* created) {
  return Json{{"_id", id}, {"cloudPrefix", demo::cloudPrefix}, {"transactionTechnicalName", std::string("tr-") + id},
              {"shiftTechnicalName", "shift-open"}, {"businessUnitId", demo::businessUnitId1},
              {"organizationId", organization}, {"amount", amount}, {"type", type}, {"createdDateTime", created},
              {"comments", comment}, {"staffCreatedName", "Мария Управляющая"}};
}

class FinancesTabTest : public StaffTabTest {
 protected:
  void SetUp() override {
    StaffTabTest::SetUp();
    // A fatal assertion in the base SetUp leaves just that function, so without this check the
    // code below would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    // The order is part of the fixture: tests change or reuse entries by index, 0 for the closed
    // shift and 1 for the open one. New shifts belong at the end. The outgoing total is negative
    // in the closed shift and positive in the open one, so the cards meet both signs.
    auto& shifts = cloudShifts().shifts;
    // The card's worked example: a shortage of 50.
    shifts.push_back(cloudShift("shift-closed", demo::organizationId, "2024-03-05 06:00:00.000",
                                Json{{"shiftNumber", 41},
                                     {"closedBy", "Мария Управляющая"},
                                     {"closedDateTime", "2024-03-05 09:30:00.000"},
                                     {"totalCheckSum", 1000},
                                     {"totalCashPlan", 600},
                                     {"startedCash", 100},
                                     {"closedCash", 700},
                                     {"totalTransactionsIn", 50},
                                     {"totalTransactionsOut", -30},
                                     {"closedCard", 350},
                                     {"income", Json{{"cash", 600}, {"card", 350}, {"qr", 20}}}}));
    // Open, with a cash difference at opening; the cloud's current totals differ from the stored ones.
    shifts.push_back(cloudShift("shift-open", demo::secondOrganizationId, "2024-03-05 08:15:00.000",
                                Json{{"shiftNumber", 42},
                                     {"startedCash", 500},
                                     {"openCloseDifference", -10},
                                     {"totalCheckSum", 2480.5},
                                     {"totalCashPlan", 980.5},
                                     {"totalTransactionsIn", 200},
                                     {"totalTransactionsOut", 150},
                                     {"income", Json{{"cash", 980.5}, {"card", 1500}}}}));
    // Yesterday's.
    shifts.push_back(cloudShift("shift-yesterday", demo::organizationId, "2024-03-04 08:00:00.000",
                                Json{{"shiftNumber", 40}, {"closedDateTime", "2024-03-04 18:00:00.000"}, {"totalCheckSum", 700}}));
    // Two comments contain "Размен" (t1 and t3) and two entries belong to the second organization
    // (t2 and t3). The search and the organization filter therefore give different pairs, and
    // neither can pass for the other.
    auto& transactions = cloudShifts().transactions;
    transactions.push_back(cloudTransaction("t1", demo::organizationId, "in", 250, "Размен на утро", "2024-03-05T07:10:00.000Z"));
    transactions.push_back(cloudTransaction("t2", demo::secondOrganizationId, "out", 99.5, "Инкассация", "2024-03-05T08:20:00.000Z"));
    transactions.push_back(cloudTransaction("t3", demo::secondOrganizationId, "in", 1200, "Размен вечер", "2024-03-05T09:40:00.000Z"));
  }

  // The tab is found by its visible label, so a test in another language has to pass the
  // translated one.
  FinancesPage* openFinances(const QString& label = QStringLiteral("Финансы")) { return openLateTab<FinancesPage>(label); }

  // `count` more closed shifts at the cloud, enough to scroll the list.
  void addClosedShifts(int count) {
    // Call this before the list loads, as it changes the cloud's data and not the widgets. The
    // shifts get the names shift-extra-0 and up and the numbers 100 and up. The pointer from
    // qPrintable lasts until the end of the statement, and cloudShift has copied the text by then.
    for (int i = 0; i < count; ++i)
      cloudShifts().shifts.push_back(cloudShift(qPrintable(QStringLiteral("shift-extra-%1").arg(i)), demo::organizationId,
                                                "2024-03-05 05:00:00.000",
                                                Json{{"shiftNumber", 100 + i}, {"closedDateTime", "2024-03-05 05:30:00.000"}}));
  }
  // Waits for exactly `count` shifts with no refresh running. The list is returned even when the
  // wait runs out, so callers check the size themselves; null means that there is no page or no
  // shift list.
  ShiftsListWithRefresher* listedShifts(FinancesPage* page, size_t count) {
    if (!page) return nullptr;
    waitWhileTicking([&] {
      // The list is fetched again on each pass, as it may not exist yet when the wait begins.
      ShiftsListWithRefresher* list = page->shiftList();
      return list && list->shown().size() == count && !list->refresher()->isRefreshing();
    }, 100);
    return page->shiftList();
  }
  static QString labelText(QWidget* root, const char* name) {
    auto* label = root ? root->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    // A missing label gives a text that no card shows, so a failed comparison tells a label that
    // is absent from one that is empty.
    return label ? label->text() : QStringLiteral("<none>");
  }
  void tap(QWidget* w) {
    ASSERT_NE(w, nullptr);
    // The click lands 20 pixels below the top edge and not in the middle, because an expanded card
    // is tall and its middle lies in the details.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, 20));
    zelmora::testing::pumpEvents();
  }
  // The state selects an organization by its place in its own list, so the place is looked up and
  // not assumed. An unknown id marks the test as failed and returns 0, since a fatal assertion
  // cannot be used in a function that returns a value.
  int organizationIndex(const char* id) {
    const auto& list = state->organizations();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->id == QLatin1String(id)) return int(i);
    ADD_FAILURE() << "no organization " << id;
    return 0;
  }
  // Keeps the order on screen, so comparisons check sorting as well as filtering. A missing list
  // gives an empty result, and a record without an id shows up as an empty string.
  static QStringList shownTransactions(TransactionsListWithRefresher* list) {
    QStringList ids;
    if (list)
      for (const auto& t : list->shown()) ids << t->id.value_or(QString());
    return ids;
  }
};

TEST_F(FinancesTabTest, ListsTheRangesShiftsAndExpandsThem) {
  ASSERT_NO_FATAL_FAILURE(signInByPhone());
  FinancesPage* page = openFinances();
  ASSERT_NE(page, nullptr);
  ShiftsListWithRefresher* list = listedShifts(page, 2);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->shown().size(), 2u) << "today's two shifts, not yesterday's";
  EXPECT_GE(list->loadCount(), 1);
  ShiftListItem* open = list->cardOf(QStringLiteral("shift-open"));
  ShiftListItem* closed = list->cardOf(QStringLiteral("shift-closed"));
  ASSERT_TRUE(open && closed);
  EXPECT_EQ(labelText(closed, "shiftTitle"), QStringLiteral("Смена №41"));
  EXPECT_EQ(labelText(closed, "shiftStateLabel"), QStringLiteral("Закрыта"));
  EXPECT_EQ(labelText(open, "shiftStateLabel"), QStringLiteral("Открыта"));
  // The dot marks a cash difference at opening (-10 here). The closed shift's shortage of 50 does
  // not bring one.
  EXPECT_NE(open->findChild<QWidget*>(QStringLiteral("shiftDifferenceDot")), nullptr);
  EXPECT_EQ(closed->findChild<QWidget*>(QStringLiteral("shiftDifferenceDot")), nullptr);
  EXPECT_TRUE(labelText(closed, "shiftHeaderLine").startsWith(QString::fromUtf8(demo::organizationName)))
      << labelText(closed, "shiftHeaderLine").toStdString();
  shoot(QStringLiteral("finances-shifts-collapsed"));

  // The open card fetches the cloud's current totals while it stays shown.
  cloudShifts().shifts[1]["totalCheckSum"] = 3120;
  const size_t asked = standin::cloudShiftReports(mobile).informationRequests.size();
  tap(open);
  EXPECT_TRUE(open->expanded());
  // Both conditions are needed: loading also ends after a failed fetch, and then there is no
  // information.
  ASSERT_TRUE(waitFor([&] { return !open->isLoading() && open->shiftInformation().has_value(); }));
  // Fatal on purpose, because the next check reads the last request and needs one to be there.
  ASSERT_EQ(standin::cloudShiftReports(mobile).informationRequests.size(), asked + 1);
  EXPECT_EQ(standin::cloudShiftReports(mobile).informationRequests.back().value("shiftTechnicalName", std::string()),
            "shift-open");
  zelmora::testing::pumpEvents();
  EXPECT_EQ(labelText(open, "shiftRevenue"), nb("3_120,00 ₽"));
  // An open shift has not been counted yet, so its actual sum is a dash and not a zero.
  EXPECT_EQ(labelText(open, "paymentActual_sum"), QStringLiteral("-"));
  EXPECT_EQ(labelText(open, "paymentPlanned_withdrawals"), nb("150,00 ₽"));
  EXPECT_TRUE(labelText(open, "shiftExpectedCash").contains(nb("1_530,50 ₽")))  // 980.5 + 500 + 200 − 150
      << labelText(open, "shiftExpectedCash").toStdString();
  EXPECT_TRUE(labelText(open, "shiftOpeningDifference").contains(QStringLiteral("-10,00")));

  // The closed card shows its stored result, and fetches nothing.
  tap(closed);
  zelmora::testing::pumpEvents();
  EXPECT_TRUE(closed->expanded());
  EXPECT_EQ(standin::cloudShiftReports(mobile).informationRequests.size(), asked + 1);
  // The label's text carries its colour as markup, so the parts are looked for one by one. The
  // amount is the actual sum less the planned one, both checked below: 970 - 1020 = -50.
  const QString shortage = labelText(closed, "shiftShortage");
  EXPECT_TRUE(shortage.contains(QStringLiteral("Недостача: ")) && shortage.contains(nb("-50,00 ₽")) &&
              shortage.contains(QStringLiteral("#ff3b30")))
      << shortage.toStdString();
  // This figure is not the stored cash income, which is 600 in the fixture.
  EXPECT_EQ(labelText(closed, "paymentActual_cash"), nb("580,00 ₽"));
  EXPECT_EQ(labelText(closed, "paymentActual_qr"), nb("20,00 ₽"));
  EXPECT_EQ(labelText(closed, "paymentActual_sum"), nb("970,00 ₽"));
  EXPECT_EQ(labelText(closed, "paymentPlanned_sum"), nb("1_020,00 ₽"));
  shoot(QStringLiteral("finances-shifts-expanded"));

  // Cards keep their state when the state notifies.
  list->repaintNow();
  EXPECT_TRUE(list->cardOf(QStringLiteral("shift-open"))->expanded());

  // A failed fetch shows the stored values: the open shift's deposits are 0 then.
  // (The cloud no longer knows the shift: it answers 404.)
  cloudShifts().shifts[1]["shiftTechnicalName"] = "shift-gone";
  tap(open);  // collapses
  tap(open);  // expands and fetches again
  EXPECT_TRUE(open->expanded());
  ASSERT_TRUE(waitWhileTicking([&] { return !open->isLoading(); }));
  zelmora::testing::pumpEvents();
  EXPECT_GT(standin::cloudShiftReports(mobile).informationRequests.size(), asked + 1);
  // The values of the earlier successful fetch must not linger: the revenue falls back from 3120
  // to the 2480.5 that came with the list.
  EXPECT_FALSE(open->shiftInformation().has_value());
  EXPECT_EQ(labelText(open, "shiftRevenue"), nb("2_480,50 ₽"));
  EXPECT_EQ(labelText(open, "paymentPlanned_deposits"), nb("0,00 ₽"));
  // The stored record has a cash income of 980.5, yet without fetched information the card has no
  // cash label.
  EXPECT_EQ(open->findChild<QLabel*>(QStringLiteral("paymentLabel_cash")), nullptr);

  // An organization chosen in the bar keeps its shifts only; "Все" all of them.
  state->setSelectedOrganizationIndex(organizationIndex(demo::organizationId));
  ASSERT_TRUE(waitFor([&] { return list->shown().size() == 1; }, std::chrono::seconds(3)));
  EXPECT_EQ(list->shown().front()->shiftTechnicalName, QStringLiteral("shift-closed"));
  state->setSelectedOrganizationIndex(std::nullopt);
  ASSERT_TRUE(waitFor([&] { return list->shown().size() == 2; }, std::chrono::seconds(3)));
}

TEST_F(FinancesTabTest, RangeChangesReloadAndOneMadeDuringALoadIsKept) {
  ASSERT_NO_FATAL_FAILURE(signInByPhone());
  FinancesPage* page = openFinances();
  ShiftsListWithRefresher* list = listedShifts(page, 2);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->shown().size(), 2u);
  // Taken after the first load has ended, so each later count is an exact number of loads.
  const int before = requestsTo("/shift");

  // "ВЧЕРА": yesterday's shift alone.
  page->menuTop()->_selectTimeRange(1);
  list = listedShifts(page, 1);
  ASSERT_EQ(list->shown().size(), 1u);
  EXPECT_EQ(list->shown().front()->shiftTechnicalName, QStringLiteral("shift-yesterday"));
  EXPECT_EQ(requestsTo("/shift"), before + 1);

  // Back to today while the cloud answers slowly, and to yesterday again before it answers:
  // no second load runs beside the first, and the list ends with the range the bar shows.
  standin::HttpAnswer slow = standin::jsonAnswer(Json{{"statusCode", 200}, {"shifts", Json::array({cloudShifts().shifts[0]})}});
  slow.delayMs = 800;
  mobile.http().queue("GET", QStringLiteral("/shift"), slow);
  page->menuTop()->_selectTimeRange(0);
  // The range may change again only once the slow request has reached the cloud; earlier, the two
  // changes could merge into one load and the test would prove nothing.
  ASSERT_TRUE(waitFor([&] { return requestsTo("/shift") == before + 2; }));
  ASSERT_TRUE(list->refresher()->isRefreshing());
  page->menuTop()->_selectTimeRange(1);
  // Gives a wrongly started second load the chance to send its request before the count is
  // checked.
  zelmora::testing::pumpEvents();
  EXPECT_EQ(requestsTo("/shift"), before + 2) << "a second load beside the running one";
  // The change made during the load is remembered and leads to one more request when the slow one
  // ends. Both conditions are needed, as the refresh is still running when that request arrives.
  ASSERT_TRUE(waitFor([&] { return requestsTo("/shift") == before + 3 && !list->refresher()->isRefreshing(); }));
  zelmora::testing::pumpEvents();
  ASSERT_EQ(list->shown().size(), 1u);
  EXPECT_EQ(list->shown().front()->shiftTechnicalName, QStringLiteral("shift-yesterday"));
  // The list alone could be right by chance, so the last request must also have asked for
  // yesterday's range.
  const auto last = mobile.http().requestsTo(QStringLiteral("/shift")).back();
  EXPECT_TRUE(last.query.queryItemValue(QStringLiteral("startDate"), QUrl::FullyDecoded).startsWith(QStringLiteral("2024-03-04")));
}

TEST_F(FinancesTabTest, TransactionsFollowTheOrganizationSearchAndRange) {
  ASSERT_NO_FATAL_FAILURE(signInByPhone());
  FinancesPage* page = openFinances();
  ASSERT_NE(listedShifts(page, 2), nullptr);
  // The search typed over the shifts changes nothing there and waits for the transactions.
  page->menuBottom()->onSearchTextChanged(QStringLiteral("Размен"));
  zelmora::testing::pumpEvents();
  EXPECT_EQ(page->shiftList()->shown().size(), 2u);

  GlassPill* toggle = page->menuBottom()->toggleNamed(QStringLiteral("financeToggle"));
  ASSERT_NE(toggle, nullptr);
  tap(reinterpret_cast<QWidget*>(toggle));
  ASSERT_TRUE(waitFor([&] { return page->transactionList() != nullptr; }));
  // Just one of the two lists exists at a time. Pointers to the shift list taken before the toggle
  // must not be used after it.
  EXPECT_EQ(page->shiftList(), nullptr);
  EXPECT_EQ(state->selectedFinanceModule(), QStringLiteral("Транзакции"));
  // Nothing loaded on coming on screen; the range change loads.
  const int loads = requestsTo("/transaction");
  page->onRangeChanged();
  ASSERT_TRUE(waitFor([&] { return requestsTo("/transaction") == loads + 1 && !page->transactionList()->refresher()->isRefreshing(); }));
  zelmora::testing::pumpEvents();
  // The search typed earlier now applies: t2 has no "Размен" in its comment. The later transaction
  // comes first.
  EXPECT_EQ(shownTransactions(page->transactionList()), (QStringList{QStringLiteral("t3"), QStringLiteral("t1")}));
  shoot(QStringLiteral("finances-transactions-search"));

  // A range change while the transactions load is kept for when the load ends.
  standin::HttpAnswer slow = standin::jsonAnswer(Json{{"statusCode", 200}, {"transactions", Json::array()}});
  slow.delayMs = 800;
  mobile.http().queue("POST", QStringLiteral("/transaction"), slow);
  page->onRangeChanged();
  ASSERT_TRUE(waitFor([&] { return requestsTo("/transaction") == loads + 2; }));
  // The range is the same as before, but the request to reload still counts and must not be
  // dropped because a load is running.
  page->onRangeChanged();
  zelmora::testing::pumpEvents();
  EXPECT_EQ(requestsTo("/transaction"), loads + 2) << "a second load beside the running one";
  ASSERT_TRUE(waitFor([&] { return requestsTo("/transaction") == loads + 3 && !page->transactionList()->refresher()->isRefreshing(); }));
  zelmora::testing::pumpEvents();
  EXPECT_EQ(shownTransactions(page->transactionList()), (QStringList{QStringLiteral("t3"), QStringLiteral("t1")}));

  // An organization chosen in the bar: only its transactions.
  page->menuBottom()->onSearchCleared();
  state->setSelectedOrganizationIndex(organizationIndex(demo::secondOrganizationId));
  ASSERT_TRUE(waitFor([&] {
    zelmora::testing::pumpEvents();
    return shownTransactions(page->transactionList()) == QStringList{QStringLiteral("t3"), QStringLiteral("t2")};
  }, std::chrono::seconds(3)))
      << shownTransactions(page->transactionList()).join(u',').toStdString();
  shoot(QStringLiteral("finances-transactions-organization"));

  // Back to the shifts: the list comes on screen anew and loads; the transactions do not.
  const int transactionLoads = requestsTo("/transaction");
  // Taken just before the toggle, so the checks show which list loads: one more request for shifts
  // and none for transactions.
  const int shiftLoads = requestsTo("/shift");
  tap(reinterpret_cast<QWidget*>(page->menuBottom()->toggleNamed(QStringLiteral("financeToggle"))));
  ASSERT_TRUE(waitFor([&] { return page->shiftList() && requestsTo("/shift") == shiftLoads + 1; }));
  EXPECT_EQ(requestsTo("/transaction"), transactionLoads);
}

TEST_F(FinancesTabTest, ExpandedCardsInArabic) {
  ASSERT_NO_FATAL_FAILURE(signInByPhone({1280, 800}, "ar"));
  FinancesPage* page = openFinances(QStringLiteral("المالية"));
  ShiftsListWithRefresher* list = listedShifts(page, 2);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->shown().size(), 2u);
  ShiftListItem* open = list->cardOf(QStringLiteral("shift-open"));
  tap(open);
  // The picture must show the fetched values and not the loading state. The closed card needs no
  // such wait because it fetches nothing.
  ASSERT_TRUE(waitFor([&] { return !open->isLoading(); }));
  tap(list->cardOf(QStringLiteral("shift-closed")));
  EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
  shoot(QStringLiteral("finances-shifts-expanded-ar"));
}

TEST_F(FinancesTabTest, ATouchDragScrollsTheListAndIsNoTap) {
  // Added before sign-in, so the first load brings them: 30 and the fixture's two of today make
  // 32.
  addClosedShifts(30);
  ASSERT_NO_FATAL_FAILURE(signInByPhone());
  FinancesPage* page = openFinances();
  ShiftsListWithRefresher* list = listedShifts(page, 32);
  ASSERT_NE(list, nullptr);
  // Cards are made in batches as the list is scrolled, so the number of cards may be smaller than
  // the number of shifts shown.
  EXPECT_LE(int(list->cards().size()), ShiftsListWithRefresher::cardsPerBatch) << "cards made before they are scrolled to";
  QScrollBar* bar = list->scrollArea()->verticalScrollBar();
  ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; }, std::chrono::seconds(3)));
  ShiftListItem* card = list->cards()[2];
  // The finger's path is kept in viewport coordinates. The card moves along with the list during
  // the drag, so each point is mapped into the card anew; a fixed point in the card would travel
  // with it and shorten the drag.
  const QPoint from = card->mapTo(list->scrollArea()->viewport(), QPoint(card->width() / 2, card->height() / 2));
  QWidget* viewport = list->scrollArea()->viewport();
  QTest::mousePress(card, Qt::LeftButton, {}, card->mapFrom(viewport, from));
  // Ten small steps upwards, 200 pixels in all, since a drag is recognised from movement while the
  // button is down and not from the release point.
  for (int dy = 20; dy <= 200; dy += 20) QTest::mouseMove(card, card->mapFrom(viewport, from - QPoint(0, dy)));
  QTest::mouseRelease(card, Qt::LeftButton, {}, card->mapFrom(viewport, from - QPoint(0, 200)));
  zelmora::testing::pumpEvents();
  // The limit is 150 and not 200, which leaves room for the distance used up before the movement
  // counts as a drag.
  EXPECT_GE(bar->value(), 150) << "a drag on a card scrolls the list";
  EXPECT_FALSE(card->expanded()) << "the lift after a drag is no tap";
  // Scrolled to the end, every card is there.
  for (int i = 0; i < 10 && int(list->cards().size()) < 32; ++i) {
    bar->setValue(bar->maximum());
    zelmora::testing::pumpEvents();
  }
  EXPECT_EQ(list->cards().size(), 32u);
}


// Notices of the state, each naming its areas; none of them changes what a card shows.
struct NoticeCase {
  const char* name;
  ui::NoticeAreas areas;
};
// Both notice tests run through this table. Single areas come first, so a failure names the area
// that causes a rebuild; the last entry raises them all together.
const NoticeCase unchangedNotices[] = {
    {"session", area::session},       {"references", area::references}, {"shifts", area::shifts},
    {"catalog", area::catalog},       {"checks", area::checks},         {"sync", area::sync},
    {"queue", area::queue},           {"every area", ui::NoticeAreas::all()},
};

TEST_F(FinancesTabTest, NoticesThatChangeNoShiftCardLeaveTheCardsTheScrollAndAHeldPressAsTheyWere) {
  addClosedShifts(30);
  ASSERT_NO_FATAL_FAILURE(signInByPhone());
  FinancesPage* page = openFinances();
  ShiftsListWithRefresher* list = listedShifts(page, 32);
  ASSERT_NE(list, nullptr);
  QScrollBar* bar = list->scrollArea()->verticalScrollBar();
  ASSERT_TRUE(waitFor([&] { return bar->maximum() > 400; }, std::chrono::seconds(3)));
  // A place away from both ends, so a jump to the top or to the bottom would be seen.
  bar->setValue(300);
  zelmora::testing::pumpEvents();
  const int scrolled = bar->value();
  ASSERT_GT(scrolled, 0);
  // Each card and the content it built: a rebuild of a card makes its content anew.
  std::vector<QPointer<ShiftListItem>> cards;
  std::vector<QPointer<QWidget>> contents;
  for (ShiftListItem* card : list->cards()) {
    cards.emplace_back(card);
    // The content is watched apart from the card, because a card can stay the same object while it
    // rebuilds everything inside.
    contents.emplace_back(card->findChild<QWidget*>(QStringLiteral("shiftCardContent")));
  }
  // Guards against a pass on an almost empty list, where the loop below would compare next to
  // nothing.
  ASSERT_GE(cards.size(), 12u);
  for (const NoticeCase& c : unchangedNotices) {
    state->notify(c.areas);
    zelmora::testing::pumpEvents();
    // Read again after each notice and compared by index, so a change of order fails just like a
    // replaced card.
    const std::vector<ShiftListItem*> now = list->cards();
    ASSERT_EQ(now.size(), cards.size()) << c.name;
    for (size_t i = 0; i < cards.size(); ++i) {
      EXPECT_EQ(now[i], cards[i].data()) << c.name << ": card " << i << " is the same object in its place";
      EXPECT_TRUE(contents[i]) << c.name << ": card " << i << " built nothing again";
      EXPECT_TRUE(cards[i] && cards[i]->isVisible()) << c.name;
    }
    EXPECT_EQ(bar->value(), scrolled) << c.name;
  }

  // A venue renamed: its cards show the new name, the other venue's card stays as it was.
  std::shared_ptr<sales::Organization> first;
  // The record is shared with the state, so the name is changed in place. The change alone tells
  // nobody; the notice that follows makes the cards look again.
  for (const auto& organization : state->organizations())
    if (organization->id == QLatin1String(demo::organizationId)) first = organization;
  ASSERT_TRUE(first);
  ShiftListItem* other = list->cardOf(QStringLiteral("shift-open"));
  ShiftListItem* renamed = list->cardOf(QStringLiteral("shift-closed"));
  ASSERT_TRUE(other && renamed);
  // Watching the content proves that the card of the second organization was left out of the
  // rebuild, which its unchanged address alone would not show.
  QPointer<QWidget> otherContent = other->findChild<QWidget*>(QStringLiteral("shiftCardContent"));
  first->spotName = QStringLiteral("Кафе на углу");
  state->notify(area::references);
  zelmora::testing::pumpEvents();
  EXPECT_EQ(list->cardOf(QStringLiteral("shift-open")), other);
  EXPECT_TRUE(otherContent) << "the other venue's card built nothing again";
  EXPECT_TRUE(labelText(renamed, "shiftHeaderLine").startsWith(QStringLiteral("Кафе на углу")))
      << labelText(renamed, "shiftHeaderLine").toStdString();
  EXPECT_EQ(bar->value(), scrolled);

  // A press held across a notice still opens its card on release (through the window, as a finger's).
  ShiftListItem* card = list->cardOf(QStringLiteral("shift-extra-3"));
  ASSERT_NE(card, nullptr);
  // Events sent to the window let Qt find the widget under the point, as with real input. If the
  // notice replaced the pressed card, the press and the release would reach different widgets and
  // no tap would come of it.
  QWindow* window = card->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint at = card->mapTo(card->window(), QPoint(card->width() / 2, 18));
  QTest::mousePress(window, Qt::LeftButton, {}, at);
  // Called without areas, in the middle of the press; the events are then handled before the
  // release, so any rebuild would already have happened.
  state->notify();
  zelmora::testing::pumpEvents();
  QTest::mouseRelease(window, Qt::LeftButton, {}, at);
  zelmora::testing::pumpEvents();
  // Looked up by name again, so the check does not lean on a pointer taken before the notice.
  EXPECT_TRUE(list->cardOf(QStringLiteral("shift-extra-3"))->expanded());
}

TEST_F(FinancesTabTest, NoticesThatChangeNoTransactionLeaveTheCardsAndTheScrollAsTheyWere) {
  auto& transactions = cloudShifts().transactions;
  // Thirty transactions on top of the fixture's three make the 33 expected below. They are added
  // before sign-in, and their amounts run from 100 to 129.
  for (int i = 0; i < 30; ++i)
    transactions.push_back(cloudTransaction(qPrintable(QStringLiteral("x%1").arg(i)), demo::organizationId, i % 2 ? "in" : "out",
                                            100 + i, "Размен", "2024-03-05T06:10:00.000Z"));
  ASSERT_NO_FATAL_FAILURE(signInByPhone());
  FinancesPage* page = openFinances();
  ASSERT_NE(listedShifts(page, 2), nullptr);
  tap(reinterpret_cast<QWidget*>(page->menuBottom()->toggleNamed(QStringLiteral("financeToggle"))));
  ASSERT_TRUE(waitFor([&] { return page->transactionList() != nullptr; }));
  const int loads = requestsTo("/transaction");
  // Switching to the transactions loads nothing by itself, so the load is asked for here.
  page->onRangeChanged();
  TransactionsListWithRefresher* list = page->transactionList();
  ASSERT_TRUE(waitFor([&] { return requestsTo("/transaction") == loads + 1 && !list->refresher()->isRefreshing(); }));
  ASSERT_TRUE(waitFor([&] { return list->shown().size() == 33u; }));
  auto* scroll = list->findChild<QScrollArea*>(QStringLiteral("transactionsScroll"));
  ASSERT_NE(scroll, nullptr);
  QScrollBar* bar = scroll->verticalScrollBar();
  // Scrolled to the end: every card made.
  for (int i = 0; i < 10 && list->madeCards() < 33; ++i) {
    bar->setValue(bar->maximum());
    zelmora::testing::pumpEvents();
  }
  ASSERT_EQ(list->madeCards(), 33);
  // Slightly above the end, so that a later shift of the scroll position in either direction is
  // noticed.
  bar->setValue(bar->maximum() - 100);
  zelmora::testing::pumpEvents();
  const int scrolled = bar->value();
  ASSERT_GT(scrolled, 0);
  // The list's own count and the widgets found must agree, which rules out left-over cards from an
  // earlier build.
  ASSERT_EQ(list->findChildren<TransactionListItem*>().size(), 33u);
  for (const NoticeCase& c : unchangedNotices) {
    // Read on a turn that no notice of the app's own came in: on a loaded machine a late answer or
    // store write may still change what some cards show, and those are rightly made anew.
    std::vector<QPointer<TransactionListItem>> cards;
    // A turn is repeated when another notice came in during it. After 50 disturbed turns the
    // checks below still run, on the cards of the last turn.
    for (int turn = 0; turn < 50; ++turn) {
      // Cards waiting for deferred deletion are still children of the list. They are removed
      // first, or they would be collected here and then counted as lost.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      cards.clear();
      for (TransactionListItem* card : list->findChildren<TransactionListItem*>()) cards.emplace_back(card);
      int others = 0;
      {
        // The notice goes out before the listener is added, so `others` does not count it but just
        // those that arrive while events are handled.
        state->notify(c.areas);
        // The subscription lasts for this inner block alone, so it is over before the counter it
        // refers to goes out of scope.
        const Subscription heard = listen(*state, [&others] { ++others; });
        zelmora::testing::pumpEvents();
      }
      if (others == 0) break;
    }
    int kept = 0;
    // A deleted card is a null pointer and adds nothing. With 33 kept here and 33 found below, no
    // card was replaced and none was added.
    for (const auto& card : cards) kept += card && card->isVisible();
    EXPECT_EQ(kept, 33) << c.name << ": every card the same object, shown";
    EXPECT_EQ(list->findChildren<TransactionListItem*>().size(), 33u) << c.name << ": no card made anew";
    EXPECT_EQ(bar->value(), scrolled) << c.name;
  }
}

}  // namespace
}  // namespace zelmora::ui::testing
