// The assembled terminal's shipment reception in real time: signed in by
// touch as the manager, ПОСТАВКИ → the add button opens the hub "Приём
// поставок"; "Вручную" opens the form, which is filled by taps and the
// on-screen keyboard (number, organization, warehouse, legal entity,
// supplier, category, three lines, a delivery of 250); the save sends one
// shipment to the cloud stand-in, the page thanks and closes, and the
// program is alive at the end.

#include "assembled/assembled_terminal.h"

#include "components/loading_button.h"
#include "components/long_list_selector.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "screens/shipments/shipment_item_widget.h"
#include "screens/shipments/shipment_scan_document_page.h"
#include "screens/shipments/shipments_page.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>
#include <QScrollBar>

namespace zelmora::testing {
namespace {

Json receptionStandInCall(quint16 port, const QByteArray& method, const QString& path, const Json& body = Json()) {
  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  QNetworkReply* reply =
      manager.sendCustomRequest(request, method, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
  reply->ignoreSslErrors();
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const QByteArray answer = reply->readAll();
  reply->deleteLater();
  return Json::parse(answer.toStdString(), nullptr, false);
}

class ReceptionTerminal : public TouchTerminal {
 protected:
  Json shipments() { return receptionStandInCall(_standIns->mobilePort, "GET", QStringLiteral("/standIn/shipments")); }

  bool openShipments() {
    if (!_finger->byName(QStringLiteral("settingsGrid")) && !tapName(QStringLiteral("settingsButton"))) return false;
    auto* grid = qobject_cast<ui::SettingsGrid*>(waitForName(QStringLiteral("settingsGrid")));
    if (!grid) return false;
    ui::SettingsItem* item = nullptr;
    waitFor([&] { return (item = grid->itemNamed(QStringLiteral("ПОСТАВКИ"))) && item->isVisible(); });
    if (!item) return false;
    if (auto* scroll = grid->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(item);
    pumpEvents(std::chrono::milliseconds(400));
    return _finger->tap(item) && waitForName(QStringLiteral("ShipmentsPage")) != nullptr;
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
  bool tapIn(QWidget* w) {
    reveal(w);
    return w && waitFor([&] { return _finger->tap(w); }, 5);
  }
  bool tapInForm(const QString& name) {
    if (!waitFor([&] { return form() && form()->findChild<QWidget*>(name); })) return false;
    return tapIn(form()->findChild<QWidget*>(name));
  }
  // Types on the panel into a field of the form, until the field has the focus.
  bool typeIn(QWidget* field, const QString& text) {
    for (int attempt = 0; attempt < 4 && field; ++attempt) {
      if (!tapIn(field)) return false;
      if (waitUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == field || field->isAncestorOf(focus));
          }, std::chrono::milliseconds(1500))) {
        pumpEvents(std::chrono::milliseconds(500));
        const bool typed = _finger->typeOnKeyboard(text);
        closeKeyboard();
        return typed;
      }
    }
    return false;
  }
  // Picks `name` in the sheet a long-list field opens.
  bool pickIn(QWidget* field, const QString& name) {
    if (!tapIn(field)) return false;
    auto* sheet = qobject_cast<ui::LongIngredientListSelectorModalBodyWidget*>(waitForName(QStringLiteral("longListSelectorSheet")));
    if (!sheet) return false;
    pumpEvents(_still);
    closeKeyboard();
    const QPointer<ui::LongIngredientListSelectorModalBodyWidget> open(sheet);
    const auto shownRow = [&]() -> QWidget* {
      if (!open) return nullptr;
      for (QWidget* r : open->rows())
        for (QLabel* l : r->findChildren<QLabel*>(QStringLiteral("pickerName")))
          if (l->text() == name) {
            if (auto* scroll = open->findChild<QScrollArea*>(QStringLiteral("pickerScroll"))) scroll->verticalScrollBar()->setValue(r->y());
            return l;
          }
      return nullptr;
    };
    for (int attempt = 0; attempt < 3 && open; ++attempt) {
      if (!waitFor([&] { return shownRow() != nullptr; }, 10)) return false;
      pumpEvents(_still);
      QWidget* shown = shownRow();
      if (shown && _finger->tap(shown) && waitUntil([&] { return !open || !open->isVisible(); }, std::chrono::seconds(3)))
        return true;
    }
    return !open || !open->isVisible();
  }
  bool choose(const QString& box, const QString& id) {
    return tapInForm(box) && tapName(QStringLiteral("stockChoice_") + id);
  }
  bool line(int index, const QString& ingredient, const QString& quantity, const QString& cost) {
    if (!tapInForm(QStringLiteral("shipmentAddLineButton"))) return false;
    QWidget* editor = nullptr;
    if (!waitFor([&] { return (editor = form()->findChild<QWidget*>(QStringLiteral("shipmentLine_%1").arg(index))); })) return false;
    if (!pickIn(editor->findChild<QWidget*>(QStringLiteral("shipmentIngredientPicker")), ingredient)) return false;
    if (!waitFor([&] { return editor->findChild<QWidget*>(QStringLiteral("shipmentQuantityField")) != nullptr; })) return false;
    return typeIn(editor->findChild<QWidget*>(QStringLiteral("shipmentQuantityField")), quantity) &&
           typeIn(editor->findChild<QWidget*>(QStringLiteral("shipmentCostField")), cost);
  }
};

TEST_F(ReceptionTerminal, DISABLED_ManualShipment) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(openShipments()) << screen();
  auto* list = qobject_cast<ui::ShipmentsPage*>(waitForName(QStringLiteral("ShipmentsPage")));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(waitFor([&] {
    return AppStateModel::instance()->warehouses().size() >= 3 && !AppStateModel::instance()->shipmentCategories().empty();
  }, 60)) << screen();
  const std::size_t before = shipments()["posted"].size();
  ASSERT_TRUE(tapName(QStringLiteral("stockAddButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("RecognitionOperationsPage"), 10)) << screen();
  shot(QStringLiteral("reception-hub"));
  ASSERT_TRUE(tapName(QStringLiteral("shipmentManualTile"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() != nullptr; })) << screen();

  ASSERT_TRUE(typeIn(form()->documentNumberField(), QStringLiteral("УПД-501"))) << screen();
  ASSERT_TRUE(choose(QStringLiteral("shipmentOrganizationBox"), QStringLiteral("demo-org-1"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form()->findChild<QWidget*>(QStringLiteral("stockWarehouseSelectorField")); })) << screen();
  ASSERT_TRUE(pickIn(form()->findChild<QWidget*>(QStringLiteral("stockWarehouseSelectorField")), QStringLiteral("Склад бара")))
      << screen();
  ASSERT_TRUE(tapInForm(QStringLiteral("shipmentBusinessUnitBox"))) << screen();
  ASSERT_TRUE(waitFor([&] { return _finger->byName(QStringLiteral("stockChoiceSheet")); })) << screen();
  ASSERT_TRUE(waitFor([&] {
    for (QWidget* w : _window->findChildren<QWidget*>())
      if (w->objectName().startsWith(u"stockChoice_") && w->isVisible()) return _finger->tap(w);
    return false;
  })) << screen();
  ASSERT_TRUE(pickIn(form()->supplierSelector(), QStringLiteral("ООО «Фермер»"))) << screen();
  ASSERT_TRUE(choose(QStringLiteral("shipmentCategoryBox"), QStringLiteral("demo-sc-food"))) << screen();
  ASSERT_TRUE(line(0, QStringLiteral("Капуста"), QStringLiteral("3"), QStringLiteral("100"))) << screen();
  ASSERT_TRUE(line(1, QStringLiteral("Картофель"), QStringLiteral("4"), QStringLiteral("100"))) << screen();
  ASSERT_TRUE(line(2, QStringLiteral("Свёкла"), QStringLiteral("3"), QStringLiteral("100"))) << screen();
  ASSERT_TRUE(typeIn(form()->deliveryField(), QStringLiteral("250"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form()->confirmButton()->isEnabled(); })) << screen();
  const Json& lines = form()->form().shipmentItems;
  EXPECT_EQ(lines[0]["spreadedDeliveryCost"], 75.0);
  EXPECT_EQ(lines[1]["spreadedDeliveryCost"], 100.0);
  EXPECT_EQ(lines[2]["spreadedDeliveryCost"], 75.0);
  shot(QStringLiteral("shipment-form-filled"));

  QPointer<ui::ShipmentScanDocumentPage> page(form());
  ASSERT_TRUE(tapIn(form()->confirmButton())) << screen();
  ASSERT_TRUE(waitFor([&] { return page && page->successBanner()->isVisible(); }, 30)) << screen();
  shot(QStringLiteral("shipment-saved"));
  ASSERT_TRUE(waitFor([&] { return !page; }, 10)) << "the page closes";
  const Json cloud = shipments();
  ASSERT_EQ(cloud["posted"].size(), before + 1) << "one POST";
  const Json& sent = cloud["posted"][before];
  EXPECT_EQ(sent["shipment"]["shipmentTotal"], 1000.0);
  EXPECT_EQ(sent["shipment"]["shipmentDeliveryIncludedInTotal"], true);
  EXPECT_EQ(sent["shipment"]["documentNumber"], "УПД-501");
  EXPECT_EQ(sent["imageString"], Json());
  EXPECT_TRUE(sent["deviceTimezone"].is_string());
  pumpEvents(std::chrono::milliseconds(2000));
  EXPECT_NE(waitForName(QStringLiteral("RecognitionOperationsPage"), 5), nullptr) << screen();
}

constexpr const char* kManual = "ReceptionTerminal.DISABLED_ManualShipment";

}  // namespace

TEST(AssembledTerminal, ReceptionInRussian) { runInChild(kManual, "ru", "ru_RU.UTF-8", "127.0.0.131"); }
TEST(AssembledTerminal, ReceptionInEnglish) { runInChild(kManual, "en", "C.UTF-8", "127.0.0.132"); }

}  // namespace zelmora::testing
