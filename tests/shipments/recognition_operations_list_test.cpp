// The reception hub's operations against the cloud stand-in: a recognised
// operation's card opens the filled form whose save turns it "Поставка
// сохранена"; the cards' buttons by status, stopping only after "Да"; and
// the loads, which always end and follow the latest.

#include "stock/stock_cloud_fixture.h"

#include "cloud/recognition_endpoints.h"
#include "cloud/shipment_endpoints.h"
#include "components/loading_button.h"
#include "components/navigator.h"
#include "components/stock/stock_document_card.h"
#include "components/pull_to_refresh.h"
#include "components/url_launcher.h"
#include "keyboard/text_controller.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "records/business_unit.h"
#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "records/organization.h"
#include "screens/shipments/recognition_operations_list.h"
#include "screens/shipments/shipment_item_widget.h"
#include "screens/shipments/shipment_scan_document_page.h"
#include "state/list_load_slot.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"
#include "support/signed_in_admin.h"

#include <nlohmann/json.hpp>

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace zelmora::testing {
namespace {

namespace sh = standin::shipments;
namespace rc = standin::recognition;
using namespace ui;

// answerDialog compares this text with the dialog's labels letter for letter, so a reworded
// question makes it return false and the stopping test fails.
constexpr const char* kStop = "Вы уверены, что хотите остановить распознавание? Это действие необратимо.";

// Builds one operation as the cloud would send it. Keys in more overwrite the defaults and new
// ones are added, so passing nullptr leaves the key in the row with a JSON null instead of
// removing it; the bare row of the status test relies on that.
Json operationRow(const char* id, const char* status, Json more = Json::object()) {
  Json row{{"_id", id}, {"cloudPrefix", "demo"}, {"operationNumber", 1200}, {"status", status},
           {"sourceImageLinks", Json::array({"https://s/1.jpg", "https://s/2.jpg"})},
           {"staffName", "Мария Управляющая"}, {"createdDateTime", "2026-12-17T09:15:00Z"}, {"type", "DOCUMENT"}};
  for (const auto& [key, value] : more.items()) row[key] = value;
  return row;
}

class RecognitionOperationsListTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    sh::resetShipments(QDateTime::fromMSecsSinceEpoch(clock.nowMs()));
    rc::resetRecognition();
    rc::setRecognitionClock([this] { return clock.nowMs(); });
    rc::setRecognitionStorageOrigin(QStringLiteral("http://127.0.0.1:9"));
    // The form turns recognised ids into names and choices through these lists. Without the
    // counteragents, for one, the first test could not expect a supplier's name for demo-ca-farm.
    runVoidTask(state->loadWarehouses(info()));
    runVoidTask(state->loadCounteragents(info()));
    runVoidTask(state->loadShipmentCategories(info()));
    // Organizations and business units are put into the state directly instead of being loaded.
    // Their ids must equal those in the recognised document, because the first test expects the
    // form to hold exactly demo-org-1 and demo-bu-1.
    auto organization = std::make_shared<sales::Organization>();
    organization->id = QStringLiteral("demo-org-1");
    organization->spotName = QStringLiteral("Демо-кафе");
    state->setOrganizations({organization});
    auto unit = std::make_shared<sales::BusinessUnit>();
    unit->id = QStringLiteral("demo-bu-1");
    unit->name = QStringLiteral("ООО «Демо-кафе»");
    state->setBusinessUnits({unit});
    // The third argument ties units into families: grams and kilograms share the root mi-g, while
    // pieces are their own root. That matters for the first test, where potatoes are measured in
    // mi-g and the recognised line must still keep mi-kg.
    const auto unitOf = [](const char* id, const char* name, const char* root) {
      auto u = std::make_shared<sales::MeasurementItem>();
      u->id = QString::fromLatin1(id);
      u->name = QString::fromUtf8(name);
      u->rootMeasurementItemId = QString::fromLatin1(root);
      return u;
    };
    state->setMeasurementItems({unitOf("mi-g", "гр", "mi-g"), unitOf("mi-kg", "кг", "mi-g"), unitOf("mi-pcs", "шт", "mi-pcs")});
    // Ids are plain ASCII and may go through fromLatin1, but the Cyrillic names need fromUtf8;
    // fromLatin1 would turn each of their bytes into a separate character.
    const auto ingredientOf = [](const char* id, const char* name) {
      auto i = std::make_shared<catalog::Ingredient>();
      i->id = QString::fromLatin1(id);
      i->name = QString::fromUtf8(name);
      i->measurementItemId = QStringLiteral("mi-g");
      return i;
    };
    catalog::IngredientList ingredients{ingredientOf("ing-potato", "Картофель"), ingredientOf("ing-tomato", "Томаты")};
    state->setIngredients(ingredients);
    signInKassaAdmin(*state, Json{{"shipments", true}}, "demo-staff-manager", "Мария Управляющая");
    // Keeps the addresses instead of handing them to the system, and returns true as a successful
    // launch would. The lambda holds this, so TearDown has to take it out again.
    setUrlLauncher([this](const QUrl& url) {
      opened.push_back(url);
      return true;
    });
  }
  // The window goes first because its pages were built on a reference to the state, which must
  // outlive them. The launcher is cleared while the fixture its lambda points to still exists, and
  // the base is torn down last.
  void TearDown() override {
    window.reset();
    setUrlLauncher(nullptr);
    sh::resetShipments();
    rc::resetRecognition();
    StockCloudTest::TearDown();
  }

  // Shows the hub in a fresh window under the given language; the first letter picks the country,
  // so "ru" gives RU and "en" gives GB. On return the hub is on the navigator, but its first load
  // may still be running, which is why the tests pass it on to loaded().
  RecognitionOperationsPage* showHub(const char* language = "ru") {
    window = std::make_unique<QWidget>();
    auto* scope = new l10n::LocalizationScope(window.get());
    scope->setLocale(l10n::Locale(QString::fromLatin1(language), QString::fromLatin1(language[0] == 'r' ? "RU" : "GB")));
    auto [host, nav] = showNavigatorWindow(*window, QSize(760, 1300));
    navigator = nav;
    auto* hub = new RecognitionOperationsPage(*state, {});
    nav->push(hub, {.name = hub->objectName()});
    settle();
    return hub;
  }
  // The hub's list once its first load has ended.
  RecognitionOperationsList* loaded(RecognitionOperationsPage* hub) {
    RecognitionOperationsList* list = hub->operationsList();
    // Callers assert on the null before using the list. The wait below drops its result, so a load
    // that never ends still returns the list and shows up as a failed expectation in the test
    // itself.
    if (!list) return nullptr;
    (void)until([&] { return list->loadCount() > 0 && !list->isLoading(); });
    settle();
    return list;
  }
  // Runs the event loop for real milliseconds, so queued events, layouts and rebuilds get their
  // turn. It does not move the fake clock; whatever depends on that needs until().
  void settle(int ms = 150) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  void shoot(const QString& name) {
    settle(100);
    saveScreenshot(window.get(), name);
  }
  // Returns whether the condition came true. Tests wrap it in ASSERT_TRUE, so a wait that ran out
  // stops them before they read a half-finished state. Conditions run many times and should look
  // cards up anew.
  bool until(const std::function<bool()>& done) { return advanceFakeClockUntil(clock, done, 50); }
  // Succeeds only if the dialog is open, one of its labels is the exact question and the wanted
  // button exists, so asserting on the result also proves that the user was asked. It settles
  // before looking and again after the click, to let the dialog open and its answer take effect.
  bool answerDialog(bool yes) {
    settle();
    QWidget* dialog = window->findChild<QWidget*>(QStringLiteral("confirmationDialog"));
    if (!dialog || !dialog->findChildren<QLabel*>().size()) return false;
    bool asked = false;
    for (auto* l : dialog->findChildren<QLabel*>()) asked = asked || l->text() == QString::fromUtf8(kStop);
    if (!asked) return false;
    const QString want = yes ? QStringLiteral("Да") : QStringLiteral("Нет, отмена");
    // Case is ignored because buttons may show their text in capitals: "ДА" is accepted for "Да".
    for (auto* b : dialog->findChildren<QPushButton*>())
      if (b->text().compare(want, Qt::CaseInsensitive) == 0) {
        b->click();
        settle();
        return true;
      }
    return false;
  }
  std::vector<Json> deletes() { return rc::recognitionRequests(QStringLiteral("DELETE /recognitionOperation")); }

  std::unique_ptr<QWidget> window;
  // Not owned here. showHub sets it along with the window, and it may be used only while that
  // window exists.
  Navigator* navigator = nullptr;
  std::vector<QUrl> opened;
};

// One operation is followed from its card to the filled form, the posted shipment and back to the
// reloaded card. The stages build on each other: the hub's list stays under the form, and it is
// that same list which must later show the new status.
TEST_F(RecognitionOperationsListTest, ARecognisedOperationBecomesASavedShipment) {
  // Made a minute ago, recognised by now.
  rc::addRecognitionOperation(operationRow("ro-ok", "ocr_request_received"), {.steps = {{0, "ocr_pending"}}, .doneAfterMs = 30'000}, 60'000);
  // The operation is 60 000 ms old and is done after 30 000, so it has finished before the first
  // load. The card therefore reads as recognised although the row was given an earlier status.
  auto* hub = showHub();
  RecognitionOperationsList* list = loaded(hub);
  ASSERT_NE(list, nullptr);
  RecognitionOperationListItem* card = list->cardOf(QStringLiteral("ro-ok"));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->header()->subtitleLabel()->text(), u"Распознан"_qs);
  EXPECT_EQ(card->header()->badgeIcon()->glyph(), StockGlyph::TickCircle);
  EXPECT_EQ(card->header()->toggleButton()->toolTip(), u"Показать действия"_qs);
  // These follow from operationRow's defaults: the number 1200, the staff name and two image
  // links, counted. The PDF entry comes from the finished recognition; the bare row in the next
  // test has no link and no such entry.
  EXPECT_EQ(card->metadataTexts(), (QStringList{u"№ 1200"_qs, u"Мария Управляющая"_qs, u"Фотографий: 2"_qs, u"Посмотреть PDF"_qs}));
  EXPECT_EQ(card->createButton(), nullptr) << "the actions wait for the toggle";
  static_cast<QPushButton*>(card->header()->toggleButton())->click();
  settle();
  ASSERT_NE(card->createButton(), nullptr);
  ASSERT_NE(card->finishButton(), nullptr);
  EXPECT_EQ(card->createButton()->text(), u"СОЗДАТЬ ПОСТАВКУ"_qs);
  EXPECT_EQ(card->finishButton()->text(), u"ЗАКРЫТЬ"_qs);
  EXPECT_EQ(card->header()->toggleButton()->toolTip(), u"Скрыть действия"_qs);
  shoot(u"recognition_card_expanded"_qs);

  // The stand-in's PDF is on plain http: not opened.
  ASSERT_NE(card->pdfLink(), nullptr);
  // A refused address must do both: return false and never reach the launcher. The https link in
  // the next test is the counterpart, returning true and leaving one entry in opened.
  EXPECT_FALSE(card->openPdf());
  EXPECT_TRUE(opened.empty());

  card->createButton()->click();
  settle();
  // qobject_cast gives null if the page on top is of another type, for instance when the click
  // opened nothing and the hub is still there.
  auto* form = qobject_cast<ShipmentScanDocumentPage*>(navigator->top()->content());
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form, hub);
  EXPECT_TRUE(form->isFormMode());
  EXPECT_TRUE(form->isFromRecognition());
  const auto& f = form->form();
  EXPECT_EQ(f.counteragentId, u"demo-ca-farm"_qs);
  EXPECT_EQ(f.counteragentName, u"ООО «Фермер»"_qs) << "the loaded supplier's name";
  EXPECT_EQ(f.organizationId, u"demo-org-1"_qs);
  EXPECT_EQ(f.businessUnitId, u"demo-bu-1"_qs);
  EXPECT_EQ(f.shipmentCategoryId, u"demo-sc-food"_qs);
  EXPECT_EQ(form->documentNumberController()->text(), u"УПД-1200"_qs);
  // The cloud's UTC date, an hour before the making, in local time.
  const DateTime recognisedAt = DateTime::fromMillisecondsSinceEpoch(clock.nowMs() - 60'000 - 3'600'000);
  // The expected moment is the fake now less 60 000 ms of age and less 3 600 000 ms, an hour: at
  // 12:00 the document would be from 10:59. Hour and minute are compared as bare numbers, so five
  // past reads "5" and not "05".
  EXPECT_FALSE(f.shipmentDate.isUtc());
  EXPECT_EQ(form->hourController()->text(), QString::number(recognisedAt.hour()));
  EXPECT_EQ(form->minuteController()->text(), QString::number(recognisedAt.minute()));
  ASSERT_EQ(f.shipmentItems.size(), 2u);
  EXPECT_EQ(f.shipmentItems[0]["recognizedIngredientId"], "ing-potato");
  EXPECT_EQ(f.shipmentItems[0]["measurementItemId"], "mi-kg");
  EXPECT_DOUBLE_EQ(f.shipmentItems[0]["baseCost"].get<double>(), 45);
  // The index is the row's place in the raw document, counted from zero. The second line comes
  // from the third raw row, so a row before it was left out as no goods.
  EXPECT_EQ(f.shipmentItems[1]["recognitionSourceIndex"], 2);
  EXPECT_EQ(form->ndsController()->text(), u"120.0"_qs) << "90 + 30 of VAT";
  EXPECT_TRUE(form->recognitionBanner()->isVisible());
  const auto* banner = form->recognitionBanner()->findChild<QLabel*>(QStringLiteral("shipmentRecognitionText"));
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->text().contains(u"1200"_qs)) << banner->text().toStdString();
  EXPECT_NE(form->findChild<QWidget*>(QStringLiteral("shipmentSourcePill")), nullptr) << "the lines show their pills";
  shoot(u"recognition_prefilled_form"_qs);

  // The warehouse is the only field the test fills by hand. The button's state is asserted before
  // the click because QPushButton::click() does nothing on a disabled button, and the failure
  // would surface only as a long wait.
  form->chooseWarehouse(u"demo-wh-kitchen"_qs);
  ASSERT_TRUE(form->confirmButton()->isEnabled());
  form->confirmButton()->click();
  ASSERT_TRUE(until([&] { return !sh::postedShipments().empty() && !form->isLoading(); }));
  const Json sent = sh::postedShipments().back()["shipment"];
  // The shipment refers back to its operation by id and number. The number leaves as text, "1200",
  // though the row holds it as a JSON number.
  EXPECT_EQ(sent["recognitionResultId"], "ro-ok");
  EXPECT_EQ(sent["recognitionOperationNumber"], "1200");
  // The QPointer turns null when the page is destroyed, so the closing can be seen without
  // touching freed memory. The raw form pointer must not be used after this wait.
  QPointer<ShipmentScanDocumentPage> closing(form);
  ASSERT_TRUE(until([&] { return !closing; })) << "the page closes itself after its thanks";
  // The card is looked up on every pass, since during the reload it may be missing or replaced; a
  // pointer taken before the save could be stale.
  ASSERT_TRUE(until([&] {
    auto* c = list->cardOf(QStringLiteral("ro-ok"));
    return c && c->header()->subtitleLabel()->text() == u"Поставка сохранена"_qs && !list->isLoading();
  })) << "the card's reload shows the new status";
  card = list->cardOf(QStringLiteral("ro-ok"));
  EXPECT_TRUE(card->isExpanded()) << "the card kept its state across the reload";
  // A collapsed card has no buttons either, so these two say something about the saved status only
  // because the card was just shown to be expanded.
  EXPECT_EQ(card->createButton(), nullptr);
  EXPECT_EQ(card->finishButton(), nullptr);
}

// The stages share one list and depend on their order. The loop expands every card, and the later
// stages count on that: a finish button exists only on an open card, and ro-fail must still be
// open after the reload that removes ro-pending.
TEST_F(RecognitionOperationsListTest, ButtonsFollowTheStatusAndStoppingAsksFirst) {
  rc::setRecognitionOperations(Json::array({
      operationRow("ro-pending", "ocr_pending"),
      operationRow("ro-fail", "ocr_fail", {{"preprocessedPdfLink", "https://storage.example/ro-fail.pdf"}}),
      operationRow("ro-done", "ocr_finished"),
      operationRow("ro-bare", "ocr_ok", {{"operationNumber", nullptr}, {"createdDateTime", nullptr},
                                         {"sourceImageLinks", Json::array()}, {"staffName", nullptr}}),
      operationRow("ro-odd", "something_new", {{"sourceImageLinks", nullptr}}),
  }));
  auto* hub = showHub();
  RecognitionOperationsList* list = loaded(hub);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->cards().size(), 5u);
  EXPECT_TRUE(list->headerBox()->isVisible());
  shoot(u"recognition_cards_by_status"_qs);

  // A status the client does not know, something_new, is shown with an empty subtitle but
  // otherwise like a running one: a clock and the stop button. Creating a shipment is offered for
  // ocr_ok alone among these rows.
  const struct {
    const char* id;
    const char* subtitle;
    StockGlyph glyph;
    bool create;
    const char* finish;  // none: no finish button
  } cards[] = {
      {"ro-pending", "Распознаётся", StockGlyph::Clock, false, "ОСТАНОВИТЬ"},
      {"ro-fail", "Не распознан", StockGlyph::CrossCircle, false, "ЗАКРЫТЬ"},
      {"ro-done", "Поставка сохранена", StockGlyph::TickCircle, false, nullptr},
      {"ro-bare", "Распознан", StockGlyph::TickCircle, true, "ЗАКРЫТЬ"},
      {"ro-odd", "", StockGlyph::Clock, false, "ОСТАНОВИТЬ"},
  };
  for (const auto& c : cards) {
    RecognitionOperationListItem* card = list->cardOf(QString::fromLatin1(c.id));
    ASSERT_NE(card, nullptr) << c.id;
    static_cast<QPushButton*>(card->header()->toggleButton())->click();
    settle(30);
    EXPECT_EQ(card->header()->subtitleLabel()->text(), QString::fromUtf8(c.subtitle)) << c.id;
    EXPECT_EQ(card->header()->badgeIcon()->glyph(), c.glyph) << c.id;
    EXPECT_EQ(card->createButton() != nullptr, c.create) << c.id;
    // An ASSERT, not an EXPECT, because the text of the button is read next and a missing button
    // would be a null pointer there.
    ASSERT_EQ(card->finishButton() != nullptr, c.finish != nullptr) << c.id;
    if (c.finish) {
      EXPECT_EQ(card->finishButton()->text(), QString::fromUtf8(c.finish)) << c.id;
    }
  }
  RecognitionOperationListItem* bare = list->cardOf(u"ro-bare"_qs);
  EXPECT_EQ(bare->header()->titleLabel()->text(), u"Дата не указана"_qs);
  // A null number shows as a dash and a null name is left out. An empty array of links still
  // counts as zero photos, while the null in ro-odd below drops the photo entry altogether.
  EXPECT_EQ(bare->metadataTexts(), (QStringList{u"№ —"_qs, u"Фотографий: 0"_qs}));
  EXPECT_EQ(list->cardOf(u"ro-odd"_qs)->metadataTexts(), (QStringList{u"№ 1200"_qs, u"Мария Управляющая"_qs}));
  // The expected title goes through the same formatter as the card's, so the check does not depend
  // on the time zone of the machine.
  EXPECT_EQ(list->cardOf(u"ro-pending"_qs)->header()->titleLabel()->text(),
            stockDocumentDateText(DateTime::utc(2026, 12, 17, 9, 15)));
  EXPECT_TRUE(list->cardOf(u"ro-fail"_qs)->openPdf());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toString(), u"https://storage.example/ro-fail.pdf"_qs);
  shoot(u"recognition_cards_expanded"_qs);

  // "Нет, отмена" leaves the card as it was.
  RecognitionOperationListItem* pending = list->cardOf(u"ro-pending"_qs);
  pending->finishButton()->click();
  ASSERT_TRUE(answerDialog(false));
  EXPECT_TRUE(deletes().empty());
  // The same pointer, not merely an equal card: a cancelled question must neither reload the list
  // nor rebuild the card.
  EXPECT_EQ(list->cardOf(u"ro-pending"_qs), pending);
  EXPECT_TRUE(pending->isExpanded());
  EXPECT_FALSE(pending->isFinishing());

  // "Да" sends the operation as loaded; the reload shows it gone.
  const int loads = list->loadCount();
  pending->finishButton()->click();
  ASSERT_TRUE(answerDialog(true));
  // Right after the click no load may have started, so isLoading() alone could be false too early.
  // Comparing with the count taken before the click makes sure that a reload has taken place.
  ASSERT_TRUE(until([&] { return list->loadCount() > loads && !list->isLoading(); }));
  ASSERT_EQ(deletes().size(), 1u);
  // The request carries the operation itself and not just its id. Its time 2026-12-17T09:15:00Z is
  // written with a space, milliseconds and no zone.
  EXPECT_EQ(deletes()[0]["_id"], "ro-pending");
  EXPECT_EQ(deletes()[0]["status"], "ocr_pending");
  EXPECT_EQ(deletes()[0]["createdDateTime"], "2026-12-17 09:15:00.000") << "without its Z";
  EXPECT_EQ(deletes()[0]["technicalId"], Json());
  EXPECT_EQ(list->cardOf(u"ro-pending"_qs), nullptr);
  ASSERT_NE(list->cardOf(u"ro-fail"_qs), nullptr);
  EXPECT_TRUE(list->cardOf(u"ro-fail"_qs)->isExpanded()) << "the others keep their state";

  // A finish the cloud refuses leaves the operation; the reload shows it unchanged.
  rc::setRecognitionFault(u"DELETE /recognitionOperation"_qs, {.status = 500});
  // ro-fail has kept its open state, so its button is there. The fault applies to DELETE only; the
  // reload that follows is a GET and succeeds.
  list->cardOf(u"ro-fail"_qs)->finishButton()->click();
  ASSERT_TRUE(answerDialog(true));
  ASSERT_TRUE(until([&] { return list->cardOf(u"ro-fail"_qs) && !list->cardOf(u"ro-fail"_qs)->isFinishing() && !list->isLoading(); }));
  EXPECT_EQ(list->cardOf(u"ro-fail"_qs)->header()->subtitleLabel()->text(), u"Не распознан"_qs);
}

// Each stage starts from the cards the previous one left: one at first, two after the queued load,
// still two after the failed one and none after the empty answer.
TEST_F(RecognitionOperationsListTest, LoadsAlwaysEndAndFollowTheLatest) {
  rc::setRecognitionOperations(Json::array({operationRow("ro-1", "ocr_pending")}));
  auto* hub = showHub("en");
  RecognitionOperationsList* list = loaded(hub);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->cards().size(), 1u);
  const auto* title = list->headerBox()->findChild<QLabel*>(QStringLiteral("recognitionOperationsTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), u"Your recognition operations"_qs);
  EXPECT_FALSE(list->errorLabel()->isVisible());
  EXPECT_FALSE(list->emptyLabel()->isVisible()) << "the introduction is under the list";

  // A load the slot cancels keeps the cards and ends; one asked meanwhile runs after it.
  rc::setRecognitionOperations(Json::array({operationRow("ro-1", "ocr_pending"), operationRow("ro-2", "ocr_ok")}));
  rc::setRecognitionFault(u"GET /recognitionOperation"_qs, {.delayMs = 400, .times = 1});
  const int loads = list->loadCount();
  // The delay applies to one request, so only this load is slow. A QCoro task runs at once up to
  // its first suspension, which is why isLoading() already holds with no turn of the event loop.
  QCoro::Task<void> first = list->loadRecognitionOperations();
  Q_UNUSED(first);
  ASSERT_TRUE(list->isLoading());
  // Asked during a running load, this sends no request of its own yet; it only marks that another
  // load must follow.
  QCoro::Task<void> second = list->loadRecognitionOperations();
  Q_UNUSED(second);
  EXPECT_TRUE(list->reloadQueued());
  QCoro::Task<ListLoad<Json>> other = state->loadProductionList();  // takes the shared slot
  Q_UNUSED(other);
  // A cancelled load counts as ended too: the first adds one and the queued one another, so from a
  // count of 1 the wait is for 3.
  ASSERT_TRUE(until([&] { return list->loadCount() == loads + 2 && !list->isLoading(); }));
  EXPECT_EQ(list->cards().size(), 2u) << "the queued load shows the latest";

  // A load that fails keeps the cards of the last good one, the error text under them.
  rc::setRecognitionOperations(Json::array({Json{{"_id", "ro-x"}, {"status", "ocr_ok"}}}));  // no cloudPrefix
  QCoro::Task<void> failing = list->loadRecognitionOperations();
  Q_UNUSED(failing);
  // No fault is set here, so the request is answered; the row without its cloudPrefix is what
  // turns the load into an error.
  ASSERT_TRUE(until([&] { return !list->isLoading() && list->hasError(); }));
  settle();
  EXPECT_EQ(list->cards().size(), 2u);
  EXPECT_TRUE(list->errorLabel()->isVisible());
  EXPECT_EQ(list->errorLabel()->text(), u"Could not load recognition processes. Pull down to retry."_qs);
  shoot(u"recognition_list_error_en"_qs);

  // A pull retries; an empty answer empties the list and drops the header.
  rc::setRecognitionOperations(Json::array());
  // Starts the refresh from code, as a pull would. The wait below also needs hasError() to clear,
  // so it cannot end on the state left by the failed load.
  list->refresher()->show();
  ASSERT_TRUE(until([&] { return !list->isLoading() && !list->hasError() && list->cards().empty(); }));
  settle();
  EXPECT_FALSE(list->headerBox()->isVisible());
  EXPECT_FALSE(list->errorLabel()->isVisible());
}

// Sameness is judged by pointers: a card rebuilt with equal contents would look the same but lose
// a press or focus under the user's finger.
TEST_F(RecognitionOperationsListTest, NoticesLeaveAnOpenCardAndItsButtonsAsTheyAre) {
  rc::addRecognitionOperation(operationRow("ro-ok", "ocr_ok"), {}, 60'000);
  rc::addRecognitionOperation(operationRow("ro-pending", "ocr_pending"), {}, 120'000);
  auto* hub = showHub();
  RecognitionOperationsList* list = loaded(hub);
  ASSERT_NE(list, nullptr);
  // QPointers rather than raw ones, since a new widget may land at the address of a deleted one
  // and compare equal. A QPointer is null after the deletion, so a rebuilt card fails the
  // comparison.
  QPointer<RecognitionOperationListItem> open = list->cardOf(QStringLiteral("ro-ok"));
  QPointer<RecognitionOperationListItem> closed = list->cardOf(QStringLiteral("ro-pending"));
  ASSERT_TRUE(open && closed);
  open->toggle();
  settle();
  const QPointer<QPushButton> create = open->createButton();
  const QPointer<StockCardShell> openShell = open->card();
  const QPointer<StockCardShell> closedShell = closed->card();
  ASSERT_TRUE(create && openShell && closedShell);
  // All areas at once, then three of them singly. The bits are printed on failure to tell which
  // notice caused the rebuild, and settle() gives a deferred rebuild time to happen before the
  // check.
  for (const ui::NoticeAreas areas : {ui::NoticeAreas::all(), area::session, area::references, area::catalog}) {
    state->notify(areas);
    settle();
    EXPECT_EQ(list->cardOf(QStringLiteral("ro-ok")), open.data()) << areas.bits;
    EXPECT_EQ(open->card(), openShell.data()) << areas.bits;
    EXPECT_EQ(open->createButton(), create.data()) << areas.bits;
    EXPECT_EQ(closed->card(), closedShell.data()) << areas.bits;
  }
  // A finger closing one card builds that card only.
  open->toggle();
  settle();
  // If the old shell is already destroyed, openShell is null, and the check then shows that the
  // card has a shell at all.
  EXPECT_NE(open->card(), openShell.data());
  EXPECT_EQ(open->createButton(), nullptr);
  EXPECT_EQ(closed->card(), closedShell.data());
}

}  // namespace
}  // namespace zelmora::testing
