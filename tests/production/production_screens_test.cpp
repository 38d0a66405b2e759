// The production page, form and list on screen against the cloud stand-in
// and two TSPL printer stand-ins of the terminal's organization: a
// preparation in portions and a product are recorded with one POST, the
// stickers go out, the banner shows and the page closes 500 ms later; the
// list shows the new card and prints its stickers again.

#include "stock/stock_cloud_fixture.h"

#include "cloud/demo_venue.h"
#include "cloud/stock_document_endpoints.h"
#include "components/app_bar.h"
#include "components/loading_button.h"
#include "components/long_list_selector.h"
#include "components/navigator.h"
#include "components/stock/stock_document_card.h"
#include "components/stock/stock_form_controls.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "printers/tspl_printer.h"
#include "records/measurement_item.h"
#include "records/organization.h"
#include "records/preparation.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "screens/production/produced_item_widget.h"
#include "screens/production/production_add_page.h"
#include "screens/production/production_list.h"
#include "screens/production/production_page.h"
#include "services/labels/production_stickers.h"
#include "services/stock/stock_document_submission.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/narrow_stock_form.h"
#include "support/screenshot.h"
#include "support/signed_in_admin.h"

#include <qcoro/qcorotask.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <list>

namespace zelmora::testing {
namespace {

namespace sd = standin::stock_documents;
using namespace ui;

std::vector<std::string> sentKeys(const Json& object) {
  std::vector<std::string> out;
  for (const auto& [k, v] : object.items()) out.push_back(k);
  return out;
}

// Prepares everything the screens read from the state before a page is built: warehouses, units,
// preparations, products, organizations, a signed-in manager and two sticker printers that really
// listen on local ports.
class ProductionScreensTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    sd::resetStockDocuments();
    sd::setStockDocuments("productionResults", Json::array());
    // The form takes its default warehouse from these; the first test expects "demo-wh-bar" in the
    // sent document.
    runVoidTask(state->loadWarehouses(info()));
    const Json menu = standin::demo::readDataFile("catalog_menu.json");
    std::vector<std::shared_ptr<sales::MeasurementItem>> units;
    // Rows are taken by value because the cloud prefix is added to each before it is read; `menu`
    // itself stays unchanged.
    for (Json row : menu["measurementItems"]) {
      row["cloudPrefix"] = "demo";
      units.push_back(sales::MeasurementItem::fromJson(row, qs(row["_id"].get<std::string>())));
    }
    state->setMeasurementItems(units);
    std::vector<std::shared_ptr<sales::Preparation>> preparations;
    for (Json row : menu["preparations"]) {
      row["cloudPrefix"] = "demo";
      preparations.push_back(sales::Preparation::fromJson(row, qs(row["_id"].get<std::string>())));
    }
    state->setPreparations(preparations);
    std::vector<std::shared_ptr<sales::Product>> products;
    for (Json row : menu["products"]) {
      row["cloudPrefix"] = "demo";
      products.push_back(sales::Product::fromJson(row, qs(row["_id"].get<std::string>())));
    }
    state->setProducts(products);
    std::vector<std::shared_ptr<sales::Organization>> organizations;
    for (const Json& row : standin::demo::rows("organizations")) organizations.push_back(sales::Organization::fromJson(row));
    state->setOrganizations(organizations);
    // The two rights are separate: "productionFinance" is the one that makes a list card show its
    // cost.
    signInKassaAdmin(*state, Json{{"production", true}, {"productionFinance", true}}, "demo-staff-manager",
                     "Мария Управляющая", "demo-role-manager");
    // The order counts: tests reach "Цех" as `printers.front()` and "Кухня" as `printers.back()`.
    for (const char* name : {"Цех", "Кухня"}) {
      auto& printer = printers.emplace_back();
      auto device = std::make_shared<sales::PrinterDevice>();
      device->type = QStringLiteral("STICKER_PRINTER");
      device->name = QString::fromUtf8(name);
      device->ipAddress = QStringLiteral("127.0.0.1");
      // Port 0 lets the system choose a free port, and the device gets the port that `listen`
      // returns, so parallel runs do not collide.
      device->port = printer.listen(QHostAddress::LocalHost, 0);
      // Ties the printers to one organization. Cards of another organization must then offer no
      // sticker button.
      device->organizationId = QStringLiteral("demo-org-1");
      auto devices = state->devices();
      devices.push_back(device);
      state->setDevices(devices);
    }
  }
  void TearDown() override {
    // The window goes first: its pages hold a reference to the state, which the base class takes
    // down last, and may still be talking to the printers.
    window.reset();
    printers.clear();
    sd::resetStockDocuments();
    StockCloudTest::TearDown();
  }

  // Without a language the page uses the default locale, and the tests then expect Russian texts.
  // A second call in one test replaces the window and with it every page of the first, so earlier
  // page pointers must not be used afterwards.
  ProductionPage* openPage(const char* language = nullptr, QSize size = {900, 1000}) {
    window = std::make_unique<QWidget>();
    if (language) {
      // Created before the navigator and owned by the window, so the pages find the language in
      // place when they are built.
      auto* scope = new l10n::LocalizationScope(window.get());
      scope->setLocale(l10n::Locale(QString::fromLatin1(language), QStringLiteral("GB")));
    }
    auto [host, nav] = showNavigatorWindow(*window, size);
    navigator = nav;
    auto* page = new ProductionPage(*state);
    nav->push(page, {.name = QStringLiteral("page")});
    settle();
    return page;
  }
  // Returns null when the click did not bring a production form to the top; some tests assert on
  // that before going on.
  ProductionAddPage* openForm(ProductionPage* page) {
    page->addButton()->click();
    settle();
    return qobject_cast<ProductionAddPage*>(navigator->top()->content());
  }
  void settle(int turns = 10) { settleFakeClock(clock, turns, 20); }
  // Moves the fake clock on until the condition holds and tells whether it did, so a wait that
  // fails should end the test through ASSERT_TRUE.
  bool until(const std::function<bool()>& condition) { return advanceFakeClockUntil(clock, condition, 20); }
  void shoot(const QString& name) {
    settle(5);
    saveScreenshot(window.get(), name);
  }
  // An ASSERT inside this void helper only leaves the helper. The test itself goes on, and later
  // expectations may then fail as a consequence.
  void pickItem(ProducedItemWidget* row, const QString& name) {
    Route* sheet = row->picker()->openSheet();
    ASSERT_NE(sheet, nullptr);
    settle();
    auto* body = window->findChild<LongIngredientListSelectorModalBodyWidget*>();
    ASSERT_NE(body, nullptr);
    const QList<QWidget*> rows = body->rows();
    // The outer loop stops at the first row that has a label starting with the name. Matching the
    // start allows for further text after the name.
    int index = -1;
    for (int i = 0; i < rows.size() && index < 0; ++i)
      for (const QLabel* l : rows[i]->findChildren<QLabel*>())
        if (l->text().startsWith(name)) index = i;
    ASSERT_GE(index, 0) << name.toStdString();
    body->chooseRow(index);
    settle();
  }
  // The text is set first because the field's handler is called by hand with the controller's
  // value; in the other order the handler would get the previous one.
  void type(ProducedItemWidget* row, const QString& text) {
    row->quantityController()->setText(text);
    row->quantityField()->options().onChanged(text, row->quantityController()->value());
    settle(2);
  }
  // Needs at least one row in the form. The row added last is at the back, so this is the row that
  // a press on the add button has just made.
  ProducedItemWidget* lastRow(ProductionAddPage* form) { return form->rowWidgets().back(); }
  // Fills the form with a broth in portions and a borscht.
  void fill(ProductionAddPage* form, bool shots = false, const char* suffix = "ru") {
    // Adds to whatever rows the form already holds, so it also works after a removed row.
    form->addButton()->click();
    settle();
    pickItem(lastRow(form), QStringLiteral("Бульон говяжий"));
    // Entered while the row still counts in grams; the later switch to portions turns it into a
    // portion count.
    type(lastRow(form), QStringLiteral("500"));
    // The task is held, not awaited: the test itself presses a button in the open sheet, which
    // awaiting here would prevent.
    QCoro::Task<void> sheet = lastRow(form)->openUnitSheet();
    settle();
    if (shots) shoot(QStringLiteral("production_form_unit_sheet_") + QString::fromLatin1(suffix));
    QPushButton* portions = nullptr;
    // For a preparation with a portion weight the portion unit is the last choice. Taking its name
    // from the row keeps this helper independent of the language.
    const QString portionName = lastRow(form)->unitChoices().back().second;
    for (auto* b : window->findChildren<QPushButton*>())
      if (b->text() == portionName && b->isVisible()) portions = b;
    ASSERT_NE(portions, nullptr);
    portions->click();
    settle();
    // 500 g / 250.0 g per portion = 2.0, shown as a real because it was calculated. Typing "2"
    // next makes the count an integer while the grams stay at 2 * 250.0 = 500.0.
    EXPECT_EQ(lastRow(form)->quantityController()->text(), QStringLiteral("2.0"));
    type(lastRow(form), QStringLiteral("2"));
    form->addButton()->click();
    settle();
    pickItem(lastRow(form), QStringLiteral("Борщ с говядиной"));
    type(lastRow(form), QStringLiteral("3"));
  }

  // Owns the whole widget tree of a test, including the navigator below, which is only a borrowed
  // pointer into it.
  std::unique_ptr<QWidget> window;
  Navigator* navigator = nullptr;
  // A list keeps its elements where they are when another is added, so a printer that is already
  // listening is never moved.
  std::list<standin::TsplPrinter> printers;
};

TEST_F(ProductionScreensTest, APreparationInPortionsAndAProductAreRecordedOncePrintedAndListed) {
  auto* page = openPage();
  // Waiting only for "not loading" could succeed before the first load has begun, hence the load
  // count as well.
  ASSERT_TRUE(until([&] { return page->list() && page->list()->loadCount() >= 1 && !page->list()->isLoading(); }));
  EXPECT_TRUE(page->list()->emptyLabel()->isVisible());
  EXPECT_EQ(page->list()->emptyLabel()->text(), QStringLiteral("Ещё ничего не производили! 🤓"));
  auto* form = openForm(page);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->appBar()->title(), QStringLiteral("Оформить производство"));
  EXPECT_EQ(form->organizationId(), QStringLiteral("demo-org-1")) << "the terminal's organization";
  EXPECT_FALSE(form->organizationBox()->isOpenable());
  EXPECT_EQ(form->organizationBox()->shownText(), QStringLiteral("Демо-кафе"));
  EXPECT_FALSE(form->sendButton()->isEnabled()) << "no rows";
  shoot(QStringLiteral("production_form_empty_ru"));

  // Rows added and all removed leave nothing to record.
  form->addButton()->click();
  settle();
  // Clearing the picker removes the row from view, but it keeps its place in `rows()`. That is why
  // the broth is found at index 1 and the borscht at index 2 further down.
  lastRow(form)->picker()->options().onClear();
  settle();
  EXPECT_FALSE(form->sendButton()->isEnabled()) << "every row removed";

  fill(form, true);
  const Json broth = form->rows()[1];
  EXPECT_EQ(broth.dump(),
            R"({"itemId":"prep-broth","itemName":"Бульон говяжий","measurementItemId":"mi-g","quantity":500.0,)"
            R"("quantityUnit":"portion","portionQuantity":2,"portionWeight":250.0,"type":"preparation"})");
  // The product took pieces as its unit on being picked; nobody opened the unit sheet for it.
  EXPECT_EQ(form->rows()[2]["measurementItemId"], "mi-pcs");
  EXPECT_EQ(form->rows()[2]["itemId"], "prod-01");
  EXPECT_EQ(lastRow(form)->unitChoices().size(), 1u) << "a product is counted in pieces only";
  type(lastRow(form), QString());
  EXPECT_FALSE(form->sendButton()->isEnabled()) << "an emptied quantity is no quantity";
  type(lastRow(form), QStringLiteral("3"));
  ASSERT_TRUE(form->sendButton()->isEnabled());
  shoot(QStringLiteral("production_form_filled_ru"));

  // The page deletes itself from under the test once it closes, so the waits go through a guarded
  // pointer and test it before each use.
  QPointer<ProductionAddPage> watched(form);
  form->sendButton()->click();
  // Checked before the clock moves: the form must count as sending at once, within the click.
  EXPECT_TRUE(form->isSending());
  // A document can be saved while the form is still busy with stickers. Waiting for both
  // conditions means that printing has ended too.
  ASSERT_TRUE(until([&] { return watched && watched->isSaved() && !watched->isSending(); }));
  EXPECT_TRUE(form->banner()->isVisible());
  EXPECT_FALSE(form->sendButton()->isVisible());
  EXPECT_EQ(form->stickerNote(), std::nullopt);
  shoot(QStringLiteral("production_form_banner_ru"));

  const auto posted = sd::postedBodies(QStringLiteral("/production"));
  ASSERT_EQ(posted.size(), 1u);
  const Json& sent = posted[0]["production"];
  EXPECT_EQ(sentKeys(sent), (std::vector<std::string>{"_id", "cloudPrefix", "organizationId", "warehouseId",
                                                     "producedItems", "staffId", "staffName", "createdDateTime"}));
  EXPECT_TRUE(sent["_id"].is_null());
  EXPECT_EQ(sent["staffName"], "Мария Управляющая");
  EXPECT_EQ(sent["warehouseId"], "demo-wh-bar") << "the organization's first warehouse";
  ASSERT_EQ(sent["producedItems"].size(), 2u) << "the removed row is not sent";
  // The sent item equals the form's row text for text, so keys, their order and number kinds pass
  // through unchanged.
  EXPECT_EQ(sent["producedItems"][0].dump(), broth.dump());
  EXPECT_TRUE(sent["createdDateTime"].get<std::string>().ends_with("Z"));
  // Both printers get the full set of 2 labels, 4 in all, and none of them is asked for its status
  // along the way.
  for (const auto& printer : printers) {
    EXPECT_EQ(printer.labels().size(), 2);
    EXPECT_EQ(printer.statusQueries(), 0);
  }
  // Label pictures are written only when the variable names a directory; an ordinary run skips
  // this.
  if (const QString dir = qEnvironmentVariable("ZELMORA_SCREENSHOT_DIR"); !dir.isEmpty())
    for (int i = 0; i < 2; ++i)
      printers.front().savePng(i, QDir(dir).filePath(QStringLiteral("production_form_sticker_%1.png").arg(i + 1)));

  // 500 ms later the page closes and the list reloads with the new card.
  ASSERT_TRUE(until([&] { return !watched; }));
  ASSERT_TRUE(until([&] { return page->list()->shownCount() == 1 && !page->list()->isLoading(); }));
  settle();
  const auto cards = page->list()->builtCards();
  ASSERT_EQ(cards.size(), 1u);
  auto* item = qobject_cast<ProductionListItem*>(cards[0]);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->card()->financeValue(), nullptr) << "the production finance right shows the cost";
  ASSERT_NE(item->reprintButton(), nullptr);
  // Opens the card so that the picture shows its contents.
  item->toggle();
  shoot(QStringLiteral("production_list_card_ru"));

  item->reprintButton()->click();
  EXPECT_TRUE(item->printing());
  EXPECT_FALSE(item->reprintButton()->isEnabled());
  ASSERT_TRUE(until([&] { return !item->printing(); }));
  // 2 labels from recording and 2 from the reprint make 4 on each printer. The POST count below
  // stays at 1, so a reprint does not record anything.
  for (const auto& printer : printers) EXPECT_EQ(printer.labels().size(), 4) << "the reprint sent them again";
  EXPECT_TRUE(item->reprintButton()->isEnabled());
  EXPECT_EQ(sd::postedBodies(QStringLiteral("/production")).size(), 1u);
}

TEST_F(ProductionScreensTest, APrinterOutOfReachIsNamedAndThePageStillClosesAsRecorded) {
  // The second printer refuses.
  printers.back().close();
  auto* page = openPage();
  auto* form = openForm(page);
  fill(form);
  QPointer<ProductionAddPage> watched(form);
  form->sendButton()->click();
  ASSERT_TRUE(until([&] { return watched && watched->isSaved() && !watched->isSending(); }));
  // 2 printers with 2 labels each make 4 planned. The first printed its 2, and the note names only
  // the one that refused.
  EXPECT_EQ(form->stickerNote(), QStringLiteral("Нет связи с принтером этикеток: Кухня. Напечатано 2 из 4."));
  EXPECT_TRUE(form->banner()->isVisible());
  EXPECT_EQ(printers.front().labels().size(), 2);
  ASSERT_TRUE(until([&] { return !watched; })) << "closed as after a clean run";
  // Trouble with a printer must not lead to the document being sent a second time.
  EXPECT_EQ(sd::postedBodies(QStringLiteral("/production")).size(), 1u);
}

// Two outcomes that need opposite handling: a clear refusal may be sent again by hand, while a
// lost answer must first be looked up, since sending again could record the production twice.
TEST_F(ProductionScreensTest, ARefusedDocumentStaysAndAnUnansweredOneIsFoundByTheFormOnItsOwn) {
  auto* page = openPage();
  auto* form = openForm(page);
  fill(form);
  // The key with the method in front affects only the sending, so the list can still be read at
  // this stage.
  sd::setStockDocumentFault(QStringLiteral("POST /production"), {.statusCode = 400});
  form->sendButton()->click();
  ASSERT_TRUE(until([&] { return !form->isSending(); }));
  EXPECT_FALSE(form->isSaved());
  EXPECT_TRUE(form->sendButton()->isEnabled()) << "all values stay for another try";
  EXPECT_EQ(printers.front().labels().size(), 0) << "nothing printed for a refused document";

  // The cloud stores it but the answer never comes; the day's list cannot be read at first.
  sd::setStockDocumentFault(QStringLiteral("POST /production"), {.dropConnection = true});
  // Reading the list fails as well, which leaves the form unable to confirm or rule out that the
  // document arrived.
  sd::setStockDocumentFault(QStringLiteral("/production"), {.status = 500});
  form->sendButton()->click();
  // The lookup follows the sending, so both must have ended before the outcome is judged.
  ASSERT_TRUE(until([&] { return !form->isSending() && !form->isLookingUp(); }));
  EXPECT_TRUE(form->outcomeUnknown());
  EXPECT_TRUE(form->noteLabel()->isVisible());
  EXPECT_TRUE(stock::StockDocumentSubmission::keptDocument(QStringLiteral("production"), QStringLiteral("demo")))
      << "kept across a restart";
  // An empty fault lifts the earlier one. From here on the form gets normal answers and has to
  // recover without any click.
  sd::setStockDocumentFault(QStringLiteral("POST /production"), {});
  sd::setStockDocumentFault(QStringLiteral("/production"), {});
  QPointer<ProductionAddPage> watched(form);
  ASSERT_TRUE(until([&] { return watched && watched->isSaved(); })) << "found again later without a press";
  // The refused POST and the unanswered one make 2; a third would mean that the form had sent the
  // document again.
  EXPECT_EQ(sd::postedBodies(QStringLiteral("/production")).size(), 2u) << "found in the day's list, not sent again";
  // Only the unanswered document was stored; the refused one left nothing behind.
  EXPECT_EQ(sd::stockDocuments("productionResults").size(), 1u);
  ASSERT_TRUE(until([&] { return watched && !watched->isSending(); }));
  // Stickers are printed once the document is found, just as after a direct answer, and the kept
  // copy is then dropped.
  EXPECT_EQ(printers.front().labels().size(), 2);
  EXPECT_FALSE(stock::StockDocumentSubmission::keptDocument(QStringLiteral("production"), QStringLiteral("demo")));
}

TEST_F(ProductionScreensTest, ListCardsInEnglishWithAndWithoutStickerButtons) {
  Json rows = sd::stockDocuments("productionResults");
  const Json file = standin::demo::readDataFile("stock_documents.json");
  for (Json row : file["productionResults"]) {
    // The relative age is replaced with a fixed time, 09:15 on 5 March, so that the rows fall
    // within the day the page asks for.
    row.erase("createdMinutesAgo");
    row["cloudPrefix"] = "demo";
    row["createdDateTime"] = u8(DateTime::local(2024, 3, 5, 9, 15, 0).toUtc().toIso8601());
    rows.push_back(row);
  }
  sd::setStockDocuments("productionResults", rows);
  auto* page = openPage("en");
  ASSERT_TRUE(until([&] { return page->list()->shownCount() == 2 && !page->list()->isLoading(); }));
  settle();
  const auto cards = page->list()->builtCards();
  ASSERT_EQ(cards.size(), 2u);
  // Cards follow the stored order: the first row belongs to the organization with the printers,
  // the second to one without.
  auto* withPrinters = qobject_cast<ProductionListItem*>(cards[0]);
  auto* without = qobject_cast<ProductionListItem*>(cards[1]);
  ASSERT_TRUE(withPrinters && without);
  EXPECT_NE(withPrinters->reprintButton(), nullptr);
  EXPECT_EQ(withPrinters->reprintButton()->text(), QStringLiteral("LABELLING"));
  EXPECT_EQ(without->reprintButton(), nullptr) << "no label printer in that organization";
  EXPECT_EQ(page->appBar()->title(), QStringLiteral("Production"));
  shoot(QStringLiteral("production_list_cards_en"));

  auto* form = openForm(page);
  EXPECT_EQ(form->appBar()->title(), QStringLiteral("RECORD PRODUCTION"));
  // Item names come from the catalog data and stay Russian on an English page, so the same names
  // can be picked here.
  fill(form, true, "en");
  shoot(QStringLiteral("production_form_filled_en"));
}

// At most one "#" followed by exactly six hex digits in either case; anything else, including
// three-digit shorthand and an unset color, falls back to green.
TEST(ProductionAccentColor, SixHexDigitsWithOrWithoutAMarkElseGreen) {
  struct Case {
    std::optional<QString> color;
    QRgb rgb;
  };
  const QRgb green = theme::green.rgba();
  // The expected values carry 0xFF in the top byte because a QRgb holds alpha there: an accepted
  // color is fully opaque.
  const Case cases[] = {
      {QStringLiteral("#007AFF"), 0xFF007AFF}, {QStringLiteral("007aff"), 0xFF007AFF},
      {QStringLiteral("#FFF"), green},          {QStringLiteral("##007AFF"), green},
      {QStringLiteral("#12345G"), green},       {std::nullopt, green},
  };
  for (const Case& c : cases) EXPECT_EQ(productionAccentColor(c.color).rgba(), c.rgb) << c.color.value_or(QString()).toStdString();
}

// In a window under 300 pixels wide the form, its date-time picker first, fits without a sideways scroll, in either
// language.
TEST_F(ProductionScreensTest, AtTwoHundredNinetyPixelsTheFormFitsInRussianAndInEnglish) {
  // Each pass opens a new window, which destroys the previous one, so the two languages share no
  // widgets.
  for (const char* language : {"ru", "en"}) {
    // Names the language in failures, including those reported from inside the shared helper.
    SCOPED_TRACE(language);
    ProductionAddPage* form = openForm(openPage(language, {290, 900}));
    ASSERT_NE(form, nullptr);
    settle();
    expectNarrowStockFormFits(form->scrollArea(), form->datePicker());
    shoot(QStringLiteral("production_form_290_") + QString::fromLatin1(language));
  }
}

// Cards are compared by address: a rebuilt card with the same content would still be a failure,
// because rebuilding closes an opened card and replaces a button that may be under a finger.
TEST_F(ProductionScreensTest, NoticesThatChangeNoCardLeaveTheCardsAndTheirButtons) {
  Json rows = sd::stockDocuments("productionResults");
  const Json file = standin::demo::readDataFile("stock_documents.json");
  for (Json row : file["productionResults"]) {
    row.erase("createdMinutesAgo");
    row["cloudPrefix"] = "demo";
    row["createdDateTime"] = u8(DateTime::local(2024, 3, 5, 9, 15, 0).toUtc().toIso8601());
    rows.push_back(row);
  }
  sd::setStockDocuments("productionResults", rows);
  auto* page = openPage();
  ASSERT_TRUE(until([&] { return page->list()->shownCount() == 2 && !page->list()->isLoading(); }));
  settle();
  const auto cards = page->list()->builtCards();
  ASSERT_EQ(cards.size(), 2u);
  // Guarded pointers, so that a list item destroyed by a notice reads as null instead of leaving a
  // dangling address.
  QPointer<ProductionListItem> withPrinters = qobject_cast<ProductionListItem*>(cards[0]);
  QPointer<ProductionListItem> without = qobject_cast<ProductionListItem*>(cards[1]);
  ASSERT_TRUE(withPrinters && without);
  withPrinters->toggle();  // opened by a finger: stays open
  settle();
  const QPointer<StockDocumentCard> openCard = withPrinters->card();
  const QPointer<StockDocumentCard> closedCard = without->card();
  const QPointer<QPushButton> reprint = withPrinters->reprintButton();
  ASSERT_TRUE(openCard && closedCard && reprint);

  const struct {
    const char* notice;
    ui::NoticeAreas areas;
  } notices[] = {
      {"every area", ui::NoticeAreas::all()}, {"references", area::references}, {"catalog", area::catalog},
      {"devices", area::devices},             {"session", area::session},       {"kitchen", area::kitchen},
  };
  // The data stays the same throughout; only the notices are sent. An item must therefore decide
  // by what it shows, not by the fact that a notice came.
  for (const auto& n : notices) {
    state->notify(n.areas);
    settle();
    EXPECT_EQ(withPrinters->card(), openCard.data()) << n.notice;
    EXPECT_EQ(without->card(), closedCard.data()) << n.notice;
    EXPECT_EQ(withPrinters->reprintButton(), reprint.data()) << n.notice;
    EXPECT_TRUE(withPrinters->expanded()) << n.notice;
  }

  // The printers go: the card that offered them is made again without its buttons, the other stays.
  state->setDevices({});
  state->notify(area::devices);
  settle();
  EXPECT_EQ(withPrinters->reprintButton(), nullptr);
  // The old card may already be deleted, in which case the guarded pointer is null; the new card
  // differs from it either way.
  EXPECT_NE(withPrinters->card(), openCard.data());
  // This card had no button to lose, so the missing printers change nothing in it and it must not
  // be rebuilt.
  EXPECT_EQ(without->card(), closedCard.data());
}

}  // namespace
}  // namespace zelmora::testing
