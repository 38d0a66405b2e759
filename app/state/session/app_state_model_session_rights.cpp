// Staff rights from the signed-in member's access modules, and the nine bottom tabs.

#include "state/app_state_model.h"
#include "records/organization.h"
#include "state/session/app_state_model_session.h"
#include "records/cloud_information.h"

#include <nlohmann/json.hpp>

namespace zelmora {

// Turns the signed-in member's access modules into yes or no rights, and builds the bottom tabs
// from those rights, the stored tokens and the organization's settings. Each simple right is one
// staffAccess call with a module name, so that text must match the name used in the access data.
// buildNavigationItems produces the full list, and setNavigationItems filters it and keeps the
// selected tab. The tab index refers to the filtered list, so both must change together. Badge
// counters have to be set before the tabs are rebuilt, because the build reads them.
bool AppStateSession::staffIsCourier() const { return staffAccess("courier"); }
bool AppStateSession::staffHasAccessToOnlineOrders() const { return staffAccess("orders"); }
bool AppStateSession::staffHasAccessToFinance() const { return staffAccess("finance"); }
bool AppStateSession::staffHasAccessToShiftFinance() const { return staffAccess("shiftFinance"); }
bool AppStateSession::staffHasAccessToKassa() const { return staffAccess("kassa"); }
bool AppStateSession::staffHasAccessToChecks() const { return staffAccess("checks"); }
bool AppStateSession::staffHasAccessToTimingControl() const { return staffAccess("timingControl"); }
bool AppStateSession::staffHasAccessToKassaAdmin() const { return staffAccess("kassaAdmin"); }
bool AppStateSession::staffHasAccessToKassaDangerous() const { return staffAccess("kassaDangerous"); }
bool AppStateSession::staffHasAccessToCheckRemoval() const { return staffAccess("checksRemoval"); }
bool AppStateSession::staffHasAccessToOrdersActions() const { return staffAccess("mainOrdersActions"); }
bool AppStateSession::staffHasAccessToCourierActions() const { return staffAccess("courierActions"); }
bool AppStateSession::staffHasAccessToCourierAssign() const { return staffAccess("courierAssign"); }
bool AppStateSession::staffHasAccessToCourierSelfAssign() const { return staffAccess("courierSelfAssign"); }
bool AppStateSession::staffHasAccessToDisableDevices() const { return staffAccess("devicesDisable"); }
bool AppStateSession::staffHasAccessToDevices() const { return staffAccess("devices"); }
bool AppStateSession::staffHasAccessToCloudExit() const { return staffAccess("cloudExit"); }
// This right alone also opens the taps in staffCanUseTaps, unless the member is a courier.
bool AppStateSession::staffHasAccessToEgais() const { return staffAccess("egais"); }
bool AppStateSession::staffHasAccessToWriteoffs() const { return staffAccess("writeoffs"); }
bool AppStateSession::staffHasAccessToLeftovers() const { return staffAccess("leftovers"); }
bool AppStateSession::staffHasAccessToShipments() const { return staffAccess("shipments"); }
bool AppStateSession::staffHasAccessToRealizations() const { return staffAccess("realizations"); }
bool AppStateSession::staffHasAccessToTransfers() const { return staffAccess("transfers"); }
bool AppStateSession::staffHasAccessToProduction() const { return staffAccess("production"); }
bool AppStateSession::staffHasAccessToChecklists() const { return staffAccess("checklists"); }
bool AppStateSession::staffHasAccessToSchedule() const { return staffAccess("schedule"); }
bool AppStateSession::staffHasAccessToMenuRegistration() const { return staffAccess("menuRegistration"); }
bool AppStateSession::staffHasAccessToShipmentsFinance() const { return staffAccess("shipmentsFinance"); }
bool AppStateSession::staffHasAccessToTransfersFinance() const { return staffAccess("transfersFinance"); }
bool AppStateSession::staffHasAccessToProductionFinance() const { return staffAccess("productionFinance"); }
bool AppStateSession::staffHasAccessToRealizationsFinance() const { return staffAccess("realizationsFinance"); }

bool AppStateSession::staffHasAccessToReservations() const {
  // Not an access module: it takes a signed-in member and at least one organization with
  // reservations switched on.
  return _authenticatedStaffMember && _anyOrganizationHasReservations();
}

std::vector<NavigationItem> AppStateSession::buildNavigationItems() const {
  // Only the presence of a token is tested here. Both can be present at once, and many tabs accept
  // either a terminal or a staff member with the right.
  const bool terminal = getTerminalToken().has_value();
  const bool staff = getStaffToken().has_value();
  // The organization is looked up only on a device with a terminal token.
  const bool orgTiming = terminal && _terminalOrganizationFlag(TerminalOrganizationFlag::TimingControl);
  const bool orgReservations =
      terminal && _terminalOrganizationFlag(TerminalOrganizationFlag::ReservationsEnabled);
  const bool courier = staffIsCourier();
  const bool onlineOrders = staffHasAccessToOnlineOrders();
  const bool checks = staffHasAccessToChecks();

  // The list has nine places in a fixed order, disabled tabs included. Filtering happens later, in
  // setNavigationItems.
  std::vector<NavigationItem> items(9);
  // The badge is a mark and not a count: 1 if there are new orders for today, tomorrow or later,
  // however many there are.
  items[0] = {QStringLiteral("Заказы"),
              terminal || (staff && onlineOrders),
              (newOrdersToday || newOrdersTomorrow || newOrdersLater) ? 1 : 0,
              0,
              false,
              NavigationIcon::PhoneUpright};
  items[1] = {QStringLiteral("Продажи"),    staff && staffHasAccessToFinance(), 0, 0, false,
              NavigationIcon::GraphInCircle};
  // Shown for a terminal whose organization uses timing control, or for a staff member holding
  // both the checks and the timing right. The first number is held at zero or above, while the
  // second passes the counter on as it is.
  items[2] = {QStringLiteral("Раздача"),
              orgTiming || (staff && checks && staffHasAccessToTimingControl()),
              overdueKitchenLineCount > 0 ? overdueKitchenLineCount : 0,
              overdueKitchenLineCount,
              false,
              NavigationIcon::RoomServiceOutlined};
  // The orders right is required in both cases, and couriers are always left out. A terminal
  // relies on its own organization's setting; a staff member needs any organization with
  // reservations.
  const bool reservations = !courier && onlineOrders && (orgReservations || (staff && staffHasAccessToReservations()));
  items[3] = {QStringLiteral("Брони"), reservations,
              reservationsBadgeCount,  reservationsBadgeCount,
              reservationsBadgeUrgent, NavigationIcon::Calendar};
  // Needs both a terminal token and the cash desk right, so a staff token without a terminal does
  // not show this tab.
  items[4] = {
      QStringLiteral("Касса"), terminal && staffHasAccessToKassa(), 0, 0, false, NavigationIcon::PointOfSaleOutlined};
  items[5] = {QStringLiteral("Чеки"), terminal || (staff && checks), 0, 0, false, NavigationIcon::Document};
  items[6] = {QStringLiteral("Финансы"),         staff && staffHasAccessToShiftFinance(), 0, 0, false,
              NavigationIcon::RoubleCoinInCircle};
  // This tab and the next exclude each other by the courier right, so exactly one of them is
  // enabled and the filtered list is never empty after a rebuild.
  items[7] = {QStringLiteral("Наличие"), !courier, 0, 0, false, NavigationIcon::Box};
  items[8] = {QStringLiteral("Доставки"), courier, 0, 0, false, NavigationIcon::GraphInCircle};
  return items;
}

bool AppStateSession::setNavigationItems() {
  std::optional<QString> selectedName;
  // The selected tab is remembered by name, since its position may shift. The range test is needed
  // because the list may be empty and setCurrentTabIndex accepts any number.
  if (_currentTabIndex >= 0 && std::size_t(_currentTabIndex) < _navigationItemsFiltered.size()) {
    selectedName = _navigationItemsFiltered[std::size_t(_currentTabIndex)].name;
  }
  // Copied before the rebuild, because the return value compares the old state with the new.
  const std::vector<NavigationItem> before = _navigationItemsFiltered;
  const int indexBefore = _currentTabIndex;
  _navigationItems = buildNavigationItems();
  _navigationItemsFiltered.clear();
  for (const NavigationItem& item : _navigationItems) {
    if (item.enabled) _navigationItemsFiltered.push_back(item);
  }
  if (selectedName) {
    // Zero is the fallback if the selected tab is gone. Otherwise the index follows the name: with
    // "Заказы", "Чеки", "Наличие" and index 2, the arrival of "Касса" before "Чеки" moves the
    // index to 3.
    _currentTabIndex = 0;
    for (std::size_t i = 0; i < _navigationItemsFiltered.size(); ++i) {
      if (_navigationItemsFiltered[i].name == *selectedName) {
        _currentTabIndex = int(i);
        break;
      }
    }
  }
  // Tells the caller whether anything changed; this method sends no notification itself.
  return _navigationItemsFiltered != before || _currentTabIndex != indexBefore;
}

// Clears the list and the index together, so no index is left pointing into an old list. Listeners
// are not notified.
void AppStateSession::resetNavigationItems() {
  _navigationItems.clear();
  _navigationItemsFiltered.clear();
  _currentTabIndex = 0;
}

void AppStateSession::setCurrentTabIndex(int index) {
  _currentTabIndex = index;
  self().notify(area::session);
}

void AppStateSession::setWarehouseNotificationsFromCloudInfo(const CloudInformation& info) {
  const int transfers = int(info.transfersNotificationsAmount.value_or(0));
  const int realizations = int(info.realizationsNotificationsAmount.value_or(0));
  // A badge that today's reservations gave keeps their figures: the record's would blink it away on
  // every full pass, until the load of the same pass counted them again.
  const int reservations =
      reservationsCountFromToday ? reservationsBadgeCount : int(info.reservationsNotificationsAmount.value_or(0));
  // Count and urgency have separate flags, so one may come from today's reservations while the
  // other is taken from the record.
  const bool urgent =
      reservationsUrgencyFromToday ? reservationsBadgeUrgent : info.hasReservationsWithoutCheckToday.value_or(false);
  // Repeated passes with equal figures stop here, without a rebuild or a notification.
  if (transfers == transfersNotificationCount && realizations == realizationsNotificationCount &&
      reservations == reservationsBadgeCount && urgent == reservationsBadgeUrgent) {
    return;
  }
  transfersNotificationCount = transfers;
  realizationsNotificationCount = realizations;
  reservationsBadgeCount = reservations;
  reservationsBadgeUrgent = urgent;
  // Runs after the counters are stored, since the reservations tab reads them. Its result is not
  // needed: the warehouse counters are not part of the tabs, so listeners are notified in any
  // case.
  setNavigationItems();
  self().notify(area::session);
}

bool AppStateSession::_terminalOrganizationFlag(TerminalOrganizationFlag flag) const {
  const std::optional<QString> id = getTerminalOrganization();
  // Every missing link, be it the id, the organization or the setting itself, counts as switched
  // off.
  if (!id) return false;
  const std::shared_ptr<sales::Organization> org = self().getOrganizationById(*id);
  if (!org) return false;
  // The reference points into the organization, which the local shared pointer keeps alive until
  // the return. Any flag other than TimingControl reads the reservations setting.
  const std::optional<bool>& value =
      flag == TerminalOrganizationFlag::TimingControl ? org->timingControl : org->reservationsEnabled;
  return value.value_or(false);
}

bool AppStateSession::_anyOrganizationHasReservations() const {
  for (const auto& org : self().organizations()) {
    // Null entries are skipped, an unset value counts as no, and the first match ends the search.
    if (org && org->reservationsEnabled.value_or(false)) return true;
  }
  return false;
}

}  // namespace zelmora
