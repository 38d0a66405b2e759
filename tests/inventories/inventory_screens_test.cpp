#include "stock/stock_cloud_fixture.h"

#include "cloud/inventory_endpoints.h"
#include "components/app_bar.h"
#include "components/dialog_manager.h"
#include "components/navigator.h"
#include "components/pull_to_refresh.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "records/measurement_item.h"
#include "screens/inventories/inventories_page.h"
#include "screens/inventories/inventory_icons.h"
#include "screens/inventories/inventory_item_widget.h"
#include "screens/inventory_runner/inventory_runner_page.h"
#include "services/stock/inventories_repository.h"
#include "state/list_load_slot.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"
#include "support/signed_in_admin.h"

#include <qcoro/qcorotask.h>

#include <QLabel>
#include <QPushButton>

#include <functional>
#include <map>

namespace zelmora::testing {
namespace {

namespace inv = standin::inventories;
using namespace ui;
using stock::InventoryChecklist;

// Adds the pages and their window to the stock cloud fixture. The helpers rely on openPage having
// been called first, since it sets both window and navigator.
class InventoriesTest : public StockCloudTest {
 protected:
  // The reference lists are loaded before a page opens because cards and runner take names, units,
  // roles and portion sizes from the state. The signed-in manager has the leftovers right, which
  // the comparison with the report needs; a test that wants other rights signs in again.
  void SetUp() override {
    StockCloudTest::SetUp();
    inv::resetInventories();
    runVoidTask(state->loadWarehouses(info()));
    runVoidTask(state->loadMeasurementItems(info()));
    runVoidTask(state->loadCookingPlaces(info()));
    runVoidTask(state->loadOrganizations(info()));
    for (int i = 0; i < 2; ++i) {
      runVoidTask(state->loadPreparations(info()));
      runVoidTask(state->loadIngredients(info()));
    }
    signInKassaAdmin(*state, Json{{"leftovers", true}}, "demo-staff-manager", "Мария Управляющая", "demo-role-manager");
  }
  // The window goes first, so its pages are destroyed while the state they were built on still
  // exists. The dialog manager is then cleared, as its navigator went with the window.
  void TearDown() override {
    window.reset();
    DialogManager::setNavigator(nullptr);
    inv::resetInventories();
    standin::stock::clearStockFaults();
    StockCloudTest::TearDown();
  }

  // Each call replaces the previous window, so pointers to an earlier page, its cards or its
  // navigator must not be used afterwards. With no language given, the page shows Russian texts.
  InventoriesPage* openPage(QSize size = {1024, 768}, const char* language = nullptr) {
    window = std::make_unique<QWidget>();
    if (language) {
      // Placed on the window before the page is built, so that the page finds this locale from its
      // first text on.
      auto* scope = new l10n::LocalizationScope(window.get());
      scope->setLocale(l10n::Locale(QString::fromLatin1(language), QStringLiteral("GB")));
    }
    auto [host, nav] = showNavigatorWindow(*window, size, [](Navigator* shown) { DialogManager::setNavigator(shown); });
    navigator = nav;
    auto* page = new InventoriesPage(*state);
    nav->push(page, {.name = QStringLiteral("InventoriesPage")});
    return page;
  }

  // Waits for a load that completes after this call, not for one already done. Call it straight
  // after openPage, before events are pumped, or the awaited load may already be in the starting
  // count.
  bool loaded(InventoriesPage* page) {
    const int before = page->loadCount();
    return advanceFakeClockUntil(clock, [&] {
      return page->loadCount() > before && !page->isLoading() && !page->refresher()->isRefreshing();
    });
  }

  // Returns null when the page has no card for the id. Look the card up again after a reload
  // instead of keeping the pointer.
  InventoryItemWidget* card(InventoriesPage* page, const char* id) {
    for (auto* c : page->cards())
      if (c->checklist()->id == QString::fromLatin1(id)) return c;
    return nullptr;
  }

  // Null while anything other than a runner page is on top, which lets the tests wait for the
  // runner to open or to go away.
  InventoryRunnerPage* runner() { return qobject_cast<InventoryRunnerPage*>(navigator->top()->content()); }

  // An error answer counts as a report as well, so true does not mean that there are leftovers to
  // compare with.
  bool reportLoaded(InventoryRunnerPage* r) {
    return advanceFakeClockUntil(clock, [&] { return r->report().has_value(); });
  }

  // Sets the controller's text directly instead of pressing keys. The text must be Latin-1, which
  // is enough for digits.
  void type(InventoryRunnerPage* r, const char* text) { r->amountController()->setText(QString::fromLatin1(text)); }

  // The answer is in and the page shows it: a field the answer made anew (the next item's) is shown by
  // Qt a turn of the event loop later, so the busy flag alone comes one turn too early.
  bool answered(InventoryRunnerPage* r) {
    return advanceFakeClockUntil(clock, [&] { return !r->isBusy() && r->amountField() && r->amountField()->isVisible(); });
  }

  // QPushButton::click does nothing on a disabled button, so the check turns a press without
  // effect into a failure the test can see.
  bool pressNext(InventoryRunnerPage* r) {
    if (!r->nextButton()->isEnabled()) return false;
    r->nextButton()->click();
    return true;
  }

  // Leaves out the updates that start or finish a checklist. Its indexes therefore count answered
  // items, while postedUpdates counts every body sent.
  std::vector<Json> itemUpdates() {
    std::vector<Json> out;
    for (const Json& body : inv::postedUpdates())
      if (body.value("updateItemLatestValue", false) == true) out.push_back(body);
    return out;
  }

  void shoot(const QString& name) {
    pumpEvents(std::chrono::milliseconds(100));
    saveScreenshot(window.get(), name);
  }

  // Owns the whole widget tree. The navigator below belongs to it and is valid only as long as
  // this window is.
  std::unique_ptr<QWidget> window;
  Navigator* navigator = nullptr;
};

// The fourth argument of the update is the name of a flag, which appears in the body as the last
// key, set to true. Values that do not apply to a start are sent as null and not left out.
TEST_F(InventoriesTest, TheCloudsChecklistsAndTheUpdateBody) {
  stock::InventoriesRepository repository;
  const auto list = runTask(repository.loadInventories(mobile.host()));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 4u);
  EXPECT_EQ((*list)[0]->id, QStringLiteral("demo-inv-kitchen"));
  EXPECT_EQ((*list)[3]->items.size(), 2000u) << "every item of the big count";

  const auto answer = runTask(repository.updateInventoryChecklistState(mobile.host(), *(*list)[0], QStringLiteral("Мария"),
                                                                      QString::fromLatin1(stock::kUpdateStartedDateTime)));
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, Json({{"result", "OK"}}));
  const auto posted = inv::postedUpdates();
  ASSERT_EQ(posted.size(), 1u);
  // Collected by iteration, so the order counts too. The expected list is not alphabetical, which
  // means Json has to keep the order of insertion.
  std::vector<std::string> keys;
  for (auto it = posted[0].begin(); it != posted[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"staffName", "inventoryChecklist", "ingredientIdForLatestValue",
                                            "ingredientAmount", "inventoryItemResult", "shouldSkip",
                                            "updateStartedDateTime"}));
  EXPECT_TRUE(posted[0]["ingredientAmount"].is_null());
  EXPECT_TRUE(posted[0]["shouldSkip"].is_null());
  EXPECT_EQ(posted[0]["inventoryChecklist"]["items"][0]["weekdayParticipationMap"]["monday"], "true");
  EXPECT_EQ(inv::inventories()[0]["status"], "В процессе");

  // A refused update, after the client's own retries.
  inv::setRefusedFlag(stock::kUpdateFinishedDateTime);
  QCoro::Task<Json> refused = repository.updateInventoryChecklistState(
      mobile.host(), *(*list)[0], QStringLiteral("Мария"), QString::fromLatin1(stock::kUpdateFinishedDateTime));
  std::optional<Json> refusal;
  // The captures live in the lambda object and not in the coroutine's frame, so drive must stay
  // alive until the task is done. Driving the task this way leaves the test free to step the clock
  // for the client's retries.
  auto drive = [&]() -> QCoro::Task<void> { refusal = co_await std::move(refused); };
  QCoro::Task<void> driving = drive();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return refusal.has_value(); }, 200));
  // The refusal ends as a value holding an error, not as an exception, so callers have to look
  // into the answer.
  EXPECT_EQ(*refusal, Json({{"error", "CONNECTION_ERROR"}}));
}

// Both halves end with an empty list for different reasons, so the value alone cannot tell a
// cancelled load from an unreadable or empty one. Only the cancelled flag does.
TEST_F(InventoriesTest, OneUnreadableChecklistEmptiesTheLoadAndANewerListLoadCancelsIt) {
  Json rows = inv::demoInventories();
  // The number 1 is not a readable weekday value, and this one entry in one item is enough to
  // empty the whole list.
  rows[2]["items"][1]["weekdayParticipationMap"]["monday"] = 1;
  inv::setInventories(rows);
  auto first = runTask(state->loadInventoryChecklists());
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->value.empty()) << "no checklist is shown with part of its items";

  inv::resetInventories();
  QCoro::Task<ListLoad<stock::InventoryChecklistList>> pending = state->loadInventoryChecklists();
  std::optional<ListLoad<stock::InventoryChecklistList>> cancelled;
  auto drive = [&]() -> QCoro::Task<void> { cancelled = co_await std::move(pending); };
  QCoro::Task<void> driving = drive();
  // Started while the checklists are still on their way; a load of a different list is enough to
  // cancel them.
  const auto transfers = runTask(state->loadTransfers());
  ASSERT_TRUE(transfers);
  ASSERT_TRUE(waitUntil([&] { return cancelled.has_value(); }));
  EXPECT_TRUE(cancelled->cancelled);
  EXPECT_TRUE(cancelled->value.empty());
}

// The right comes from the cooking place, not from the role alone: the same manager may run the
// kitchen's checklist and not the bar's. An unknown place, a member without a role and nobody
// signed in are all refused.
TEST_F(InventoriesTest, TheRunningRightFollowsTheCookingPlacesRoles) {
  InventoryChecklist checklist;
  struct Case {
    const char* cookingPlace;
    const char* role;
    bool may;
  };
  const Case cases[] = {{"cp-kitchen", "demo-role-manager", true}, {"cp-bar", "demo-role-manager", false},
                        {"cp-bar", "demo-role-waiter", true},      {"cp-unknown", "demo-role-manager", false},
                        {"cp-kitchen", nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cookingPlace << " / " << (c.role ? c.role : "no role"));
    checklist.cookingPlaceId = QString::fromLatin1(c.cookingPlace);
    signInKassaAdmin(*state, Json{{"leftovers", true}}, "s", "S", c.role);
    EXPECT_EQ(state->staffHasAccessToThisInventoryCheklist(checklist), c.may);
  }
  // The last case left the kitchen in the checklist, a place the manager could run, so the refusal
  // here comes from the missing staff member.
  state->setAuthenticatedStaffMember(nullptr);
  EXPECT_FALSE(state->staffHasAccessToThisInventoryCheklist(checklist));
}

TEST(InventoryColumns, ByTheScreensForm) {
  struct Case {
    QSize screen;
    int columns;
  };
  // A phone on its side and an upright tablet both get two columns, while a square of 599 still
  // gets one.
  const Case cases[] = {{{390, 844}, 1}, {{844, 390}, 2}, {{800, 1280}, 2}, {{1280, 800}, 4}, {{599, 599}, 1}};
  for (const Case& c : cases) EXPECT_EQ(inventoryColumns(c.screen), c.columns) << c.screen.width() << "x" << c.screen.height();
}

// Adds two copies of the kitchen checklist that each differ from it in one respect besides the id:
// one has no items, the other belongs to the bar. A missing button on those cards can thus be put
// down to that one difference.
TEST_F(InventoriesTest, CardsShowTheirStateDatesAndTheButtonOfTheRole) {
  Json rows = inv::demoInventories();
  // The second checklist is moved to the kitchen so that the manager may continue it; under the
  // bar it would have no button.
  rows[1]["cookingPlaceId"] = "cp-kitchen";
  rows[1]["status"] = "В процессе";
  rows[1]["startedDateTime"] = "2024-03-05T06:30:00Z";
  Json empty = rows[0];
  empty["_id"] = "demo-inv-empty";
  empty["items"] = Json::array();
  rows.push_back(empty);
  Json barOnly = rows[0];
  barOnly["_id"] = "demo-inv-bar-only";
  barOnly["cookingPlaceId"] = "cp-bar";
  rows.push_back(barOnly);
  inv::setInventories(rows);
  for (const char* language : {"ru", "en"}) {
    SCOPED_TRACE(language);
    auto* page = openPage({1280, 800}, language);
    ASSERT_TRUE(loaded(page));
    pumpEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(page->columns(), 4);
    // Four demo checklists and the two copies.
    ASSERT_EQ(page->cards().size(), 6u);
    const bool ru = QLatin1String(language) == QLatin1String("ru");

    auto* waiting = card(page, "demo-inv-kitchen");
    // The title is made of names from the cloud, so it stays Russian in both languages.
    EXPECT_EQ(waiting->title()->text(), QStringLiteral("Заготовки горячего цеха (Демо-кафе, Склад кухни)"));
    EXPECT_EQ(waiting->statusIcon()->glyph(), InventoryGlyph::Rocket);
    ASSERT_NE(waiting->button(), nullptr);
    EXPECT_EQ(waiting->button()->text(), ru ? QStringLiteral("ПОЕХАЛИ!") : l10n::l10n(page).terminal8f4c071c3f());
    EXPECT_EQ(waiting->dateLines(), QStringList{l10n::l10n(page).terminal6ce16491ae()});

    auto* running = card(page, "demo-inv-bar");
    EXPECT_EQ(running->statusIcon()->glyph(), InventoryGlyph::Speedometer);
    ASSERT_NE(running->button(), nullptr);
    EXPECT_EQ(running->button()->text(), l10n::l10n(page).terminalc2b4237e96());
    // The expected text is built from the same instant by the page's own formatter. The check for
    // the Russian day and month keeps this from being only a comparison of the formatter with
    // itself.
    const QString started = inventoryDateText(DateTime::utc(2024, 3, 5, 6, 30), QString::fromLatin1(language));
    EXPECT_EQ(running->dateLines(), QStringList{l10n::l10n(page).terminal93a8c448b3(started)});
    if (ru) {
      EXPECT_TRUE(started.endsWith(QStringLiteral("05 марта"))) << started.toStdString();
    }

    auto* done = card(page, "demo-inv-cold");
    EXPECT_EQ(done->statusIcon()->glyph(), InventoryGlyph::CheckCircle);
    // A finished checklist offers nothing to press, even to a role that may run it.
    EXPECT_EQ(done->button(), nullptr);
    EXPECT_EQ(done->dateLines().size(), 2) << "started and finished";

    EXPECT_EQ(card(page, "demo-inv-empty")->button(), nullptr) << "nothing to count";
    EXPECT_EQ(card(page, "demo-inv-empty")->dateLines(), QStringList{l10n::l10n(page).terminal450c3880fb()});
    EXPECT_EQ(card(page, "demo-inv-bar-only")->button(), nullptr) << "the bar's roles only";
    shoot(QStringLiteral("inventories_tablet_%1").arg(QLatin1String(language)));
  }
  auto* phone = openPage({390, 844});
  ASSERT_TRUE(loaded(phone));
  EXPECT_EQ(phone->columns(), 1);
  shoot(QStringLiteral("inventories_phone_ru"));
}

// Compares the addresses of widgets, not their texts: a card that was rebuilt with the same
// content would still be noticed. Notices and reloads must keep unchanged cards in place.
TEST_F(InventoriesTest, NoticesAndAReloadOfTheSameChecklistsLeaveTheCardsAsTheyAre) {
  Json rows = inv::demoInventories();
  rows[1]["cookingPlaceId"] = "cp-kitchen";
  rows[1]["status"] = "В процессе";
  rows[1]["startedDateTime"] = "2024-03-05T06:30:00Z";
  inv::setInventories(rows);
  auto* page = openPage({1280, 800});
  ASSERT_TRUE(loaded(page));
  pumpEvents(std::chrono::milliseconds(100));
  ASSERT_FALSE(page->cards().empty());
  // Each card's widgets: its date lines and its button.
  const auto widgetsOf = [&] {
    // Keyed by checklist id, so a change in the order of cards does not matter. The button's entry
    // is null for a card that has none, which makes a button appearing or vanishing count as a
    // change.
    std::map<std::string, std::vector<const QObject*>> out;
    for (auto* c : page->cards()) {
      auto& list = out[c->checklist()->id.value_or(QString()).toStdString()];
      list.push_back(c);
      for (const QLabel* l : c->findChildren<QLabel*>(QStringLiteral("inventoryDateLine"))) list.push_back(l);
      list.push_back(c->button());
    }
    return out;
  };
  const auto before = widgetsOf();
  // A pull's reload, to its end.
  const auto reloaded = [&] {
    // Read before the load starts, so that the end of this very load is what the wait sees.
    const int loads = page->loadCount();
    QCoro::Task<void> loading = page->loadInventories();
    Q_UNUSED(loading);
    return advanceFakeClockUntil(clock, [&] {
      return page->loadCount() > loads && !page->isLoading() && !page->refresher()->isRefreshing();
    });
  };
  // The steps run one after another on the same page and are all compared with the first snapshot,
  // so a rebuild in one step would fail the later ones too.
  const struct {
    const char* step;
    std::function<void()> run;
  } steps[] = {
      {"a notice of every area", [&] { state->notify(); }},
      {"a references notice", [&] { state->notify(area::references); }},
      {"a session notice", [&] { state->notify(area::session); }},
      {"a catalog notice", [&] { state->notify(area::catalog); }},
      {"a reload of the same checklists", [&] { ASSERT_TRUE(reloaded()); }},
  };
  for (const auto& step : steps) {
    step.run();
    pumpEvents(std::chrono::milliseconds(50));
    EXPECT_EQ(widgetsOf(), before) << step.step;
  }

  // The running one finishes in the cloud: its card shows that, the others stay as they are.
  rows[1]["status"] = "Пройден";
  rows[1]["finishedDateTime"] = "2024-03-05T07:30:00Z";
  inv::setInventories(rows);
  ASSERT_TRUE(reloaded());
  pumpEvents(std::chrono::milliseconds(50));
  const auto after = widgetsOf();
  const std::string changed = rows[1]["_id"].get<std::string>();
  // The finished card goes from one date line and a button to two date lines and none, so its list
  // must differ. For every other id the same objects are expected.
  for (const auto& [id, widgets] : before) {
    if (id == changed) EXPECT_NE(after.at(id), widgets) << "the finished card shows its end";
    else EXPECT_EQ(after.at(id), widgets) << id;
  }
}

TEST_F(InventoriesTest, AnEmptyOrFailedLoadShowsTheEmptyText) {
  inv::setInventories(Json::array());
  auto* page = openPage({390, 844});
  // The text is there before any answer has come, so seeing it does not mean that the load is
  // over.
  EXPECT_TRUE(page->emptyLabel()->isVisible()) << "while the first load runs";
  ASSERT_TRUE(loaded(page));
  EXPECT_TRUE(page->emptyLabel()->isVisible());
  EXPECT_EQ(page->emptyLabel()->text(), QStringLiteral("Ещё нет настроенных инвентаризаций! 🤓"));
  shoot(QStringLiteral("inventories_empty_ru"));
}


// Takes the kitchen checklist through its three items in order: the broth in portions, the dough
// skipped because of the weekday, and the sauce in grams with one refused send before the finish.
TEST_F(InventoriesTest, ACountInPortionsASkipAndTheFinish) {
  auto* page = openPage({1024, 768});
  ASSERT_TRUE(loaded(page));
  auto* kitchen = card(page, "demo-inv-kitchen");
  ASSERT_NE(kitchen, nullptr);
  ASSERT_NE(kitchen->button(), nullptr);
  kitchen->button()->click();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return runner() != nullptr; }));
  InventoryRunnerPage* r = runner();
  // The start is posted before the first item is counted, with the checklist already marked as
  // running.
  ASSERT_EQ(inv::postedUpdates().size(), 1u);
  EXPECT_EQ(inv::postedUpdates()[0]["inventoryChecklist"]["status"], "В процессе");
  ASSERT_TRUE(reportLoaded(r));

  // The broth, counted in portions of 250 g: the report's 2000 g are 8 portions.
  EXPECT_EQ(r->nameLabel()->text(), QStringLiteral("Бульон говяжий"));
  EXPECT_TRUE(r->portionMode());
  EXPECT_TRUE(r->unitSwitch()->isVisible());
  EXPECT_FALSE(r->nextButton()->isEnabled()) << "no amount yet";
  struct Verdict {
    const char* amount;
    stock::InventoryVerdict verdict;
    const char* shot;
  };
  // Around 8 expected portions the accepted range is 5.6 to 10.4, so 3 is too little and 11 too
  // much. The 8 comes last because the label check after the loop reads its comparison.
  const Verdict verdicts[] = {{"3", stock::InventoryVerdict::TooLittle, "runner_too_little_ru"},
                              {"11", stock::InventoryVerdict::TooMuch, "runner_too_much_ru"},
                              {"8", stock::InventoryVerdict::Fine, "runner_fine_ru"}};
  for (const Verdict& v : verdicts) {
    type(r, v.amount);
    EXPECT_EQ(r->shownVerdict(), v.verdict) << v.amount;
    shoot(QString::fromLatin1(v.shot));
  }
  EXPECT_TRUE(r->comparisonLabel()->text().contains(QStringLiteral("всё в порядке")));
  type(r, "3");
  EXPECT_TRUE(r->comparisonLabel()->text().contains(QStringLiteral("Должно быть 8.00 порц. (2000 гр.). ")))
      << r->comparisonLabel()->text().toStdString();
  EXPECT_TRUE(r->promptLabel()->text().contains(QStringLiteral("(750 гр.)")));
  shoot(QStringLiteral("runner_portions_ru"));
  ASSERT_TRUE(pressNext(r));
  ASSERT_TRUE(answered(r));
  ASSERT_EQ(itemUpdates().size(), 1u);
  const Json first = itemUpdates()[0];
  // The body carries the index of the item just counted. The checklist moves on to 1 only after
  // the answer.
  EXPECT_EQ(first["inventoryChecklist"]["activeItemIndex"], 0);
  EXPECT_EQ(first["ingredientIdForLatestValue"], "prep-broth");
  // The 750 g of three portions as 0.75 of the item's unit, the kilogram.
  EXPECT_EQ(first["ingredientAmount"], 0.75);
  EXPECT_EQ(first["inventoryItemResult"]["value"], 750.0);
  EXPECT_EQ(first["inventoryItemResult"]["measurementItemId"], "mi-g");
  EXPECT_EQ(first["inventoryItemResult"]["portionQuantity"], 3.0);
  EXPECT_EQ(first["shouldSkip"], false);

  // The dough is not counted today.
  EXPECT_EQ(r->checklist()->activeItemIndex, 1);
  EXPECT_TRUE(r->skippedToday());
  EXPECT_EQ(r->promptLabel()->text(), QStringLiteral("Сегодня этот ингредиент не участвует."));
  EXPECT_FALSE(r->amountField()->isEnabled());
  // The button is enabled without an amount here. Skipping is still sent to the cloud, so that its
  // checklist moves on as well.
  EXPECT_EQ(r->nextButton()->text(), QStringLiteral("ПРОПУСТИТЬ"));
  shoot(QStringLiteral("runner_skipped_ru"));
  ASSERT_TRUE(pressNext(r));
  ASSERT_TRUE(answered(r));
  ASSERT_EQ(itemUpdates().size(), 2u);
  EXPECT_EQ(itemUpdates()[1]["shouldSkip"], true);
  EXPECT_EQ(itemUpdates()[1]["inventoryItemResult"]["value"], 0.0);
  EXPECT_TRUE(itemUpdates()[1]["ingredientAmount"].is_null());

  // The sauce in grams; a refused send keeps the entry for another press.
  EXPECT_FALSE(r->portionMode());
  EXPECT_TRUE(r->unitSwitch()->isVisible()) << "portions of 50 g, counted in grams by default";
  type(r, "0");
  EXPECT_TRUE(r->nextButton()->isEnabled()) << "0 is an amount";
  type(r, "150");
  inv::setRefusedFlag(stock::kUpdateItemLatestValue);
  ASSERT_TRUE(pressNext(r));
  // The dialog appears only when the client has used up its retries, hence the longer wait than
  // elsewhere.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return window->findChild<QWidget*>(QStringLiteral("errorDialog")) != nullptr; }, 200));
  ASSERT_TRUE(answered(r));
  shoot(QStringLiteral("runner_send_error_ru"));
  // The index must not move on a refused send, or the sauce would count as done without a value in
  // the cloud.
  EXPECT_EQ(r->checklist()->activeItemIndex, 2);
  EXPECT_EQ(r->amountController()->text(), QStringLiteral("150"));
  navigator->pop();  // the dialog
  inv::clearRefusedFlag();
  // Becomes null when the page is destroyed. The plain pointer may not be used once the press
  // below has been made.
  const QPointer<InventoryRunnerPage> alive(r);
  ASSERT_TRUE(pressNext(r));
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !alive; })) << "the runner closes after the finish";
  const auto updates = inv::postedUpdates();
  // The finish is a separate update and the last body posted. It follows the item's own press
  // without another one.
  EXPECT_EQ(updates.back().value("updateFinishedDateTime", false), true);
  EXPECT_EQ(updates.back()["inventoryChecklist"]["status"], "Пройден");
  EXPECT_EQ(inv::inventories()[0]["status"], "Пройден");
  // The card is looked up anew on each poll, as the reload after the runner closes may change the
  // list. Both the status and the second date line must have arrived.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] {
    auto* c = card(page, "demo-inv-kitchen");
    return c && c->checklist()->status == InventoryChecklist::finishedStatus() && c->dateLines().size() == 2;
  })) << "the page reloaded the cloud's finished checklist";
  shoot(QStringLiteral("inventories_after_finish_ru"));
}

// Leaving the runner loses nothing already answered: the cloud has the index, and the reloaded
// page hands it to the next runner.
TEST_F(InventoriesTest, LeavingHalfWayAndContinuingResumesAtTheNextItem) {
  auto* page = openPage();
  ASSERT_TRUE(loaded(page));
  card(page, "demo-inv-kitchen")->button()->click();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return runner() != nullptr; }));
  InventoryRunnerPage* r = runner();
  ASSERT_TRUE(reportLoaded(r));
  // Two units of the kilo switched to portions of 250 g read 8.0, and back 2.0.
  r->chooseUnit(false);
  type(r, "2");
  r->chooseUnit(true);
  EXPECT_EQ(r->amountController()->text(), QStringLiteral("8.0"));
  r->chooseUnit(false);
  EXPECT_EQ(r->amountController()->text(), QStringLiteral("2.0"));
  EXPECT_EQ(r->shownVerdict(), stock::InventoryVerdict::Fine) << "2 kg of the report's 2000 g";
  ASSERT_TRUE(pressNext(r));
  ASSERT_TRUE(answered(r));
  EXPECT_EQ(itemUpdates()[0]["ingredientAmount"], 2.0);
  // Counted in kilograms, the result keeps the item's unit; only portion counts are turned into
  // grams.
  EXPECT_EQ(itemUpdates()[0]["inventoryItemResult"]["measurementItemId"], "mi-kg");
  navigator->pop();
  // The page reloads when it is shown again, and only the reloaded card offers to continue.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return runner() == nullptr && !page->isLoading(); }));
  auto* resumed = card(page, "demo-inv-kitchen");
  ASSERT_NE(resumed->button(), nullptr);
  EXPECT_EQ(resumed->button()->text(), QStringLiteral("ПРОДОЛЖИТЬ"));
  // The start was posted by the first opening. Continuing must not post it again, as that would be
  // a second start for the same count.
  const std::size_t posted = inv::postedUpdates().size();
  resumed->button()->click();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return runner() != nullptr; }));
  EXPECT_EQ(inv::postedUpdates().size(), posted) << "continuing sends nothing";
  EXPECT_EQ(runner()->checklist()->activeItemIndex, 1);
  EXPECT_EQ(runner()->nameLabel()->text(), QStringLiteral("Тесто"));
}

// A count can go on without a usable report: the entry is accepted, there is just no verdict.
TEST_F(InventoriesTest, AFailedReportOffersARetryAndNoComparison) {
  // A 200 that is not JSON: the client's error answer, with no leftovers in it.
  standin::stock::setStockFault(QStringLiteral("/warehouseLatestReport"), {.malformed = true});
  auto* page = openPage({390, 844});
  ASSERT_TRUE(loaded(page));
  card(page, "demo-inv-kitchen")->button()->click();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return runner() != nullptr; }));
  InventoryRunnerPage* r = runner();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return r->report().has_value(); }, 200));
  type(r, "3");
  EXPECT_FALSE(r->shownVerdict());
  EXPECT_TRUE(r->reportRetry()->isVisible());
  EXPECT_EQ(r->reportRetry()->text(), QStringLiteral("Не удалось загрузить остатки. Повторить"));
  EXPECT_TRUE(r->nextButton()->isEnabled()) << "the error answer counts as a report";
  shoot(QStringLiteral("runner_report_retry_ru"));
  standin::stock::clearStockFaults();
  // The typed 3 stays in the field during the retry, so the verdict shows up with the new report
  // and without typing again.
  r->reportRetry()->click();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return r->shownVerdict().has_value(); }));
  EXPECT_FALSE(r->reportRetry()->isVisible());
}

TEST_F(InventoriesTest, WithoutTheLeftoversRightTheCountGoesOutUncompared) {
  // Replaces the member from SetUp by one with the same role but no rights. The role still allows
  // running the checklist; only the comparison goes.
  signInKassaAdmin(*state, Json::object(), "demo-staff-manager", "Мария Управляющая", "demo-role-manager");
  auto* page = openPage();
  ASSERT_TRUE(loaded(page));
  card(page, "demo-inv-kitchen")->button()->click();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return runner() != nullptr; }));
  InventoryRunnerPage* r = runner();
  // The report is waited for first, so the missing verdict is due to the right and not to a report
  // still under way.
  ASSERT_TRUE(reportLoaded(r));
  type(r, "3");
  EXPECT_FALSE(r->shownVerdict());
  EXPECT_FALSE(r->comparisonLabel()->isVisible());
  ASSERT_TRUE(pressNext(r));
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return itemUpdates().size() == 1 && !r->isBusy(); }));
}

// Portions are sent in grams, so without that unit no update can be built. The runner has to show
// the dialog, become free again and stay on the item.
TEST_F(InventoriesTest, APortionCountWithoutTheGramUnitEndsWithTheDialog) {
  std::vector<std::shared_ptr<sales::MeasurementItem>> units;
  for (const auto& unit : state->getMeasurementItems())
    if (unit->name != QStringLiteral("гр")) units.push_back(unit);
  // Done before the page opens, so the runner never sees the unit.
  state->setMeasurementItems(units);
  auto* page = openPage();
  ASSERT_TRUE(loaded(page));
  card(page, "demo-inv-kitchen")->button()->click();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return runner() != nullptr; }));
  InventoryRunnerPage* r = runner();
  ASSERT_TRUE(reportLoaded(r));
  type(r, "3");
  ASSERT_TRUE(r->portionMode());
  ASSERT_TRUE(pressNext(r));
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return window->findChild<QWidget*>(QStringLiteral("errorDialog")) != nullptr; }));
  EXPECT_FALSE(r->isBusy());
  // Nothing was sent at all, unlike a refused send, where the body does reach the cloud.
  EXPECT_TRUE(itemUpdates().empty());
  EXPECT_EQ(r->checklist()->activeItemIndex, 0);
}

TEST_F(InventoriesTest, AnIndexPastTheEndOpensOnTheLastItem) {
  auto checklist = std::make_shared<InventoryChecklist>(*InventoryChecklist::fromJson(inv::demoInventories()[0], QStringLiteral("demo-inv-kitchen")));
  // The checklist has three items, so 3 is one past the last valid index.
  checklist->activeItemIndex = 3;
  openPage();
  auto* r = new InventoryRunnerPage(*state, checklist, [] {});
  navigator->push(r, {.name = QStringLiteral("InventoryRunnerPage")});
  // The runner corrects the index in the shared checklist itself, not in a copy.
  EXPECT_EQ(checklist->activeItemIndex, 2);
  EXPECT_EQ(r->nameLabel()->text(), QStringLiteral("Соус сливочный"));
  // Closing before the report arrives: no rebuild follows on a gone page.
  standin::stock::setStockFault(QStringLiteral("/warehouseLatestReport"), {.delayMs = 300});
  navigator->pop();
  // Pumps for twice the delay, which leaves a late answer time to come in while the test is still
  // watching.
  pumpEvents(std::chrono::milliseconds(600));
}

}  // namespace
}  // namespace zelmora::testing
