// The reception page against the cloud and object-storage stand-ins: the
// manual road from the hub to a saved shipment, the reply table as the form
// shows it, the photo road with its uploads, a refused upload and a request
// whose answer was lost, the QR road, and the https rule of the PDF link.

#include "stock/stock_cloud_fixture.h"

#include "cloud/recognition_endpoints.h"
#include "cloud/shipment_endpoints.h"
#include "components/app_bar.h"
#include "components/camera_code_decoder.h"
#include "components/loading_button.h"
#include "components/navigator.h"
#include "components/stock/stock_form_controls.h"
#include "components/url_launcher.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "object_storage/object_storage_stand_in.h"
#include "records/business_unit.h"
#include "records/organization.h"
#include "screens/check_scan/check_scan_page.h"
#include "screens/shipments/shipment_pages.h"
#include "screens/shipments/shipment_scan_document_page.h"
#include "services/shipments/shipment_costs.h"
#include "services/shipments/recognition_photos.h"
#include "services/shipments/recognition_storage_settings.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"
#include "support/signed_in_admin.h"

#include <nlohmann/json.hpp>

#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

namespace zelmora::testing {
namespace {

namespace sh = standin::shipments;
namespace rc = standin::recognition;
using namespace ui;
using shipments::ShipmentCosts;

// Builds a goods line as the form holds it, with its derived values already worked out. Without a
// previousCost the key is still there, as null. A test that changes a field afterwards, such as
// taxType, has to call recalculateItem() again, or the derived values stay those of the old input.
Json formLine(const char* name, double quantity, double baseCost, std::optional<double> previousCost = std::nullopt) {
  Json line{{"ingredientId", std::string("id-") + name},
            {"ingredientName", name},
            {"measurementItemId", "mi-kg"},
            {"quantity", quantity},
            {"baseCost", baseCost},
            {"taxType", nullptr},
            {"previousCost", previousCost ? Json(*previousCost) : Json()},
            {"hidden", false}};
  ShipmentCosts::recalculateItem(line);
  return line;
}

class ShipmentScanDocumentPageTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    // The storage has to be running before its origin is passed on below, because the uploaded
    // photos and their links go to that origin.
    ASSERT_NE(storage.start(), 0);
    sh::resetShipments(QDateTime::fromMSecsSinceEpoch(clock.nowMs()));
    rc::resetRecognition();
    // Set after resetRecognition(), so the reset cannot undo it.
    rc::setRecognitionStorageOrigin(storage.origin());
    // These lists must be loaded before a page is filled in: fill() takes the first supplier and
    // the first category from the state and fails when there are none.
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
    // The staff id given here is the one the photo test expects back in the posted operation.
    signInKassaAdmin(*state, Json{{"shipments", true}}, "demo-staff-manager", "Мария Управляющая");
    // Records the address in place of opening it and reports success, so a test can tell a refused
    // link from an opened one by the size of opened.
    setUrlLauncher([this](const QUrl& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    // The window goes first, since its pages hold a reference to the state, and the base class is
    // torn down last.
    window.reset();
    // The picker is static and the tests install lambdas that capture their own locals by
    // reference. Left in place, it would point at variables that are gone.
    ShipmentScanDocumentPage::setImagePicker(nullptr);
    setUrlLauncher(nullptr);
    sh::resetShipments();
    rc::resetRecognition();
    StockCloudTest::TearDown();
  }

  // Shows the page in a fresh navigator window and lets events run before handing the same pointer
  // back. A second call replaces the window and destroys the former one, so pages and navigator
  // pointers from an earlier call must not be used after it.
  template <typename Page>
  Page* show(Page* page, const char* language = nullptr) {
    window = std::make_unique<QWidget>();
    if (language) {
      auto* scope = new l10n::LocalizationScope(window.get());
      scope->setLocale(l10n::Locale(QString::fromLatin1(language), QStringLiteral("GB")));
    }
    auto [host, nav] = showNavigatorWindow(*window, QSize(760, 1300));
    navigator = nav;
    nav->push(page, {.name = page->objectName()});
    settle();
    return page;
  }

  ShipmentScanDocumentPage* formPage(std::function<void()> onFinished = {}) {
    ShipmentScanDocumentPage::Options o;
    o.startInForm = true;
    o.onFinished = std::move(onFinished);
    return show(new ShipmentScanDocumentPage(*state, std::move(o)));
  }

  // What a user types and picks, through the form's controls.
  void type(keyboard::VirtualKeyboardTextField* field, const QString& text) {
    field->options().controller->setText(text);
    // The handler is called by hand after setText(), because it is passed the controller's value,
    // which must already hold the new text.
    field->options().onChanged(text, field->options().controller->value());
  }
  // Fills in a form that can be saved: goods for 300 + 400 + 300 = 1000 and a delivery of 250. The
  // ASSERT macros return from this helper only, so a caller that must stop as well wraps the call
  // in ASSERT_NO_FATAL_FAILURE.
  void fill(ShipmentScanDocumentPage* page) {
    // The time comes from the fake clock, 90 minutes back. Only the hour and the minute are typed;
    // the date stays as the form has it.
    const DateTime at = clock.now().addMinutes(-90);
    type(page->hourField(), QString::number(at.hour()));
    type(page->minuteField(), QString::number(at.minute()));
    type(page->documentNumberField(), u"УПД-77"_qs);
    page->chooseOrganization(u"demo-org-1"_qs);
    page->chooseWarehouse(u"demo-wh-kitchen"_qs);
    page->chooseBusinessUnit(u"demo-bu-1"_qs);
    const auto suppliers = state->getCounteragentsByType(u"supplier"_qs);
    ASSERT_FALSE(suppliers.empty());
    page->chooseSupplier(suppliers.front()->toItemMap());
    ASSERT_FALSE(state->shipmentCategories().empty());
    page->chooseCategory(state->shipmentCategories().front()->id);
    // The empty lines are added first because lineChanged() addresses a line by its index.
    for (int i = 0; i < 3; ++i) page->addShipmentItemStub();
    // The previous cost is chosen to sit just past a rise of one half: with its share of the
    // delivery a unit costs 100 + 75 / 3 = 125, and 125 / 83.28 is about 1.501.
    page->lineChanged(0, formLine("Молоко", 3, 100, 83.28));
    page->lineChanged(1, formLine("Хлеб", 4, 100, 100));
    page->lineChanged(2, formLine("Сыр", 3, 100, 100));
    type(page->deliveryField(), u"250.00"_qs);
  }

  // Runs the event loop for a stretch of real time. The fake clock stands still meanwhile, so a
  // delay measured by that clock does not run out here.
  void settle(int ms = 150) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  void shoot(const QString& name) {
    settle(100);
    saveScreenshot(window.get(), name);
  }
  // The form scrolled to its end (the totals, the boxes and the button), then shot.
  void shootEnd(ShipmentScanDocumentPage* page, const QString& name) {
    // The scroll bar's maximum is right only once the layout is done, so events run before it is
    // read.
    settle(50);
    page->formView()->verticalScrollBar()->setValue(page->formView()->verticalScrollBar()->maximum());
    shoot(name);
  }
  // Moves the fake clock forward in steps until the condition holds. The result has to be
  // asserted, or a wait that gave up would go unnoticed.
  bool until(const std::function<bool()>& done) { return advanceFakeClockUntil(clock, done, 50); }

  // Writes JPEG bytes whatever the name says, so the extension a test picks affects only the name.
  // The 320 is the image width that the full view reports later.
  QString photo(const char* name, int variant) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(standin::ObjectStorageStandIn::demoPhotoJpeg(variant, 320));
    return path;
  }
  QStringList storedKeys() const {
    QStringList out;
    for (const auto& [path, object] : storage.objects()) out.push_back(path);
    return out;
  }

  standin::ObjectStorageStandIn storage;
  std::unique_ptr<QWidget> window;
  // Belongs to the window and is valid only until show() replaces it or TearDown() resets it.
  Navigator* navigator = nullptr;
  std::vector<QUrl> opened;
  QTemporaryDir dir;
};

TEST_F(ShipmentScanDocumentPageTest, TheManualRoadFromTheHubToASavedShipment) {
  int savedFromHub = 0;
  auto* hub = show(new RecognitionOperationsPage(*state, [&] { ++savedFromHub; }));
  EXPECT_EQ(hub->appBar()->title(), u"Приём поставок"_qs);
  EXPECT_FALSE(hub->isFormMode());
  shoot(u"shipment_reception_introduction"_qs);
  hub->manualTile()->click();
  settle();
  auto* page = qobject_cast<ShipmentScanDocumentPage*>(navigator->top()->content());
  ASSERT_NE(page, nullptr);
  // A new page must lie on top; the hub itself must not have turned into the form.
  ASSERT_NE(page, hub);
  EXPECT_TRUE(page->isFormMode());
  EXPECT_EQ(page->appBar()->title(), u"Принять поставку"_qs);
  EXPECT_FALSE(page->confirmButton()->isEnabled());

  ASSERT_NO_FATAL_FAILURE(fill(page));
  const Json& lines = page->form().shipmentItems;
  // The delivery is spread by each line's share of the goods: 250 * 300 / 1000 = 75 for the first
  // and third lines, 250 * 400 / 1000 = 100 for the second.
  EXPECT_EQ(lines[0]["spreadedDeliveryCost"], 75.0);
  EXPECT_EQ(lines[1]["spreadedDeliveryCost"], 100.0);
  EXPECT_EQ(lines[2]["spreadedDeliveryCost"], 75.0);
  // The total on the form holds the delivery, 1000 + 250, while the posted shipmentTotal checked
  // further down is the goods alone.
  EXPECT_EQ(page->totalLabel()->text(), u"Итого сумма: 1250.0 ₽"_qs);
  EXPECT_TRUE(page->overpricedBox()->isVisible()) << "+50.1 % on the first line";
  // The second and third lines also rise to 125 a unit, but from 100, which is 25 %. Only the
  // first line raises the warning, and no line got cheaper.
  EXPECT_FALSE(page->underpricedBox()->isVisible());
  EXPECT_TRUE(page->deliveryToggle()->isVisible());
  EXPECT_TRUE(page->deliveryToggle()->isChecked()) << "reported as a toggled switch";
  EXPECT_TRUE(page->confirmButton()->isEnabled());
  shoot(u"shipment_form_filled"_qs);
  shootEnd(page, u"shipment_form_overpriced"_qs);

  // Hour 25 is no time: the button waits for a real one.
  type(page->hourField(), u"25"_qs);
  EXPECT_FALSE(page->confirmButton()->isEnabled());
  // The valid hour is typed back, because a disabled button would ignore the click that follows.
  type(page->hourField(), QString::number(clock.now().addMinutes(-90).hour()));

  page->confirmButton()->click();
  // Checked before any event runs: the page must count as loading from the click itself, which
  // leaves no gap for a second click or a pop.
  EXPECT_TRUE(page->isLoading());
  Route* route = navigator->routeOf(page);
  ASSERT_NE(route, nullptr);
  EXPECT_TRUE(route->blocksPop()) << "the page cannot be left while it saves";
  ASSERT_TRUE(until([&] { return !page->isLoading(); }));
  ASSERT_EQ(sh::postedShipments().size(), 1u);
  const Json body = sh::postedShipments()[0];
  EXPECT_EQ(body["shipment"]["shipmentTotal"], 1000.0) << "without the delivery";
  EXPECT_EQ(body["shipment"]["shipmentDeliveryCost"], 250.0);
  EXPECT_EQ(body["shipment"]["shipmentDeliveryIncludedInTotal"], true);
  EXPECT_EQ(body["shipment"]["warehouseId"], "demo-wh-kitchen");
  EXPECT_EQ(body["shipment"]["ingredients"].size(), 3u);
  EXPECT_EQ(body["imageString"], Json());
  EXPECT_TRUE(body["deviceTimezone"].is_string());
  EXPECT_TRUE(page->isSaved());
  EXPECT_FALSE(page->isFormMode());
  EXPECT_TRUE(page->successBanner()->isVisible());
  shoot(u"shipment_saved_banner"_qs);

  // The page closes and is deleted on its own after the save. The QPointer turns null at that
  // moment, while the plain pointer would dangle, so page is not used from here on.
  QPointer<ShipmentScanDocumentPage> alive(page);
  zelmora::testing::awaitCallsBeforeFakeStep();
  // This is 100 ms short of the two seconds for which the success banner stays. The wait further
  // down carries the clock over that limit.
  clock.advanceMs(1900);
  settle(50);
  EXPECT_TRUE(alive) << "not before 2 s";
  ASSERT_TRUE(until([&] { return !alive; }));
  EXPECT_EQ(savedFromHub, 1) << "the shipments list reloads";
  EXPECT_EQ(navigator->top()->content(), hub);
}

TEST_F(ShipmentScanDocumentPageTest, EachReplyShowsItsTextAndLeavesAUsableForm) {
  struct Case {
    const char* name;
    sh::ShipmentPostReply reply;
    const char* text;
    // How many times the page asks for the shipments after the reply. Only the HTTP 500 case
    // expects one; a refusal inside a normal answer is taken as final.
    int lookUps;
  };
  // The first case sets existsInShipments and noDocumentNumber together and expects the duplicate
  // text, so the duplicate is tested before the missing number.
  const Case cases[] = {
      {"duplicate", {.body = Json{{"statusCode", 400}, {"existsInShipments", true}, {"noDocumentNumber", true}}},
       "Поставка с таким номером УПД/ТТН и датой уже существует. Откорректируйте номер и/или дату поставки.", 0},
      {"no number", {.body = Json{{"statusCode", 400}, {"noDocumentNumber", true}}},
       "Поставка не может быть сохранена, так как не указан номер документа.", 0},
      {"incomplete", {.body = Json{{"statusCode", 400}}},
       "Поставка не может быть сохранена, так как в ней указаны не все поля.", 0},
      {"302", {.body = Json{{"statusCode", 302}}},
       "При сохранении поставки произошла ошибка. Проверьте данные и попробуйте снова.", 0},
      {"HTTP 500", {.status = 500, .body = Json{{"statusCode", 500}}},
       "При сохранении поставки произошла ошибка. Проверьте данные и попробуйте снова.", 1},
  };
  // One page goes through all the cases without being filled in again, which is what proves that a
  // failed save leaves the form usable.
  auto* page = formPage();
  fill(page);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t posted = sh::postedShipments().size();
    const std::size_t queries = sh::shipmentQueries().size();
    sh::scriptShipmentPostReplies({c.reply});
    page->confirmButton()->click();
    ASSERT_TRUE(until([&] { return !page->isLoading(); }));
    EXPECT_EQ(sh::postedShipments().size(), posted + 1);
    EXPECT_EQ(int(sh::shipmentQueries().size() - queries), c.lookUps);
    EXPECT_TRUE(page->isFormMode());
    EXPECT_TRUE(page->saveErrorBox()->isVisible());
    EXPECT_EQ(page->saveErrorBox()->text(), QString::fromUtf8(c.text));
    EXPECT_TRUE(page->confirmButton()->isEnabled()) << "the form stays usable";
    EXPECT_EQ(page->form().documentNumber, u"УПД-77"_qs) << "the values stay";
    shootEnd(page, u"shipment_error_"_qs + QString::fromLatin1(c.name).replace(u' ', u'_'));
  }
}

TEST_F(ShipmentScanDocumentPageTest, VatInCentsTheUnderpriceWarningAndThePdfLinkRule) {
  auto* page = formPage();
  Json a = formLine("a", 1, 0.5, 10);
  a["taxType"] = 0.2;
  // formLine() worked out the line with a null taxType, so it has to be worked out again once the
  // rate is set.
  ShipmentCosts::recalculateItem(a);
  Json b = formLine("b", 1, 1);
  b["taxType"] = 0.2;
  ShipmentCosts::recalculateItem(b);
  page->addShipmentItemStub();
  page->addShipmentItemStub();
  page->lineChanged(0, a);
  page->lineChanged(1, b);
  // VAT is added on top of the cost: 0.5 * 0.2 = 0.1 and 1 * 0.2 = 0.2. As doubles these add up to
  // 0.30000000000000004, so the short text shows that the sum is brought to cents.
  EXPECT_EQ(page->ndsController()->text(), u"0.3"_qs);
  // Line a fell from 10 to 0.5. Line b has no previous cost to be compared with, so a alone raises
  // the warning.
  EXPECT_TRUE(page->underpricedBox()->isVisible());
  shootEnd(page, u"shipment_form_underpriced"_qs);

  struct Link {
    const char* url;
    bool opens;
  };
  const Link links[] = {{"https://storage.example/doc.pdf", true}, {"http://storage.example/doc.pdf", false},
                        {"file:///etc/passwd", false}};
  for (const Link& l : links) {
    auto op = std::make_shared<stock::RecognitionOperation>();
    op->cloudPrefix = u"demo"_qs;
    op->id = u"ro-9"_qs;
    op->operationNumber = 12;
    op->preprocessedPdfLink = QString::fromLatin1(l.url);
    ShipmentScanDocumentPage::Options o;
    o.recognitionOperation = op;
    auto* recognised = show(new ShipmentScanDocumentPage(*state, o));
    // Cleared after the page is shown, so only the explicit openPdfLink() below is counted.
    opened.clear();
    EXPECT_EQ(recognised->openPdfLink(), l.opens) << l.url;
    // The return value alone would not show that the launcher was left alone; the recorded
    // addresses do.
    EXPECT_EQ(opened.size(), l.opens ? 1u : 0u);
    EXPECT_TRUE(recognised->recognitionBanner()->isVisible());
  }
}

TEST_F(ShipmentScanDocumentPageTest, ThePhotoRoadUploadsInOrderAndSendsOnce) {
  const QStringList files = {photo("a.jpg", 0), photo("b.JPG", 1), photo("c.jpeg", 2)};
  int next = 0;
  // Hands out the files in order, one a click, then an empty string, which stands for a cancelled
  // pick.
  ShipmentScanDocumentPage::setImagePicker([&](QWidget*) { return next < files.size() ? files[next++] : QString(); });
  auto* hub = show(new RecognitionOperationsPage(*state, {}));
  for (int i = 0; i < 3; ++i) {
    hub->photoTile()->click();
    settle(20);
  }
  ASSERT_EQ(hub->photos().size(), 3u);
  EXPECT_EQ(hub->photos()[2]["extension"], "jpeg");
  EXPECT_EQ(hub->photos()[1]["mimeType"], "image/jpeg");
  EXPECT_EQ(hub->lastPhotoPath(), files[2]);
  EXPECT_EQ(hub->photoTitle()->text(), u"Фотографии · 3"_qs);
  EXPECT_EQ(hub->thumbnails().size(), 3u);
  shoot(u"shipment_reception_photos"_qs);
  Route* sheet = hub->showImage(0);
  ASSERT_NE(sheet, nullptr);
  settle();
  auto* full = window->findChild<QLabel*>(u"shipmentPhotoFull"_qs);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->property("decodedWidth").toInt(), 320) << "smaller than 1600: as it is";
  shoot(u"shipment_reception_full_view"_qs);
  // The full view is closed again so that the hub is back on top for the sending steps.
  navigator->popRoute(sheet);
  settle();

  // A refused PUT: the upload text, the photos kept.
  storage.setPutFault({.status = 403});
  hub->sendButton()->click();
  ASSERT_TRUE(until([&] { return !hub->isLoading(); }));
  EXPECT_TRUE(hub->uploadErrorLabel()->isVisible());
  EXPECT_EQ(hub->uploadErrorLabel()->text(), u"Не удалось загрузить документ. Попробуйте позже."_qs);
  EXPECT_EQ(hub->photos().size(), 3u);
  // With an upload refused, the operation is not posted at all, so the cloud never gets links to
  // photos that are not stored.
  EXPECT_TRUE(rc::recognitionRequests(u"POST /recognitionOperation"_qs).empty());
  shoot(u"shipment_reception_upload_error"_qs);

  // The request's answer is lost; Send again: the same id, no new uploads, one operation.
  storage.clearFaults();
  rc::setRecognitionFault(u"POST /recognitionOperation"_qs, {.loseAnswer = true, .times = 3});  // every attempt
  hub->sendButton()->click();
  EXPECT_FALSE(hub->uploadErrorLabel()->isVisible()) << "until the next Send";
  ASSERT_TRUE(until([&] { return !hub->isLoading(); }));
  EXPECT_EQ(hub->photos().size(), 3u) << "not known to be sent";
  // Taken after the first complete upload. The next Send must leave this count as it is, which
  // shows that it reuses the links it already has.
  const auto keysAsked = rc::recognitionRequests(u"GET /recognitionOperationGetUploadKey"_qs).size();
  hub->sendButton()->click();
  ASSERT_TRUE(until([&] { return !hub->isLoading(); }));
  EXPECT_EQ(rc::recognitionRequests(u"GET /recognitionOperationGetUploadKey"_qs).size(), keysAsked) << "links reused";
  std::vector<Json> posts = rc::recognitionRequests(u"POST /recognitionOperation"_qs);
  ASSERT_GE(posts.size(), 2u);
  // Every attempt, repeated or sent by hand, carries the same technicalId. That is what lets the
  // cloud end up with one operation although it received several posts.
  for (const Json& p : posts) EXPECT_EQ(p["technicalId"], posts.front()["technicalId"]);
  // Keeps the first attempt, whose answer was lost, and the last, which was accepted. The log may
  // hold more than two because lost answers are tried again.
  posts = {posts.front(), posts.back()};
  EXPECT_EQ(rc::recognitionOperations().size(), 1u) << "one operation at the cloud";
  EXPECT_TRUE(hub->photos().empty()) << "accepted: the hub clears its photos";
  EXPECT_FALSE(hub->lastPhotoPath());

  const QString id = QString::fromStdString(posts[0]["technicalId"].get<std::string>());
  const Json links = posts[1]["sourceImageLinks"];
  ASSERT_EQ(links.size(), 3u) << jsonText(posts[1]);
  // The extension is put in lower case, so b.JPG is stored as jpg, but it is not normalised
  // further: jpeg stays jpeg.
  const QStringList exts = {u"jpg"_qs, u"jpg"_qs, u"jpeg"_qs};
  for (int i = 0; i < 3; ++i) {
    // The number in the key is the photo's place counted from 1, so the comparison by index also
    // proves that the links keep the order of the picks.
    const QString key = shipments::recognitionObjectKey(id, i + 1, exts[i]);
    EXPECT_EQ(links[std::size_t(i)], u8(storage.origin() + u"/demo-recognition/" + key)) << i;
    EXPECT_TRUE(storage.object(u"/demo-recognition/" + key)) << key.toStdString();
  }
  EXPECT_EQ(posts[1]["type"], "DOCUMENT");
  EXPECT_EQ(posts[1]["staffId"], "demo-staff-manager");
}

TEST_F(ShipmentScanDocumentPageTest, RemovingAPhotoRenumbersAndAQrCodeLeavesThePhotos) {
  const QStringList files = {photo("1.png", 0), photo("2.png", 1), photo("3.png", 2)};
  int next = 0;
  ShipmentScanDocumentPage::setImagePicker([&](QWidget*) { return next < files.size() ? files[next++] : QString(); });
  auto* hub = show(new RecognitionOperationsPage(*state, {}));
  for (int i = 0; i < 4; ++i) hub->photoTile()->click();  // the fourth pick is cancelled
  ASSERT_EQ(hub->photos().size(), 3u);
  EXPECT_FALSE(hub->isLoading());
  hub->removePhoto(0);
  ASSERT_EQ(hub->photos().size(), 2u);
  // The remaining photos had the numbers 2 and 3 and move up to 1 and 2, without a gap.
  EXPECT_EQ(hub->photos()[0]["order"], 1);
  EXPECT_EQ(hub->photos()[1]["order"], 2);
  // Removing the first photo leaves the last path alone, since the photo it belongs to is still
  // there.
  EXPECT_EQ(hub->lastPhotoPath(), files[2]);

  // The receipt code from the camera page: a CHECK request, the photos stay.
  hub->qrTile()->click();
  settle();
  auto* scan = qobject_cast<check_scan::CheckScanPage*>(navigator->top()->content());
  ASSERT_NE(scan, nullptr);
  // The decoded text is passed straight to the scan page, so no camera or picture is needed.
  scan->onDetected({{.text = u"t=20240305T1200&s=1250.00&fn=1&i=2&fp=3&n=1"_qs}});
  // Both conditions are needed: isLoading() may still be false before the request starts, and the
  // post is logged before its answer has been handled.
  ASSERT_TRUE(until([&] { return !rc::recognitionRequests(u"POST /recognitionOperation"_qs).empty() && !hub->isLoading(); }));
  const Json posted = rc::recognitionRequests(u"POST /recognitionOperation"_qs).front();
  EXPECT_EQ(posted["type"], "CHECK");
  EXPECT_EQ(posted["fnsCheckString"], "t=20240305T1200&s=1250.00&fn=1&i=2&fp=3&n=1");
  EXPECT_EQ(posted["sourceImageLinks"], Json());
  EXPECT_EQ(hub->photos().size(), 2u);
  // Removed from the back, so that the index of the other photo does not shift.
  hub->removePhoto(1);
  hub->removePhoto(0);
  EXPECT_FALSE(hub->lastPhotoPath()) << "the only photo gone";
}

// The pages show no window of their own, not even while they are built: one
// takes the activation from the terminal's window, and no tap then gives a
// field the focus.
TEST_F(ShipmentScanDocumentPageTest, ThePagesShowNoWindowOfTheirOwn) {
  struct ShownWindows : QObject {
    QStringList names;
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* w = qobject_cast<QWidget*>(watched);
      // Only top-level widgets with an object name count. The test's own window has no name and so
      // is not reported.
      if (event->type() == QEvent::Show && w && w->isWindow() && !w->objectName().isEmpty()) names << w->objectName();
      // Nothing is held back: the filter only watches, and the events go on to their widgets.
      return false;
    }
  } shown;
  // Installed before the pages are made, so a window shown from inside a constructor is caught
  // too.
  qApp->installEventFilter(&shown);
  formPage();
  show(new RecognitionOperationsPage(*state, {}));
  qApp->removeEventFilter(&shown);
  EXPECT_TRUE(shown.names.isEmpty()) << shown.names.join(u", "_qs).toStdString();
}

// An upload-key reply without `publicUrl`: the link is built from the
// device's settings, and a value in the environment wins over the stored one.
TEST_F(ShipmentScanDocumentPageTest, WithoutAPublicUrlTheLinkIsBuiltFromTheSettingsInForce) {
  struct Case {
    const char* environmentUrl;  // nullptr: unset
    const char* linkStart;
  };
  const Case cases[] = {
      {nullptr, "https://files.example/base/demo-ocr/recognitionOperations/"},
      {"https://env.example", "https://env.example/demo-ocr/recognitionOperations/"},
  };
  using shipments::RecognitionStorageSetting;
  // The blanks and the final slash are part of the test: the expected link starts with the trimmed
  // address and has a single slash before the bucket.
  runTask(shipments::storeRecognitionStorageSetting(state->sessionStore(), RecognitionStorageSetting::publicBaseUrl,
                                                    u" https://files.example/base/ "_qs));
  // The suffix is joined to the cloud prefix, demo + -ocr. It applies in both cases, as the
  // environment value replaces only the base address.
  runTask(shipments::storeRecognitionStorageSetting(state->sessionStore(), RecognitionStorageSetting::bucketSuffix, u"-ocr"_qs));
  rc::setUploadKeyWithPublicUrl(false);
  const QString file = photo("1.jpg", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linkStart);
    // Set before the hub is built and kept until the request is over, so it is in force whenever
    // the page reads its settings.
    if (c.environmentUrl) qputenv("ZELMORA_OBJECT_STORAGE_PUBLIC_URL", c.environmentUrl);
    ShipmentScanDocumentPage::setImagePicker([&](QWidget*) { return file; });
    auto* hub = show(new RecognitionOperationsPage(*state, {}));
    hub->photoTile()->click();
    ASSERT_EQ(hub->photos().size(), 1u);
    const std::size_t before = rc::recognitionRequests(u"POST /recognitionOperation"_qs).size();
    hub->sendButton()->click();
    ASSERT_TRUE(until([&] { return !hub->isLoading(); }));
    qunsetenv("ZELMORA_OBJECT_STORAGE_PUBLIC_URL");
    const auto posts = rc::recognitionRequests(u"POST /recognitionOperation"_qs);
    ASSERT_EQ(posts.size(), before + 1);
    const std::string link = posts.back()["sourceImageLinks"][0].get<std::string>();
    // The middle of the link is an id the test does not know, so only the start and the end are
    // compared. The 1 is the number of the first photo.
    EXPECT_TRUE(link.starts_with(c.linkStart) && link.ends_with("_1.jpg")) << link;
  }
}

}  // namespace
}  // namespace zelmora::testing
