/*
 * Drives the write-off form as a user would, against an in-process cloud, a fake clock and a
 * camera that serves prepared pictures. The fixture fills the application state, signs in a
 * manager and opens the page in a navigator window; helpers then fill rows, take photos and send.
 * Tests check the widgets and also the requests the cloud received, since a retry must not record
 * a row twice. Several of them break off or refuse a sending and then follow the kept copy of the
 * form. Time moves only when a test advances the clock, so waits poll a condition while stepping
 * it.
 */
#include <nlohmann/json.hpp>

#include "writeoffs/writeoffs_cloud_fixture.h"

#include "components/app_bar.h"
#include "components/camera_frame_source.h"
#include "components/dialog_manager.h"
#include "components/loading_button.h"
#include "components/long_list_selector.h"
#include "components/navigator.h"
#include "components/stock/stock_form_controls.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "records/organization.h"
#include "records/preparation.h"
#include "records/product.h"
#include "screens/writeoffs/writeoff_item_widget.h"
#include "screens/writeoffs/writeoff_page.h"
#include "screens/writeoffs/writeoffs_page.h"
#include "services/stock/stock_document_submission.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/narrow_stock_form.h"
#include "support/screenshot.h"
#include "support/signed_in_admin.h"

#include <qcoro/qcorotask.h>

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace zelmora::testing {
namespace {

namespace wo = standin::writeoffs;
using namespace ui;

// Encodes a plain coloured picture in memory, so the camera can hand out real JPEG bytes without
// any file on disk.
QByteArray stillJpeg(QColor color) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  return bytes;
}

std::shared_ptr<sales::MeasurementItem> formUnit(const char* id, const char* name, const char* root = nullptr,
                                             std::optional<double> weight = std::nullopt) {
  auto u = std::make_shared<sales::MeasurementItem>();
  u->id = QString::fromLatin1(id);
  u->name = QString::fromUtf8(name);
  if (root) u->rootMeasurementItemId = QString::fromLatin1(root);
  if (weight) u->weightInRoot = sales::Number(*weight);
  return u;
}

class WriteoffPageTest : public WriteoffsCloudTest {
 protected:
  // The base fixture comes first because it provides the state and the cloud that the loads talk
  // to. Each load is run to its end here, so a test starts with its warehouses and reasons in
  // place.
  void SetUp() override {
    WriteoffsCloudTest::SetUp();
    runVoidTask(state->loadWarehouses(info()));
    runVoidTask(state->loadWriteoffCategories(info()));
    // Kilograms with grams under them, pieces, millilitres.
    state->setMeasurementItems({formUnit("mi-kg", "кг", "mi-kg"), formUnit("mi-g", "гр", "mi-kg", 0.001),
                                formUnit("mi-pc", "шт", "mi-pc"), formUnit("mi-ml", "мл", "mi-ml")});
    // The coffee costs 1200 per kilogram in demo-org-1 only, and its role is the one the manager
    // signs in with below.
    auto coffee = std::make_shared<catalog::Ingredient>();
    coffee->id = QStringLiteral("ing-coffee");
    coffee->name = QStringLiteral("Кофе в зёрнах");
    coffee->measurementItemId = QStringLiteral("mi-kg");
    coffee->roles = {QStringLiteral("demo-role-manager")};
    coffee->costsPerOrganization.set(QStringLiteral("demo-org-1"), sales::Number(1200));
    state->setIngredients({coffee});
    auto broth = std::make_shared<sales::Preparation>();
    broth->id = QStringLiteral("prep-broth");
    broth->name = QStringLiteral("Бульон");
    // 1500 g in 10 portions makes a portion of 150 g, which the portion checks rely on.
    broth->outputWeight = sales::Number(1500);
    broth->outputPortions = sales::Number(10);
    state->setPreparations({broth});
    std::vector<std::shared_ptr<sales::Organization>> organizations;
    // The order matters: a form opened without a terminal takes the first organization as its own.
    for (const char* id : {"demo-org-1", "demo-org-2"}) {
      auto o = std::make_shared<sales::Organization>();
      o->id = QString::fromLatin1(id);
      o->spotName = id == std::string("demo-org-1") ? QStringLiteral("Демо-кафе") : QStringLiteral("Демо-бар");
      organizations.push_back(o);
    }
    state->setOrganizations(organizations);
    put("staffToken", standin::demo::managerStaffToken);
    signInKassaAdmin(*state, Json{{"writeoffs", true}}, "demo-staff-manager", "Мария Управляющая", "demo-role-manager");
    // The factory runs whenever the page needs a new camera and reads cameras at that moment, so a
    // test can change the count between two requests. The pointer kept in the fixture becomes null
    // once the source is destroyed.
    CameraFrameSource::setFactory([this](QObject* owner) {
      camera = new PictureFrameSource(owner, cameras);
      // Eight stills of different hues are queued, enough for every photo a test takes from one
      // source.
      for (int i = 0; i < 8; ++i) camera->queueStill(stillJpeg(QColor::fromHsv(i * 40, 200, 220)));
      camera->push(QImage(QSize(640, 480), QImage::Format_RGB32));
      return camera.data();
    });
  }
  void TearDown() override {
    // The window goes first because its page refers to the state and calls back into this fixture.
    // Only then are the navigator and the camera factory, which captures this fixture, taken away.
    window.reset();
    DialogManager::setNavigator(nullptr);
    CameraFrameSource::setFactory(nullptr);
    // Kept forms are stored outside the page and outlive it. Without forgetting them, a form left
    // unsent by one test would be found by the next.
    for (const auto& kept : stock::StockDocumentSubmission::keptDocuments(QString::fromLatin1(WriteoffPage::keptKind),
                                                                           QString::fromLatin1(standin::demo::cloudPrefix)))
      runVoidTask(stock::StockDocumentSubmission::forgetCopy(kept.key));
    WriteoffsCloudTest::TearDown();
  }

  // A staff member signed in by phone: no terminal token.
  void signInByPhone() { put("terminalToken", Json()); }

  // Each call replaces the window, which destroys the previous page without its leave
  // confirmation. The returned pointer is valid only until that happens or the page closes itself.
  WriteoffPage* open(QSize size = QSize(900, 1200), std::optional<stock::KeptDocument> kept = std::nullopt,
                     const char* language = nullptr) {
    window = std::make_unique<QWidget>();
    // The scope is a child of the window and is set before the navigator and the page are built,
    // so they read their texts in the chosen language from the start.
    if (language) {
      auto* scope = new l10n::LocalizationScope(window.get());
      scope->setLocale(l10n::Locale(QString::fromLatin1(language), QStringLiteral("GB")));
    }
    auto [host, nav] = showNavigatorWindow(*window, size, [](Navigator* n) { DialogManager::setNavigator(n); });
    navigator = nav;
    // A page underneath gives the form something to return to when it closes.
    nav->push(new QWidget, {.name = QStringLiteral("below")});
    auto* page = new WriteoffPage(*state, [this] { ++callbacks; }, std::move(kept));
    nav->push(page, {.name = QStringLiteral("form")});
    // A timeout is recorded as a failure here, but the page is still returned and the test goes
    // on.
    EXPECT_TRUE(advanceFakeClockUntil(clock, [&] { return !page->reportLoading(); }, 50)) << "the report";
    return page;
  }
  // A row with an item of `type`, an amount and a photo.
  void fillRow(WriteoffPage* page, std::size_t index, const char* type, const char* id, const char* name,
               const QString& amount, bool photo = true) {
    WriteoffItemWidget* row = page->rowWidgets().at(index);
    // The mode has to be chosen before the item, because switching it clears the item already
    // picked.
    if (std::string(type) == "product") row->selectMode(true);
    row->pick(Json{{"itemId", id}, {"itemName", name}, {"type", type}});
    // The row's data and the text in the field are set separately: amountTyped feeds the rules,
    // setText only makes the field show the same number.
    row->amountTyped(amount);
    row->amountController()->setText(amount);
    if (photo) takePhoto(page, index);
  }
  void takePhoto(WriteoffPage* page, std::size_t index) {
    QTest::mouseClick(page->rowWidgets().at(index)->photoButton(), Qt::LeftButton);
    // An assertion in a helper ends the helper and not the calling test. Waiting for both
    // conditions ensures the camera is open and idle before the shutter is pressed.
    ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return page->photoTarget() != nullptr && !page->isBusy(); }, 50));
    QWidget* shutter = page->shutterButton();
    QTest::mousePress(shutter, Qt::LeftButton, {}, shutter->rect().center());
    QTest::mouseRelease(shutter, Qt::LeftButton, {}, shutter->rect().center());
    // The photo target is cleared when the picture has been stored, so this also waits for the
    // return to the form.
    ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return page->photoTarget() == nullptr && !page->isBusy(); }, 20));
  }
  void chooseReason(WriteoffPage* page) { page->chooseReason(QStringLiteral("demo-wc-spoiled")); }
  bool sendAndWait(WriteoffPage* page) {
    // Returns false at once when the button is disabled. True means only that the sending has
    // ended, refused or not, so callers check isSuccess() separately.
    if (!page->sendButton()->isEnabled()) return false;
    QTest::mouseClick(page->sendButton(), Qt::LeftButton);
    return advanceFakeClockUntil(clock, [&] { return !page->isBusy(); }, 50);
  }
  std::vector<std::string> madeNames() {
    std::vector<std::string> out;
    // The write-off travels as a JSON string inside the JSON body, hence the second parse. Refused
    // requests are listed too, which lets a test compare the names used before and after a retry.
    for (const Json& body : wo::postedWriteoffBodies(QStringLiteral("/writeoffMake")))
      out.push_back(Json::parse(body["writeoff"].get<std::string>())["writeoffTechnicalName"].get<std::string>());
    return out;
  }
  void shoot(const QString& name) {
    // Gives pending layout and painting time to finish, so the picture shows the settled window.
    pumpEvents(std::chrono::milliseconds(60));
    saveScreenshot(window.get(), name);
  }

  std::unique_ptr<QWidget> window;
  Navigator* navigator = nullptr;
  QPointer<PictureFrameSource> camera;
  // How many cameras the next created source reports; 0 makes opening it fail.
  int cameras = 1;
  int callbacks = 0;
};

TEST_F(WriteoffPageTest, ANewRowItsModesPickerUnitsAndAvailabilityLine) {
  auto* page = open();
  ASSERT_TRUE(page->hasReport());
  ASSERT_EQ(page->rowWidgets().size(), 1u);
  WriteoffItemWidget* row = page->rowWidgets()[0];
  EXPECT_TRUE(row->item()->data.empty());
  EXPECT_EQ(row->amountController()->text(), "");
  EXPECT_FALSE(row->isRecipeMode());
  EXPECT_EQ(row->picker()->shownText(), "Сырьё или П/Ф");
  EXPECT_FALSE(row->photoButton()->showsPhoto());
  EXPECT_FALSE(row->availabilityLine()->isVisible());
  EXPECT_EQ(row->photoButton()->objectName(), "writeoff-photo-0");
  EXPECT_EQ(row->photoButton()->accessibleName(), "Сфотографировать позицию 1");
  // The ingredients, then the preparations; products only in recipe mode.
  ASSERT_EQ(row->pickerItems()->size(), 2u);
  EXPECT_EQ((*row->pickerItems())[0]["type"], "ingredient");
  EXPECT_EQ((*row->pickerItems())[1]["type"], "preparation");

  // 4.25 kg of coffee in the bar's warehouse, the terminal's organization's first.
  row->pick(Json{{"itemId", "ing-coffee"}, {"itemName", "Кофе в зёрнах"}, {"type", "ingredient"}});
  EXPECT_EQ(row->item()->data["measurementItemId"], "mi-kg") << "the first unit of the ingredient's family";
  EXPECT_TRUE(row->amountField()->hasFocus() || row->amountField()->isAncestorOf(QApplication::focusWidget()));
  // A decimal comma is accepted, and 4.25 equals the limit exactly, so the line must not be red
  // yet.
  row->amountTyped(QStringLiteral("4,25"));
  ASSERT_TRUE(row->availabilityLine()->isVisible());
  EXPECT_EQ(row->availabilityLine()->text(), "Макс. 4.25 кг");
  EXPECT_FALSE(row->availabilityRed());
  row->amountTyped(QStringLiteral("4.26"));
  EXPECT_TRUE(row->availabilityRed());
  EXPECT_EQ(row->availabilityLine()->palette().color(QPalette::WindowText), theme::red);

  // A second row of the same coffee in grams: each row has the stock less the other.
  QTest::mouseClick(page->addRowButton(), Qt::LeftButton);
  ASSERT_EQ(page->rowWidgets().size(), 2u);
  WriteoffItemWidget* second = page->rowWidgets()[1];
  EXPECT_EQ(second->photoButton()->objectName(), "writeoff-photo-1");
  second->pick(Json{{"itemId", "ing-coffee"}, {"itemName", "Кофе в зёрнах"}, {"type", "ingredient"}});
  second->chooseUnit(QStringLiteral("mi-g"));
  second->amountTyped(QStringLiteral("250"));
  // The limits depend on each other: row one may take 4.25 - 0.25 = 4.00 kg, and row two 4.25 - 4
  // = 0.25 kg, shown as 250.00 in its own unit. Both rows sit exactly at their limits.
  row->amountTyped(QStringLiteral("4"));
  EXPECT_EQ(row->availabilityLine()->text(), "Макс. 4.00 кг") << "4.25 kg less 250 g";
  EXPECT_EQ(second->availabilityLine()->text(), "Макс. 250.00 гр");
  chooseReason(page);
  EXPECT_TRUE(page->isWriteoffValid());
  second->amountTyped(QStringLiteral("251"));
  EXPECT_FALSE(page->isWriteoffValid()) << "the second row grew past its share";
  // Back to an amount that fits, so the screenshot shows a valid form and the mode switch below
  // has 250 to keep.
  second->amountTyped(QStringLiteral("250"));
  shoot(QStringLiteral("writeoff-form-two-rows"));

  // The mode switch keeps the typed number and clears the item.
  second->selectMode(true);
  EXPECT_TRUE(second->isRecipeMode());
  EXPECT_EQ(second->amountController()->text(), "250");
  EXPECT_TRUE(second->item()->data["itemId"].is_null());
  EXPECT_EQ(second->picker()->shownText(), "Техкарта");
  EXPECT_FALSE(second->availabilityLine()->isVisible());

  // Portions of a preparation, shown with their grams.
  second->selectMode(false);
  second->pick(Json{{"itemId", "prep-broth"}, {"itemName", "Бульон"}, {"type", "preparation"}});
  second->chooseUnit(QStringLiteral("portion"));
  second->amountController()->setText(QStringLiteral("2"));
  second->amountTyped(QStringLiteral("2"));
  // 2 portions x 150 g = 300 g: the row stores grams although the field shows portions.
  EXPECT_EQ(second->item()->data["amount"], 300.0);
  EXPECT_EQ(second->unitLabel()->text(), "порц.");
  EXPECT_TRUE(second->unitGrams()->isVisible());

  // The row removed: its place goes to nothing and the indexes follow.
  page->removeRow(0);
  ASSERT_EQ(page->rowWidgets().size(), 1u);
  EXPECT_EQ(page->rowWidgets()[0]->photoButton()->objectName(), "writeoff-photo-0");
  EXPECT_EQ(page->rowWidgets()[0]->item()->data["itemId"], "prep-broth");
  // A form may be left with no rows at all. It then shows 0 of 0 with an empty bar, which also
  // needs a guard against dividing by the row count.
  page->removeRow(0);
  EXPECT_FALSE(page->sendButton()->isEnabled());
  EXPECT_EQ(page->progressCounter()->text(), "0 / 0");
  EXPECT_EQ(page->progressBar()->value(), 0);
}

TEST_F(WriteoffPageTest, TheRowsLayoutAtFourHundredFortyAndTwoHundredSeventyPixels) {
  struct Case {
    int rowWidth;
    int photoSide;
    bool sideBySide;  // the column (the row less the photo and 12) from 270 pixels
  };
  // The large photo starts at a row of 440 pixels. At 354 the column is 354 - 72 - 12 = 270, just
  // enough for two fields side by side; at 353 it is 269 and they stack.
  const Case cases[] = {{500, 104, true}, {440, 104, true}, {439, 72, true}, {354, 72, true}, {353, 72, false}};
  for (const Case& c : cases) {
    // The row stands alone without a page, with empty callbacks. Index 2 appears as it is in the
    // object name but as 3 in the spoken name, which counts from one.
    WriteoffItemWidget row(*state, std::make_shared<stock::WriteoffDraftItem>(), 2, {}, {});
    row.resize(c.rowWidth, 240);
    // The row has to be shown and its events processed before the sizes are read, since the layout
    // follows the resize.
    row.show();
    pumpEvents(std::chrono::milliseconds(20));
    EXPECT_EQ(row.photoButton()->width(), c.photoSide) << c.rowWidth;
    EXPECT_EQ(row.fieldsSideBySide(), c.sideBySide) << c.rowWidth;
    EXPECT_EQ(row.photoButton()->objectName(), "writeoff-photo-2");
    EXPECT_EQ(row.photoButton()->accessibleName(), "Сфотографировать позицию 3");
  }
}

TEST_F(WriteoffPageTest, ByPhoneTwoRowsWithPhotosAreThreeRequestsEachThenSuccessAndTheClose) {
  // The terminal token is removed before the page opens, so that the form starts as a staff
  // member's: photos required and the organization open to choice.
  ASSERT_NO_FATAL_FAILURE(signInByPhone());
  auto* page = open();
  EXPECT_TRUE(page->photosRequired()) << "a staff member without a terminal";
  EXPECT_TRUE(page->organizationBox()->isOpenable());
  EXPECT_EQ(*page->organizationId(), "demo-org-1") << "the first organization";
  shoot(QStringLiteral("writeoff-form"));
  // The photo is left out on purpose, so the disabled button below is explained by the missing
  // photo alone.
  fillRow(page, 0, "ingredient", "ing-coffee", "Кофе в зёрнах", QStringLiteral("0,5"), false);
  chooseReason(page);
  EXPECT_FALSE(page->sendButton()->isEnabled()) << "no photo yet";
  EXPECT_EQ(page->progressCounter()->text(), "0 / 1");

  // The camera view: its title, its action, the shutter waiting 100 ms.
  QTest::mouseClick(page->rowWidgets()[0]->photoButton(), Qt::LeftButton);
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return page->photoTarget() != nullptr && !page->isBusy(); }, 50));
  EXPECT_TRUE(page->cameraView()->isVisible());
  EXPECT_EQ(page->appBar()->title(), "Сфотографируйте товар");
  EXPECT_TRUE(page->cameraAction()->isVisible());
  shoot(QStringLiteral("writeoff-camera"));
  QWidget* shutter = page->shutterButton();
  // Another button takes no picture, nor does a press that slides off the shutter.
  QTest::mousePress(shutter, Qt::RightButton, {}, shutter->rect().center());
  QTest::mouseRelease(shutter, Qt::RightButton, {}, shutter->rect().center());
  QTest::mousePress(shutter, Qt::LeftButton, {}, shutter->rect().center());
  // The move is sent by hand because the left button must count as held while the pointer is 40
  // pixels past the shutter's edge; the release then lands outside it as well.
  QMouseEvent slide(QEvent::MouseMove, QPointF(shutter->width() + 40, shutter->height() / 2.0),
                    shutter->mapToGlobal(QPointF(shutter->width() + 40, shutter->height() / 2.0)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(shutter, &slide);
  QTest::mouseRelease(shutter, Qt::LeftButton, {}, QPoint(shutter->width() + 40, shutter->height() / 2));
  // 300 ms is well past the shutter's 100 ms delay, so a picture started by either gesture would
  // have been counted by now.
  clock.advanceMs(300);
  pumpEvents(std::chrono::milliseconds(10));
  EXPECT_EQ(camera->stillsTaken(), 0) << "a right press or one slid off took a picture";
  ASSERT_NE(page->photoTarget(), nullptr);
  QTest::mousePress(shutter, Qt::LeftButton, {}, shutter->rect().center());
  QTest::mouseRelease(shutter, Qt::LeftButton, {}, shutter->rect().center());
  zelmora::testing::awaitCallsBeforeFakeStep();
  // Stops one millisecond short of the delay, then the wait below carries the clock over it.
  // Together they pin the delay from both sides.
  clock.advanceMs(99);
  pumpEvents(std::chrono::milliseconds(10));
  EXPECT_EQ(camera->stillsTaken(), 0) << "not before 100 ms";
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return page->photoTarget() == nullptr && !page->isBusy(); }, 20));
  EXPECT_EQ(camera->stillsTaken(), 1);
  ASSERT_TRUE(page->rows()[0]->photo);
  // A copy of the path, since the second photo replaces the value in the row and the old file
  // still has to be looked up.
  const QString first = *page->rows()[0]->photo;
  EXPECT_TRUE(QFile::exists(first));
  // A second photo replaces the first and deletes its file.
  takePhoto(page, 0);
  EXPECT_NE(*page->rows()[0]->photo, first);
  EXPECT_FALSE(QFile::exists(first));
  EXPECT_EQ(page->rowWidgets()[0]->photoButton()->accessibleName(), "Переснять фото позиции 1");

  QTest::mouseClick(page->addRowButton(), Qt::LeftButton);
  fillRow(page, 1, "product", "demo-product-1", "Суп", QStringLiteral("2"));
  // Counted before sending, because the storage may already hold objects and only the growth
  // matters.
  const std::size_t objectsBefore = storage.objects().size();
  EXPECT_EQ(page->progressCounter()->text(), "2 / 2");
  // The bar is full at 1000, reached when both rows have their photos.
  EXPECT_EQ(page->progressBar()->value(), 1000);
  shoot(QStringLiteral("writeoff-photo-progress"));
  ASSERT_TRUE(sendAndWait(page));
  EXPECT_TRUE(page->isSuccess());
  EXPECT_TRUE(page->successBox()->isVisible());
  EXPECT_EQ(callbacks, 1);
  // Each row asks for an upload key, uploads its photo and then records itself. Two rows therefore
  // show two keys, two stored objects and two recorded write-offs.
  EXPECT_EQ(wo::postedWriteoffBodies(QStringLiteral("/writeoffPhotoGetUploadKey")).size(), 2u);
  EXPECT_EQ(wo::postedWriteoffBodies(QStringLiteral("/writeoffMake")).size(), 2u);
  EXPECT_EQ(storage.objects().size(), objectsBefore + 2) << "both photos uploaded";
  const Json made = Json::parse(wo::postedWriteoffBodies(QStringLiteral("/writeoffMake"))[0]["writeoff"].get<std::string>());
  EXPECT_EQ(made["items"].size(), 1u);
  EXPECT_DOUBLE_EQ(made["losses"].get<double>(), 600.0) << "half a kilogram at 1200";
  EXPECT_EQ(made["staffId"], "demo-staff-manager");
  EXPECT_EQ(made["category"], "demo-wc-spoiled");
  EXPECT_FALSE(stock::StockDocumentSubmission::keptDocument(QString::fromLatin1(WriteoffPage::keptKind),
                                                            QString::fromLatin1(standin::demo::cloudPrefix)))
      << "all recorded: nothing kept";
  shoot(QStringLiteral("writeoff-success"));
  // The paths are copied while the page still exists, as it destroys itself and its rows before
  // the files are checked.
  const QStringList photos{*page->rows()[0]->photo, *page->rows()[1]->photo};
  // A guarded pointer turns null when the page is deleted, so the test can watch for the close
  // without touching a dead object.
  QPointer<WriteoffPage> alive(page);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(1900);
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_TRUE(alive && alive->isVisible()) << "not before 2 s";
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !alive; }, 50)) << "closed 2 s after the success";
  for (const QString& photo : photos) EXPECT_FALSE(QFile::exists(photo)) << "photos of recorded rows go with the page";
}

TEST_F(WriteoffPageTest, TheSecondOfThreeRowsRefusedThenTheRetrySendsOnlyTheRestUnderTheirNames) {
  // The setting is in place before the page opens, so rows without photos can be sent.
  put("terminalAllowWriteoffsWithoutPhoto", true);
  auto* page = open();
  EXPECT_FALSE(page->photosRequired());
  EXPECT_FALSE(page->progressBlock()->isVisible());
  EXPECT_FALSE(page->organizationBox()->isOpenable()) << "a terminal's organization is its own";
  fillRow(page, 0, "ingredient", "ing-coffee", "Кофе в зёрнах", QStringLiteral("1"), false);
  for (std::size_t i = 1; i < 3; ++i) {
    QTest::mouseClick(page->addRowButton(), Qt::LeftButton);
    fillRow(page, i, "product", "demo-product-1", "Суп", QStringLiteral("1"), false);
  }
  chooseReason(page);
  // The first request passes and the later ones are answered with 500, so row 1 is recorded and
  // row 2 refused.
  wo::setWriteoffFault(QStringLiteral("/writeoffMake"), {.statusCode = 500, .passFirst = 1});
  ASSERT_TRUE(sendAndWait(page));
  EXPECT_FALSE(page->isSuccess());
  ASSERT_TRUE(page->errorText());
  EXPECT_EQ(page->errorLabel()->text(),
            "Отправлено 1 из 3. Не удалось отправить остальные списания. Повторите отправку.");
  EXPECT_EQ(page->sentCounter()->text(), "Отправлено: 1 из 3");
  EXPECT_EQ(page->sendButton()->text(), "Повторить отправку");
  EXPECT_FALSE(page->addRowButton()->isEnabled()) << "the form is locked";
  EXPECT_EQ(wo::postedWriteoffBodies(QStringLiteral("/writeoffPhotoGetUploadKey")).size(), 0u) << "one request per row";
  shoot(QStringLiteral("writeoff-error"));
  // Two names and not three: the refused row 2 reached the cloud and is listed, while row 3 was
  // not tried. They are compared with the retry below.
  const std::vector<std::string> first = madeNames();
  ASSERT_EQ(first.size(), 2u) << "row 3 not attempted after row 2 failed";

  // The form is kept with row 1 sent.
  const auto kept = WriteoffPage::keptForm(QString::fromLatin1(standin::demo::cloudPrefix));
  ASSERT_TRUE(kept);
  EXPECT_EQ((*kept)["rows"].size(), 3u);
  EXPECT_TRUE((*kept)["rows"][0]["sent"].get<bool>());
  EXPECT_FALSE((*kept)["rows"][1]["sent"].get<bool>());

  // Leaving asks first.
  QTest::mouseClick(page->appBar()->findChild<QPushButton*>(QStringLiteral("backButton")), Qt::LeftButton);
  pumpEvents(std::chrono::milliseconds(50));
  QLabel* question = nullptr;
  for (auto* label : window->findChildren<QLabel*>())
    if (label->isVisible() && label->text() == "Не все списания отправлены. Выйти?") question = label;
  EXPECT_NE(question, nullptr) << "the confirmation";
  // Makes sure something lies over the form before pop(), which would otherwise close the form
  // itself.
  ASSERT_NE(navigator->top()->name(), "form");
  navigator->pop();  // "Нет, отмена"
  pumpEvents(std::chrono::milliseconds(50));
  ASSERT_TRUE(page->isVisible());

  wo::setWriteoffFault(QStringLiteral("/writeoffMake"), {});
  ASSERT_TRUE(sendAndWait(page));
  EXPECT_TRUE(page->isSuccess());
  const std::vector<std::string> all = madeNames();
  // The requests in order are row 1, row 2 refused, row 2 again and row 3, so four in all. Row 2
  // keeps its technical name, which ties both attempts to the same write-off.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[2], first[1]) << "row 2 under its first name";
  EXPECT_NE(all[3], first[0]) << "row 1 never again";
  EXPECT_EQ(std::count(all.begin(), all.end(), first[0]), 1);
}

TEST_F(WriteoffPageTest, AKeptFormOpensFromTheWriteoffsPageAndSendsWhatWasNotRecorded) {
  put("terminalAllowWriteoffsWithoutPhoto", true);
  // The cloud may already hold write-offs, so the checks below count what was added to this
  // number.
  const std::size_t before = wo::writeoffs().size();
  {
    auto* page = open();
    fillRow(page, 0, "ingredient", "ing-coffee", "Кофе в зёрнах", QStringLiteral("1"), false);
    for (std::size_t i = 1; i < 3; ++i) {
      QTest::mouseClick(page->addRowButton(), Qt::LeftButton);
      fillRow(page, i, "product", "demo-product-1", "Суп", QStringLiteral("1"), false);
    }
    chooseReason(page);
    // Row 2's answer never comes while the form lives: the page goes as a killed terminal's would.
    wo::setWriteoffFault(QStringLiteral("/writeoffMake"), {.delayMs = 60000, .status = 500, .passFirst = 1});
    QTest::mouseClick(page->sendButton(), Qt::LeftButton);
    // Two posted requests mean that row 1 has been answered and row 2 is under way. Destroying the
    // window earlier would leave row 1 unrecorded.
    ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return wo::postedWriteoffBodies(QStringLiteral("/writeoffMake")).size() == 2; }, 50));
    window.reset();
  }
  wo::setWriteoffFault(QStringLiteral("/writeoffMake"), {});
  // Only row 1 has been recorded. The held request of row 2 added nothing, so sending it again
  // cannot make a duplicate.
  ASSERT_EQ(wo::writeoffs().size(), before + 1);

  window = std::make_unique<QWidget>();
  auto [host, nav] = showNavigatorWindow(*window, QSize(900, 1200), [](Navigator* n) { DialogManager::setNavigator(n); });
  navigator = nav;
  // Only the list page is pushed. It finds the kept form and opens it by itself, which is why the
  // form is searched for in the window.
  nav->push(new WriteoffsPage(*state), {.name = QStringLiteral("writeoffs")});
  WriteoffPage* form = nullptr;
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] {
    form = window->findChild<WriteoffPage*>();
    return form && form->isVisible() && !form->reportLoading();
  }, 50));
  ASSERT_EQ(form->rows().size(), 3u);
  // The sent flag came back with the kept copy. It lets the retry skip row 1 and makes the button
  // offer a repeated sending.
  EXPECT_TRUE(form->rows()[0]->sent);
  EXPECT_TRUE(form->sendingStarted());
  EXPECT_EQ(form->sendButton()->text(), "Повторить отправку");
  ASSERT_TRUE(sendAndWait(form));
  EXPECT_TRUE(form->isSuccess());
  // One from the first sending and two from the second; a fourth would mean that row 1 was sent
  // again.
  EXPECT_EQ(wo::writeoffs().size(), before + 3) << "exactly three write-offs";
}

// At start-up a kept form may open before the warehouses and the reasons are loaded: its report is
// asked for once the venue's warehouse comes, and its kept reason shows and counts then.
TEST_F(WriteoffPageTest, AKeptFormOpenedBeforeTheListsLoadTakesThemWhenTheyCome) {
  put("terminalAllowWriteoffsWithoutPhoto", true);
  const std::size_t before = wo::writeoffs().size();
  {
    auto* page = open();
    fillRow(page, 0, "ingredient", "ing-coffee", "Кофе в зёрнах", QStringLiteral("1"), false);
    QTest::mouseClick(page->addRowButton(), Qt::LeftButton);
    fillRow(page, 1, "product", "demo-product-1", "Суп", QStringLiteral("1"), false);
    chooseReason(page);
    wo::setWriteoffFault(QStringLiteral("/writeoffMake"), {.delayMs = 60000, .status = 500, .passFirst = 1});
    QTest::mouseClick(page->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return wo::postedWriteoffBodies(QStringLiteral("/writeoffMake")).size() == 2; }, 50));
    window.reset();
  }
  wo::setWriteoffFault(QStringLiteral("/writeoffMake"), {});
  // The lists are held aside before being emptied, so the same warehouses and reasons can be given
  // back later.
  const auto warehouses = state->warehouses();
  const auto reasons = state->writeoffCategories();
  state->setWarehouses({});
  state->setWriteoffCategories({});

  window = std::make_unique<QWidget>();
  auto [host, nav] = showNavigatorWindow(*window, QSize(900, 1200), [](Navigator* n) { DialogManager::setNavigator(n); });
  navigator = nav;
  nav->push(new WriteoffsPage(*state), {.name = QStringLiteral("writeoffs")});
  // The form is created by the list page and may be replaced or closed while the clock runs, so it
  // is watched through a pointer that turns null on deletion.
  QPointer<WriteoffPage> form;
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] {
    form = window->findChild<WriteoffPage*>();
    return form && form->isVisible() && !form->reportLoading();
  }, 50));
  EXPECT_FALSE(form->sendButton()->isEnabled()) << "no report without a warehouse";
  // The number is read before the lists come, so the later comparison proves that exactly one new
  // report was requested and not one for each change.
  const int requests = form->reportRequestNumber();

  state->setWarehouses(warehouses);
  state->setWriteoffCategories(reasons);
  // Listeners are told once, after both lists are set, so the form meets the warehouses and the
  // reasons together.
  state->notify();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return form && form->sendButton()->isEnabled(); }, 50))
      << "the report and the reason once the lists came";
  EXPECT_EQ(form->reportRequestNumber(), requests + 1);
  ASSERT_TRUE(sendAndWait(form));
  EXPECT_TRUE(form->isSuccess());
  // Row 1 was recorded in the first sending and only row 2 in this one, which gives two more in
  // total.
  EXPECT_EQ(wo::writeoffs().size(), before + 2);
}

TEST_F(WriteoffPageTest, AFormLeftWithARowNotRecordedStaysKeptWhileAnotherIsSent) {
  put("terminalAllowWriteoffsWithoutPhoto", true);
  // Reads the stored copies anew on each call, so the lists before and after the second form can
  // be compared.
  const auto keptForms = [] {
    return stock::StockDocumentSubmission::keptDocuments(QString::fromLatin1(WriteoffPage::keptKind),
                                                         QString::fromLatin1(standin::demo::cloudPrefix));
  };
  auto* page = open();
  fillRow(page, 0, "ingredient", "ing-coffee", "Кофе в зёрнах", QStringLiteral("1"), false);
  chooseReason(page);
  // No request is let through, so the form's only row is refused and the whole form stays kept.
  wo::setWriteoffFault(QStringLiteral("/writeoffMake"), {.statusCode = 500});
  ASSERT_TRUE(sendAndWait(page));
  EXPECT_FALSE(page->isSuccess());
  const auto first = keptForms();
  ASSERT_EQ(first.size(), 1u);
  wo::setWriteoffFault(QStringLiteral("/writeoffMake"), {});

  // Left; another write-off is recorded whole.
  auto* other = open();
  fillRow(other, 0, "ingredient", "ing-coffee", "Кофе в зёрнах", QStringLiteral("2"), false);
  chooseReason(other);
  ASSERT_TRUE(sendAndWait(other));
  EXPECT_TRUE(other->isSuccess());
  const auto kept = keptForms();
  ASSERT_EQ(kept.size(), 1u) << "the first form is still kept";
  // The same key shows that the second form removed only its own copy when it succeeded and did
  // not overwrite or clear the first.
  EXPECT_EQ(kept[0].key, first[0].key);
  EXPECT_FALSE(kept[0].document["rows"][0]["sent"].get<bool>());
}

TEST_F(WriteoffPageTest, CameraFailuresLeaveTheFormWithTheirTexts) {
  ASSERT_NO_FATAL_FAILURE(signInByPhone());
  // Set before the photo is requested, so the source created for it reports no camera and opening
  // fails.
  cameras = 0;
  auto* page = open();
  QTest::mouseClick(page->rowWidgets()[0]->photoButton(), Qt::LeftButton);
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !page->isBusy(); }, 20));
  EXPECT_EQ(page->photoTarget(), nullptr);
  EXPECT_EQ(page->errorLabel()->text(),
            "Не удалось открыть камеру. Проверьте разрешение на использование камеры и попробуйте снова.");
  // The next request tries a new camera.
  cameras = 1;
  QTest::mouseClick(page->rowWidgets()[0]->photoButton(), Qt::LeftButton);
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return page->photoTarget() != nullptr && !page->isBusy(); }, 20));
  // A successful opening clears the earlier message. The next wait depends on that, because it
  // takes a new error text as the sign that the shot failed.
  EXPECT_FALSE(page->errorText());
  // The error is set on the source already in use, so the camera stays open and only the still
  // fails.
  camera->setStillError(QStringLiteral("busy"));
  QTest::mouseClick(page->cameraAction(), Qt::LeftButton);
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !page->isBusy() && page->errorText(); }, 20));
  EXPECT_EQ(*page->errorText(), "Не удалось сделать фото. Попробуйте снова.");
  EXPECT_NE(page->photoTarget(), nullptr) << "the camera view stays";
  EXPECT_FALSE(page->rows()[0]->photo);
  pumpEvents(std::chrono::milliseconds(20));
  // The dialog must be on top before pop(), or the form itself would be closed and the camera
  // check below would have no page.
  ASSERT_NE(navigator->top()->name(), "form") << "the error dialog over the form";
  navigator->pop();
  pumpEvents(std::chrono::milliseconds(20));
  // Back in the camera view closes it, not the page.
  QTest::mouseClick(page->appBar()->findChild<QPushButton*>(QStringLiteral("backButton")), Qt::LeftButton);
  EXPECT_EQ(page->photoTarget(), nullptr);
  EXPECT_TRUE(page->isVisible());
}

TEST_F(WriteoffPageTest, InEnglishTheFormAndItsRowsReadTheirCatalogTexts) {
  // Builds the window here instead of through open(): there is no page below and no dialog
  // navigator, as the test only reads texts and closes nothing.
  window = std::make_unique<QWidget>();
  auto* scope = new l10n::LocalizationScope(window.get());
  scope->setLocale(l10n::Locale(QStringLiteral("en"), QStringLiteral("GB")));
  auto [host, nav] = showNavigatorWindow(*window, QSize(900, 1200));
  navigator = nav;
  auto* page = new WriteoffPage(*state, [] {});
  nav->push(page, {.name = QStringLiteral("form")});
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !page->reportLoading(); }, 50));
  EXPECT_EQ(page->appBar()->title(), "Record a write-off");
  // The text is compared with the catalog entry and also checked against the Russian wording, so a
  // fallback to Russian cannot pass unnoticed.
  EXPECT_EQ(page->sendButton()->text(), l10n::l10n(page).terminalf55c43d87f());
  EXPECT_NE(page->sendButton()->text(), "Отправить списания");
  EXPECT_EQ(page->rowWidgets()[0]->photoButton()->accessibleName(), "Photograph item 1");
  shoot(QStringLiteral("writeoff-form-en"));
}

// In a window under 300 pixels wide the form, its date-time picker first, fits without a sideways scroll, in either
// language.
TEST_F(WriteoffPageTest, AtTwoHundredNinetyPixelsTheFormFitsInRussianAndInEnglish) {
  for (const char* language : {"ru", "en"}) {
    // Names the language in any failure inside the loop, since both passes run the same checks.
    SCOPED_TRACE(language);
    // The window of the previous language is replaced on each pass, so every page is built afresh
    // in its own language at 290 pixels.
    WriteoffPage* page = open(QSize(290, 900), std::nullopt, language);
    expectNarrowStockFormFits(page->scrollArea(), page->datePicker());
    shoot(QStringLiteral("writeoff-form-290-") + QString::fromLatin1(language));
  }
}

}  // namespace
}  // namespace zelmora::testing
