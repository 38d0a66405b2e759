#pragma once
// The demo venue with its relay box on a stand-in of the test's own (free
// port, the first unit's ATOL register on it) that keeps the operations it
// receives, the shifts of both units open on request, and an engine context
// whose messenger's other side plays the host.

#include "ui/demo_venue_app_test.h"

#include "engine/binary_messenger.h"
#include "engine/engine_api.h"
#include "engine_bridge.h"
#include "records/shift.h"
#include "relay_box/operation_endpoints.h"
#include "relay_box/register_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "services/store/value.h"
#include "support/screenshot.h"

#include <nlohmann/json.hpp>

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
  engine::Plugin* plugin(const QString&) const override { return nullptr; }
  void reportStartupFailure(const QString&) override {}

  engine::BinaryMessenger hostSide;
  engine::BinaryMessenger appSide;
};

inline constexpr const char* demoRegisterSerial = "00106512345678";
inline constexpr const char* demoSecondRegisterSerial = "00106512345679";  // the second unit's

class DemoVenueRelayBoxTest : public DemoVenueAppTest {
 protected:
  void SetUp() override {
    DemoVenueAppTest::SetUp();
    standin::installRegisteredRelayBoxEndpoints(relay);
    const quint16 port = relay.start();
    ASSERT_NE(port, 0);
    standin::demo::setDevicePort("TRELLION", port);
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
  bool reached(const char* type, std::size_t count = 1) {
    return waitWhileTicking([&] { return received(type).size() >= count; });
  }

  // Open shifts of both demo units, as the shift store keeps them.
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
      zelmora::testing::runVoidTask(
          box(store::boxes::currentShiftsBox)
              .safePut(QString(QString::fromLatin1(demo::organizationId) + u'_' + shift.shiftTechnicalName),
                       store::Value::fromJson(shift.toJson())));
    }
  }

  standin::RelayBoxStandIn relay;
};

}  // namespace zelmora::ui::testing
