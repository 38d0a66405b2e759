// The barcode page of the whole terminal against the demo venue: opened from
// its settings card it reloads the products and lists the venue's barcodes;
// rows are added in create and link mode, filled from the hardware scanner,
// refused for a repeated barcode, saved, and a set the cloud refuses (or a
// lost connection) is told in the red box with every row kept.

#include "ui/demo_venue_relay_box_test.h"

#include "cloud/catalog_endpoints.h"
#include "components/bottom_sheet.h"
#include "components/loading_button.h"
#include "components/long_list_selector.h"
#include "components/sound_player.h"
#include "components/trailing_buttons.h"
#include "engine/method_channel.h"
#include "keyboard/text_controller.h"
#include "records/organization.h"
#include "screens/barcodes/barcodes_page.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "services/scanning/scanner_channel.h"

#include <QCheckBox>
#include <QScrollArea>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;
using namespace Qt::StringLiterals;

// The demo venue's products with barcodes hold ten of them.
constexpr std::size_t demoBarcodeRows = 10;

class BarcodesPageTerminalTest : public DemoVenueRelayBoxTest {
 protected:
  void SetUp() override {
    DemoVenueRelayBoxTest::SetUp();
    // The engine is handed over by address and host is a member, so TearDown has to clear it
    // before the fixture is destroyed.
    setAppEngine(&host);
    // The scan beep only: the orders poll may play its notification meanwhile.
    SoundPlayer::setPlayObserver([this](const QUrl& sound) {
      if (sound.toString().contains(u"scan_beep"_s)) ++beeps;
    });
  }
  void TearDown() override {
    // The base teardown runs while the observer and the engine are still set, so whatever it shuts
    // down can still reach them. The observer captures this, so it must be gone before the fixture
    // is.
    DemoVenueRelayBoxTest::TearDown();
    SoundPlayer::setPlayObserver(nullptr);
    setAppEngine(nullptr);
  }

  // The manager at the settings grid, then the barcode card.
  void openPage() {
    ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
    // The organizations come with the first sync pass, before anyone reaches the settings.
    ASSERT_TRUE(waitWhileTicking([&] { return !state->organizations().empty(); }));
    auto* buttons = app->home()->currentTabPage()->findChild<TrailingButtons*>();
    ASSERT_TRUE(buttons);
    click(buttons->settingsButton());
    ASSERT_TRUE(waitFor([&] { return page<SettingsPage>() != nullptr; }));
    advance(100);
    // The card is looked up by its visible title, so a changed caption fails at the check below
    // instead of crashing in the click.
    SettingsItem* card = page<SettingsPage>()->grid()->itemNamed(u"ШТРИХКОДЫ ТОВАРОВ"_s);
    ASSERT_TRUE(card);
    // Counted right before the click, so the manifest requests of earlier sync passes are left out
    // when the test later asks whether opening the page sent another one.
    manifestsBefore = mobile.http().requestsTo(u"/productManifest"_s).size();
    click(card);
    advance(200, 20);
    barcodes = page<BarcodesPage>();
    ASSERT_TRUE(barcodes);
    ASSERT_TRUE(waitWhileTicking([&] { return !barcodes->loading(); }));
    settle();
  }
  BarcodeListItemWidget* view(std::size_t index) {
    // An index past the end gives null instead of reading outside the list; the comparison is made
    // in std::size_t, the index in qsizetype.
    return index < std::size_t(barcodes->rowViews().size()) ? barcodes->rowViews()[qsizetype(index)].data() : nullptr;
  }
  // With no rows, 0 - 1 wraps to the largest std::size_t, view finds it out of range and the
  // result is null. The order of the operations matters here: the cast comes before the
  // subtraction.
  BarcodeListItemWidget* lastView() { return view(std::size_t(barcodes->rowViews().size()) - 1); }
  void focus(keyboard::VirtualKeyboardTextField* field) {
    QTest::mouseClick(field->textView(), Qt::LeftButton);
    advance(400, 50);
  }
  void hostScan(const QString& code) {
    // The call is made from the host's side of the channel, so the code travels through the
    // message channel and its handler instead of being set on the page directly.
    engine::MethodChannel(&host.hostSide, QLatin1String(scanning::barcodeChannelName))
        .invokeMethod(QLatin1String(scanning::barcodeScannedMethod), engine::EncodableValue(code.toStdString()));
    settle();
  }
  // Adds a row for a product to create, filled through its fields.
  void addNewProductRow(const QString& barcode, const QString& name, const QString& price) {
    click(barcodes->addButton());
    settle();
    // The new row is taken from the end of the list, which is where the add button puts it; the
    // row pointer is only good for the row added last.
    BarcodeListItemWidget* row = lastView();
    ASSERT_TRUE(row);
    report(row->barcodeField(), barcode);
    report(row->productNameField(), name);
    report(row->productPriceField(), price);
    settle();
  }
  void save() {
    // A click on a disabled button does nothing, and loading would already be false, so without
    // this check the wait below would pass at once and the test would go on as if a save had taken
    // place.
    ASSERT_TRUE(barcodes->saveButton()->isEnabled());
    click(barcodes->saveButton());
    ASSERT_TRUE(waitWhileTicking([&] { return !barcodes->loading(); }));
    settle();
  }
  QList<standin::HttpRequest> sent() { return mobile.http().requestsTo(u"/productBarcodes"_s); }
  // Needs at least one recorded request, since back() has no meaning on an empty list; the tests
  // assert the size of sent() before they call it.
  Json lastBody() { return Json::parse(sent().back().body.toStdString()); }
  void pageShot(const char* name) {
    // The on-screen keyboard is put away and the page scrolled to the save button first, so that
    // the keyboard does not cover the lower rows and boxes in the picture.
    for (auto* field : barcodes->findChildren<keyboard::VirtualKeyboardTextField*>()) field->hideKeyboard();
    advance(400, 50);
    if (auto* scroll = barcodes->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(barcodes->saveButton());
    settle();
    shot(name);
  }

  DemoHostContext host;
  // Becomes null by itself when the page is destroyed, so a test cannot go on using a deleted page
  // unnoticed.
  QPointer<BarcodesPage> barcodes;
  qsizetype manifestsBefore = 0;
  int beeps = 0;
};

TEST_F(BarcodesPageTerminalTest, TheVenuesBarcodesLoadAfreshAndSaveUnchangedThenAllDeleted) {
  ASSERT_NO_FATAL_FAILURE(openPage());
  EXPECT_GT(mobile.http().requestsTo(u"/productManifest"_s).size(), manifestsBefore)
      << "the products are asked for whatever hash is stored";
  EXPECT_EQ(barcodes->organizationId(), u"demo-org-1"_s);
  EXPECT_EQ(barcodes->organizationName()->text(), u"Демо-кафе"_s);
  ASSERT_EQ(barcodes->rows().size(), demoBarcodeRows);
  // The whole object is compared, so an extra key would fail as well: a loaded row has neither a
  // productPrice nor a hidden entry.
  EXPECT_EQ(barcodes->rows()[0], (Json{{"barcode", "4600000000015"}, {"productName", "Вода минеральная"}, {"productId", "prod-26"}}));
  // This barcode differs from the one in row 0 by a leading zero only. Barcodes are text: compared
  // as numbers the two would be equal, and the unchanged set saved below would be refused as
  // holding a duplicate.
  EXPECT_EQ(barcodes->rows()[1]["barcode"], "04600000000015");
  ASSERT_TRUE(view(0));
  EXPECT_TRUE(view(0)->productNameLabel()->isVisible());
  EXPECT_FALSE(view(0)->createSwitch()->isVisible()) << "a bound row shows only its barcode";
  EXPECT_EQ(view(0)->barcodeText()->text(), u"4600000000015"_s);
  EXPECT_TRUE(barcodes->addButton()->isEnabled());

  save();
  ASSERT_EQ(sent().size(), 1);
  Json body = lastBody();
  EXPECT_EQ(body["organizationId"], "demo-org-1");
  // The request holds the complete set as the page has it, not the difference from what was
  // loaded; here nothing was edited and all ten rows still go out.
  EXPECT_EQ(body["barcodes"], Json(barcodes->rows()));
  EXPECT_TRUE(barcodes->successBox()->isVisible());
  EXPECT_FALSE(barcodes->errorBox()->isVisible());
  pageShot("barcodes_page_saved");

  // Every row deleted: all of them are still sent, each hidden.
  for (std::size_t i = 0; i < demoBarcodeRows; ++i) {
    // A deleted row keeps its place in rowViews and is only hidden, so index i still means the
    // same row after earlier deletions. If the widgets left the list, this loop would skip rows
    // and run past its end.
    click(view(i)->deleteButton());
    settle();
  }
  EXPECT_FALSE(view(0)->isVisible());
  save();
  ASSERT_EQ(sent().size(), 2);
  body = lastBody();
  ASSERT_EQ(body["barcodes"].size(), demoBarcodeRows);
  for (const Json& row : body["barcodes"]) EXPECT_EQ(row["hidden"], true) << row.dump();
}

TEST_F(BarcodesPageTerminalTest, NewRowsInCreateAndLinkModeTakeScansAndARepeatedBarcodeIsRefused) {
  ASSERT_NO_FATAL_FAILURE(openPage());
  // Three empty texts give a row with nothing filled in, and that one unfinished row is enough to
  // keep the save button disabled for the whole page.
  addNewProductRow(u""_s, u""_s, u""_s);
  BarcodeListItemWidget* created = lastView();
  EXPECT_TRUE(created->createMode());
  EXPECT_TRUE(created->createSwitch()->isVisible());
  EXPECT_TRUE(created->productNameField()->isVisible());
  EXPECT_FALSE(created->productPicker()->isVisible());
  EXPECT_FALSE(barcodes->saveButton()->isEnabled());

  // A scan while the name field has the focus beeps and waits.
  focus(created->productNameField());
  // The spaces around the code are part of the test: the page holds the trimmed text, as the check
  // of lastScan shows.
  hostScan(u" 4601234500099 "_s);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(barcodes->lastScan(), u"4601234500099"_s);
  EXPECT_TRUE(created->barcodeText()->text().isEmpty());
  // The barcode field takes it once it has the focus.
  focus(created->barcodeField());
  settle();
  EXPECT_EQ(created->barcodeText()->text(), u"4601234500099"_s);
  EXPECT_EQ(barcodes->rows().back()["barcode"], "4601234500099");
  // The held scan is given up once a field has taken it; otherwise the next barcode field to get
  // the focus would be filled with the same code again.
  EXPECT_FALSE(barcodes->lastScan());
  // A scan into the focused field replaces its text at once.
  hostScan(u"4601234500105"_s);
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(barcodes->rows().back()["barcode"], "4601234500105");

  report(created->productNameField(), u"Сырок глазированный"_s);
  // The price is typed with a decimal comma and must arrive in the row as the number 150.5, not as
  // text.
  report(created->productPriceField(), u"150,5"_s);
  settle();
  EXPECT_EQ(barcodes->rows().back()["productPrice"], 150.5);
  EXPECT_TRUE(barcodes->saveButton()->isEnabled());
  pageShot("barcodes_page_create_mode");

  // A second row bound to an existing product through the picker.
  click(barcodes->addButton());
  settle();
  BarcodeListItemWidget* linked = lastView();
  // Without a position QTest clicks the middle of a widget; this click is placed 8 pixels from the
  // left edge at half height, on the switch itself.
  QTest::mouseClick(linked->linkSwitch(), Qt::LeftButton, {}, QPoint(8, linked->linkSwitch()->height() / 2));
  settle();
  EXPECT_TRUE(linked->linkMode());
  EXPECT_FALSE(linked->createMode());
  EXPECT_TRUE(linked->productPicker()->isVisible());
  EXPECT_FALSE(linked->productNameField()->isVisible());
  pageShot("barcodes_page_link_mode");
  ASSERT_TRUE(linked->productPicker()->openSheet());
  advance(400, 50);
  auto* sheet = find<LongIngredientListSelectorModalBodyWidget>();
  ASSERT_TRUE(sheet);
  // The first match of the search is taken, so the text has to lead to the wanted product; the
  // productId check below confirms that it was prod-19.
  ASSERT_TRUE(chooseFirstFound(sheet, u"Американо"_s));
  EXPECT_EQ(linked->productId(), u"prod-19"_s);
  EXPECT_TRUE(linked->productNameLabel()->isVisible());
  EXPECT_FALSE(linked->linkSwitch()->isVisible()) << "a bound row has neither switches nor fields";

  // Capuccino's barcode again: the second row is named and nothing is sent.
  report(linked->barcodeField(), u"4601234567891"_s);
  settle();
  // A row added by hand carries a productPrice entry even when it is linked to an existing
  // product, with null as its value, whereas the rows loaded from the venue lack the key.
  EXPECT_EQ(barcodes->rows().back(),
            (Json{{"barcode", "4601234567891"}, {"productName", "Американо"}, {"productPrice", nullptr}, {"productId", "prod-19"}}));
  // The button is enabled in spite of the repeated barcode, because the set is checked for
  // duplicates when it is saved. No request goes out, so the helper's wait for loading ends
  // straight away.
  save();
  EXPECT_TRUE(sent().isEmpty());
  EXPECT_TRUE(barcodes->errorBox()->isVisible());
  // The stored text and the displayed one are compared separately because they differ: errorText
  // has "штрих кодов" and "Штрих коды" as two words, the box shows them as one.
  EXPECT_EQ(barcodes->errorText(),
            u"Набор штрих кодов содержит дубликат: 4601234567891 - Американо. Штрих коды должны быть уникальными."_s);
  EXPECT_EQ(barcodes->errorBox()->text(),
            u"Набор штрихкодов содержит дубликат: 4601234567891 - Американо. Штрихкоды должны быть уникальными."_s);
  pageShot("barcodes_page_duplicate");

  report(linked->barcodeField(), u"4601234500112"_s);
  save();
  ASSERT_EQ(sent().size(), 1);
  // Copied by value, because lastBody returns a temporary and a reference into it would dangle
  // after this statement.
  const Json rows = lastBody()["barcodes"];
  ASSERT_EQ(rows.size(), demoBarcodeRows + 2);
  // New rows follow the loaded ones in the order they were added: with ten demo rows, index 10 is
  // the created product and index 11 the linked one. A product still to be created goes out with a
  // null productId.
  EXPECT_EQ(rows[demoBarcodeRows], (Json{{"barcode", "4601234500105"}, {"productName", "Сырок глазированный"},
                                        {"productPrice", 150.5}, {"productId", nullptr}}));
  EXPECT_EQ(rows[demoBarcodeRows + 1]["productId"], "prod-19");
  EXPECT_TRUE(barcodes->successBox()->isVisible());
  EXPECT_FALSE(barcodes->errorBox()->isVisible());
}

TEST_F(BarcodesPageTerminalTest, ARefusedOrLostSaveIsToldAndKeepsTheRows) {
  ASSERT_NO_FATAL_FAILURE(openPage());
  const QString failed = u"Не удалось сохранить штрихкоды. Проверьте интернет-соединение и попробуйте снова."_s;
  // A barcode another venue of the cloud holds: the cloud refuses the set.
  addNewProductRow(QString::fromLatin1(standin::CatalogCloud::demoTakenBarcode), u"Сырок"_s, u"90"_s);
  // A plain auto takes its own copy, so the comparison after the save is with the rows as they
  // were before it.
  const auto rowsBefore = barcodes->rows();
  save();
  ASSERT_FALSE(sent().isEmpty());
  EXPECT_TRUE(barcodes->errorBox()->isVisible());
  EXPECT_EQ(barcodes->errorBox()->text(), failed);
  EXPECT_FALSE(barcodes->successBox()->isVisible()) << "only a 200 is a saved set";
  EXPECT_EQ(barcodes->rows(), rowsBefore);
  EXPECT_EQ(lastView()->barcodeText()->text(), QString::fromLatin1(standin::CatalogCloud::demoTakenBarcode));
  EXPECT_TRUE(barcodes->saveButton()->isEnabled()) << "the set may be sent again";
  pageShot("barcodes_page_refused");

  // A cloud that cannot take the set for a while is told the same way.
  report(lastView()->barcodeField(), u"4601234500129"_s);
  // Five unavailable answers are queued so that a save which tries more than once still meets only
  // refusals.
  for (int i = 0; i < 5; ++i)
    mobile.http().queue("POST", u"/productBarcodes"_s, standin::HttpAnswer::json(R"({"error":"UNAVAILABLE"})", 503));
  save();
  EXPECT_TRUE(barcodes->errorBox()->isVisible());
  EXPECT_FALSE(barcodes->successBox()->isVisible());
  EXPECT_EQ(barcodes->rows().back()["barcode"], "4601234500129");

  // The same set once the cloud takes it.
  mobile.http().clearRequests();
  // Answers left over from the queue have to be used up first. If one save takes only one, four of
  // the five remain, four more saves fail and the fifth gets through, so five rounds are enough.
  // The limit also keeps the loop from running for good if the cloud goes on refusing.
  for (int i = 0; i < 5 && !barcodes->success(); ++i) save();
  EXPECT_TRUE(barcodes->successBox()->isVisible());
  EXPECT_FALSE(barcodes->errorBox()->isVisible());
}

TEST_F(BarcodesPageTerminalTest, WithoutATerminalTheOrganizationIsChosenFromTheLoadedOnes) {
  // No one signs in here, so the page is built and pushed by hand instead of being reached through
  // openPage.
  startApp({1280, 800});
  auto first = sales::Organization::fromJson(demo::rows("organizations")[0]);
  // The second organization is a copy of the first with another id and name, so the remaining
  // fields stay valid without being spelled out.
  Json otherJson = demo::rows("organizations")[0];
  otherJson["_id"] = "demo-org-2";
  otherJson["spotName"] = "Второе кафе";
  state->setOrganizations({first, sales::Organization::fromJson(otherJson)});
  auto* pageWidget = new BarcodesPage(*state);
  app->navigator()->push(pageWidget, {.name = u"BarcodesPage"_s});
  barcodes = pageWidget;
  ASSERT_TRUE(waitWhileTicking([&] { return !barcodes->loading(); }));
  // Put in after the page's own load has ended, so that load does not have the last word on the
  // products. The product belongs to demo-org-2 alone and has two barcodes, which makes the two
  // rows expected once that organization is chosen.
  state->setProducts({sales::Product::fromJson({{"realId", "p1"}, {"name", "Чай"}, {"barcodes", {"11", "12"}},
                                                {"organizations", {"demo-org-2"}}},
                                               u"p1"_s)});
  settle();
  // Loaded products alone are not enough: until an organization is chosen there are no rows, and
  // nothing can be added or saved.
  EXPECT_FALSE(barcodes->organizationId());
  EXPECT_TRUE(barcodes->rows().empty());
  EXPECT_EQ(barcodes->organizationName()->text(), u"Заведение"_s);
  EXPECT_FALSE(barcodes->addButton()->isEnabled());
  EXPECT_FALSE(barcodes->saveButton()->isEnabled());
  shot("barcodes_page_no_organization");

  QTest::mouseClick(barcodes->organizationField(), Qt::LeftButton);
  advance(400, 50);
  QPushButton* second = nullptr;
  // The choices are plain buttons somewhere below the window, so they are searched by text; hidden
  // buttons are skipped because a click on one would not choose anything.
  for (auto* b : window->findChildren<QPushButton*>())
    if (b->isVisible() && b->text() == u"Второе кафе"_s) second = b;
  ASSERT_TRUE(second) << "one row per loaded organization";
  click(second);
  advance(400, 50);
  EXPECT_EQ(barcodes->organizationId(), u"demo-org-2"_s);
  EXPECT_EQ(barcodes->organizationName()->text(), u"Второе кафе"_s);
  ASSERT_EQ(barcodes->rows().size(), 2u);
  EXPECT_TRUE(barcodes->addButton()->isEnabled());
  EXPECT_TRUE(barcodes->saveButton()->isEnabled());
}

}  // namespace
}  // namespace zelmora::ui::testing
