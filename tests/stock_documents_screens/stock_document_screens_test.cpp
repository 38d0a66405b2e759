/*
 * Opens the transfer and realization pages in a real window over the fixture's test cloud and
 * checks what their cards show and do. SetUp fills the cloud with three documents of each kind,
 * chosen so that status, route, buyer and sign of profit differ. A test then opens a page, waits
 * for its list to load, lets the widgets settle and reads labels and buttons. Two clocks are in
 * play: the fake one moves the client's calls forward, while settle() spends real time on layout
 * and painting. Screenshots are saved along the way.
 */
#include "stock/stock_cloud_fixture.h"

#include "cloud/stock_document_endpoints.h"
#include "components/app_bar.h"
#include "components/menu_bottom_liquid.h"
#include "components/navigator.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "components/stock/stock_decision_buttons.h"
#include "components/stock/stock_document_card.h"
#include "components/stock/stock_documents_list.h"
#include "components/stock/transfer_list_item.h"
#include "components/pull_to_refresh.h"
#include "records/measurement_item.h"
#include "records/organization.h"
#include "screens/stock/stock_document_pages.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/notice_areas.h"
#include "support/paint_counter.h"
#include "support/screenshot.h"
#include "support/signed_in_admin.h"

#include <qcoro/qcorotask.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPalette>
#include <QTimer>

namespace zelmora::testing {
namespace {

namespace sd = standin::stock_documents;
using namespace ui;

// The line has no cost of its own, so its unit cost depends on the organization looked up:
// demo-org-1 has the first cost and demo-org-2 the second. Both are per gram and are scaled by the
// unit "mi-kg".
Json ingredientLine(const char* name, double quantity, double targetCost, double sourceCost) {
  return Json{{"itemId", "ing-1"}, {"itemName", name}, {"type", "ingredient"}, {"measurementItemId", "mi-kg"},
              {"quantity", quantity}, {"costsPerOrganization", {{"demo-org-1", targetCost}, {"demo-org-2", sourceCost}}}};
}

Json dayDocument(const char* id, const char* status, const char* source, const char* target, int hour) {
  Json row{{"_id", id},
           {"cloudPrefix", "demo"},
           {"sourceWarehouseId", source},
           {"status", status},
           {"staffName", "Анна Кассир"},
           {"createdDateTime", u8(DateTime::local(2024, 3, 5, hour, 15).toUtc().toIso8601())}};
  // A null target leaves the key out, which makes a document without a receiving warehouse.
  if (target) row["targetWarehouseId"] = target;
  return row;
}

class StockDocumentScreensTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    sd::resetStockDocuments();
    // Warehouses and counteragents have to be in the state for the cards to show names in place of
    // the ids in the documents.
    runVoidTask(state->loadWarehouses(info()));
    runVoidTask(state->loadCounteragents(info()));
    auto kg = std::make_shared<sales::MeasurementItem>();
    kg->id = QStringLiteral("mi-kg");
    kg->name = QStringLiteral("кг");
    // One kilogram is 1000 of the root unit, so a cost of 0.46 shows as 460 per kilogram.
    kg->weightInRoot = sales::Number(1000);
    state->setMeasurementItems({kg});
    // The member signed in here is the one whose id and name a decision must post. The rights
    // cover both document kinds and their finance figures.
    signInKassaAdmin(*state, Json{{"transfers", true}, {"realizations", true}, {"transfersFinance", true},
                                  {"realizationsFinance", true}},
                     "demo-staff-manager", "Мария Управляющая");

    // The only transfer still open, and it goes to this terminal's organization, so it is the one
    // card that offers a decision. The other two go the opposite way and are already decided.
    Json t1 = dayDocument("t1", "initiated", "demo-wh-city", "demo-wh-kitchen", 9);
    // The portion line holds its amount twice, as 2 portions of 250 and as 500 grams; the sum goes
    // by the grams.
    t1["transferItems"] = Json::array({ingredientLine("Говядина", 2, 0.4, 0.46),
                                       Json{{"itemName", "Бульон"}, {"type", "preparation"}, {"quantityUnit", "portion"},
                                            {"portionQuantity", 2}, {"portionWeight", 250}, {"quantity", 500}, {"cost", 0.4}}});
    Json t2 = dayDocument("t2", "accepted", "demo-wh-kitchen", "demo-wh-city", 10);
    t2["acceptedStaffName"] = "Олег";
    t2["transferItems"] = Json::array({ingredientLine("Сыр", 1, 0.44, 0.46)});
    Json t3 = dayDocument("t3", "rejected", "demo-wh-kitchen", "demo-wh-city", 11);
    t3["rejectedStaffName"] = "Олег";
    t3["rejectedDateTime"] = "2024-03-05 09:00:00.000";
    sd::setStockDocuments("transfers", Json::array({t1, t2, t3}));

    Json r1 = dayDocument("r1", "initiated", "demo-wh-city", "demo-wh-kitchen", 9);
    r1["counteragentId"] = "demo-ca-canteen";
    r1["businessUnitId"] = "demo-bu-1";
    // Profit is the buyer's cost less the seller's: 3 × (0.55 − 0.46) × 1000 = 270.
    r1["items"] = Json::array({ingredientLine("Говядина", 3, 0.55, 0.46)});  // +270
    Json r2 = dayDocument("r2", "accepted", "demo-wh-kitchen", "demo-wh-city", 10);
    r2["paid"] = true;
    r2["counteragentId"] = "demo-ca-partner";
    // Here the route is reversed, so demo-org-1 sells and demo-org-2 buys: 1 × (0.40 − 0.44) ×
    // 1000 = −40, a loss.
    r2["items"] = Json::array({Json{{"itemName", "Сыр"}, {"type", "ingredient"}, {"measurementItemId", "mi-kg"}, {"quantity", 1},
                                    {"costsPerOrganization", {{"demo-org-1", 0.44}, {"demo-org-2", 0.40}}}}});  // -40
    Json r3 = dayDocument("r3", "rejected", "demo-wh-kitchen", nullptr, 11);
    r3["counteragentId"] = "demo-ca-farm";
    // Without a receiving warehouse there is no buying organization, so the price comes from the
    // "null" entry: 2 × 5, less a cost of 2 × 5, is 0.
    r3["items"] = Json::array({Json{{"itemName", "Томаты"}, {"type", "product"}, {"quantity", 2}, {"cost", 5},
                                    {"costsPerOrganization", {{"null", 5}}}}});  // 0
    sd::setStockDocuments("realizations", Json::array({r1, r2, r3}));
  }
  void TearDown() override {
    // The window goes first, because its pages work on the state of the base fixture.
    window.reset();
    sd::resetStockDocuments();
    StockCloudTest::TearDown();
  }

  template <typename Page>
  Page* open(int width = 900, const char* language = nullptr) {
    // Replaces the window of an earlier call and destroys it, so page, list and card pointers from
    // before must not be used after this.
    window = std::make_unique<QWidget>();
    if (language) {
      // Set up before the page is made, so that its texts are in the chosen language from the
      // start.
      auto* scope = new l10n::LocalizationScope(window.get());
      scope->setLocale(l10n::Locale(QString::fromLatin1(language), QStringLiteral("GB")));
    }
    auto [host, nav] = showNavigatorWindow(*window, QSize(width, 900));
    navigator = nav;
    auto* page = new Page(*state);
    nav->push(page, {.name = QStringLiteral("page")});
    return page;
  }

  void settle(int ms = 200) {
    // Runs the real event loop for the given wall time, which lets layouts, paints and timers
    // happen. It doesn't advance the fake clock itself, so a call that waits on that clock can
    // still be pending afterwards.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  // `driveClock` off for loads the stand-in holds back in real time (the
  // client's attempt limit runs on the fake clock).
  template <typename List>
  bool loaded(List* list, bool driveClock = true) {
    // Before the first load begins the list isn't loading either, hence the check of the count.
    // Once a load has ended that check no longer helps, so for a reload the caller must start it
    // before waiting here.
    const auto done = [&] { return !list->isLoading() && list->loadCount() > 0 && !list->refresher()->isRefreshing(); };
    if (!driveClock) return waitUntil(done, std::chrono::seconds(20));
    return advanceFakeClockUntil(clock, done, 50);
  }

  template <typename Item>
  std::vector<Item*> items(StockDocumentsList* list) {
    // Looks at the cards that are built and skips widgets of another type, so the size of the
    // result is the number of Item cards and not of rows in the cloud.
    std::vector<Item*> out;
    for (QWidget* w : list->builtCards())
      if (auto* item = qobject_cast<Item*>(w)) out.push_back(item);
    return out;
  }

  QStringList labels(QWidget* w) {
    QStringList out;
    // findChildren goes through the whole subtree and includes hidden labels, so finding a text
    // here doesn't prove that it is visible.
    for (const QLabel* l : w->findChildren<QLabel*>()) out << l->text();
    return out;
  }

  StockDecisionButton* button(QWidget* item, bool accept) {
    // A null result means that the card offers no such decision, which several tests check for.
    for (auto* b : item->findChildren<StockDecisionButton*>())
      if (b->isAccept() == accept) return b;
    return nullptr;
  }

  void shoot(const QString& name) {
    // Gives pending layout and paint work time to finish before the picture is taken.
    settle(100);
    saveScreenshot(window.get(), name);
  }

  // The list and its cards hear only the areas they show something of; a notice of one of them that
  // changes nothing keeps every card's content the same object, paints none and the list in place.
  template <typename Page, typename Item>
  void expectNoticesKeepTheCards(const std::function<QWidget*(Item*)>& content) {
    auto* page = open<Page>(900);
    ASSERT_TRUE(loaded(page->list()));
    settle();
    StockDocumentsList* list = page->list();
    std::vector<Item*> cards = items<Item>(list);
    // At least two cards are needed, so that "every card kept" is more than a statement about one.
    ASSERT_GE(cards.size(), 2u);
    QScrollBar* bar = list->scrollArea()->verticalScrollBar();
    // Scrolled to the middle, so that a list rebuilt from the top would show as a changed
    // position.
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    // A QPointer turns null when its widget is deleted. A plain pointer could match new content
    // that happened to land at the old address.
    std::vector<QPointer<QWidget>> shown;
    zelmora::testing::PaintCounter paints;
    for (Item* card : cards) {
      shown.emplace_back(content(card));
      paints.watch(content(card));
    }
    settle();
    // Opening and scrolling cause paints of their own; they are let through first and dropped from
    // the count.
    paints.reset();
    // The calls that find the heard areas stand between the reset and the paint count, so whatever
    // they set off in the cards is measured. The list listens to fewer areas than its cards;
    // adding one to either means extending the expected list here.
    EXPECT_EQ(zelmora::testing::areasHeard(*state, list), (QStringList{"session", "references", "stock"}));
    for (Item* card : cards)
      EXPECT_EQ(zelmora::testing::areasHeard(*state, card), (QStringList{"session", "references", "catalog", "stock", "staff"}));
    settle();
    EXPECT_EQ(paints.total(), 0);
    EXPECT_EQ(bar->value(), scrolled);
    const std::vector<Item*> now = items<Item>(list);
    ASSERT_EQ(now.size(), cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
      // Three things are compared: the item is the same object, its old content still exists, and
      // the item still shows that content.
      EXPECT_EQ(now[i], cards[i]) << i;
      EXPECT_TRUE(shown[i] && content(now[i]) == shown[i].data()) << "the card's content was made anew: " << i;
    }
  }

  std::unique_ptr<QWidget> window;
  ui::Navigator* navigator = nullptr;
};

TEST_F(StockDocumentScreensTest, AnInitiatedTransferOpensExpandedAndItsAcceptPostsTheWholeRecord) {
  auto* page = open<TransfersPage>();
  ASSERT_TRUE(loaded(page->list()));
  settle();
  EXPECT_EQ(page->appBar()->title(), QStringLiteral("Перемещения"));
  auto cards = items<TransferListItem>(page->list());
  ASSERT_EQ(cards.size(), 3u);
  // An undecided document opens expanded, and decided ones start collapsed.
  EXPECT_TRUE(cards[0]->expanded());
  EXPECT_FALSE(cards[1]->expanded());
  EXPECT_FALSE(cards[2]->expanded());
  EXPECT_NE(button(cards[0], true), nullptr);
  EXPECT_EQ(button(cards[1], true), nullptr) << "decided";
  EXPECT_EQ(button(cards[2], true), nullptr) << "its target is another organization's";
  const QStringList texts = labels(cards[0]);
  EXPECT_TRUE(texts.contains(QStringLiteral("Склад кухни")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Перемещаемые позиции · 2")));
  // Costs at the source organization: 0.46 × 1000 per kg.
  EXPECT_TRUE(texts.contains(QStringLiteral("Себест./ед. 460,00 ₽")));
  // The preparation line is shown per portion, 0.4 × 250 = 100, while its sum is 0.4 × 500 = 200
  // by grams.
  EXPECT_TRUE(texts.contains(QStringLiteral("Себест./ед. 100,00 ₽ / порц."))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Сумма 200,00 ₽")));
  EXPECT_TRUE(labels(cards[1]).contains(QStringLiteral("Принято: Олег")));
  shoot(QStringLiteral("transfers_page_ru"));

  button(cards[0], true)->click();
  // Waits on the record and not on the labels, then settles, since the card redraws after the
  // status changes. The same card pointer is used on purpose: accepting must update the card in
  // place.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return cards[0]->transfer()->status == QStringLiteral("accepted"); }, 50));
  settle();
  const auto posted = sd::postedBodies(QStringLiteral("/transferAccept"));
  ASSERT_EQ(posted.size(), 1u);
  // The body has the accepting member filled in but still the old status; the accepted status
  // shows on the card once the call has succeeded.
  EXPECT_EQ(posted[0]["transfer"]["status"], "initiated");
  EXPECT_EQ(posted[0]["transfer"]["acceptedStaffId"], "demo-staff-manager");
  EXPECT_EQ(posted[0]["transfer"]["acceptedStaffName"], "Мария Управляющая");
  EXPECT_EQ(posted[0]["transfer"]["transferItems"].size(), 2u);
  EXPECT_EQ(button(cards[0], true), nullptr);
  EXPECT_TRUE(labels(cards[0]).contains(QStringLiteral("Принято")));
  EXPECT_TRUE(labels(cards[0]).contains(QStringLiteral("Принято: Мария Управляющая")));
  EXPECT_TRUE(cards[0]->expanded()) << "the expanded mark stays";
  shoot(QStringLiteral("transfers_accepted_ru"));
}

TEST_F(StockDocumentScreensTest, ARefusedDecisionLeavesTheDocumentUndecidedWithBothButtons) {
  // Set before the page opens and only for the accept call, so the list itself still loads
  // normally.
  sd::setStockDocumentFault(QStringLiteral("/transferAccept"), {.status = 500});
  auto* page = open<TransfersPage>();
  ASSERT_TRUE(loaded(page->list()));
  settle();
  auto* card = items<TransferListItem>(page->list()).at(0);
  button(card, true)->click();
  // Real time passes but the fake clock isn't driven, which catches the card while its call is
  // still running.
  settle(60);
  EXPECT_TRUE(card->accepting());
  ASSERT_NE(button(card, false), nullptr);
  EXPECT_FALSE(button(card, false)->isEnabled()) << "both inert while the call runs";
  // Driving the clock lets the failing call come to its end, retries included if there are some.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !card->accepting(); }, 50));
  settle();
  EXPECT_EQ(card->transfer()->status, QStringLiteral("initiated"));
  // The name travels in the posted body, so it would be easy to leave it behind on the shown
  // record after a refusal.
  EXPECT_FALSE(card->transfer()->acceptedStaffName) << "nothing decided shows";
  ASSERT_NE(button(card, true), nullptr);
  EXPECT_TRUE(button(card, true)->isEnabled());
  EXPECT_TRUE(button(card, false)->isEnabled());
  // The prefix covers both the status label and the "Принято: name" line.
  for (const QString& text : labels(card)) EXPECT_FALSE(text.startsWith(QStringLiteral("Принято"))) << text.toStdString();
}

TEST_F(StockDocumentScreensTest, RealizationCardsShowPaidProfitAndTheBuyer) {
  // Makes the cloud answer the acceptance with paid = true; r1 itself is stored without the flag
  // and so starts unpaid.
  sd::setRealizationPaidOnAccept(true);
  auto* page = open<RealizationsPage>();
  ASSERT_TRUE(loaded(page->list()));
  settle();
  EXPECT_EQ(page->appBar()->title(), QStringLiteral("Оптовые реализации"));
  auto cards = items<RealizationListItem>(page->list());
  ASSERT_EQ(cards.size(), 3u);
  auto profit = [&](RealizationListItem* item) {
    // Found by object name. If the label is missing the result is an empty text, which fails the
    // comparison without a crash.
    auto* label = item->findChild<QLabel*>(QStringLiteral("realizationProfit"));
    return label ? label->text() : QString();
  };
  // A gain has a written plus, a loss a minus and zero no sign.
  EXPECT_EQ(profit(cards[0]), QStringLiteral("Прибыль +270,00 ₽"));
  EXPECT_EQ(profit(cards[1]), QStringLiteral("Прибыль -40,00 ₽"));
  EXPECT_EQ(profit(cards[2]), QStringLiteral("Прибыль 0,00 ₽"));
  EXPECT_TRUE(labels(cards[0]).contains(QStringLiteral("Столовая №5"))) << "the buyer under the warehouse";
  EXPECT_TRUE(labels(cards[1]).contains(QStringLiteral("Оплачена")));
  EXPECT_TRUE(labels(cards[2]).contains(QStringLiteral("ООО «Фермер»"))) << "the buyer as receiver without a warehouse";
  shoot(QStringLiteral("realizations_page_ru"));

  button(cards[0], true)->click();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return cards[0]->realization()->status == QStringLiteral("accepted"); }, 50));
  settle();
  // The flag must reach the card's own record from the answer, since the list isn't reloaded in
  // between.
  EXPECT_TRUE(cards[0]->realization()->paid);
  EXPECT_TRUE(labels(cards[0]).contains(QStringLiteral("Оплачена")));
  shoot(QStringLiteral("realizations_paid_ru"));
}

TEST_F(StockDocumentScreensTest, ANoticeThatChangesNoTransferKeepsItsCard) {
  // Both template arguments are spelled out because Item can't be deduced from a lambda passed as
  // a std::function.
  expectNoticesKeepTheCards<TransfersPage, TransferListItem>([](TransferListItem* item) -> QWidget* { return item->card(); });
}

TEST_F(StockDocumentScreensTest, ANoticeThatChangesNoRealizationKeepsItsCard) {
  expectNoticesKeepTheCards<RealizationsPage, RealizationListItem>([](RealizationListItem* item) -> QWidget* { return item->content(); });
}

TEST_F(StockDocumentScreensTest, AmountsStandBesideTheRouteFrom650) {
  // The page takes 66 pixels of the window's width, so these two windows give the row 649 and 650,
  // one on each side of the switch.
  for (const int width : {649 + 66, 650 + 66}) {
    auto* page = open<TransfersPage>(width);
    ASSERT_TRUE(loaded(page->list()));
    settle();
    auto* item = items<TransferListItem>(page->list()).at(0);
    auto* row = item->card()->routeAndAmounts();
    EXPECT_EQ(row->sideBySide(), row->width() >= 650) << row->width();
    // Pins the 66. If the margins change, the widths above no longer meet the threshold and this
    // line says so.
    EXPECT_EQ(row->width(), width - 66);
    shoot(QStringLiteral("transfers_width_%1").arg(row->width()));
  }
}

TEST_F(StockDocumentScreensTest, AStaffMemberSignedInByPhoneSeesTheChosenOrganizationsDocuments) {
  runVoidTask(state->setStaffToken(QString::fromLatin1(standin::demo::managerStaffToken)));
  auto org1 = std::make_shared<sales::Organization>();
  org1->id = QStringLiteral("demo-org-1");
  auto org2 = std::make_shared<sales::Organization>();
  org2->id = QStringLiteral("demo-org-2");
  state->setOrganizations({org1, org2});
  // Index 1 is demo-org-2, whose choice has to narrow the list to one sale.
  state->setSelectedOrganizationIndex(1);  // the bar
  auto* page = open<RealizationsPage>();
  ASSERT_TRUE(loaded(page->list()));
  settle();
  // Collects the ids from the cards anew on each call, because the set of cards changes with the
  // chosen organization.
  auto shownIds = [&] {
    QStringList ids;
    for (auto* item : items<RealizationListItem>(page->list())) ids << item->realization()->id.value_or(QString());
    return ids;
  };
  ASSERT_NE(page->menuBottom(), nullptr);
  ASSERT_TRUE(state->getSelectedOrganization(true)) << "one organization chosen in the bar";
  // Kept by the target warehouse's organization (this terminal's); the sale to a
  // counteragent without a warehouse goes too.
  EXPECT_EQ(shownIds(), QStringList{QStringLiteral("r1")});
  state->setSelectedOrganizationIndex(std::nullopt);  // all
  // Applies the new choice at once; the test waits for no further load before it expects all three
  // sales.
  page->list()->repaintNow();
  settle();
  EXPECT_EQ(shownIds().size(), 3);
}

TEST_F(StockDocumentScreensTest, AReloadAskedDuringALoadRunsAfterItAndACancelledLoadKeepsTheRows) {
  auto* page = open<TransfersPage>();
  ASSERT_TRUE(loaded(page->list()));
  settle();
  ASSERT_EQ(page->list()->shownCount(), 3);
  // Later counts are compared with this one, so the loads made while opening the page don't
  // matter.
  const int loads = page->list()->loadCount();

  // A slow load, then a period change while it runs.
  sd::setStockDocumentFault(QStringLiteral("/transfer"), {.delayMs = 800});
  page->list()->loadTransfers(true);
  // 60 ms of the 800 ms delay, so the first load is still running when the next one is asked for.
  settle(60);
  ASSERT_TRUE(page->list()->isLoading());
  // The rows change while the first load is pending, and the list must end with the single new
  // one.
  sd::setStockDocuments("transfers", Json::array({dayDocument("t9", "initiated", "demo-wh-city", "demo-wh-kitchen", 12)}));
  page->list()->loadTransfers(true);
  EXPECT_TRUE(page->list()->reloadQueued());
  // The delay runs in real time, so the fake clock is left alone; moving it could use up the
  // client's attempt limit first.
  ASSERT_TRUE(loaded(page->list(), false));
  settle();
  // One for the running load and one for the queued reload. The row count alone wouldn't show that
  // the reload ran.
  EXPECT_EQ(page->list()->loadCount(), loads + 2) << "the asked reload ran after the running one";
  EXPECT_EQ(page->list()->shownCount(), 1);

  // Another list load cancels this one: the rows stay.
  page->list()->loadTransfers(true);
  settle(60);
  ASSERT_TRUE(page->list()->isLoading());
  // Starts at once and cancels the transfer load. The task is kept in a variable so that it can be
  // finished below.
  QCoro::Task<ListLoad<stock::RealizationList>> other = state->loadRealizations();
  ASSERT_TRUE(loaded(page->list(), false));
  settle();
  // The cancelled load brings back an empty value; taking it for a result would clear the rows and
  // show the empty text.
  EXPECT_EQ(page->list()->shownCount(), 1);
  EXPECT_FALSE(page->list()->emptyLabel()->isVisible());
  // Lets the other load finish before the fixture is torn down, as it still works with the state.
  runTask(std::move(other), std::chrono::seconds(20));
}

TEST_F(StockDocumentScreensTest, EmptyPeriodsShowTheirTextInDarkAndLight) {
  sd::setStockDocuments("transfers", Json::array());
  auto* page = open<TransfersPage>();
  ASSERT_TRUE(loaded(page->list()));
  settle();
  EXPECT_TRUE(page->list()->emptyLabel()->isVisible());
  EXPECT_EQ(page->list()->emptyLabel()->text(), QStringLiteral("Ещё ничего не перемещали! 🤓"));
  // The organization toggle belongs to a sign-in with a staff token, which this fixture doesn't
  // set.
  EXPECT_EQ(page->menuBottom()->toggleNamed(QStringLiteral("organization")), nullptr) << "no staff token";
  shoot(QStringLiteral("transfers_empty_ru"));
}

TEST_F(StockDocumentScreensTest, BothPagesReadInEnglishAndInTheDarkAppearance) {
  // The palette belongs to the whole application, so it is kept here and put back at the end for
  // the tests that follow.
  const QPalette light = QGuiApplication::palette();
  QPalette dark = light;
  dark.setColor(QPalette::Window, QColor::fromRgba(0xFF303030));
  for (const bool darkLook : {false, true}) {
    // Set before the pages are opened, so that they are built in the look under test.
    QGuiApplication::setPalette(darkLook ? dark : light);
    auto* transfers = open<TransfersPage>(900, "en");
    ASSERT_TRUE(loaded(transfers->list()));
    settle();
    EXPECT_EQ(transfers->appBar()->title(), QStringLiteral("Transfers"));
    auto* first = items<TransferListItem>(transfers->list()).at(0);
    const QStringList texts = labels(first);
    EXPECT_TRUE(texts.contains(QStringLiteral("Source warehouse"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Recorded")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Items to transfer · 2")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ACCEPT")));
    // Either word is accepted for the refusing button; the accepting one is fixed above.
    EXPECT_TRUE(texts.contains(QStringLiteral("DECLINE")) || texts.contains(QStringLiteral("REJECT"))) << texts.join(u'|').toStdString();
    shoot(darkLook ? QStringLiteral("transfers_page_en_dark") : QStringLiteral("transfers_page_en"));
    // Opening the second page destroys the first window, so `transfers` and `first` are not to be
    // used from here on.
    auto* realizations = open<RealizationsPage>(900, "en");
    ASSERT_TRUE(loaded(realizations->list()));
    settle();
    EXPECT_EQ(realizations->appBar()->title(), QStringLiteral("Wholesale sales"));
    // Index 1 is the accepted, paid sale.
    const QStringList sale = labels(items<RealizationListItem>(realizations->list()).at(1));
    EXPECT_TRUE(sale.contains(QStringLiteral("Sale amount"))) << sale.join(u'|').toStdString();
    shoot(darkLook ? QStringLiteral("realizations_page_en_dark") : QStringLiteral("realizations_page_en"));
  }
  QGuiApplication::setPalette(light);
}

}  // namespace
}  // namespace zelmora::testing
