// The transfer and realization forms on screen against the cloud stand-in:
// the terminal's organization has three warehouses; rows are picked, typed and
// switched to portions; one POST per document; the success box and the close
// 500 ms later; a refusal and an answer that does not come; a document a
// restart left kept is resolved by the list page.

#include "stock/stock_cloud_fixture.h"

#include "cloud/demo_venue.h"
#include "cloud/stock_document_endpoints.h"
#include "components/app_bar.h"
#include "components/date_wheel_picker.h"
#include "components/loading_button.h"
#include "components/long_list_selector.h"
#include "components/navigator.h"
#include "components/stock/stock_documents_list.h"
#include "components/stock/stock_form_controls.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "records/business_unit.h"
#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "records/preparation.h"
#include "screens/stock/stock_add_pages.h"
#include "screens/stock/stock_document_pages.h"
#include "screens/stock/stock_item_widgets.h"
#include "services/stock/stock_document_submission.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/narrow_stock_form.h"
#include "support/screenshot.h"
#include "support/signed_in_admin.h"

#include <qcoro/qcorotask.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zelmora::testing {
namespace {

namespace sd = standin::stock_documents;
using namespace ui;
using stock::StockDocumentSubmission;

// Reads the demo menu file again on each call and turns the array stored under `list` into
// records. The name must exist in the file, since `menu` is const and a lookup cannot add it. The
// loop copies each row, so stamping the cloud prefix leaves the parsed file alone, and the row's
// `_id` string becomes the record's id.
template <typename T>
std::vector<std::shared_ptr<T>> catalogRows(const char* list) {
  const Json menu = standin::demo::readDataFile("catalog_menu.json");
  std::vector<std::shared_ptr<T>> out;
  for (Json row : menu[list]) {
    row["cloudPrefix"] = "demo";
    out.push_back(T::fromJson(row, qs(row["_id"].get<std::string>())));
  }
  return out;
}

// Shared base of the screen tests. `open` builds a window with a navigator and one page,
// `openForm` goes from a list page to its form, and the other helpers act on that form as a user
// would. One window exists per test at a time, held in `window`; `navigator` points into it, so
// both change together.
class StockFormsScreensTest : public StockCloudTest {
 protected:
  // The base fixture comes first because it provides `state` and the clock. Warehouses and
  // counteragents are then loaded to the end before a page is built, since the form presets its
  // source warehouse as soon as it opens.
  void SetUp() override {
    StockCloudTest::SetUp();
    sd::resetStockDocuments();
    // Both lists start empty, so counts such as one stored transfer after one send include nothing
    // but the test's own documents.
    sd::setStockDocuments("transfers", Json::array());
    sd::setStockDocuments("realizations", Json::array());
    runVoidTask(state->loadWarehouses(info()));
    runVoidTask(state->loadCounteragents(info()));
    state->setMeasurementItems(catalogRows<sales::MeasurementItem>("measurementItems"));
    state->setIngredients(catalogRows<catalog::Ingredient>("ingredients"));
    state->setPreparations(catalogRows<sales::Preparation>("preparations"));
    auto unit = std::make_shared<sales::BusinessUnit>();
    unit->id = QStringLiteral("demo-bu-1");
    unit->name = QStringLiteral("ООО «Демо»");
    state->setBusinessUnits({unit});
    // The signed-in person matters beyond the two rights: the name given here is the `staffName`
    // the first test expects in the posted document.
    signInKassaAdmin(*state, Json{{"transfers", true}, {"realizations", true}}, "demo-staff-manager",
                     "Мария Управляющая", "demo-role-manager");
  }
  // The window goes first, so no form is alive while its kept copies are removed. A copy left
  // behind would make the next test's list page open a filled form by itself. The base is torn
  // down last because forgetting a copy still needs the store.
  void TearDown() override {
    window.reset();
    for (const auto& k : keptTransfers()) runVoidTask(StockDocumentSubmission::forgetCopy(k.key));
    sd::resetStockDocuments();
    StockCloudTest::TearDown();
  }

  // Puts a new page on a navigator in a new window and lets it settle. Assigning `window` destroys
  // the previous one after the new one has been built, so a test that needs the old page gone
  // first calls `window.reset()` itself. Without a language no scope is made and the texts are the
  // default Russian ones.
  template <typename Page>
  Page* open(const char* language = nullptr, QSize size = {900, 1000}) {
    window = std::make_unique<QWidget>();
    if (language) {
      // The scope is a child of the window, which deletes it, and it gets its locale before the
      // page is made, so the page's first texts are already in that language.
      auto* scope = new l10n::LocalizationScope(window.get());
      scope->setLocale(l10n::Locale(QString::fromLatin1(language), QStringLiteral("GB")));
    }
    auto [host, nav] = showNavigatorWindow(*window, size);
    navigator = nav;
    auto* page = new Page(*state);
    nav->push(page, {.name = QStringLiteral("page")});
    settle();
    return page;
  }
  // The add button of the list page, and the form it opens once its report is in.
  StockAddPage* openForm(StockDocumentPage* page) {
    // This settles but does not wait for the report: `hasReport()` can still be false on return,
    // and tests that need stock figures wait for it.
    page->addButton()->click();
    settle();
    // The cast gives null when something other than a form is on top, so callers assert the result
    // before using it.
    auto* form = qobject_cast<StockAddPage*>(navigator->top()->content());
    return form;
  }
  void settle(int turns = 10) { settleFakeClock(clock, turns, 20); }
  // Moves the fake clock until the condition holds and returns whether it did, so a caller has to
  // check the result to notice a timeout.
  bool until(const std::function<bool()>& condition) { return advanceFakeClockUntil(clock, condition, 20); }
  // Settling before the picture moves the fake clock. Where a deadline is being measured, use
  // `saveScreenshot` directly, as the success box step of the first test does.
  void shoot(const QString& name) {
    settle(5);
    saveScreenshot(window.get(), name);
  }
  // Taps an entry of the open choice sheet.
  bool chooseInSheet(const QString& id) {
    // Sheet entries are found by object name, `stockChoice_` plus the id, not by their text, so
    // the lookup works in both languages. A missing entry gives false and leaves the sheet open.
    auto* entry = window->findChild<QPushButton*>(QStringLiteral("stockChoice_") + id);
    if (!entry) return false;
    entry->click();
    settle();
    return true;
  }
  // The source is chosen first because it decides which stock report is loaded and which warehouse
  // the target sheet leaves out. A null `target` skips the second box, which is how the
  // realization test leaves it empty. A failed ASSERT here ends just this helper, so callers wrap
  // it in ASSERT_NO_FATAL_FAILURE.
  void chooseWarehouses(StockAddPage* form, const char* source, const char* target) {
    form->sourceBox()->openSheet();
    settle();
    ASSERT_TRUE(chooseInSheet(QString::fromLatin1(source)));
    ASSERT_TRUE(until([&] { return form->hasReport(); }));
    if (target) {
      form->targetBox()->openSheet();
      settle();
      ASSERT_TRUE(chooseInSheet(QString::fromLatin1(target)));
    }
  }
  // Picks `name` in the row's sheet as a tap does.
  void pickItem(StockItemWidget* row, const QString& name) {
    Route* sheet = row->picker()->openSheet();
    ASSERT_NE(sheet, nullptr);
    settle();
    auto* body = window->findChild<LongIngredientListSelectorModalBodyWidget*>();
    ASSERT_NE(body, nullptr);
    const QList<QWidget*> rows = body->rows();
    // Looks for the first row with a label that starts with `name`; a prefix is enough because a
    // label may carry more text after it. The index stays -1 when nothing matches, and the
    // assertion below then prints the name.
    int index = -1;
    for (int i = 0; i < rows.size(); ++i) {
      for (const QLabel* l : rows[i]->findChildren<QLabel*>())
        if (l->text().startsWith(name)) index = i;
      if (index >= 0) break;
    }
    ASSERT_GE(index, 0) << name.toStdString();
    body->chooseRow(index);
    settle();
  }
  // Types into the row's quantity field as the keyboard does: the text, then the field's report.
  void type(StockItemWidget* row, const QString& text) {
    // The controller is set before `onChanged` is called, so a handler that reads the controller
    // and one that uses the passed text see the same value.
    row->quantityController()->setText(text);
    row->quantityField()->options().onChanged(text, row->quantityController()->value());
    settle(2);
  }
  // Needs at least one row: `back()` on an empty list is undefined, so callers press the add
  // button first.
  StockItemWidget* lastRow(StockAddPage* form) { return form->rowWidgets().back(); }
  // From the kitchen to `target`: one row of beef, `grams`.
  void fillBeef(StockAddPage* form, const char* target, const char* grams) {
    // Beef starts in grams, so `grams` is typed without touching the unit. The kitchen holds
    // 2500.5 g, which means that 100 or 40 is accepted and the send button becomes enabled.
    ASSERT_NO_FATAL_FAILURE(chooseWarehouses(form, "demo-wh-kitchen", target));
    form->addRowButton()->click();
    settle();
    ASSERT_NO_FATAL_FAILURE(pickItem(lastRow(form), QStringLiteral("Говядина")));
    type(lastRow(form), QString::fromLatin1(grams));
    ASSERT_TRUE(until([&] { return form->sendButton()->isEnabled(); }));
  }
  std::vector<stock::KeptDocument> keptTransfers() {
    return StockDocumentSubmission::keptDocuments(QStringLiteral("transfer"), QStringLiteral("demo"));
  }
  // Returns the bodies of the POSTs that reached the test cloud, including those it refused or
  // answered with an error. To count what was stored, use `sd::stockDocuments`.
  std::vector<Json> posted(const char* path) { return sd::postedBodies(QString::fromLatin1(path)); }

  // Owns the widget tree under test. After a reset, `navigator` and the page and form pointers
  // taken from it dangle until `open` is called again.
  std::unique_ptr<QWidget> window;
  Navigator* navigator = nullptr;
};

// Counts the windows shown while it lives.
struct WindowsShown final : QObject {
  // A filter on the application sees the events of its widgets, so a row that is briefly a
  // top-level window is caught without knowing which widget it is.
  WindowsShown() { qApp->installEventFilter(this); }
  ~WindowsShown() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // `isWidgetType` has to be tested before the cast, as windows and other plain objects pass
    // through the filter too. Child widgets are shown as well but are not counted.
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) ++count;
    return false;
  }
  int count = 0;
};

// Gives the keys in the order the object iterates them. The expected lists below are not
// alphabetical, so comparing with them checks the order of the fields as well as their presence.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> out;
  for (const auto& [k, v] : object.items()) out.push_back(k);
  return out;
}

// Follows one transfer from an empty form to the reloaded list: warehouses, a row in kilograms, a
// row in portions, a deleted row, the send, the timed close and finally the exact body posted. The
// later figures depend on the quantities typed last: 2 kg of beef and 3 portions of broth.
TEST_F(StockFormsScreensTest, ATransferOfAnIngredientInKilogramsAndAPreparationInPortionsGoesOutOnce) {
  auto* list = open<TransfersPage>();
  auto* form = openForm(list);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->appBar()->title(), QStringLiteral("Переместить позиции"));
  // A terminal token presets the organization's first warehouse by id; it has three, so the box opens.
  EXPECT_EQ(form->sourceWarehouseId(), QStringLiteral("demo-wh-bar"));
  EXPECT_TRUE(form->sourceBox()->isOpenable());
  ASSERT_TRUE(until([&] { return form->hasReport(); }));
  shoot(QStringLiteral("transfer_form_empty_ru"));
  form->sourceBox()->openSheet();
  settle();
  EXPECT_NE(window->findChild<QPushButton*>(QStringLiteral("stockChoice_demo-wh-kitchen")), nullptr);
  EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("stockChoice_demo-wh-city")), nullptr)
      << "only the terminal organization's warehouses";
  ASSERT_TRUE(chooseInSheet(QStringLiteral("demo-wh-kitchen")));
  // The report loaded for the bar says nothing about the kitchen, so the test waits again after
  // the source has changed. The limits checked below come from the kitchen's report.
  ASSERT_TRUE(until([&] { return form->hasReport(); }));
  form->targetBox()->openSheet();
  settle();
  EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("stockChoice_demo-wh-kitchen")), nullptr) << "never the source";
  // The target may belong to another organization: this warehouse was missing from the source
  // sheet above but can be chosen here.
  ASSERT_TRUE(chooseInSheet(QStringLiteral("demo-wh-city")));
  EXPECT_FALSE(form->sendButton()->isEnabled()) << "no rows";

  form->addRowButton()->click();
  settle();
  pickItem(lastRow(form), QStringLiteral("Говядина"));
  EXPECT_EQ(lastRow(form)->row().measurementItemId, QStringLiteral("mi-g"));
  // Changes the unit through the row's handler instead of the sheet; the sheet itself is exercised
  // with the second row. From here the typed number means kilograms, so 3 is 3000 g against 2500.5
  // g in stock.
  lastRow(form)->measurementItemChanged(QStringLiteral("mi-kg"));
  type(lastRow(form), QStringLiteral("3"));
  EXPECT_TRUE(lastRow(form)->availabilityRed()) << "2.5005 kg in the kitchen";
  // The limit follows the row's unit: 2500.5 g is 2.5005 kg, shown with two decimals as 2.50.
  EXPECT_EQ(lastRow(form)->availabilityLine()->text(), QStringLiteral("Макс. 2.50"));
  EXPECT_FALSE(form->sendButton()->isEnabled());
  shoot(QStringLiteral("transfer_form_red_availability_ru"));
  // A comma works as the decimal separator. 2.5 kg is 2500 g, just under the 2500.5 g available,
  // so the row is valid again.
  type(lastRow(form), QStringLiteral("2,5"));
  EXPECT_FALSE(lastRow(form)->availabilityRed());
  EXPECT_TRUE(form->sendButton()->isEnabled());
  type(lastRow(form), QString());
  EXPECT_FALSE(form->sendButton()->isEnabled()) << "an emptied field is no quantity";
  type(lastRow(form), QStringLiteral("2"));

  form->addRowButton()->click();
  settle();
  pickItem(lastRow(form), QStringLiteral("Бульон говяжий"));
  type(lastRow(form), QStringLiteral("500"));
  // The unit sheet, as a tap opens it.
  QCoro::Task<void> sheet = lastRow(form)->openUnitSheet();
  settle();
  shoot(QStringLiteral("transfer_form_unit_sheet_ru"));
  // The button is found by its text, and the visibility test leaves out a hidden button with the
  // same label.
  QPushButton* portions = nullptr;
  for (auto* b : window->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("порц.") && b->isVisible()) portions = b;
  ASSERT_NE(portions, nullptr);
  portions->click();
  settle();
  // Switching the unit converts what was typed: one portion weighs 250 g, so 500 g becomes 500 /
  // 250 = 2.0 portions.
  EXPECT_EQ(lastRow(form)->quantityController()->text(), QStringLiteral("2.0"));
  type(lastRow(form), QStringLiteral("3"));
  // The row keeps its quantity in grams even while portions are typed: 3 x 250 = 750.
  EXPECT_EQ(lastRow(form)->row().quantity, 750.0);
  // A deleted row with any content does not count.
  form->addRowButton()->click();
  settle();
  pickItem(lastRow(form), QStringLiteral("Картофель"));
  type(lastRow(form), QStringLiteral("999999"));
  // One row that cannot be sent blocks the whole document, although the two before it are valid.
  EXPECT_FALSE(form->sendButton()->isEnabled());
  // `onClear` of the row's picker is what deletes the row; the send button then depends on the two
  // remaining rows alone.
  form->rowWidgets().back()->picker()->options().onClear();
  settle();
  ASSERT_TRUE(form->sendButton()->isEnabled());
  shoot(QStringLiteral("transfer_form_filled_ru"));
  // Narrowed to a phone, each row grows to hold its wrapped texts, and back.
  for (const int width : {360, 900}) {
    window->resize(width, 1000);
    settle(20);
    for (StockItemWidget* row : form->rowWidgets()) {
      if (row->isVisible()) {
        // A row lower than its layout needs at this width would cut off wrapped text. Hidden rows
        // are passed over because they take no part in the layout.
        EXPECT_GE(row->height(), row->layout()->totalHeightForWidth(row->width())) << width;
      }
    }
  }
  EXPECT_GT(form->rowWidgets()[1]->availabilityLine()->width(), 0);

  const std::size_t before = sd::stockDocuments("transfers").size();
  form->sendButton()->click();
  // Checked straight after the click, with no turn of the event loop between: the form is marked
  // as sending at once.
  EXPECT_TRUE(form->isSending());
  EXPECT_FALSE(navigator->maybePop()) << "the form cannot be left while its request runs";
  ASSERT_TRUE(until([&] { return form->isSaved(); }));
  // The form deletes itself after the close, so from here a plain pointer could dangle. The
  // QPointer becomes null at that moment and also serves as the sign that the form has closed.
  QPointer<StockAddPage> alive(form);
  EXPECT_TRUE(form->successBox()->isVisible());
  EXPECT_FALSE(form->sendButton()->isVisible());
  EXPECT_FALSE(form->datePicker()->isEditable());
  // Taken without settling, since moving the clock here would use up part of the 500 ms measured
  // next.
  saveScreenshot(window.get(), QStringLiteral("transfer_form_success_ru"));
  zelmora::testing::awaitCallsBeforeFakeStep();
  // The close is bracketed in two steps: after 300 ms the form must still be on top, and after 250
  // more, 550 in total, the deadline has passed.
  clock.advanceMs(300);
  spinRealMs(5);
  EXPECT_TRUE(alive && navigator->top()->content() == form) << "not before 500 ms";
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(250);
  settle(5);
  EXPECT_TRUE(until([&] { return !alive; })) << "closed";
  EXPECT_TRUE(until([&] { return list->list() && !list->list()->isLoading() && list->list()->shownCount() == 1; }))
      << "the list reloads with the new transfer";

  const auto bodies = posted("/transfer");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(sd::stockDocuments("transfers").size(), before + 1);
  const Json& t = bodies[0]["transfer"];
  EXPECT_EQ(keysOf(bodies[0]), std::vector<std::string>{"transfer"});
  // Fields without a value are still sent, as nulls: the accepted and rejected groups are in the
  // list although nobody has acted on the transfer yet.
  EXPECT_EQ(keysOf(t), (std::vector<std::string>{"_id", "cloudPrefix", "sourceWarehouseId", "targetWarehouseId",
                                                 "transferItems", "status", "staffId", "staffName", "acceptedStaffId",
                                                 "acceptedStaffName", "rejectedStaffId", "rejectedStaffName",
                                                 "createdDateTime", "acceptedDateTime", "rejectedDateTime"}));
  EXPECT_TRUE(t["_id"].is_null());
  EXPECT_EQ(t["cloudPrefix"], "demo");
  EXPECT_EQ(t["sourceWarehouseId"], "demo-wh-kitchen");
  EXPECT_EQ(t["targetWarehouseId"], "demo-wh-city");
  EXPECT_EQ(t["staffName"], "Мария Управляющая");
  // The trailing Z marks the time as UTC, so the moment does not depend on the terminal's time
  // zone.
  EXPECT_TRUE(QString::fromStdString(t["createdDateTime"].get<std::string>()).endsWith(u'Z'));
  ASSERT_EQ(t["transferItems"].size(), 2u) << "the deleted row is not sent";
  const Json& beef = t["transferItems"][0];
  EXPECT_EQ(beef["itemId"], "ing-beef");
  EXPECT_EQ(beef["measurementItemId"], "mi-kg");
  // An ingredient goes out in the unit chosen in the row, so 2.0 stands next to `mi-kg` and is not
  // turned into grams.
  EXPECT_EQ(beef["quantity"], 2.0);
  EXPECT_TRUE(beef["quantityUnit"].is_null());
  EXPECT_EQ(beef["type"], "ingredient");
  const Json& broth = t["transferItems"][1];
  EXPECT_EQ(broth["quantityUnit"], "portion");
  EXPECT_EQ(broth["portionQuantity"], 3.0);
  EXPECT_EQ(broth["portionWeight"], 250.0);
  // For portions the total is sent next to its factors, 3 x 250 = 750, and the unit stays grams
  // with `quantityUnit` telling that portions were typed.
  EXPECT_EQ(broth["quantity"], 750.0);
  EXPECT_EQ(broth["measurementItemId"], "mi-g");
  // A confirmed send removes the kept copy. If it stayed, the list page would take the transfer up
  // again at its next opening.
  EXPECT_FALSE(StockDocumentSubmission::keptDocument(QStringLiteral("transfer"), QStringLiteral("demo")));
}

// Sends the same realization twice, first refused and then accepted, with business unit, target
// and counteragent left unchosen. The first half also checks which counteragents the sheet offers.
TEST_F(StockFormsScreensTest, ARealizationWithoutOptionalChoicesSendsThreeNullsAndARefusalLeavesItEditable) {
  auto* list = open<RealizationsPage>("en");
  auto* form = openForm(list);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->counteragentBox()->shownText(), QStringLiteral("Контрагент")) << "fixed in every language";
  form->counteragentBox()->openSheet();
  settle();
  EXPECT_NE(window->findChild<QPushButton*>(QStringLiteral("stockChoice_demo-ca-canteen")), nullptr);
  EXPECT_NE(window->findChild<QPushButton*>(QStringLiteral("stockChoice_demo-ca-partner")), nullptr) << "without a type";
  EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("stockChoice_demo-ca-farm")), nullptr) << "a supplier";
  // Closes the sheet without a choice, so the counteragent stays empty and must arrive as null
  // below.
  navigator->pop();
  settle();
  ASSERT_NO_FATAL_FAILURE(chooseWarehouses(form, "demo-wh-kitchen", nullptr));
  shoot(QStringLiteral("realization_form_empty_en"));
  form->addRowButton()->click();
  settle();
  pickItem(lastRow(form), QStringLiteral("Говядина"));
  type(lastRow(form), QStringLiteral("250"));
  EXPECT_EQ(lastRow(form)->availabilityLine()->text(), QStringLiteral("Max. 2500.50 g."));
  ASSERT_TRUE(form->sendButton()->isEnabled()) << "the target is not required";
  shoot(QStringLiteral("realization_form_filled_en"));

  // A fault is bound to a key. With the method in front it affects the send alone; the plain path,
  // used in the tests below, affects reading the list.
  sd::setStockDocumentFault(QStringLiteral("POST /realization"), {.statusCode = 400});
  form->sendButton()->click();
  ASSERT_TRUE(until([&] { return !form->isSending(); }));
  EXPECT_FALSE(form->isSaved());
  EXPECT_FALSE(form->noteLabel()->isVisible()) << "a refusal is silent";
  EXPECT_TRUE(form->sendButton()->isEnabled());
  EXPECT_TRUE(form->datePicker()->isEditable());
  EXPECT_EQ(form->rows().size(), 1u);
  EXPECT_TRUE(sd::stockDocuments("realizations").empty());

  // An empty fault removes the earlier one, so the same form can be sent again unchanged.
  sd::setStockDocumentFault(QStringLiteral("POST /realization"), {});
  form->sendButton()->click();
  ASSERT_TRUE(until([&] { return form->isSaved(); }));
  const auto bodies = posted("/realization");
  // The refused body was recorded too, so the accepted one is at index 1.
  ASSERT_EQ(bodies.size(), 2u);
  const Json& r = bodies[1]["realization"];
  EXPECT_EQ(keysOf(r), (std::vector<std::string>{"_id", "cloudPrefix", "sourceWarehouseId", "businessUnitId",
                                                 "targetWarehouseId", "counteragentId", "items", "status", "staffId",
                                                 "staffName", "acceptedStaffId", "acceptedStaffName", "rejectedStaffId",
                                                 "rejectedStaffName", "createdDateTime", "acceptedDateTime",
                                                 "rejectedDateTime"}));
  // The state holds exactly one business unit, yet the form does not fill it in by itself.
  EXPECT_TRUE(r["businessUnitId"].is_null());
  EXPECT_TRUE(r["targetWarehouseId"].is_null());
  EXPECT_TRUE(r["counteragentId"].is_null());
  EXPECT_EQ(r["items"][0]["quantity"], 250.0);
  shoot(QStringLiteral("realization_form_success_en"));
}

// The send reaches the cloud and is stored, but its answer is lost. The form must then learn from
// the cloud's list that the transfer exists, and must not post it a second time.
TEST_F(StockFormsScreensTest, AfterADroppedLinkTheFormFindsItsTransferOnItsOwn) {
  auto* list = open<TransfersPage>();
  auto* form = openForm(list);
  ASSERT_NE(form, nullptr);
  ASSERT_NO_FATAL_FAILURE(fillBeef(form, "demo-wh-bar", "100"));
  sd::setStockDocumentFault(QStringLiteral("POST /transfer"), {.dropConnection = true});
  // The day's list cannot be read at first: the form tries again later by itself.
  sd::setStockDocumentFault(QStringLiteral("/transfer"), {.status = 500});
  form->sendButton()->click();
  // Waits for the send and for the look-up that follows it. Stopping at the end of the send alone
  // would check the note before the outcome is settled.
  ASSERT_TRUE(until([&] { return !form->isSending() && !form->isLookingUp(); }));
  EXPECT_FALSE(form->isSaved());
  EXPECT_TRUE(form->outcomeUnknown());
  EXPECT_TRUE(form->noteLabel()->isVisible());
  EXPECT_TRUE(form->noteLabel()->text().startsWith(QStringLiteral("Облако не ответило")));
  EXPECT_EQ(form->rows().size(), 1u) << "every value stays";
  // The copy is kept while the outcome is unknown, so the document would survive a restart at this
  // point.
  EXPECT_EQ(keptTransfers().size(), 1u);
  shoot(QStringLiteral("transfer_form_no_answer_note_ru"));
  sd::setStockDocumentFault(QStringLiteral("/transfer"), {});
  QPointer<StockAddPage> watched(form);
  // The form closes soon after it is saved, so each check of the condition first makes sure it
  // still exists.
  ASSERT_TRUE(until([&] { return watched && watched->isSaved(); })) << "found without a press";
  EXPECT_TRUE(watched->successBox()->isVisible());
  EXPECT_FALSE(watched->noteLabel()->isVisible());
  EXPECT_FALSE(watched->sendButton()->isVisible());
  EXPECT_EQ(posted("/transfer").size(), 1u) << "found in the cloud's list: not sent again";
  EXPECT_EQ(sd::stockDocuments("transfers").size(), 1u);
  EXPECT_TRUE(keptTransfers().empty());
  ASSERT_TRUE(until([&] { return !watched; })) << "the form closes";
  EXPECT_EQ(navigator->top()->content(), list);
}

// Two transfers are followed separately: the first fails with a 502 and is left behind, the second
// succeeds. Saving the second must remove its own copy and leave the first one's alone.
TEST_F(StockFormsScreensTest, ATransferWithoutAnAnswerStaysKeptWhileAnotherIsSentAndIsOfferedWhenThePageOpensAgain) {
  auto* list = open<TransfersPage>();
  auto* form = openForm(list);
  ASSERT_NE(form, nullptr);
  ASSERT_NO_FATAL_FAILURE(fillBeef(form, "demo-wh-bar", "100"));
  sd::setStockDocumentFault(QStringLiteral("POST /transfer"), {.status = 502});
  // The look-up's answer comes a moment late, after the form is left.
  sd::setStockDocumentFault(QStringLiteral("/transfer"), {.delayMs = 300});
  form->sendButton()->click();
  ASSERT_TRUE(until([&] { return form->isLookingUp(); }));
  // Taken while the form still exists, so that the key and the document can be compared later,
  // after the second transfer has gone out.
  const std::vector<stock::KeptDocument> first = keptTransfers();
  ASSERT_EQ(first.size(), 1u);
  // The key is held while a look-up works on it. The end of the hold is what tells the test below
  // that the look-up finished after its form was left.
  EXPECT_TRUE(StockDocumentSubmission::isHeld(first[0].key));
  // Going back is allowed during the look-up, unlike during the send itself, where the first test
  // sees `maybePop` refused.
  form->appBar()->findChild<QPushButton*>(QStringLiteral("backButton"))->click();
  ASSERT_TRUE(until([&] { return !StockDocumentSubmission::isHeld(first[0].key); })) << "the look-up ended";
  settle();
  EXPECT_EQ(navigator->top()->content(), list);
  ASSERT_EQ(keptTransfers().size(), 1u) << "not in the cloud: still kept";
  sd::setStockDocumentFault(QStringLiteral("POST /transfer"), {});
  sd::setStockDocumentFault(QStringLiteral("/transfer"), {});

  // Another transfer goes out and is saved: the first stays kept.
  auto* next = openForm(list);
  ASSERT_NE(next, nullptr);
  ASSERT_NO_FATAL_FAILURE(fillBeef(next, "demo-wh-city", "40"));
  QPointer<StockAddPage> watched(next);
  next->sendButton()->click();
  ASSERT_TRUE(until([&] { return !watched; })) << "saved and closed";
  settle();
  EXPECT_EQ(navigator->top()->content(), list) << "looked up again when shown, not offered while the page stays";
  std::vector<stock::KeptDocument> kept = keptTransfers();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].key, first[0].key);
  EXPECT_EQ(kept[0].document, first[0].document);
  // The one stored transfer is the second: the 502 answer left nothing in the cloud.
  EXPECT_EQ(sd::stockDocuments("transfers").size(), 1u);

  // The page opened again offers it filled; it goes out once.
  window.reset();
  list = open<TransfersPage>();
  // No button is pressed here. The list page looks up the kept transfer, does not find it and
  // opens the form by itself, so the wait is for the form to come on top.
  ASSERT_TRUE(until([&] { return qobject_cast<StockAddPage*>(navigator->top()->content()) != nullptr; }));
  auto* restored = qobject_cast<StockAddPage*>(navigator->top()->content());
  EXPECT_EQ(restored->targetWarehouseId(), QStringLiteral("demo-wh-bar"));
  // The terminal ran on: the note says the send was not confirmed, not that it restarted;
  // the quantity comes back as it was typed.
  ASSERT_EQ(restored->rowWidgets().size(), 1u);
  EXPECT_EQ(restored->rowWidgets()[0]->quantityController()->text(), QStringLiteral("100"));
  EXPECT_TRUE(restored->noteLabel()->isVisible());
  EXPECT_EQ(restored->noteLabel()->text(),
            QStringLiteral("Облако не подтвердило документ, и в облаке его нет. Проверьте значения и отправьте его ещё раз."));
  shoot(QStringLiteral("transfer_form_kept_this_run_ru"));
  ASSERT_TRUE(until([&] { return restored->sendButton()->isEnabled(); }));
  restored->sendButton()->click();
  ASSERT_TRUE(until([&] { return restored->isSaved(); }));
  EXPECT_EQ(posted("/transfer").size(), 3u) << "the 502, the second, the first again";
  EXPECT_EQ(sd::stockDocuments("transfers").size(), 2u);
  EXPECT_TRUE(keptTransfers().empty());
}

// Covers both outcomes for a kept document when the list page opens. The same document is used
// twice; what differs is whether the cloud's list contains it and how the copy was written.
TEST_F(StockFormsScreensTest, AKeptTransferIsDroppedWhenTheCloudHasItElseItsFormOpensFilled) {
  const Json row{{"itemId", "ing-beef"}, {"itemName", "Говядина"}, {"measurementItemId", "mi-g"}, {"quantity", 120.0},
                 {"quantityUnit", nullptr}, {"portionQuantity", nullptr}, {"portionWeight", nullptr},
                 {"maximumQuantity", 2500.5}, {"costsPerOrganization", nullptr}, {"type", "ingredient"}};
  stock::Transfer t;
  t.cloudPrefix = QStringLiteral("demo");
  t.sourceWarehouseId = QStringLiteral("demo-wh-kitchen");
  t.targetWarehouseId = QStringLiteral("demo-wh-bar");
  t.staffId = QStringLiteral("demo-staff-manager");
  t.staffName = QStringLiteral("Мария Управляющая");
  t.createdDateTime = DateTime::local(2024, 3, 5, 11, 40);
  t.transferItems = Json::array({row});
  const Json document = t.toJson();
  // The cloud has it: the list page drops the kept one and stays.
  ASSERT_EQ(runTask(StockDocumentSubmission::keepCopy(StockDocumentSubmission::newKeptKey(QStringLiteral("transfer")),
                                                       QStringLiteral("demo"), document)),
            true);
  // The cloud's version has an id and a status that the kept one was not given, so the match has
  // to come from the remaining content.
  Json stored = document;
  stored["_id"] = "tran-new-1";
  stored["status"] = "initiated";
  sd::setStockDocuments("transfers", Json::array({stored}));
  auto* list = open<TransfersPage>();
  ASSERT_TRUE(until([&] { return !StockDocumentSubmission::keptDocument(QStringLiteral("transfer"), QStringLiteral("demo")); }));
  settle();
  EXPECT_EQ(navigator->top()->content(), list);

  // It does not: its form opens filled, with the note. The copy is one an earlier run kept
  // before the terminal stopped (it names no run of its own).
  const QString earlier = StockDocumentSubmission::newKeptKey(QStringLiteral("transfer"));
  // Written directly into the box instead of through `keepCopy`, to leave out the mark of the
  // current run. That absence selects the note about a restart below, where the previous test got
  // the one about an unconfirmed send.
  ASSERT_TRUE(runVoidTask(box("cloudInformationBox").safePut(
      store::Key(earlier), store::Value::fromJson(Json{{"cloudPrefix", "demo"}, {"document", document}}))));
  sd::setStockDocuments("transfers", Json::array());
  window.reset();
  list = open<TransfersPage>();
  ASSERT_TRUE(until([&] { return qobject_cast<StockAddPage*>(navigator->top()->content()) != nullptr; }));
  auto* form = qobject_cast<StockAddPage*>(navigator->top()->content());
  EXPECT_EQ(form->sourceWarehouseId(), QStringLiteral("demo-wh-kitchen"));
  EXPECT_EQ(form->targetWarehouseId(), QStringLiteral("demo-wh-bar"));
  ASSERT_EQ(form->rows().size(), 1u);
  EXPECT_EQ(form->rowWidgets()[0]->quantityController()->text(), QStringLiteral("120"));
  EXPECT_TRUE(form->noteLabel()->isVisible());
  EXPECT_EQ(form->noteLabel()->text(),
            QStringLiteral("Документ не был отправлен до перезапуска терминала. Проверьте значения и отправьте его ещё раз."));
  // The restored form keeps the document's own date and time and does not take the current moment.
  EXPECT_EQ(form->documentDate(), DateTime::local(2024, 3, 5, 11, 40));
  ASSERT_TRUE(until([&] { return form->sendButton()->isEnabled(); }));
  shoot(QStringLiteral("transfer_form_restored_ru"));
  form->sendButton()->click();
  ASSERT_TRUE(until([&] { return form->isSaved(); }));
  EXPECT_EQ(sd::stockDocuments("transfers").size(), 1u);
  EXPECT_EQ(posted("/transfer").size(), 1u);
}

// Tests the date-time picker and the warehouse selector without a form around them. Their
// callbacks append to `reports` and `picks`, so both the values and the number of reports can be
// checked.
TEST_F(StockFormsScreensTest, ThePickerReportsOnlyWholeTimesOfTheLastYearAndTheSelectorNeverItsPreset) {
  window = std::make_unique<QWidget>();
  auto [host, nav] = showNavigatorWindow(*window, QSize(700, 600));
  navigator = nav;
  std::vector<std::optional<DateTime>> reports;
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  auto* picker = new StockDocumentDateTimePicker(
      {.initialDateTime = DateTime::local(2024, 3, 5, 9, 5), .isCompact = true,
       .onChanged = [&](std::optional<DateTime> at) { reports.push_back(at); }});
  layout->addWidget(picker);
  std::vector<QString> picks;
  // The preset belongs to another organization, so the selector must fall back to one of its own
  // warehouses without reporting that as a choice.
  auto* selector = new StockWarehouseSelector(*state, QStringLiteral("demo-org-1"), QStringLiteral("demo-wh-city"),
                                              [&](const QString& id) { picks.push_back(id); });
  layout->addWidget(selector);
  auto* single = new StockWarehouseSelector(*state, QStringLiteral("demo-org-2"), std::nullopt,
                                            [&](const QString& id) { picks.push_back(id); });
  layout->addWidget(single);
  layout->addStretch(1);
  nav->push(column, {.name = QStringLiteral("controls")});
  settle();
  EXPECT_EQ(picker->hourText(), QStringLiteral("9"));
  EXPECT_EQ(picker->minuteText(), QStringLiteral("5"));
  // No row is cut at the wheel's edges: its first and last lines of pixels hold no text.
  const QImage wheel = picker->wheel()->grab().toImage();
  for (const int y : {0, 1, wheel.height() - 2, wheel.height() - 1}) {
    bool plain = true;
    // Compares each pixel with the first one of its line: a line of a single colour cannot hold
    // part of a letter. The two outermost lines at the top and at the bottom are tested.
    for (int x = 1; x < wheel.width() && plain; ++x) plain = wheel.pixel(x, y) == wheel.pixel(0, y);
    EXPECT_TRUE(plain) << "line " << y << " of " << wheel.height();
  }
  const auto typeInto = [&](keyboard::VirtualKeyboardTextField* field, const char* text) {
    field->options().controller->setText(QString::fromLatin1(text));
    field->options().onChanged(QString::fromLatin1(text), field->options().controller->value());
  };
  // Each input gives one report. Hour 24 does not exist and gives an empty one, 23 is accepted as
  // an hour, minute 60 gives an empty one, and 59 makes 23:59 on 5 March, still ahead. Turning the
  // day back by one makes the same time valid on 4 March.
  typeInto(picker->hourField(), "24");
  typeInto(picker->hourField(), "23");
  typeInto(picker->minuteField(), "60");
  typeInto(picker->minuteField(), "59");  // today 23:59: later than now
  picker->wheel()->dayWheel()->setCurrentIndex(picker->wheel()->dayWheel()->currentIndex() - 1);
  // Setting the index does not report by itself, so the signal a finger would cause is emitted by
  // hand. The exact count of five would fail if both reported.
  Q_EMIT picker->wheel()->dayWheel()->turned(picker->wheel()->dayWheel()->currentIndex());
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_FALSE(reports[0]);
  EXPECT_FALSE(reports[2]);
  EXPECT_FALSE(reports[3]) << "in the future";
  EXPECT_EQ(reports[4], DateTime::local(2024, 3, 4, 23, 59)) << "yesterday's 23:59";
  picker->setEditable(false);
  Q_EMIT picker->wheel()->dayWheel()->turned(picker->wheel()->dayWheel()->currentIndex());
  EXPECT_EQ(reports.size(), 5u) << "a locked wheel reports nothing";

  EXPECT_EQ(single->height(), 0) << "one warehouse: no space";
  ASSERT_NE(selector->selector(), nullptr);
  EXPECT_EQ(selector->selector()->shownText(), QStringLiteral("Склад бара")) << "another organization's id: the first by id";
  EXPECT_TRUE(picks.empty()) << "the preset is never reported";
  shoot(QStringLiteral("stock_picker_compact_and_selector_ru"));
  selector->selector()->openSheet();
  settle();
  auto* body = window->findChild<LongIngredientListSelectorModalBodyWidget*>();
  ASSERT_NE(body, nullptr);
  // Every warehouse of the organization, in id order.
  QStringList names;
  for (QWidget* row : body->rows())
    if (const auto* name = row->findChild<QLabel*>(QStringLiteral("pickerName"))) names << name->text();
  EXPECT_EQ(names, (QStringList{QStringLiteral("Склад бара"), QStringLiteral("Склад кухни"), QStringLiteral("Центральный склад")}));
  ASSERT_EQ(body->rows().size(), 3);
  // Row 1 is the second in id order, the kitchen. It is the single entry in `picks`, which shows
  // that neither preset nor opening the sheet was reported.
  body->chooseRow(1);
  settle();
  EXPECT_EQ(picks, std::vector<QString>{QStringLiteral("demo-wh-kitchen")});
}

// In a window under 300 pixels wide the transfer and realization forms, their date-time picker first, fit the
// window in either language.
TEST_F(StockFormsScreensTest, AtTwoHundredNinetyPixelsTheFormsFitInRussianAndInEnglish) {
  // Four combinations run in one test, each in a fresh window 290 pixels wide. The trace names the
  // language and the form, so a failure inside the shared check can be placed.
  for (const char* language : {"ru", "en"})
    for (const bool realization : {false, true}) {
      SCOPED_TRACE(std::string(language) + (realization ? " realization" : " transfer"));
      // The cast gives both branches of the conditional the same pointer type; the two page
      // classes are unrelated to each other otherwise.
      StockDocumentPage* list = realization ? static_cast<StockDocumentPage*>(open<RealizationsPage>(language, {290, 900}))
                                            : open<TransfersPage>(language, {290, 900});
      StockAddPage* form = openForm(list);
      ASSERT_NE(form, nullptr);
      settle();
      expectNarrowStockFormFits(form->scrollArea(), form->datePicker());
      shoot(QStringLiteral("%1_form_290_%2").arg(realization ? u"realization" : u"transfer").arg(QLatin1String(language)));
    }
}

// Checks that a long form stays usable: 300 rows are added without opening a window, and editing
// the first row keeps its widget.
TEST_F(StockFormsScreensTest, ThreeHundredRowsScrollAndUpdateInPlace) {
  auto* list = open<TransfersPage>(nullptr, QSize(900, 900));
  auto* form = openForm(list);
  ASSERT_NE(form, nullptr);
  ASSERT_NO_FATAL_FAILURE(chooseWarehouses(form, "demo-wh-kitchen", "demo-wh-city"));
  // A new row is made inside the form: shown as a window of its own, even for a moment, it takes the
  // focus from the terminal's window (the field tapped next gets no keys).
  WindowsShown shown;
  // The clicks follow each other without settling, so the rows are added in one go. The counter
  // was created after the warehouse sheets had closed and is read before the next sheet opens, so
  // it covers the adding of rows alone.
  for (int i = 0; i < 300; ++i) form->addRowButton()->click();
  settle();
  EXPECT_EQ(shown.count, 0);
  EXPECT_EQ(QApplication::activeWindow(), window.get());
  ASSERT_EQ(form->rowWidgets().size(), 300u);
  StockItemWidget* first = form->rowWidgets()[0];
  pickItem(first, QStringLiteral("Картофель"));
  type(first, QStringLiteral("1"));
  // Compares pointers: rebuilding the rows after an edit would put a different widget here, and
  // the field being typed into would be lost.
  EXPECT_EQ(form->rowWidgets()[0], first) << "rows are updated in place";
  form->scrollArea()->verticalScrollBar()->setValue(form->scrollArea()->verticalScrollBar()->maximum() / 2);
  shoot(QStringLiteral("transfer_form_300_rows_scrolled_ru"));
}

}  // namespace
}  // namespace zelmora::testing
