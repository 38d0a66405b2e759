#pragma once
// The venue of the reservation kill test, shared by the test binary and its
// worker: the payment venue signed in as a terminal, on Moscow time, a
// cashier with the orders right, six tables and the relay box as its only
// device. The worker's changes, one reservation after the other.

#include "payment/payment_venue.h"

#include "records/guest_table.h"

namespace zelmora::reservations::testing {

inline constexpr int killReservations = 4;

inline QString killTechnicalName(int i) { return QStringLiteral("kill-tn-") + QString::number(i); }
inline QString killTable(int i) { return QStringLiteral("t") + QString::number(i); }
// Odd ones are cancelled after the edit, even ones seated.
inline bool killCancels(int i) { return i % 2 == 1; }
inline constexpr int killEditedGuests = 5;

inline QCoro::Task<void> setUpReservationVenue(AppStateModel& state, quint16 relayPort) {
  using namespace zelmora::payment::testing;
  co_await setUpVenue(state);
  co_await putInfo(QStringLiteral("terminalToken"), QStringLiteral("terminal-token-1"));
  auto org = state.getOrganizationById(venueOrganization)->makeCopy();
  org->timezone = QStringLiteral("Europe/Moscow");
  state.setOrganizations({org});
  auto staff = state.getAuthenticatedStaffMember()->makeCopy();
  staff->accessModules = std::make_shared<Json>(Json{{"orders", true}});
  state.setAuthenticatedStaffMember(staff);
  std::vector<std::shared_ptr<sales::GuestTable>> tables;
  for (int i = 1; i <= 6; ++i) {
    auto t = std::make_shared<sales::GuestTable>();
    t->id = killTable(i);
    t->cloudPrefix = venuePrefix;
    t->name = QString::number(i);
    t->organizationId = venueOrganization;
    tables.push_back(t);
  }
  state.setTables(tables);
  state.setDevices({venueRelayBox(relayPort)});
}

}  // namespace zelmora::reservations::testing
