#pragma once
// The demo venue with its relay box on a stand-in of the test's own (free
// port, the first unit's ATOL register on it) that keeps the operations it
// receives, the shifts of both units open on request, and an engine context
// whose messenger's other side plays the host.

#include "ui/demo_venue_app_test.h"

#include "components/long_list_selector.h"
#include "engine/binary_messenger.h"
#include "engine/engine_api.h"
#include "engine_bridge.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/product.h"
#include "records/shift.h"
#include "relay_box/operation_endpoints.h"
#include "relay_box/register_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "relay_box/reservation_endpoints.h"
#include "relay_box/shift_endpoints.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/order_menu/quick_order_menu.h"
#include "screens/orders/guest_table_widget.h"
#include "screens/orders/table_mode_view.h"
#include "services/store/value.h"
#include "support/screenshot.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace zelmora::ui::testing {

// The host's side of the engine: the messenger's other end is the test's.
class DemoHostContext final : public engine::AppContext {
 public:
  DemoHostContext() { engine::BinaryMessenger::connectSides(hostSide, appSide); }
  engine::BinaryMessenger* messenger() override { return &appSide; }
  void setRootView(QWidget*) override {}
  QWidget* rootView() const override { return nullptr; }
  QWidget* view() const override { return nullptr; }
  QStringList arguments() const override { return {}; }
  QString version() const override { return QStringLiteral("17.7.2+581"); }
  QString productName() const override { return QStringLiteral("Zelmora"); }
  engine::Plugin* plugin(const QString& name) const override {
    for (engine::Plugin* p : plugins)
      if (p && p->pluginName() == name) return p;
    return nullptr;
  }
  void reportStartupFailure(const QString&) override {}

  engine::BinaryMessenger hostSide;
  engine::BinaryMessenger appSide;
  // The native plug-ins this host offers (none unless a test gives some).
  std::vector<engine::Plugin*> plugins;
};

inline constexpr const char* demoRegisterSerial = "00106512345678";
inline constexpr const char* demoSecondRegisterSerial = "00106512345679";  // the second unit's

// The relay-box stand-in with its registered endpoints on a free port, the
// demo venue's relay-box row pointing at it (the test sets the port back to 0),
// holding the demo venue's reservations of today as the program does: the
// terminal's reservation store synchronises from it.
inline void startDemoRelayBox(standin::RelayBoxStandIn& relay) {
  standin::installRegisteredRelayBoxEndpoints(relay);
  const quint16 port = relay.start();
  ASSERT_NE(port, 0);
  standin::demo::setDevicePort("TRELLION", port);
  standin::holdDemoVenueReservations(relay);
}

class DemoVenueRelayBoxTest : public DemoVenueAppTest {
 protected:
  void SetUp() override {
    DemoVenueAppTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(startDemoRelayBox(relay));
    standin::relayBoxRegisters(relay).add(QString::fromLatin1(demoRegisterSerial), QStringLiteral("ATOL"));
    standin::relayBoxRegisters(relay).add(QString::fromLatin1(demoSecondRegisterSerial), QStringLiteral("ATOL"));
  }
  void TearDown() override {
    DemoVenueAppTest::TearDown();
    standin::demo::setDevicePort("TRELLION", 0);
  }

  void settle() {
    zelmora::testing::pumpEvents(std::chrono::milliseconds(10));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    zelmora::testing::pumpEvents();
  }
  void shot(const char* name) { zelmora::testing::saveScreenshot(window.get(), QString::fromLatin1(name)); }

  // The operations of that type the relay box took, in arrival order.
  std::vector<Json> received(const char* type) {
    std::vector<Json> found;
    if (auto receiver = standin::relayBoxOperations(relay))
      for (const Json& op : receiver->received)
        if (op.value("type", std::string()) == type) found.push_back(op);
    return found;
  }
  // An operation leaves once the queue has written it to disk, which under heavy writing comes late
  // in real time while a count of clock steps runs out: the bound is real time.
  bool reached(const char* type, std::size_t count = 1) {
    return waitWhileTickingUpTo([&] { return received(type).size() >= count; });
  }

  // Open shifts of both demo units, as the shift store keeps them and the relay box knows them: the
  // terminal's small pass (every 2.5 s on the clock) takes the relay box's list and drops a shift
  // missing from it, and a slow machine's waits move the clock past that pass.
  void storeOpenShifts() {
    namespace demo = standin::demo;
    qint64 number = 1;
    for (const char* unit : {demo::businessUnitId1, demo::businessUnitId2}) {
      sales::Shift shift;
      shift.cloudPrefix = QString::fromLatin1(demo::cloudPrefix);
      shift.organizationId = QString::fromLatin1(demo::organizationId);
      shift.shiftTechnicalName = QStringLiteral("demo-shift-") + QString::fromLatin1(unit);
      shift.businessUnitId = QString::fromLatin1(unit);
      shift.shiftNumber = sales::Number(number++);
      shift.startedDateTime = appClock().now();
      standin::relayBoxShifts(relay).putShift(shift.toJson());
      zelmora::testing::runVoidTask(
          box(store::boxes::currentShiftsBox)
              .safePut(QString(QString::fromLatin1(demo::organizationId) + u'_' + shift.shiftTechnicalName),
                       store::Value::fromJson(shift.toJson())));
    }
  }

  // Signs in as the manager with both shifts open, opens the till and, once
  // `ready` holds (what the test needs of the menu has loaded), a new check.
  SpotOrdersPage* openTillWithNewCheck(const std::function<bool()>& ready, QSize size = {1280, 800}) {
    storeOpenShifts();
    signInAt(standin::demo::manager.pin, size);
    if (HasFatalFailure()) return nullptr;
    SpotOrdersPage* till = openTill();
    if (!till) return nullptr;
    // The lists come once the first pass has done its own work (its store writes among it), which a
    // loaded machine does late in real time while a count of clock steps runs out.
    if (!waitWhileTickingUpTo(ready)) {
      ADD_FAILURE() << "the menu did not load";
      return nullptr;
    }
    // The organization and its units come by jobs of the same pass, on a slow machine after the menu.
    if (!waitWhileTickingUpTo([&] { return !state->getCheckCreationIssue(); })) {
      ADD_FAILURE() << "a check cannot be made: " << int(*state->getCheckCreationIssue());
      return nullptr;
    }
    auto created = zelmora::testing::runTask(state->createNewCheck());
    if (!created || !*created) {
      ADD_FAILURE() << "no new check";
      return nullptr;
    }
    return till;
  }
  // The till's quick-order menu once the till has left its floor plan.
  QuickOrderMenu* menuOf(SpotOrdersPage* till) {
    waitWhileTicking([&] { return !till->showsTableMode(); });
    settle();
    return till->quickOrderMenu();
  }

  // Taps the demo venue's table 1 once the till's plan shows it; answers the check editor it opens.
  CurrentCheckWidget* openTableOne(SpotOrdersPage* till) {
    const QString table = QStringLiteral("demo-table-1");
    if (!waitWhileTickingUpTo([&] { return till->showsTableMode() && till->tableMode() && till->tableMode()->tile(table); })) {
      ADD_FAILURE() << "the plan shows no table 1";
      return nullptr;
    }
    GuestTableWidget* tile = till->tableMode()->tile(table);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->tableRect().center().toPoint());
    if (!waitWhileTickingUpTo([&] { return !till->showsTableMode() && till->checkEditor(); })) return nullptr;
    return till->checkEditor();
  }

  // Searches the open long list for `text` and picks the first row found; false when none is.
  bool chooseFirstFound(LongIngredientListSelectorModalBodyWidget* list, const QString& text) {
    report(list->searchField(), text);
    settle();
    if (list->rows().isEmpty()) return false;
    list->chooseRow(0);
    advance(400, 50);
    return true;
  }

  // Gives `line` the current check's fiscal group of its unit (the first
  // group when none is of its unit), as the menu does.
  void putInUnitGroup(sales::Product& line) {
    const auto check = state->getCurrentCheck();
    ASSERT_TRUE(check);
    ASSERT_FALSE(check->fiscalGroups.empty());
    auto group = check->fiscalGroups[0];
    for (const auto& g : check->fiscalGroups)
      if (line.businessUnitId && g->businessUnitId == line.businessUnitId) group = g;
    line.fiscalGroupNumber = group->fiscalGroupNumber;
    line.businessUnitId = group->businessUnitId;
  }

  standin::RelayBoxStandIn relay;
};

}  // namespace zelmora::ui::testing
