#pragma once
// The demo venue's organization, business units and devices (a relay box and
// an ATOL register of the first unit that hangs on it) loaded into a
// signed-in state object, with the relay box on a loopback stand-in that
// keeps every queued operation, a kassaAdmin staff member and no open shift.

#include "shifts/shifts_fixture.h"

#include "cloud/demo_venue.h"
#include "records/printer_device.h"
#include "relay_box/register_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "cloud/shift_endpoints.h"
#include "state/shifts/shift_opening_routine.h"

#include <string>
#include <vector>

namespace zelmora::testing {

inline constexpr const char* kDemoRegisterSerial = "00106512345678";

class ShiftOpeningFixture : public ShiftsFixture {
 protected:
  void SetUp() override {
    ShiftsFixture::SetUp();
    ASSERT_NE(relay.start(), 0);
    // Deliveries are refused, so queued operations stay where the test reads them.
    relay.http().on("POST", QStringLiteral("/operation"), standin::HttpAnswer::json("{}", 500));
    standin::relayBoxRegisters(relay).add(QString::fromLatin1(kDemoRegisterSerial), QStringLiteral("ATOL"), 200.0);

    OrganizationList organizations;
    for (const Json& row : standin::demo::rows("organizations")) organizations.push_back(sales::Organization::fromJson(row));
    state->setOrganizations(organizations);
    BusinessUnitList units;
    for (const Json& row : standin::demo::rows("businessUnits")) units.push_back(sales::BusinessUnit::fromJson(row));
    state->setBusinessUnits(units);
    state->setDevices(demoDevices());

    auto staff = std::make_shared<sales::StaffMember>();
    staff->id = QStringLiteral("demo-staff-manager");
    staff->name = QStringLiteral("Мария Управляющая");
    staff->fiscalName = QStringLiteral("Управляющая М.");
    staff->inn = QStringLiteral("500100732259");
    staff->kassaAdmin = true;
    staff->accessModules = std::make_shared<Json>(Json{{"kassa", true}, {"kassaAdmin", true}});
    state->setAuthenticatedStaffMember(staff);
  }

  // The demo devices, the relay box pointed at the stand-in.
  std::vector<std::shared_ptr<sales::PrinterDevice>> demoDevices() {
    std::vector<std::shared_ptr<sales::PrinterDevice>> devices;
    for (const Json& row : standin::demo::rows("devices")) {
      // These tests open the second unit without a register.
      if (row.value("_id", "") == "demo-device-atol-2") continue;
      Json copy = row;
      if (copy.value("type", "") == "TRELLION") copy["port"] = relay.port();
      devices.push_back(sales::PrinterDevice::fromJson(copy, std::nullopt));
    }
    return devices;
  }

  static std::shared_ptr<sales::PrinterDevice> registerRow(const char* serial, const char* unit, const char* org) {
    return sales::PrinterDevice::fromJson(Json{{"type", "ATOL"},
                                               {"macAddress", serial},
                                               {"businessUnitId", unit},
                                               {"organizationId", org}},
                                          std::nullopt);
  }

  // Another organization's relay box `foreign` (started) holds the demo
  // register too and refuses `path`: a request that reaches it fails.
  static void refuseAtForeignRelayBox(standin::RelayBoxStandIn& foreign, const char* path) {
    standin::relayBoxRegisters(foreign).add(QString::fromLatin1(kDemoRegisterSerial), QStringLiteral("ATOL"));
    foreign.http().queue("POST", QString::fromLatin1(path), standin::HttpAnswer::json(R"({"errorString":"чужая"})"));
  }
  static std::shared_ptr<sales::PrinterDevice> foreignRelayBoxRow(const standin::RelayBoxStandIn& foreign) {
    return sales::PrinterDevice::fromJson(
        Json{{"type", "TRELLION"}, {"organizationId", "other-org"}, {"ipAddress", "127.0.0.1"}, {"port", foreign.port()}},
        std::nullopt);
  }

  std::shared_ptr<sales::BusinessUnit> demoUnit(int n) {
    return unit(n == 1 ? standin::demo::businessUnitId1 : standin::demo::businessUnitId2);
  }

  shift_opening::ShiftOpeningResult openWithRegister(std::shared_ptr<sales::BusinessUnit> businessUnit,
                                                     std::optional<sales::Number> cash,
                                                     const fiscal_registers::PrintingChannel* channel = nullptr) {
    auto result = runTask(shift_opening::openShiftWithRegister(*state, std::move(businessUnit), std::move(cash), channel));
    return result ? *result : shift_opening::ShiftOpeningResult{};
  }

  // The register commands the relay box took, as "<path>" or "<path> <amount>".
  std::vector<std::string> registerTraffic() {
    std::vector<std::string> seen;
    for (const auto& c : standin::relayBoxRegisters(relay).commands) {
      std::string entry = c.path.toStdString();
      for (const char* key : {"incomeAmount", "payoutAmount"})
        if (c.body.is_object() && c.body.contains(key)) entry += " " + c.body[key].dump();
      seen.push_back(entry);
    }
    return seen;
  }

  std::vector<PendingOperation> openShiftOperations() {
    pumpEvents();
    std::vector<PendingOperation> found;
    for (auto& op : state->getPendingOperations())
      if (op.type == QLatin1String("OPEN_SHIFT")) found.push_back(op);
    return found;
  }

  standin::RelayBoxStandIn relay;
};

}  // namespace zelmora::testing
