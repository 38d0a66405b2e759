#pragma once
// The demo venue of the cloud stand-in: one cloud, one terminal, two
// organizations (the terminal's with two business units, a bar without any), staff with roles and PINs, payment
// methods, devices and customer-display media. The constants are what the
// stand-in's endpoints accept and what tests and the README sign in with.
// The rows themselves live in data/references.json.

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <cstdlib>
#include <cstring>

namespace zelmora::standin {
class CloudStandIn;
}

namespace zelmora::standin::demo {

using Json = nlohmann::ordered_json;

// Cloud and terminal. With ZELMORA_STANDIN_CLOUD_PREFIX=zm2 the same venue is
// served as the maker's demo cloud "zm2", whose taps connect demo kegs.
inline const char* standInCloudPrefix() {
  const char* asked = std::getenv("ZELMORA_STANDIN_CLOUD_PREFIX");
  return asked && std::strcmp(asked, "zm2") == 0 ? "zm2" : "demo";
}
inline const char* const cloudPrefix = standInCloudPrefix();
inline constexpr const char* terminalPassword = "demo-terminal-2468";
inline constexpr const char* terminalToken = "demo-terminal-token-7f3a91c2e4b5";
inline constexpr const char* terminalId = "demo-terminal-1";
inline constexpr const char* terminalName = "Касса 1";
inline constexpr const char* organizationId = "demo-org-1";
inline constexpr const char* organizationName = "Демо-кафе";
inline constexpr const char* secondOrganizationId = "demo-org-2";
inline constexpr const char* businessUnitId1 = "demo-bu-1";
inline constexpr const char* businessUnitId2 = "demo-bu-2";
inline constexpr const char* apiToken = "demo-api-token-0c8d";

// The customer display of the venue: a terminal of its own in display mode,
// mirroring the cashier terminal above.
inline constexpr const char* displayTerminalPassword = "demo-display-1357";
inline constexpr const char* displayTerminalToken = "demo-display-token-4c19e7a2";
inline constexpr const char* displayTerminalId = "demo-display-1";
inline constexpr const char* displayTerminalName = "Экран покупателя";

// Roles.
inline constexpr const char* managerRoleId = "demo-role-manager";
inline constexpr const char* cashierRoleId = "demo-role-cashier";
inline constexpr const char* waiterRoleId = "demo-role-waiter";
inline constexpr const char* courierRoleId = "demo-role-courier";

// Staff members with their terminal PINs.
struct StaffLogin {
  const char* id;
  const char* name;
  const char* roleId;
  const char* pin;
};
inline constexpr StaffLogin manager{"demo-staff-manager", "Мария Управляющая", managerRoleId, "9999"};
inline constexpr StaffLogin cashier{"demo-staff-cashier", "Анна Кассир", cashierRoleId, "1111"};
inline constexpr StaffLogin waiter{"demo-staff-waiter", "Олег Официант", waiterRoleId, "2222"};
inline constexpr StaffLogin courier{"demo-staff-courier", "Игорь Курьер", courierRoleId, "3333"};

// Phone sign-in of the manager (a staff session).
inline constexpr const char* managerPhone = "+79990000001";
inline constexpr const char* managerSmsCode = "246813";
inline constexpr const char* managerStaffToken = "demo-staff-token-5b21d9a0";
// The courier's own phone, signed in by phone (a staff session).
inline constexpr const char* courierStaffToken = "demo-staff-token-courier-7e40c1";

// The reference rows of the venue (data/references.json), by list name:
// "organizations", "businessUnits", "staffMembers" (with "terminalCode"),
// "roles", "paymentMethods", "translations", "devices", "halls", "tables";
// and "hashes", the
// latest hash of each list as /cloudInformation gives it.
const Json& references();
// Another file of data/ as read (an empty object when it cannot be read).
Json readDataFile(const char* fileName);
// `minutesAgo` before `now`, in seconds, squeezed alike with the other rows (the oldest
// `oldestMinutes` ago) into the device's day of `now`: a day's list just after midnight
// still holds them all, in the same order.
qint64 secondsAgoWithinDay(qint64 minutesAgo, qint64 oldestMinutes, const QDateTime& now);
const Json& rows(const char* listName);
QString latestHash(const char* cloudInformationField);
// The staff rows with their PINs, as the terminal's PIN list.
Json terminalStaff();
// The device rows as GET /device gives them. A test that runs its own
// relay-box or printer stand-in on a free port points the rows of that
// device type there (0 restores the program's fixed port).
// The venue's device rows, then the devices bound through POST /device (a row of the same
// "_id" replaced in place, those unbound through DELETE /device left out).
Json deviceRows();
// The registry of bound devices: a device saved (its "_id" given, or one made up; the venue's
// cloud prefix and organization when it names none) and answered as stored; removed by "_id", else by MAC address, else by address and port.
Json registerDevice(Json device);
bool unregisterDevice(const Json& device);
void clearDeviceRegistry();
void setDevicePort(const std::string& type, int port);

// The cloud information of the demo terminal: identity, switches and the
// latest hash of every list. Each area adds the hashes of its own lists with
// setCloudInformationField, before or after the endpoints are installed; the
// stand-ins that publish it are updated at once.
Json cloudInformation();
void setCloudInformationField(const std::string& key, Json value);
// Makes `mobileApi` answer GET /cloudInformation with cloudInformation().
void publishCloudInformation(CloudStandIn& mobileApi);

// The venue's organization accepts online orders automatically (the data
// file has it off), and its kitchen also gets an ATOL register behind the
// relay box; the list hashes change so that terminals load both lists again.
// The program turns it on with ZELMORA_ACCEPT_ORDERS_AUTOMATICALLY=1.
void setAcceptOrdersAutomatically(bool on);
bool acceptsOrdersAutomatically();

// True when `authorization` carries one of the demo venue's tokens.
bool isDemoAuthorization(const QByteArray& authorization);

}  // namespace zelmora::standin::demo
