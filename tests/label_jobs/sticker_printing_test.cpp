/*
 * Checks stickers for produced items and raw materials, from the typed packing and count to the
 * bitmaps the printers receive. The sheet and the page both read their fields with the same number
 * rules, send the stickers to the organization's label printers and report what could not be
 * delivered. Unlike label jobs, these runs are judged by the printing flag, the received labels
 * and the dialog on top of the navigator. The expected bitmaps are built from the same texts and
 * renderer, so the tests check content and order, not the drawing itself.
 */
#include "label_jobs_fixture.h"

#include "components/loading_button.h"
#include "keyboard/text_controller.h"
#include "l10n/localization.h"
#include "records/measurement_item.h"
#include "screens/labels/sticker_form.h"
#include "screens/labels/stickers_ingredients_printing_page.h"
#include "screens/labels/stickers_printing_sheet.h"
#include "screens/settings/settings_cards.h"
#include "screens/settings/settings_page.h"
#include "screens/settings/settings_page_builders.h"
#include "records/ingredient.h"
#include "services/labels/label_raster.h"
#include "services/labels/sticker_run.h"
#include "services/labels/sticker_texts.h"
#include "support/fake_clock_drive.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QTcpServer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <cmath>

using namespace zelmora;
using zelmora::testing::pumpEvents;
using zelmora::testing::runVoidTask;

namespace {

class StickerPrintingTest : public zelmora::testing::LabelVenueTest {
 protected:
  void SetUp() override {
    LabelVenueTest::SetUp();
    state->organizations()[0]->spotName = QStringLiteral("Кафе на Садовой");
    auto gram = std::make_shared<sales::MeasurementItem>();
    gram->id = QStringLiteral("g");
    gram->name = QStringLiteral("гр");
    auto kilo = std::make_shared<sales::MeasurementItem>();
    kilo->id = QStringLiteral("kg");
    kilo->name = QStringLiteral("кг");
    // Only the kilogram names a root. The gram is that root without naming one itself, and the
    // litre has no relatives, and the unit test at the end needs all three situations.
    kilo->rootMeasurementItemId = QStringLiteral("g");
    auto litre = std::make_shared<sales::MeasurementItem>();
    litre->id = QStringLiteral("l");
    litre->name = QStringLiteral("л");
    state->setMeasurementItems({gram, kilo, litre});
    state->setIngredients({catalog::Ingredient::fromJson(
        Json{{"name", "Сыр моцарелла"}, {"cloudPrefix", "p"}, {"measurementItemId", "kg"}, {"holdingTemperature", "cold"}}, QStringLiteral("ing1"))});
  }

  // A device of the organization on a port where nothing listens.
  void addUnreachablePrinter(const QString& name) {
    // The server is used only to get a free port. It is destroyed when the function returns, so
    // the port stored in the device then refuses connections.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    // No cooking places are set: sticker runs pick their printers by organization and type, so
    // this device is used all the same.
    auto device = std::make_shared<sales::PrinterDevice>();
    device->type = QStringLiteral("STICKER_PRINTER");
    device->name = name;
    device->ipAddress = QStringLiteral("127.0.0.1");
    device->port = server.serverPort();
    device->organizationId = QStringLiteral("org1");
    auto devices = state->devices();
    devices.push_back(device);
    state->setDevices(devices);
  }

  void signInTerminal() {
    // With this token stored, the page takes the terminal's own organization and does not let the
    // user choose another.
    runVoidTask(box(store::boxes::cloudInformationBox)
                    .safePut(QStringLiteral("terminalToken"), store::Value(QStringLiteral("token"))));
  }

  // Moves the fake clock on while `busy` holds.
  void runWhile(const std::function<bool()>& busy, qint64 fakeLimitMs = 120000) {
    const qint64 start = clock.monotonicMs();
    // The reverse of runUntil in the sheet tests: it goes on as long as the condition holds, and
    // returns at once if the work is already over.
    while (busy() && clock.monotonicMs() - start <= fakeLimitMs) {
      pumpEvents(std::chrono::milliseconds(5));
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(50);
    }
    // A result dialog or the closing of a sheet may still be queued when printing ends, so it gets
    // a moment to appear.
    pumpEvents(std::chrono::milliseconds(10));
    EXPECT_FALSE(busy()) << "still busy after " << fakeLimitMs << " fake ms";
  }

  QString topDialogMessage() const {
    // An empty result covers a missing navigator, a top route that is not a dialog, and a dialog
    // without a message label. The tests read it as nothing having been reported.
    ui::Route* top = nav ? nav->top() : nullptr;
    if (!top || top->kind() != ui::RouteKind::Dialog || !top->content()) return {};
    auto* label = top->content()->findChild<QLabel*>(QStringLiteral("dialogMessage"));
    return label ? label->text() : QString();
  }
  void closeTopDialog() {
    if (nav && nav->top() && nav->top()->kind() == ui::RouteKind::Dialog) nav->pop();
    pumpEvents(std::chrono::milliseconds(10));
  }

  static Json producedItem(const char* id, const char* name) {
    // The quantity of 2 is only a starting value: the packing typed into the sheet replaces it on
    // the sticker.
    return Json{{"itemId", id}, {"itemName", name}, {"quantity", 2}, {"measurementItemId", "g"}};
  }
};

TEST(StickerNumbers, OnlyPlainNumeralsAreRead) {
  struct Case {
    const char* text;
    Json value;
    qint64 prints;
  };
  // A comma or a point separates decimals and outer spaces are ignored. Anything else, signs and
  // exponents included, falls back to 1, so a typing error cannot start a huge run. The last
  // column is the number of stickers: 0.5 gives 1, 2.5 gives 3, and a typed 0 is kept and prints
  // none.
  const Case cases[] = {
      {"500", 500, 500},     {" 3 ", 3, 3},       {"0,5", 0.5, 1},     {"0.5", 0.5, 1},   {"2.5", 2.5, 3},
      {"2,", 2.0, 2},        {"0", 0, 0},         {"", 1, 1},          {"abc", 1, 1},     {"1e9", 1, 1},
      {"1E3", 1, 1},         {"inf", 1, 1},       {"Infinity", 1, 1},  {"nan", 1, 1},     {"-3", 1, 1},
      {"+3", 1, 1},          {"1.2.3", 1, 1},     {"1,2,3", 1, 1},     {"0x10", 1, 1},    {".5", 1, 1},
      {"3 4", 1, 1},
  };
  for (const Case& c : cases) {
    const Json read = labels::readStickerNumber(QString::fromUtf8(c.text));
    // The type is compared on its own because JSON equality treats 2 and 2.0 as the same, while
    // the text printed from them could differ.
    EXPECT_EQ(read.type(), c.value.type()) << c.text;
    EXPECT_EQ(read, c.value) << c.text;
    EXPECT_EQ(labels::stickerPrintCount(read), c.prints) << c.text;
  }
}

TEST_F(StickerPrintingTest, TheSheetSendsEveryItemsStickersInItemOrder) {
  auto& printer = addPrinter(QStringLiteral("Цех"));
  openWindow();
  const DateTime created = DateTime::local(2024, 3, 5, 9, 30, 0);
  const Json items = Json::array({producedItem("prep1", "Соус сырный"), producedItem("prep2", "Тесто")});
  // Held weakly, because a successful run closes the sheet and may delete its route before the
  // last checks.
  QPointer<ui::Route> route = ui::StickersPrintingSheet::show(nullptr, *state, QStringLiteral("org1"), created, items);
  ASSERT_NE(route, nullptr);
  auto* sheet = route->content()->findChild<ui::StickersPrintingSheet*>();
  ASSERT_NE(sheet, nullptr);
  // With a count of 3, two items and one printer, six stickers are expected, each showing a
  // packing of 500.
  sheet->packing()->setText(QStringLiteral("500"));
  sheet->count()->setText(QStringLiteral("3"));
  pumpEvents(std::chrono::milliseconds(20));
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("stickers_printing_sheet"));

  sheet->printButton()->click();
  EXPECT_TRUE(sheet->printing());
  // The sheet can disappear while the loop runs, so the condition tests the pointer before asking
  // it anything.
  QPointer<ui::StickersPrintingSheet> watched(sheet);
  runWhile([&] { return watched && watched->printing(); });

  ASSERT_EQ(printer.labels().size(), 6);
  const ui::StateStickerCatalog catalog(*state);
  for (int i = 0; i < 6; ++i) {
    // i / 3 gives 0, 0, 0, 1, 1, 1: all stickers of the first item come before those of the
    // second.
    Json item = items[std::size_t(i / 3)];
    // A whole number, as the field's reader gives for 500. A real one could be written differently
    // on the sticker.
    item["quantity"] = 500;
    const QByteArray expected =
        labels::_rgbaToTspl1bpp(labels::renderStickerRgba(labels::productionStickerTexts(item, created, catalog)));
    EXPECT_EQ(printer.labels()[i].bitmap, expected) << i;
  }
  // Everything went out: the sheet closed without a word.
  EXPECT_TRUE(topDialogMessage().isEmpty());
  // The route may already be deleted or only inactive, and both mean that the sheet has closed.
  EXPECT_TRUE(!route || !route->isActive());
}

TEST_F(StickerPrintingTest, TheSheetSaysWhichPrinterCouldNotBeReached) {
  auto& printer = addPrinter(QStringLiteral("Цех"));
  // Added after the working printer, so the run has one target that takes everything and one that
  // takes nothing.
  addUnreachablePrinter(QStringLiteral("Склад"));
  openWindow();
  const Json items = Json::array({producedItem("prep1", "Соус сырный"), producedItem("prep2", "Тесто")});
  ui::Route* route = ui::StickersPrintingSheet::show(nullptr, *state, QStringLiteral("org1"),
                                                     DateTime::local(2024, 3, 5, 9, 30, 0), items);
  auto* sheet = route->content()->findChild<ui::StickersPrintingSheet*>();
  ASSERT_NE(sheet, nullptr);
  sheet->count()->setText(QStringLiteral("2"));
  sheet->printButton()->click();
  QPointer<ui::StickersPrintingSheet> watched(sheet);
  runWhile([&] { return watched && watched->printing(); });

  EXPECT_EQ(printer.labels().size(), 4);
  // Two items with two stickers each on two printers make 8. The reachable printer took its 4, and
  // only the other one is named.
  EXPECT_EQ(topDialogMessage(), QStringLiteral("Нет связи с принтером этикеток: Склад. Напечатано 4 из 8."));
  EXPECT_TRUE(route->isActive()) << "the sheet stays for another try";
}

TEST_F(StickerPrintingTest, APageWithATerminalPrintsTheSamePackingWithAPointOrAComma) {
  signInTerminal();
  auto& printer = addPrinter(QStringLiteral("Цех"));
  openWindow(900, 900);
  auto* page = new ui::StickersIngredientsPrintingPage(*state);
  nav->push(page);
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(page->organizationId(), QStringLiteral("org1"));
  EXPECT_FALSE(page->organizationChoosable());
  // The click is expected to open nothing: the page must still be the top route afterwards.
  page->organizationField()->click();
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(nav->top()->content(), page) << "the terminal's organization is not chosen here";

  // Choosing the item also takes over its unit, so the page shows kg without a choice by the user.
  page->chooseItem(state->getIngredientById(QStringLiteral("ing1"))->toItemMap());
  EXPECT_EQ(page->measurementItemId(), QStringLiteral("kg"));
  pumpEvents(std::chrono::milliseconds(20));

  QList<QByteArray> sent;
  // Both spellings are read as 0.5, so the two runs must give identical stickers.
  for (const char* packing : {"0,5", "0.5"}) {
    page->packing()->setText(QString::fromLatin1(packing));
    // An empty count is read as 1, so each pass adds exactly one label, two in all.
    page->count()->setText(QString());
    page->printButton()->click();
    // On the second pass the note from the first was still set, so this also shows that a new run
    // clears it straight away.
    EXPECT_FALSE(page->printed());
    runWhile([&] { return page->printing(); });
    EXPECT_TRUE(page->printed()) << packing;
    EXPECT_TRUE(topDialogMessage().isEmpty()) << topDialogMessage().toStdString();
  }
  ASSERT_EQ(printer.labels().size(), 2);
  EXPECT_EQ(printer.labels()[0].bitmap, printer.labels()[1].bitmap);
  Json item{{"itemName", "Сыр моцарелла"}, {"itemId", "ing1"}, {"measurementItemId", "kg"}};
  // Built with the number 0.5 and the present fake time, and without the text field, so it is an
  // independent expectation for what the page sent.
  const auto texts = labels::rawMaterialStickerTexts(item, Json(0.5), clock.now(), ui::StateStickerCatalog(*state));
  EXPECT_TRUE(texts.title.contains(QStringLiteral("0.5"))) << texts.title.toStdString();
  EXPECT_EQ(printer.labels()[1].bitmap, labels::_rgbaToTspl1bpp(labels::renderStickerRgba(texts)));
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("stickers_ingredients_printing_page"));
}

TEST_F(StickerPrintingTest, APageRunWithAnUnreachablePrinterGivesTheErrorAndNoNote) {
  signInTerminal();
  auto& printer = addPrinter(QStringLiteral("Цех"));
  addUnreachablePrinter(QStringLiteral("Склад"));
  openWindow(900, 900);
  auto* page = new ui::StickersIngredientsPrintingPage(*state);
  nav->push(page);
  page->chooseItem(state->getIngredientById(QStringLiteral("ing1"))->toItemMap());
  // 250 is the packing on the sticker and 3 the count. With two printers that makes 6 stickers, of
  // which 3 can arrive.
  page->packing()->setText(QStringLiteral("250"));
  page->count()->setText(QStringLiteral("3"));
  page->printButton()->click();
  runWhile([&] { return page->printing(); });
  EXPECT_EQ(printer.labels().size(), 3);
  // A partial run does not count as printed, although the reachable printer finished its share.
  EXPECT_FALSE(page->printed());
  EXPECT_EQ(topDialogMessage(), QStringLiteral("Нет связи с принтером этикеток: Склад. Напечатано 3 из 6."));
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("stickers_ingredients_unreachable"));
  // The old dialog must go first, or the next message check would read it again.
  closeTopDialog();

  // Without any label printer of the organization nothing pretends to be printed.
  state->setDevices({});
  // The fields keep their values from the first try, so only the missing printers can explain the
  // different outcome.
  page->printButton()->click();
  runWhile([&] { return page->printing(); });
  EXPECT_FALSE(page->printed());
  EXPECT_EQ(topDialogMessage(), QStringLiteral("Нет принтера этикеток в этом заведении."));
}

TEST_F(StickerPrintingTest, UnitsOfAnIngredientAreThoseOfItsUnitsRoot) {
  // Keeps the order in which the units are returned, so the comparisons below check the order as
  // well.
  auto ids = [](const std::vector<AppStateModel::MeasurementItemPtr>& units) {
    QStringList out;
    for (const auto& unit : units) out << unit->id.value_or(QString());
    return out;
  };
  const Json ingredient{{"type", "ingredient"}, {"itemId", "ing1"}};
  // The ingredient is measured in kg, whose root is the gram. The root and the units under it are
  // offered, so the litre is left out.
  EXPECT_EQ(ids(state->getAvailableMeasurementItemsForItem(&ingredient)), (QStringList{QStringLiteral("g"), QStringLiteral("kg")}));
  const Json unknown{{"type", "ingredient"}, {"itemId", "none"}};
  EXPECT_TRUE(state->getAvailableMeasurementItemsForItem(&unknown).empty());
  const Json preparation{{"type", "preparation"}, {"itemId", "x"}};
  // A preparation id that is not in the catalog still gets the gram, while an unknown ingredient
  // gets no units.
  EXPECT_EQ(ids(state->getAvailableMeasurementItemsForItem(&preparation)), QStringList{QStringLiteral("g")});
  // Without an item there is nothing to narrow the list by, so all three units come back.
  EXPECT_EQ(state->getAvailableMeasurementItemsForItem(nullptr).size(), 3u);
  // A unit without a root offers nothing.
  state->setIngredients({catalog::Ingredient::fromJson(Json{{"name", "Молоко"}, {"cloudPrefix", "p"}, {"measurementItemId", "l"}},
                                                       QStringLiteral("ing1"))});
  // The new ingredient took over the id ing1, so the same request now leads to the litre. Not even
  // the litre itself is offered.
  EXPECT_TRUE(state->getAvailableMeasurementItemsForItem(&ingredient).empty());
}

}  // namespace

namespace {

TEST_F(StickerPrintingTest, TheRawMaterialCardOpensThePage) {
  // Registers the page builders, and so must come before build is asked for a page by its name.
  ui::installBuiltInSettingsPages();
  const ui::SettingsPageContext context{*state, nullptr, QStringLiteral("МАРКИРОВКА СЫРЬЯ"), nullptr};
  // There is no navigator or parent here to take the page over, so the test owns it.
  std::unique_ptr<QWidget> page(
      ui::SettingsPageBuilders::build(QString::fromLatin1(ui::kStickersIngredientsPrintingPage), context));
  // The cast gives null for a missing page as well as for a widget of another type, so this one
  // check covers both.
  EXPECT_NE(qobject_cast<ui::StickersIngredientsPrintingPage*>(page.get()), nullptr);
}

}  // namespace
