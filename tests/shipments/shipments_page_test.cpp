// The shipments page against the cloud stand-in: cards with and without the
// shipments-finance right, the warehouse hint, expanded lines with their
// pills, the failure text with Retry, no access, the add button's hub, and
// the list following the latest period.

#include "stock/stock_cloud_fixture.h"

#include "cloud/shipment_endpoints.h"
#include "components/app_bar.h"
#include "components/loading_widget.h"
#include "components/menu_bottom_liquid.h"
#include "components/navigator.h"
#include "components/stock/stock_document_card.h"
#include "components/theme.h"
#include "components/pull_to_refresh.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "records/business_unit.h"
#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "records/organization.h"
#include "screens/settings/settings_page.h"
#include "screens/settings/settings_page_builders.h"
#include "screens/shipments/shipment_list_item.h"
#include "screens/shipments/shipments_page.h"
#include "state/list_load_slot_task.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"
#include "support/signed_in_admin.h"

#include <qcoro/qcorotask.h>

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <map>

namespace zelmora::testing {
namespace {

namespace sh = standin::shipments;
using namespace ui;

// Fixture for the list page: it fills the state with the references the cards turn into names, and
// offers helpers to sign in, open the page and wait for a load. A test signs in before open(),
// because the rights decide what the page builds.
class ShipmentsPageTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    sh::resetShipments(QDateTime::fromMSecsSinceEpoch(clock.nowMs()));
    runVoidTask(state->loadWarehouses(info()));
    runVoidTask(state->loadCounteragents(info()));
    runVoidTask(state->loadShipmentCategories(info()));
    auto organization = [](const char* id, const char* name) {
      auto o = std::make_shared<sales::Organization>();
      o->id = QString::fromLatin1(id);
      o->spotName = QString::fromUtf8(name);
      return o;
    };
    state->setOrganizations({organization("demo-org-1", "Демо-кафе"), organization("demo-org-2", "Демо-бар")});
    auto unit = std::make_shared<sales::BusinessUnit>();
    unit->id = QStringLiteral("demo-bu-1");
    unit->name = QStringLiteral("ООО «Демо-кафе»");
    state->setBusinessUnits({unit});
    // The lines of a shipment hold only unit ids. Without these two entries the quantities could
    // not read as 40 кг or 3 шт.
    auto kg = std::make_shared<sales::MeasurementItem>();
    kg->id = QStringLiteral("mi-kg");
    kg->name = QStringLiteral("кг");
    auto pcs = std::make_shared<sales::MeasurementItem>();
    pcs->id = QStringLiteral("mi-pcs");
    pcs->name = QStringLiteral("шт");
    state->setMeasurementItems({kg, pcs});
  }
  void TearDown() override {
    // The page refers to the state, so its window must be gone before the base class is torn down.
    window.reset();
    sh::resetShipments();
    StockCloudTest::TearDown();
  }

  // Without the finance right the key is left out of the rights, not set to false.
  void signIn(bool finance) {
    Json rights{{"shipments", true}};
    if (finance) rights["shipmentsFinance"] = true;
    signInKassaAdmin(*state, rights, "demo-staff-manager", "Мария Управляющая");
  }

  // Opens the page in a new window and returns it, or null when the built page is of another type.
  // A language puts a localization scope around the window; without one the tests expect the
  // Russian texts. A low height is used by the tests that need the list to scroll.
  ShipmentsPage* open(const char* language = nullptr, QSize size = QSize(900, 1000)) {
    window = std::make_unique<QWidget>();
    if (language) {
      auto* scope = new l10n::LocalizationScope(window.get());
      scope->setLocale(l10n::Locale(QString::fromLatin1(language), QStringLiteral("GB")));
    }
    auto [host, nav] = showNavigatorWindow(*window, size);
    navigator = nav;
    // The built-in pages have to be registered before the builder is asked for one by name. Going
    // through the builder also tests the way the settings card opens this page.
    installBuiltInSettingsPages();
    auto* page = qobject_cast<ShipmentsPage*>(
        SettingsPageBuilders::build(QStringLiteral("ShipmentsPage"), {.model = *state, .title = QStringLiteral("ПОСТАВКИ")}));
    EXPECT_NE(page, nullptr) << "the settings card's page";
    nav->push(page, {.name = QStringLiteral("ShipmentsPage")});
    return page;
  }

  bool loaded(ShipmentsList* list, bool driveClock = true) {
    // The count guards against an answer that comes too early: before the first load has begun,
    // the list is not loading either. The refresher is waited for as well, so that its animation
    // does not disturb later checks.
    const auto done = [&] { return !list->isLoading() && list->loadCount() > 0 && !list->refresher()->isRefreshing(); };
    // Without the clock being driven, the wait goes by real time, up to 20 seconds, and fake time
    // stays where it is.
    if (!driveClock) return waitUntil(done, std::chrono::seconds(20));
    return advanceFakeClockUntil(clock, done, 50);
  }

  void settle(int ms = 200) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  void shoot(const QString& name) {
    settle(100);
    saveScreenshot(window.get(), name);
  }

  // Finds a card by its shipment's id. A card missing from the list gives null, so tests that read
  // the result directly rely on having checked the number of cards first.
  static ShipmentListItem* card(ShipmentsList* list, const char* id) {
    for (auto* c : list->cards())
      if (c->shipment()->id == QString::fromLatin1(id)) return c;
    return nullptr;
  }

  static QString joined(const QStringList& texts) { return texts.join(u'|'); }

  std::unique_ptr<QWidget> window;
  Navigator* navigator = nullptr;
};

TEST_F(ShipmentsPageTest, WithTheFinanceRightCardsShowThePaymentStateAndItsChips) {
  signIn(true);
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  settle();
  EXPECT_EQ(page->appBar()->title(), u"Поставки"_qs);
  ASSERT_EQ(page->list()->cards().size(), 5u) << page->list()->shipments().size() << " loaded, failure: "
                                              << page->list()->failureText().value_or(QString()).toStdString();
  struct Case {
    const char* id;
    const char* subtitle;
    QColor color;
    StockGlyph icon;
  };
  // One shipment for each payment state. Both kinds of payment share the green tick and differ
  // only in the text, so the subtitle has to be compared along with colour and icon.
  const Case cases[] = {
      {"demo-sh-overdue", "Оплата просрочена", theme::red, StockGlyph::ExclamationCircle},
      {"demo-sh-kassa", "Оплачена из кассы", theme::green, StockGlyph::TickCircle},
      {"demo-sh-paid", "Оплачена", theme::green, StockGlyph::TickCircle},
      {"demo-sh-bank", "В банке", theme::orange, StockGlyph::Document},
      {"demo-sh-created", "Создана", theme::grey, StockGlyph::Document},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ShipmentListItem* item = card(page->list(), c.id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->header()->subtitleLabel()->text(), QString::fromUtf8(c.subtitle));
    EXPECT_EQ(item->header()->badgeIcon()->color(), c.color);
    EXPECT_EQ(item->header()->badgeIcon()->glyph(), c.icon);
  }
  const QStringList overdue = card(page->list(), "demo-sh-overdue")->texts();
  // Two warehouses in the organization: the shipment's is named.
  EXPECT_TRUE(overdue.contains(u"Демо-кафе (Склад бара)"_qs)) << joined(overdue).toStdString();
  EXPECT_TRUE(overdue.contains(u"ООО «Фермер»"_qs));
  EXPECT_TRUE(overdue.contains(u"12 900,50 ₽"_qs)) << "the delivery inside the total";
  EXPECT_TRUE(overdue.contains(u"НДС 2 066,75 ₽"_qs));
  EXPECT_TRUE(overdue.contains(u"Доставка 500,00 ₽ (в сумме док-та)"_qs));
  for (const char* chip : {"Документ № ТН-1041", "ООО «Демо-кафе»", "Продукты", "Оформил(-а): Мария Управляющая",
                           "Платёж № 7781", "Не отправлять в 1С"})
    EXPECT_TRUE(overdue.contains(QString::fromUtf8(chip))) << chip;
  // The payment date depends on the clock, so only the start of the text is compared.
  EXPECT_TRUE(std::any_of(overdue.begin(), overdue.end(), [](const QString& t) { return t.startsWith(u"Оплата: "_qs); }));
  const QStringList kassa = card(page->list(), "demo-sh-kassa")->texts();
  EXPECT_TRUE(kassa.contains(u"3 600,00 ₽"_qs)) << "the delivery outside the total";
  EXPECT_TRUE(kassa.contains(u"Доставка 250,00 ₽ (вне суммы док-та)"_qs));
  EXPECT_TRUE(kassa.contains(u"Демо-кафе (Склад кухни)"_qs));
  const QStringList paid = card(page->list(), "demo-sh-paid")->texts();
  EXPECT_TRUE(paid.contains(u"Демо-бар"_qs)) << "one warehouse: no hint; " << joined(paid).toStdString();
  const QStringList created = card(page->list(), "demo-sh-created")->texts();
  // This shipment lacks a date, a document number and a supplier, and each gap shows its own
  // placeholder.
  EXPECT_TRUE(created.contains(u"Дата не указана"_qs));
  EXPECT_TRUE(created.contains(u"1,01 ₽"_qs));
  EXPECT_TRUE(created.contains(u"Документ № —"_qs));
  EXPECT_TRUE(created.contains(u"Не указан"_qs));
  shoot(u"shipments_list_finance_ru"_qs);

  // Expanded: the visible lines with their pills, the hidden one neither listed nor counted.
  ShipmentListItem* first = card(page->list(), "demo-sh-overdue");
  first->toggle();
  settle();
  EXPECT_TRUE(first->texts().contains(u"Товары · 2"_qs));
  // The repository test reads three ingredients for this same shipment. The hidden one accounts
  // for the difference from the two lines shown here.
  ASSERT_EQ(first->lineTexts().size(), 2u);
  EXPECT_EQ(first->lineTexts()[0], (QStringList{u"1."_qs, u"Картофель"_qs, u"40 кг"_qs, u"Цена 46,25 ₽"_qs, u"Сумма 2 210,00 ₽"_qs}));
  const QStringList expanded = first->texts();
  EXPECT_TRUE(std::any_of(expanded.begin(), expanded.end(), [](const QString& t) { return t.startsWith(u"Изменена: "_qs); }));
  ShipmentListItem* recognised = card(page->list(), "demo-sh-kassa");
  recognised->toggle();
  settle();
  ASSERT_EQ(recognised->lineTexts().size(), 2u);
  // The first three texts are the number, the name and the quantity. The next two are the pills:
  // what the name was matched from, and the synonym that was added.
  EXPECT_EQ(recognised->lineTexts()[0].mid(3, 2),
            (QStringList{u"сопоставлено из: Капуста белокочанная св."_qs, u"К Капуста добавлен синоним: капуста белокочанная"_qs}));
  // A line that was recognised but not matched shows a placeholder name with the recognised text
  // beside it, a dash for the missing price and a sum of zero.
  EXPECT_EQ(recognised->lineTexts()[1], (QStringList{u"2."_qs, u"Без названия"_qs, u"3 шт"_qs, u"распознано: Пакет-майка"_qs,
                                                      u"Цена —"_qs, u"Сумма 0,00 ₽"_qs}));
  EXPECT_EQ(recognised->header()->toggleButton()->toolTip(), u"Свернуть товары"_qs);
  // Closed again so that the other expanded card fits into the picture.
  first->toggle();
  settle();
  page->list()->scrollArea()->ensureWidgetVisible(recognised);
  shoot(u"shipments_card_expanded_ru"_qs);
}

TEST_F(ShipmentsPageTest, WithoutTheFinanceRightCardsAreGreyButShowTheAmounts) {
  signIn(false);
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  settle();
  ASSERT_EQ(page->list()->cards().size(), 5u);
  for (ShipmentListItem* item : page->list()->cards()) {
    SCOPED_TRACE(item->shipment()->id.toStdString());
    EXPECT_EQ(item->header()->subtitleLabel()->text(), u"Поставка"_qs);
    EXPECT_EQ(item->header()->badgeIcon()->color(), theme::grey);
    EXPECT_EQ(item->header()->badgeIcon()->glyph(), StockGlyph::Document);
    // Goes through all the texts of the card, so payment details are caught wherever on the card
    // they appear.
    for (const QString& text : item->texts()) {
      EXPECT_FALSE(text.startsWith(u"Платёж № "_qs) || text.startsWith(u"Оплата: "_qs) || text == u"Не отправлять в 1С"_qs)
          << text.toStdString();
    }
  }
  const QStringList overdue = card(page->list(), "demo-sh-overdue")->texts();
  EXPECT_TRUE(overdue.contains(u"12 900,50 ₽"_qs));
  EXPECT_TRUE(overdue.contains(u"НДС 2 066,75 ₽"_qs));
  EXPECT_TRUE(overdue.contains(u"Доставка 500,00 ₽ (в сумме док-та)"_qs));
  ShipmentListItem* item = card(page->list(), "demo-sh-overdue");
  item->toggle();
  settle();
  // Skips the number, the name and the quantity. What is left shows that prices and sums need no
  // finance right.
  EXPECT_EQ(item->lineTexts()[1].mid(3), (QStringList{u"Цена 655,60 ₽"_qs, u"Сумма 9 745,00 ₽"_qs}));
  shoot(u"shipments_list_no_finance_ru"_qs);
}

TEST_F(ShipmentsPageTest, ScrolledToTheEndTheLastCardStandsClearOfTheBottomBar) {
  signIn(true);
  auto* page = open(nullptr, QSize(900, 560));
  ShipmentsList* list = page->list();
  ASSERT_TRUE(loaded(list));
  settle();
  ASSERT_EQ(list->cards().size(), 5u);
  QScrollBar* bar = list->scrollArea()->verticalScrollBar();
  // If the cards fitted the window, the scroll below would do nothing and the distances would
  // prove nothing.
  ASSERT_GT(bar->maximum(), 0) << "five cards overflow a short window";
  bar->setValue(bar->maximum());
  settle();
  QWidget* viewport = list->scrollArea()->viewport();
  const QWidget* last = list->cards().back();
  // The card's lower edge is mapped into the viewport, so the scroll position is already part of
  // the value.
  const int lastBottom = last->mapTo(viewport, QPoint(0, last->height())).y();
  EXPECT_EQ(viewport->height() - lastBottom, 120);
  ASSERT_NE(page->menuBottom(), nullptr);
  const QWidget* bottomBar = page->menuBottom();
  // The bar lies outside the scrolled area, so both edges are mapped to the window, the ancestor
  // they share.
  EXPECT_LE(last->mapTo(window.get(), QPoint(0, last->height())).y(), bottomBar->mapTo(window.get(), QPoint(0, 0)).y())
      << "the bar covers none of the last card";
  shoot(u"shipments_list_end_ru"_qs);
}

TEST_F(ShipmentsPageTest, NoticesThatChangeNoCardLeaveTheCardsAndTheScrollWhereTheyWere) {
  signIn(true);
  auto* page = open(nullptr, QSize(900, 560));
  ShipmentsList* list = page->list();
  ASSERT_TRUE(loaded(list));
  settle();
  ASSERT_EQ(list->cards().size(), 5u);
  card(list, "demo-sh-paid")->toggle();  // opened by a finger: its lines show
  settle();
  QScrollBar* bar = list->scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // The middle is used because a jump up or down both show there; at either end, one of them would
  // be cut off.
  bar->setValue(bar->maximum() / 2);
  settle();
  const int scrolled = bar->value();
  // Remembers the inner shell of each card. QPointer turns null when a shell is deleted, so a new
  // one that happens to get the old address is not taken for the same.
  std::map<const ShipmentListItem*, QPointer<StockCardShell>> shells;
  for (auto* c : list->cards()) shells[c] = c->card();

  const struct {
    const char* notice;
    ui::NoticeAreas areas;
  } notices[] = {
      {"every area", ui::NoticeAreas::all()}, {"references", area::references}, {"catalog", area::catalog},
      {"session", area::session},             {"checks", area::checks},
  };
  // Each notice is checked on its own, so a failure names the area that caused a rebuild or moved
  // the scroll.
  for (const auto& n : notices) {
    state->notify(n.areas);
    settle();
    ASSERT_EQ(list->cards().size(), 5u) << n.notice;
    for (auto* c : list->cards()) {
      // A card object that is not among the keys was made after the map was filled, that is, the
      // list was built again.
      ASSERT_TRUE(shells.count(c)) << n.notice << ": a card was made again";
      EXPECT_EQ(c->card(), shells[c].data()) << n.notice << ": " << c->shipment()->id.toStdString();
    }
    EXPECT_EQ(bar->value(), scrolled) << n.notice;
    EXPECT_TRUE(card(list, "demo-sh-paid")->expanded()) << n.notice;
  }

  // A card closed by a finger is built again; the others stay.
  card(list, "demo-sh-paid")->toggle();
  settle();
  for (auto* c : list->cards()) {
    // For the toggled card the stored pointer is null once its old shell is deleted, so any shell
    // it has now differs from it.
    if (c->shipment()->id == u"demo-sh-paid"_qs) EXPECT_NE(c->card(), shells[c].data());
    else EXPECT_EQ(c->card(), shells[c].data()) << c->shipment()->id.toStdString();
  }
}

TEST_F(ShipmentsPageTest, AMalformedAnswerShowsTheFailureTextAndRetryLoadsAgain) {
  signIn(true);
  // Set before the page opens, because opening starts the first load.
  sh::setShipmentsFault({.malformed = true});
  auto* page = open();
  // A failed load counts as a load too, so this wait ends, and the count reaches 2 after the retry
  // below.
  ASSERT_TRUE(loaded(page->list()));
  settle();
  ShipmentsList* list = page->list();
  ASSERT_TRUE(list->failureText());
  ASSERT_TRUE(list->failureBox()->isVisible());
  EXPECT_EQ(list->findChild<QLabel*>(u"shipmentsFailureText"_qs)->text(), u"Не удалось загрузить поставки."_qs);
  EXPECT_EQ(list->retryButton()->text(), u"Повторить"_qs);
  EXPECT_FALSE(list->scrollArea()->isVisible());
  EXPECT_FALSE(list->emptyLabel()->isVisible());
  shoot(u"shipments_failure_ru"_qs);

  sh::setShipmentsFault({});
  list->retryButton()->click();
  // Waits for the final state and not just for the end of loading, so the old failure text cannot
  // satisfy it.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !list->failureText() && list->shownCount() == 5 && !list->isLoading(); }, 50));
  settle();
  EXPECT_FALSE(list->failureBox()->isVisible());
  EXPECT_EQ(list->loadCount(), 2);

  // A cloud that answers with an error status reads as no shipments: the empty text, no failure.
  sh::setShipmentsFault({.status = 403});
  list->loadShipments(true);
  // The third load: the failed one, the retry and this one.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return list->loadCount() == 3 && !list->isLoading(); }, 50));
  settle();
  EXPECT_FALSE(list->failureText());
  EXPECT_TRUE(list->emptyLabel()->isVisible());
  EXPECT_EQ(list->emptyLabel()->text(), u"Ещё нет поставок! 🤓"_qs);
}

TEST_F(ShipmentsPageTest, WithoutTheShipmentsRightOnlyTheNoAccessText) {
  signInKassaAdmin(*state, Json{{"transfers", true}}, "demo-staff-waiter", "Олег");
  auto* page = open();
  // A fixed wait, as there is no list whose load could be awaited. It also gives a request that
  // should not be sent the time to show up in the log.
  settle(300);
  EXPECT_EQ(page->list(), nullptr);
  ASSERT_NE(page->noAccessLabel(), nullptr);
  EXPECT_EQ(page->noAccessLabel()->text(), u"Нет доступа к поставкам"_qs);
  EXPECT_FALSE(page->addButton()->isVisible());
  EXPECT_TRUE(sh::shipmentQueries().empty()) << "nothing asked";
  shoot(u"shipments_no_access_ru"_qs);
}

TEST_F(ShipmentsPageTest, TheListFollowsTheLatestPeriodAndKeepsItsCardsWhenTheSlotCancelsItsLoad) {
  signIn(true);
  auto* page = open();
  ShipmentsList* list = page->list();
  ASSERT_TRUE(loaded(list));
  settle();
  ASSERT_EQ(list->shownCount(), 5);

  // A slow load, then a period change while it runs: that reload runs once the first ends.
  sh::setShipmentsFault({.delayMs = 800});
  list->loadShipments(true);
  // Long enough for the load to start, and far shorter than its delay of 800 ms, so the next steps
  // meet it still running.
  settle(60);
  ASSERT_TRUE(list->isLoading());
  Json one = Json::array({Json{{"_id", "late"}, {"organizationId", "demo-org-2"}, {"shipmentTotal", 7}}});
  // The rows change while the first load is still out. A list that shows one card has therefore
  // taken the answer to the reload.
  sh::setShipments(one);
  list->loadShipments(true);
  // The second call does not start a request beside the running one; it is only remembered.
  EXPECT_TRUE(list->reloadQueued());
  ASSERT_TRUE(loaded(list, false));
  settle();
  // The load on opening, the slow one and the queued one. The query log must show the same number,
  // so no request was sent twice.
  EXPECT_EQ(list->loadCount(), 3) << "the asked reload ran after the running one";
  EXPECT_EQ(sh::shipmentQueries().size(), 3u);
  EXPECT_EQ(list->shownCount(), 1) << "the latest answer";

  // Another list load takes the slot: this one's rows stay.
  list->loadShipments(true);
  settle(60);
  ASSERT_TRUE(list->isLoading());
  // Transfers share the load slot with shipments, so this call cancels the running load of the
  // list. The task is kept in a variable because it still has to be run to its end.
  QCoro::Task<ListLoad<stock::TransferList>> other = state->loadTransfers();
  ASSERT_TRUE(loaded(list, false));
  settle();
  // A cancelled load is neither an empty answer nor a failure: the former card stays, and neither
  // the empty text nor the spinner is left showing.
  EXPECT_EQ(list->shownCount(), 1);
  EXPECT_FALSE(list->emptyLabel()->isVisible());
  EXPECT_FALSE(list->spinner()->isVisible());
  // Finishes the other load before the test ends, so it does not go on while the fixture is torn
  // down.
  runTask(std::move(other), std::chrono::seconds(20));
}

TEST_F(ShipmentsPageTest, TheAddButtonOpensTheHubAndItsClosingReloadsTheList) {
  signIn(true);
  // Opened in English to show that the page and its cards take their words from the scope, while
  // the amounts keep the comma and the rouble sign.
  auto* page = open("en");
  ASSERT_TRUE(loaded(page->list()));
  settle();
  EXPECT_EQ(page->appBar()->title(), u"Deliveries"_qs);
  ShipmentListItem* kassa = card(page->list(), "demo-sh-kassa");
  EXPECT_EQ(kassa->header()->subtitleLabel()->text(), u"Paid from the till"_qs);
  const QStringList texts = kassa->texts();
  for (const char* text : {"Supplier", "Delivery amount", "Shipping 250,00 ₽ (outside document total)"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << ": " << joined(texts).toStdString();
  shoot(u"shipments_list_finance_en"_qs);
  // Taken before the hub opens, so the comparison at the end counts only the reload caused by
  // closing it.
  const int loads = page->list()->loadCount();
  page->addButton()->click();
  settle(400);
  ASSERT_NE(window->findChild<QWidget*>(u"RecognitionOperationsPage"_qs), nullptr) << "the hub's page";
  navigator->pop();
  // Exactly one more load must have run and finished: leaving the hub reloads the list even though
  // nothing was saved there.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return page->list()->loadCount() == loads + 1 && !page->list()->isLoading(); }, 50));
}

}  // namespace
}  // namespace zelmora::testing
