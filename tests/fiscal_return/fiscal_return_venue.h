#pragma once
// The venue of a fiscal return, as the tests and the kill test's worker set it
// up: the relay box at a loopback port with an ATOL register behind it and a
// Sber terminal on the relay box, one fiscalizing business unit and a cashier.

#include "records/business_unit.h"
#include "records/printer_device.h"
#include "records/staff_member.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace zelmora::fiscal_return::testing {

inline std::shared_ptr<sales::PrinterDevice> returnVenueDevice(const char* id, const char* type) {
  auto d = std::make_shared<sales::PrinterDevice>();
  d->id = QString::fromLatin1(id);
  d->type = QString::fromLatin1(type);
  d->cloudPrefix = QStringLiteral("demo");
  d->organizationId = QStringLiteral("org-1");
  return d;
}

struct ReturnVenueDevices {
  std::shared_ptr<sales::PrinterDevice> trellion;
  std::shared_ptr<sales::PrinterDevice> kkt;
  std::shared_ptr<sales::PrinterDevice> sber;
};

inline ReturnVenueDevices setUpReturnVenue(AppStateModel& state, quint16 relayBoxPort) {
  ReturnVenueDevices d;
  d.trellion = returnVenueDevice("box-1", "TRELLION");
  d.trellion->ipAddress = QStringLiteral("127.0.0.1");
  d.trellion->port = relayBoxPort;
  d.kkt = returnVenueDevice("kkt-1", "ATOL");
  d.kkt->macAddress = QStringLiteral("KKT-1");
  d.kkt->businessUnitId = QStringLiteral("bu-1");
  d.sber = returnVenueDevice("sber-1", "BANK_TERMINAL");
  d.sber->bankTerminalProtocol = QStringLiteral("sber");
  d.sber->communicationThroughTrellion = true;
  d.sber->ipAddress = QStringLiteral("127.0.0.1");
  d.sber->port = 1;
  d.sber->businessUnitId = QStringLiteral("bu-1");
  d.sber->bindedZelmoraTerminals = std::make_shared<Json>(Json::array({Json{{"terminalId", "T-1"}}}));
  state.setDevices({d.trellion, d.kkt, d.sber});

  auto unit = std::make_shared<sales::BusinessUnit>();
  unit->id = QStringLiteral("bu-1");
  unit->name = QStringLiteral("ООО «Ромашка»");
  unit->fiscalization = true;
  state.setBusinessUnits({unit});
  auto staff = std::make_shared<sales::StaffMember>();
  staff->name = QStringLiteral("Анна Кассирова");
  staff->inn = QStringLiteral("771234567890");
  state.setAuthenticatedStaffMember(staff);
  return d;
}

}  // namespace zelmora::fiscal_return::testing
