#pragma once
// The device-search fixture with a staff member of the devices rights, the
// demo venue's business units and cooking places, the terminal's name, and a
// window with the root navigator where the page, its cards, sheets and
// dialogs show.

#include "device_scan/device_scan_fixture.h"

#include "components/device_item/device_item.h"
#include "components/dialog_manager.h"
#include "components/navigator.h"
#include "components/overlay_host.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "services/references/devices_repository.h"
#include "records/business_unit.h"
#include "records/cooking_place.h"
#include "screens/devices/devices_page.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"
#include "support/signed_in_admin.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace zelmora::testing {

class DevicesPageFixture : public DeviceScanFixture {
 protected:
  using Json = nlohmann::ordered_json;
  void SetUp() override {
    DeviceScanFixture::SetUp();
    put("terminalName", standin::demo::terminalName);
    signInKassaAdmin(*state, Json{{"devices", true}, {"devicesDisable", true}});
    BusinessUnitList units;
    for (const auto& [id, name, inn] : {std::tuple{"bu-1", "ООО «Демо»", "7700000001"}, std::tuple{"bu-2", "ИП Демов", "7700 000 002"},
                                        std::tuple{"bu-3", "ООО «Без ИНН»", ""}}) {
      Json row{{"_id", id}, {"cloudPrefix", "demo"}, {"name", name}};
      if (*inn) row["inn"] = inn;
      units.push_back(sales::BusinessUnit::fromJson(row));
    }
    state->setBusinessUnits(units);
    CookingPlaceList places;
    for (const auto& [id, name] : {std::pair{"cp-kitchen", "Кухня"}, std::pair{"cp-bar", "Бар"}})
      places.push_back(sales::CookingPlace::fromJson(Json{{"_id", id}, {"cloudPrefix", "demo"}, {"name", name}}, QString::fromLatin1(id)));
    state->setCookingPlaces(places);
    std::tie(host, nav) = showNavigatorWindow(window, QSize(1280, 800), [](ui::Navigator* n) { ui::DialogManager::setNavigator(n); });
  }
  void TearDown() override {
    ui::DialogManager::setNavigator(nullptr);
    ui::Navigator::setRootNavigator(nullptr);
    nav = nullptr;
    host = nullptr;
    window.hide();
    pumpEvents(std::chrono::milliseconds(30));
    DeviceScanFixture::TearDown();
  }

  // The top dialog's message, or empty.
  QString dialogMessage() const {
    ui::Route* r = nav ? nav->top() : nullptr;
    if (!r || r->kind() != ui::RouteKind::Dialog || !r->content()) return {};
    auto* l = r->content()->findChild<QLabel*>(QStringLiteral("dialogMessage"));
    return l ? l->text() : QString();
  }
  QWidget* topSheet() const {
    ui::Route* r = nav ? nav->top() : nullptr;
    return r && r->content() && r->content()->findChild<QWidget*>(QStringLiteral("actionSheet")) ? r->content() : nullptr;
  }
  // Taps the entry of the open action sheet with `text`.
  void chooseInSheet(const QString& text) {
    QWidget* sheet = topSheet();
    ASSERT_NE(sheet, nullptr);
    for (QPushButton* b : sheet->findChildren<QPushButton*>()) {
      if (b->text() == text) {
        QTest::mouseClick(b, Qt::LeftButton);
        pumpEvents(std::chrono::milliseconds(400));
        return;
      }
    }
    FAIL() << "no entry " << text.toStdString();
  }
  void click(QPushButton* b) {
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
    pumpEvents(std::chrono::milliseconds(50));
  }
  void shoot(QWidget* w, const QString& name) {
    pumpEvents(std::chrono::milliseconds(300));
    saveScreenshot(w, name);
  }
  // A card alone in the window's navigator.
  ui::DeviceItem* showCard(std::shared_ptr<sales::PrinterDevice> device, std::function<void()> onBound = {},
                           std::function<void()> onUnbound = {}) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    auto* card = new ui::DeviceItem(*state, std::move(device), false, std::move(onBound), std::move(onUnbound));
    card->setFixedWidth(480);
    column->addWidget(card);
    column->addStretch(1);
    nav->setRoot(holder);
    pumpEvents(std::chrono::milliseconds(50));
    return card;
  }
  // Types the name as the keyboard does: the field's text and its change.
  static void type(ui::DeviceItem* card, const QString& name) {
    card->nameText()->setText(name);
    card->setDeviceName(name);
  }
  static std::shared_ptr<sales::PrinterDevice> deviceFrom(const Json& row) {
    const std::optional<QString> id = row.contains("_id") ? std::optional<QString>(QString::fromStdString(row["_id"].get<std::string>())) : std::nullopt;
    return sales::PrinterDevice::fromJson(row, id);
  }

  QWidget window;
  ui::OverlayHost* host = nullptr;
  ui::Navigator* nav = nullptr;
};

}  // namespace zelmora::testing
