// The assembled terminal's shipment reception in real time, signed in by
// touch as the manager: ПОСТАВКИ → the add button opens the hub "Приём
// поставок".
// The manual road: "Вручную" opens the form, filled by taps and the on-screen
// keyboard (number, organization, warehouse, legal entity, supplier,
// category, three lines, a delivery of 250 spread 75 / 100 / 75, one line
// 50.1 % above its previous cost and one far below it); the save sends one
// shipment to the cloud stand-in, the page thanks, closes 2 s later and the
// shipments list shows the new shipment.
// The photo road: three .jpg files through the picker seam; a PUT the
// storage refuses shows the upload text and keeps the photos; a request
// whose answer is lost is sent again with the same technical id, which makes
// one operation whose links name the objects _1.jpg to _3.jpg in order.
// The QR road: the receipt page fed a receipt's code sends a CHECK request.

#include "assembled/assembled_terminal.h"

#include "components/camera_frame_source.h"
#include "components/loading_button.h"
#include "components/long_list_selector.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "screens/check_scan/check_scan_page.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "screens/shipments/shipment_item_widget.h"
#include "screens/shipments/shipment_scan_document_page.h"
#include "screens/shipments/shipments_page.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace zelmora::testing {
namespace {

constexpr auto kReceipt = "t=20261217T0930&s=1250.00&fn=9999078900012345&i=41&fp=2841196503&n=1";

// A receipt's QR code on paper, as the camera sees it.
QImage receiptPicture() {
  ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
  writer.setMargin(4);
  const ZXing::BitMatrix matrix = writer.encode(kReceipt, 300, 300);
  QImage code(matrix.width(), matrix.height(), QImage::Format_RGB32);
  for (int y = 0; y < matrix.height(); ++y)
    for (int x = 0; x < matrix.width(); ++x) code.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  QImage picture(640, 480, QImage::Format_RGB32);
  picture.fill(QColor(200, 190, 170));
  QPainter p(&picture);
  p.fillRect(QRect((640 - code.width()) / 2 - 20, 20, code.width() + 40, 440), Qt::white);
  p.drawImage(QPoint((640 - code.width()) / 2, (480 - code.height()) / 2), code);
  return picture;
}

class ReceptionTerminal : public TouchTerminal {
 protected:
  void SetUp() override {
    ui::CameraFrameSource::setFactory([this](QObject* owner) {
      _camera = new ui::PictureFrameSource(owner, 1);
      return static_cast<ui::CameraFrameSource*>(_camera.data());
    });
    TouchTerminal::SetUp();
  }
  void TearDown() override {
    ui::ShipmentScanDocumentPage::setImagePicker(nullptr);
    TouchTerminal::TearDown();
    ui::CameraFrameSource::setFactory(nullptr);
  }

  Json cloud(const QString& path, const std::optional<Json>& body = std::nullopt) { return _standIns->cloudJson(path, body); }
  Json storage(const QString& path, const std::optional<Json>& body = std::nullopt) { return _standIns->storageJson(path, body); }
  Json shipments() { return cloud(QStringLiteral("/standIn/shipments")); }
  Json recognition() { return cloud(QStringLiteral("/standIn/recognition")); }
  Json startRequests() {
    const Json asked = recognition()["asked"];
    return asked.contains("POST /recognitionOperation") ? asked["POST /recognitionOperation"] : Json::array();
  }

  bool openShipments() { return openFromSettings(QStringLiteral("ПОСТАВКИ"), QStringLiteral("ShipmentsPage")); }
  // Signed in, the shipments page open with its stock lists loaded, the hub opened by the add button.
  ui::ShipmentScanDocumentPage* openHub() {
    if (!signIn() || !openShipments()) return nullptr;
    if (!waitFor([&] {
          return AppStateModel::instance()->warehouses().size() >= 3 && !AppStateModel::instance()->shipmentCategories().empty();
        }, 60))
      return nullptr;
    if (!tapNameUntil(QStringLiteral("stockAddButton"),
                      [&] { return _finger->byName(QStringLiteral("RecognitionOperationsPage")) != nullptr; }))
      return nullptr;
    auto* hub = qobject_cast<ui::ShipmentScanDocumentPage*>(waitForName(QStringLiteral("RecognitionOperationsPage"), 10));
    pumpEvents(_still);
    return hub;
  }
  ui::ShipmentScanDocumentPage* form() const {
    for (auto* p : _window->findChildren<ui::ShipmentScanDocumentPage*>(QStringLiteral("ShipmentScanDocumentPage")))
      if (p->isVisible() && p->isFormMode()) return p;
    return nullptr;
  }
  void reveal(QWidget* w) {
    if (form() && w) form()->formView()->ensureWidgetVisible(w, 20, 160);
    pumpEvents(_still);
  }
  // Scrolled into view and tapped: a panel closing may scroll the form back under the finger.
  bool tapIn(QWidget* w) {
    const QPointer<QWidget> target(w);
    return target && waitFor([&] {
      reveal(target);
      return target && _finger->tap(target);
    }, 10);
  }
  // A tap on the form's blank margin closes an open panel (enter may open the next field's).
  void dismissKeyboard() {
    for (int attempt = 0; attempt < 4 && _finger->byName(QStringLiteral("keyboardOverlay")); ++attempt) {
      _finger->tapAt(QPoint(200, 400));
      pumpEvents(std::chrono::milliseconds(600));
    }
  }
  bool tapInForm(const QString& name) {
    dismissKeyboard();
    if (!waitFor([&] { return form() && form()->findChild<QWidget*>(name); })) return false;
    return tapIn(form()->findChild<QWidget*>(name));
  }
  // Types on the panel into a field of the form, once a tap gave it the focus.
  bool typeIn(QWidget* field, const QString& text) {
    const QPointer<QWidget> target(field);
    for (int attempt = 0; attempt < 4 && target; ++attempt) {
      if (!tapIn(target)) return false;
      if (waitUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return target && focus && (focus == target || target->isAncestorOf(focus));
          }, std::chrono::milliseconds(1500))) {
        const bool typed = typeOnPanelOf(target, text);
        closeKeyboard();
        return typed;
      }
    }
    return false;
  }
  // Picks `name` in the sheet a long-list field opens.
  bool pickIn(QWidget* field, const QString& name) {
    const QPointer<QWidget> target(field);
    return pickIn([target]() -> QWidget* { return target; }, name);
  }
  // The same for a field found anew before each tap: a line's picker is made again when the catalog moves.
  bool pickIn(const std::function<QWidget*()>& field, const QString& name) {
    // Tapped until the sheet opens: a tap while the form still lays out a new line can miss.
    ui::LongIngredientListSelectorModalBodyWidget* sheet = nullptr;
    const auto opened = [&] {
      return (sheet = qobject_cast<ui::LongIngredientListSelectorModalBodyWidget*>(
                  _finger->byName(QStringLiteral("longListSelectorSheet")))) != nullptr;
    };
    for (int attempt = 0; attempt < 4 && !opened(); ++attempt) {
      dismissKeyboard();
      QWidget* target = field();
      if (!target) {
        pumpEvents(std::chrono::milliseconds(300));
        continue;
      }
      if (!tapIn(target)) continue;
      waitUntil(opened, std::chrono::seconds(3));
    }
    if (!sheet) return false;
    // "Картофель (Склад бара)": an ingredient of the chosen warehouse shows it.
    return pickInSheetWhere([&](const QString& text) { return text == name || text.startsWith(name + u" ("); });
  }
  bool choose(const QString& box, const QString& id) { return tapInForm(box) && tapName(QStringLiteral("stockChoice_") + id); }
  // Taps the button of the open action sheet that shows one of `texts`.
  bool tapInActionSheet(const QStringList& texts) {
    return tapFound([&]() -> QWidget* {
      auto* sheet = _finger->byName(QStringLiteral("actionSheet"));
      if (!sheet) return nullptr;
      for (auto* b : sheet->findChildren<QPushButton*>())
        if (b->isVisible() && texts.contains(b->text())) return b;
      return nullptr;
    }, 10);
  }
  // A line added, its ingredient picked, its quantity in kilograms and its price per kilogram typed.
  bool line(int index, const QString& ingredient, const QString& kilograms, const QString& cost) {
    const auto failed = [&](const char* step) {
      ADD_FAILURE() << "line " << index << ": " << step;
      return false;
    };
    if (!tapInForm(QStringLiteral("shipmentAddLineButton"))) return failed("the add button");
    QPointer<QWidget> editor;
    // The new line is below the fold: brought into view, its editor shows its picker.
    if (!waitFor([&] {
          editor = form()->findChild<QWidget*>(QStringLiteral("shipmentLine_%1").arg(index));
          if (!editor) return false;
          form()->formView()->ensureWidgetVisible(editor, 20, 200);
          pumpEvents(std::chrono::milliseconds(200));
          QWidget* picker = editor ? editor->findChild<QWidget*>(QStringLiteral("shipmentIngredientPicker")) : nullptr;
          return picker && _finger->seen(picker);
        }))
      return failed("the new line's picker");
    const auto picker = [&]() -> QWidget* {
      QWidget* line = form() ? form()->findChild<QWidget*>(QStringLiteral("shipmentLine_%1").arg(index)) : nullptr;
      return line ? line->findChild<QWidget*>(QStringLiteral("shipmentIngredientPicker")) : nullptr;
    };
    if (!pickIn(picker, ingredient)) return failed("the ingredient");
    editor = form()->findChild<QWidget*>(QStringLiteral("shipmentLine_%1").arg(index));
    // The picked ingredient opens the quantity's panel.
    pumpEvents(_still);
    if (!editor || !typeIn(editor->findChild<QWidget*>(QStringLiteral("shipmentQuantityField")), kilograms))
      return failed("the quantity");
    dismissKeyboard();
    if (!editor || !tapIn(editor->findChild<QWidget*>(QStringLiteral("shipmentUnitBox")))) return failed("the unit box");
    if (!tapInActionSheet(tr(QStringLiteral("кг")))) return failed("the unit");
    pumpEvents(_still);
    if (!editor || !typeIn(editor->findChild<QWidget*>(QStringLiteral("shipmentCostField")), cost)) return failed("the cost");
    return true;
  }

  QPointer<ui::PictureFrameSource> _camera;
};

TEST_F(ReceptionTerminal, DISABLED_ManualShipment) {
  ui::ShipmentScanDocumentPage* hub = openHub();
  ASSERT_NE(hub, nullptr) << screen();
  const QPointer<ui::ShipmentsPage> list(_window->findChild<ui::ShipmentsPage*>());
  const std::size_t before = shipments()["posted"].size();
  shot(QStringLiteral("reception-hub"));
  ASSERT_TRUE(tapName(QStringLiteral("shipmentManualTile"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() != nullptr; })) << screen();
  pumpEvents(std::chrono::milliseconds(600));

  ASSERT_TRUE(typeIn(form()->documentNumberField(), QStringLiteral("УПД-501"))) << screen();
  ASSERT_TRUE(choose(QStringLiteral("shipmentOrganizationBox"), QStringLiteral("demo-org-1"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form()->findChild<QWidget*>(QStringLiteral("stockWarehouseSelectorField")); })) << screen();
  ASSERT_TRUE(pickIn(form()->findChild<QWidget*>(QStringLiteral("stockWarehouseSelectorField")), tr(QStringLiteral("Склад бара")).front()))
      << screen();
  ASSERT_TRUE(tapInForm(QStringLiteral("shipmentBusinessUnitBox"))) << screen();
  ASSERT_TRUE(tapFound([&]() -> QWidget* {
    for (QWidget* w : _finger->visible())
      if (w->objectName().startsWith(u"stockChoice_")) return w;
    return nullptr;
  })) << screen();
  ASSERT_TRUE(waitFor([&] { return !form()->form().businessUnitId.isEmpty(); })) << screen();
  ASSERT_TRUE(pickIn(form()->supplierSelector(), QStringLiteral("ООО «Фермер»"))) << screen();
  ASSERT_TRUE(choose(QStringLiteral("shipmentCategoryBox"), QStringLiteral("demo-sc-food"))) << screen();
  // Cabbage far below its 0.44 a gram, potatoes likewise, beetroot at 600.4 a kilogram once the delivery
  // is in: 50.1 % above its 0.40 a gram.
  ASSERT_TRUE(line(0, QStringLiteral("Капуста"), QStringLiteral("3"), QStringLiteral("100"))) << screen();
  ASSERT_TRUE(line(1, QStringLiteral("Картофель"), QStringLiteral("4"), QStringLiteral("100"))) << screen();
  ASSERT_TRUE(line(2, QStringLiteral("Свёкла"), QStringLiteral("0.6246"), QStringLiteral("480.3"))) << screen();
  ASSERT_TRUE(typeIn(form()->deliveryField(), QStringLiteral("250"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form()->confirmButton()->isEnabled(); })) << screen();
  const Json& lines = form()->form().shipmentItems;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["spreadedDeliveryCost"], 75.0);
  EXPECT_EQ(lines[1]["spreadedDeliveryCost"], 100.0);
  EXPECT_EQ(lines[2]["spreadedDeliveryCost"], 75.0);
  EXPECT_EQ(lines[2]["cost"], 600.3768) << "480.30 and 75.00 of the delivery over 0.6246 kg: 0.6004 a gram";
  EXPECT_TRUE(form()->overpricedBox()->isVisible()) << "+50.1 % warns";
  EXPECT_TRUE(form()->underpricedBox()->isVisible());
  form()->formView()->ensureWidgetVisible(form()->lineEditors().front(), 20, 20);
  pumpEvents(_still);
  shot(QStringLiteral("shipment-form-filled"));
  form()->formView()->ensureWidgetVisible(form()->confirmButton(), 20, 20);
  pumpEvents(_still);
  shot(QStringLiteral("shipment-form-warnings"));

  QPointer<ui::ShipmentScanDocumentPage> page(form());
  ASSERT_TRUE(tapIn(form()->confirmButton())) << screen();
  ASSERT_TRUE(waitFor([&] { return page && page->successBanner()->isVisible(); }, 30)) << screen();
  shot(QStringLiteral("shipment-saved"));
  ASSERT_TRUE(waitFor([&] { return !page; }, 10)) << "the page closes";
  const Json cloudNow = shipments();
  ASSERT_EQ(cloudNow["posted"].size(), before + 1) << "one POST";
  const Json& sent = cloudNow["posted"][before];
  EXPECT_EQ(sent["shipment"]["shipmentTotal"], 1000.0) << "without the delivery";
  EXPECT_EQ(sent["shipment"]["shipmentDeliveryCost"], 250.0);
  EXPECT_EQ(sent["shipment"]["shipmentDeliveryIncludedInTotal"], true);
  EXPECT_EQ(sent["shipment"]["documentNumber"], "УПД-501");
  EXPECT_EQ(sent["shipment"]["warehouseId"], "demo-wh-bar");
  EXPECT_EQ(sent["shipment"]["ingredients"].size(), 3u);
  EXPECT_EQ(sent["imageString"], Json());
  EXPECT_TRUE(sent["deviceTimezone"].is_string() && !sent["deviceTimezone"].get<std::string>().empty());
  ASSERT_TRUE(list);
  EXPECT_TRUE(waitFor([&] {
    if (!list || !list->list()) return false;
    for (const auto& s : list->list()->shipments())
      if (s && s->documentNumber == QStringLiteral("УПД-501")) return true;
    return false;
  }, 30)) << "the shipments list is loaded again";
  EXPECT_NE(waitForName(QStringLiteral("RecognitionOperationsPage"), 5), nullptr) << screen();
}

TEST_F(ReceptionTerminal, DISABLED_PhotoAndReceiptRequests) {
  QStringList files;
  for (int i = 1; i <= 3; ++i) {
    QImage page(900, 1200, QImage::Format_RGB32);
    page.fill(QColor::fromHsv(i * 70, 40, 245));
    QPainter p(&page);
    p.setPen(QPen(Qt::black, 6));
    for (int row = 0; row < 12; ++row) p.drawLine(80, 160 + row * 80, 820 - (row % 3) * 120, 160 + row * 80);
    p.end();
    files << _folder.filePath(QStringLiteral("page-%1.jpg").arg(i));
    ASSERT_TRUE(page.save(files.back(), "JPEG"));
  }
  int picked = 0;
  ui::ShipmentScanDocumentPage::setImagePicker([&](QWidget*) { return files.value(picked++); });
  QPointer<ui::ShipmentScanDocumentPage> hub(openHub());
  ASSERT_TRUE(hub) << screen();
  const std::size_t operationsBefore = recognition()["operations"].size();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(tapName(QStringLiteral("shipmentPhotoTile"))) << screen();
    ASSERT_TRUE(waitFor([&] { return hub && hub->photos().size() == std::size_t(i + 1) && !hub->isLoading(); })) << screen();
  }
  pumpEvents(_still);
  shot(QStringLiteral("reception-photos"));
  ASSERT_TRUE(tapName(QStringLiteral("shipmentPhotoThumb_1"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("shipmentPhotoFull"))) << screen();
  pumpEvents(std::chrono::milliseconds(600));
  shot(QStringLiteral("reception-photo-full"));
  ASSERT_TRUE(_finger->tapAt(QPoint(960, 8)));
  ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("shipmentPhotoFull")); }, 5)) << screen();

  // The storage refuses the first PUT: the upload text, the photos kept.
  storage(QStringLiteral("/standIn/putFault"), Json{{"status", 403}});
  ASSERT_TRUE(tapName(QStringLiteral("shipmentSendButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return hub && hub->uploadError() && !hub->isLoading(); }, 30)) << screen();
  EXPECT_TRUE(hub->uploadErrorLabel()->isVisible());
  EXPECT_EQ(hub->photos().size(), 3u);
  EXPECT_TRUE(startRequests().empty());
  pumpEvents(_still);
  shot(QStringLiteral("reception-upload-error"));
  storage(QStringLiteral("/standIn/putFault"), Json{{"clear", true}});

  // The request is made but its answer lost; Send again reuses its id and uploads.
  // Every answer lost, the client's own retries included.
  cloud(QStringLiteral("/standIn/recognitionFault"), Json{{"path", "POST /recognitionOperation"}, {"loseAnswer", true}});
  ASSERT_TRUE(tapName(QStringLiteral("shipmentSendButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !startRequests().empty() && hub && !hub->isLoading(); }, 90)) << screen();
  cloud(QStringLiteral("/standIn/recognitionFault"), Json{{"path", "POST /recognitionOperation"}, {"clear", true}});
  EXPECT_FALSE(hub->uploadError().has_value());
  ASSERT_EQ(hub->photos().size(), 3u) << "an unknown outcome keeps the photos";
  const std::size_t uploadKeys = recognition()["asked"]["GET /recognitionOperationGetUploadKey"].size();
  ASSERT_TRUE(tapName(QStringLiteral("shipmentSendButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return hub && hub->photos().empty() && !hub->isLoading(); }, 60)) << screen();
  const Json state = recognition();
  EXPECT_EQ(state["asked"]["GET /recognitionOperationGetUploadKey"].size(), uploadKeys) << "nothing uploaded again";
  const Json starts = state["asked"]["POST /recognitionOperation"];
  ASSERT_GE(starts.size(), 2u);
  for (const Json& start : starts) EXPECT_EQ(start["technicalId"], starts[0]["technicalId"]);
  ASSERT_EQ(state["operations"].size(), operationsBefore + 1) << "one operation";
  const Json& made = state["operations"].back();
  EXPECT_EQ(made["type"], "DOCUMENT");
  const Json links = made["sourceImageLinks"];
  ASSERT_EQ(links.size(), 3u);
  const std::string id = starts[0]["technicalId"].get<std::string>();
  const Json objects = storage(QStringLiteral("/standIn/objects"))["objects"];
  for (int i = 0; i < 3; ++i) {
    const std::string object = "/demo-recognition/recognitionOperations/" + id + "_" + std::to_string(i + 1) + ".jpg";
    EXPECT_TRUE(links[std::size_t(i)].get<std::string>().ends_with(object)) << links[std::size_t(i)];
    bool stored = false;
    for (const Json& o : objects) stored = stored || (o["path"] == object && o["contentType"] == "image/jpeg");
    EXPECT_TRUE(stored) << object;
  }

  // The QR road: the receipt page reads the code and hands it over.
  ASSERT_TRUE(tapName(QStringLiteral("shipmentQrTile"))) << screen();
  ASSERT_TRUE(waitFor([&] { return _camera && _camera->running(); })) << screen();
  const QImage picture = receiptPicture();
  ASSERT_TRUE(waitFor([&] {
    if (_camera) _camera->push(picture);
    return !_finger->find([](QWidget* w) { return qobject_cast<check_scan::CheckScanPage*>(w) != nullptr; }) &&
           recognition()["asked"]["POST /recognitionOperation"].size() > starts.size();
  }, 30)) << screen();
  ASSERT_TRUE(waitFor([&] { return hub && !hub->isLoading(); })) << screen();
  const Json after = recognition();
  const Json& check = after["asked"]["POST /recognitionOperation"].back();
  EXPECT_EQ(check["type"], "CHECK");
  EXPECT_EQ(check["fnsCheckString"], kReceipt);
  EXPECT_NE(check["technicalId"], starts[0]["technicalId"]);
  EXPECT_EQ(after["operations"].size(), operationsBefore + 2);
  pumpEvents(_still);
  shot(QStringLiteral("reception-after-requests"));
}

constexpr const char* kManual = "ReceptionTerminal.DISABLED_ManualShipment";
constexpr const char* kRequests = "ReceptionTerminal.DISABLED_PhotoAndReceiptRequests";

}  // namespace

TEST(AssembledTerminal, ReceptionManualInRussian) { runInChild(kManual, "ru", "ru_RU.UTF-8", "127.0.0.220"); }
TEST(AssembledTerminal, ReceptionManualInEnglish) { runInChild(kManual, "en", "C.UTF-8", "127.0.0.221"); }
TEST(AssembledTerminal, ReceptionRequestsInRussian) { runInChild(kRequests, "ru", "ru_RU.UTF-8", "127.0.0.222"); }
TEST(AssembledTerminal, ReceptionRequestsInEnglish) { runInChild(kRequests, "en", "C.UTF-8", "127.0.0.150"); }

}  // namespace zelmora::testing
