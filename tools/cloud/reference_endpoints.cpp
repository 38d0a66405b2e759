// The demo venue's reference lists: organizations, business units, staff
// (the full list and the terminal's PIN list), roles, payment methods,
// customer-display media and devices, and the cloud information that
// carries their hashes. Every list answers only a demo venue token.

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"

namespace zelmora::standin {

namespace {

using demo::Json;

HttpAnswer unauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }

// The full staff rows without PINs or tokens; the terminal list keeps the PIN.
Json staffRows(bool withPins) {
  Json out = Json::array();
  for (Json row : demo::rows("staffMembers")) {
    if (!withPins) row.erase("terminalCode");
    out.push_back(std::move(row));
  }
  return out;
}

// A list answer: {"statusCode": 200, name: rows}.
HttpHandler listRoute(const char* name, Json (*rows)()) {
  return [name, rows](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
    return jsonAnswer(Json{{"statusCode", 200}, {name, rows()}});
  };
}

template <const char* List>
Json dataRows() {
  return demo::rows(List);
}

constexpr char organizations[] = "organizations";
constexpr char businessUnits[] = "businessUnits";
constexpr char roles[] = "roles";
constexpr char paymentMethods[] = "paymentMethods";
constexpr char translations[] = "translations";

Json allStaff() { return staffRows(false); }

void installReferenceEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  demo::publishCloudInformation(mobileApi);
  mobileApi.route("GET", QStringLiteral("/organization"), listRoute("organizations", &dataRows<organizations>));
  mobileApi.route("GET", QStringLiteral("/businessUnit"), listRoute("businessUnits", &dataRows<businessUnits>));
  mobileApi.route("GET", QStringLiteral("/staff"), listRoute("staffMembers", &allStaff));
  mobileApi.route("GET", QStringLiteral("/role"), listRoute("roles", &dataRows<roles>));
  mobileApi.route("GET", QStringLiteral("/paymentMethod"), listRoute("paymentMethods", &dataRows<paymentMethods>));
  mobileApi.route("GET", QStringLiteral("/translation"), listRoute("translations", &dataRows<translations>));
  mobileApi.route("GET", QStringLiteral("/device"), listRoute("devices", &demo::deviceRows));
  // The PIN list is the terminal's only: a staff session gets none.
  mobileApi.route("GET", QStringLiteral("/staffForTerminal"), [](const HttpRequest& r) {
    if (r.header("Authorization") != QByteArray("Bearer ") + demo::terminalToken) return unauthorized();
    return jsonAnswer(Json{{"statusCode", 200}, {"staffDataForTerminal", demo::terminalStaff()}});
  });
}

const EndpointRegistration referencesRegistration("references", &installReferenceEndpoints);

}  // namespace

}  // namespace zelmora::standin
