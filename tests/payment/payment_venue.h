/*
 * Builds the records a payment needs and the checks to be paid with them. setUpVenue writes the
 * terminal's identity and the shifts into the store and hands the other records to the state, so
 * the store must be open before it runs. setVenueDevices is a separate call that replaces the
 * state's device list once the relay box's port is known. venueCheck makes checks that belong to
 * this venue: the records refer to each other only by equal id strings, which is why they all take
 * them from the constants and shiftOf.
 */
#pragma once
// The venue the payment tests pay in, shared by the test binary and its kill
// worker: one organization with two fiscalizing business units, an ATOL
// register of each on the relay box, cash and card tenders, a signed-in
// cashier with an INN and open shifts of both units.

#include "records/business_unit.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/organization.h"
#include "records/payment_method.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/shift.h"
#include "records/staff_member.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace zelmora::payment::testing {

inline const QString venuePrefix = QStringLiteral("demo");
inline const QString venueOrganization = QStringLiteral("org-1");
inline const QString venueTerminal = QStringLiteral("T-1");
inline const QString unit1 = QStringLiteral("bu-1");
inline const QString unit2 = QStringLiteral("bu-2");
inline const QString register1 = QStringLiteral("REG-0001");
inline const QString register2 = QStringLiteral("REG-0002");

// Used both for the stored shifts and for the groups of a check, so a group of "bu-1" names
// "shift-bu-1", which setUpVenue has stored.
inline QString shiftOf(const QString& unit) { return QStringLiteral("shift-") + unit; }

// The common part of every device here. The prefix and organization are those that setUpVenue
// gives the terminal, and the id doubles as the name.
inline std::shared_ptr<sales::PrinterDevice> venueDevice(const QString& id, const QString& type) {
  auto d = std::make_shared<sales::PrinterDevice>();
  d->id = id;
  d->type = type;
  d->name = id;
  d->cloudPrefix = venuePrefix;
  d->organizationId = venueOrganization;
  return d;
}

inline std::shared_ptr<sales::PrinterDevice> venueRelayBox(quint16 port, const QString& id = QStringLiteral("box-1")) {
  auto box = venueDevice(id, QStringLiteral("TRELLION"));
  box->ipAddress = QStringLiteral("127.0.0.1");
  box->port = port;
  return box;
}

// The register gets no IP address or port of its own, only its serial, which also serves as the
// MAC address. The unit id ties it to the groups whose receipts it prints.
inline std::shared_ptr<sales::PrinterDevice> venueRegister(const QString& serial, const QString& unit) {
  auto reg = venueDevice(serial, QStringLiteral("ATOL"));
  reg->macAddress = serial;
  reg->businessUnitId = unit;
  return reg;
}

// A card terminal of unit 1 bound to this terminal (not a Sber one: the sheet's callbacks are all it needs).
inline std::shared_ptr<sales::PrinterDevice> venueCardTerminal() {
  auto terminal = venueDevice(QStringLiteral("card-1"), QStringLiteral("BANK_TERMINAL"));
  terminal->bankTerminalProtocol = QStringLiteral("inpas");
  terminal->businessUnitId = unit1;
  terminal->ipAddress = QStringLiteral("127.0.0.1");
  terminal->port = 1;
  // The binding is a list of objects, here with one entry, and its id equals the "terminalId" that
  // setUpVenue stores.
  terminal->bindedZelmoraTerminals = std::make_shared<Json>(Json::array({Json{{"terminalId", u8(venueTerminal)}}}));
  return terminal;
}

// The parameters are references held across a suspension, so the task must be awaited in the
// expression that creates it, as setUpVenue does. The box is looked up on each call, so nothing is
// kept from a store that was closed and reopened.
inline QCoro::Task<void> putInfo(const QString& key, const QString& value) {
  store::Box* info = store::Store::instance()->box(QString::fromLatin1(store::boxes::cloudInformationBox));
  co_await info->safePut(key, store::Value(value));
}

// Everything but the devices, which need the relay box's port.
inline QCoro::Task<void> setUpVenue(AppStateModel& state) {
  co_await putInfo(QStringLiteral("terminalId"), venueTerminal);
  co_await putInfo(QStringLiteral("terminalOrganization"), venueOrganization);
  co_await putInfo(QStringLiteral("cloudPrefix"), venuePrefix);
  // Reads back the prefix just written, so it has to come after the three puts.
  state.loadCloudPrefixFromStorage();
  auto org = std::make_shared<sales::Organization>();
  org->id = venueOrganization;
  org->cloudPrefix = venuePrefix;
  org->businessUnits = QStringList{unit1, unit2};
  state.setOrganizations({org});
  std::vector<std::shared_ptr<sales::BusinessUnit>> units;
  for (const QString& id : {unit1, unit2}) {
    auto unit = std::make_shared<sales::BusinessUnit>();
    unit->id = id;
    unit->cloudPrefix = venuePrefix;
    unit->name = QStringLiteral("ООО ") + id;
    // venueCheck repeats this INN and the two tax values in its groups; change them in both places
    // to keep checks and units in agreement.
    unit->inn = QStringLiteral("7701000000");
    unit->taxationType = sales::Number(1);
    unit->nds = sales::Number(4);
    unit->fiscalization = true;
    units.push_back(unit);
  }
  state.setBusinessUnits(units);
  std::vector<std::shared_ptr<sales::PaymentMethod>> methods;
  int order = 1;
  for (const char* name : {"cash", "card"}) {
    auto method = std::make_shared<sales::PaymentMethod>();
    method->technicalName = QString::fromLatin1(name);
    method->name = method->technicalName == u"cash" ? QStringLiteral("Наличные") : QStringLiteral("Карта");
    // Cash gets 1 and card 2.
    method->order = sales::Number(order++);
    method->enabled = true;
    method->chooseIcon();
    methods.push_back(method);
  }
  state.setPaymentMethods(methods);
  auto staff = std::make_shared<sales::StaffMember>();
  staff->id = QStringLiteral("staff-1");
  staff->name = QStringLiteral("Кассир Иванова");
  staff->inn = QStringLiteral("500100732259");
  state.setAuthenticatedStaffMember(staff);
  store::Box* shifts = store::Store::instance()->box(QString::fromLatin1(store::boxes::currentShiftsBox));
  qint64 number = 1;
  for (const QString& unit : {unit1, unit2}) {
    sales::Shift shift;
    shift.cloudPrefix = venuePrefix;
    shift.organizationId = venueOrganization;
    shift.shiftTechnicalName = shiftOf(unit);
    shift.businessUnitId = unit;
    // The shifts are numbered 1 and 2 in the order of the units.
    shift.shiftNumber = sales::Number(number++);
    shift.startedDateTime = appClock().now();
    // The key joins organization and shift, for example "org-1_shift-bu-1". A second run of the
    // setup on the same store uses the same two keys instead of adding further shifts.
    co_await shifts->safePut(QString(venueOrganization + u'_' + shift.shiftTechnicalName),
                             store::Value::fromJson(shift.toJson()));
  }
}

// The card terminal is left out unless asked for, so a caller that sets the devices again without
// the flag drops it.
inline void setVenueDevices(AppStateModel& state, quint16 relayPort, bool withCardTerminal = false) {
  std::vector<std::shared_ptr<sales::PrinterDevice>> devices{venueRelayBox(relayPort), venueRegister(register1, unit1),
                                                             venueRegister(register2, unit2)};
  if (withCardTerminal) devices.push_back(venueCardTerminal());
  state.setDevices(devices);
}

// The defaults allow short lists: {15} is one unit at 15.00, {42.25, 4} four units at 42.25.
struct VenueLine {
  double price = 0;
  double quantity = 1;
};
struct VenueGroup {
  qint64 number = 1;
  QString unit;
  std::vector<VenueLine> lines;
};

// An open check of this terminal with its groups and lines, numbered as given.
inline std::shared_ptr<sales::Check> venueCheck(const QString& name, const std::vector<VenueGroup>& groups) {
  auto check = std::make_shared<sales::Check>();
  check->checkTechnicalName = name;
  check->checkHumanName = QStringLiteral("К-") + name;
  check->cloudPrefix = venuePrefix;
  check->organizationId = venueOrganization;
  check->terminalId = venueTerminal;
  check->createdDateTime = appClock().now();
  check->checkOperationNumber = sales::Number(1);
  // Counts through all groups, not within each, so line ids stay unique in the check: two groups
  // of one line each get "u-1" and "u-2".
  int lineNumber = 0;
  // Groups are stored in the order given and not sorted, which lets a test hand them over out of
  // order.
  for (const VenueGroup& g : groups) {
    auto group = std::make_shared<sales::FiscalGroup>();
    group->fiscalGroupNumber = sales::Number(g.number);
    group->businessUnitId = g.unit;
    group->businessUnitInn = QStringLiteral("7701000000");
    group->businessUnitTaxationType = sales::Number(1);
    group->businessUnitNds = sales::Number(4);
    group->shiftTechnicalName = shiftOf(g.unit);
    // An empty map rather than none, so that a test can write a tender into the group without a
    // payment having run.
    group->paymentMethods = sales::TenderMap();
    check->fiscalGroups.push_back(group);
    for (const VenueLine& l : g.lines) {
      auto line = std::make_shared<sales::Product>();
      line->id = QStringLiteral("p-") + QString::number(++lineNumber);
      line->name = QStringLiteral("Блюдо ") + QString::number(lineNumber);
      line->price = sales::Number(l.price);
      // Equal to the price, so the lines carry no discount and a group's total is the sum of price
      // times quantity.
      line->priceWithDiscounts = sales::Number(l.price);
      line->setQuantity(sales::Number(l.quantity));
      // Lines are held by the check, not by the group. This number is what assigns a line to its
      // group and must match the group's own.
      line->fiscalGroupNumber = sales::Number(g.number);
      line->businessUnitId = g.unit;
      line->uniqueIdInCheck = QStringLiteral("u-") + QString::number(lineNumber);
      check->productsOrdered.push_back(line);
    }
  }
  return check;
}

}  // namespace zelmora::payment::testing
