// The cloud's loyalty guests and guest grades of the demo venue: suggestions
// by phone digits or name, one guest by card code or phone, creating a guest,
// the hard-guest and blacklist flags, wallet QR codes and the grade list with
// its hash in the cloud information. Guests are kept per stand-in, so that a
// created guest or a changed flag shows in the next answer. Every route
// answers only a demo venue token.

#include "cloud/guest_endpoints.h"

#include "cloud/demo_venue.h"
#include "common/stand_in_data.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace zelmora::standin {

namespace {

using demo::Json;

using GuestCloud = CloudGuests;

// The demo venue's guests: one with bonus points, one with a personal
// discount, graded guests, a blacklisted one and one with a birthday.
Json demoGuests() {
  // Fills in every field with a neutral default, so that each guest below states only what sets it
  // apart. The realId is derived: "demo-guest-1" becomes "client-demo-guest-1", the form of id
  // under which the gift balances are kept.
  auto guest = [](const char* id, const char* phone, const char* name) {
    return Json{{"_id", id},           {"realId", std::string("client-") + id},
                {"phone", phone},      {"name", name},
                {"address", nullptr},  {"blacklist", false},
                {"hardGuest", false},  {"personalDiscount", nullptr},
                {"birthdate", nullptr}, {"freeDelivery", false},
                {"bonus", 0},          {"gross", 0},
                {"barcode", nullptr},  {"gradeId", nullptr}};
  };
  Json irina = guest("demo-guest-1", "+79991112233", "Ирина Смирнова");
  irina["bonus"] = 350;
  irina["gross"] = 12800.5;
  irina["barcode"] = "2000000000015";
  irina["gradeId"] = "demo-grade-silver";
  Json pavel = guest("demo-guest-2", "+79995554433", "Павел Орлов");
  pavel["personalDiscount"] = 10;
  pavel["gross"] = 48200;
  pavel["gradeId"] = "demo-grade-gold";
  Json viktor = guest("demo-guest-3", "+79990001122", "Виктор Чернов");
  viktor["blacklist"] = true;
  viktor["hardGuest"] = true;
  Json elena = guest("demo-guest-4", "+79163334455", "Елена Кузнецова");
  elena["bonus"] = 1200;
  elena["gross"] = 96400;
  elena["birthdate"] = "1990-05-17 00:00:00.000Z";
  elena["freeDelivery"] = true;
  elena["address"] = "ул. Садовая, 12, кв. 4";
  elena["gradeId"] = "demo-grade-platinum";
  return Json::array({irina, pavel, viktor, elena});
}

// The "_id" values have to match the gradeId values in demoGuests(), which refer to them.
Json demoGrades() {
  return Json::array({Json{{"_id", "demo-grade-silver"}, {"name", "Серебряный"}, {"cashback", 3}},
                      Json{{"_id", "demo-grade-gold"}, {"name", "Золотой"}, {"cashback", 5}},
                      Json{{"_id", "demo-grade-platinum"}, {"name", "Платиновый"}, {"cashback", 7.5}}});
}

HttpAnswer guestUnauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }
HttpAnswer guestRefusal(int status, const char* message) {
  return jsonAnswer(Json{{"statusCode", status}, {"message", message}}, status);
}

// Parsing without exceptions makes broken JSON a refusal instead of a throw. Arrays and plain
// values are turned down too, so the routes can search the body by key.
std::optional<Json> guestBody(const HttpRequest& r) {
  Json body = Json::parse(r.body.toStdString(), nullptr, false);
  if (body.is_discarded() || !body.is_object()) return std::nullopt;
  return body;
}

// A missing key, a null and a non-string value all read as an empty string, which the lookups
// below treat as nothing to search for.
std::string guestText(const Json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Lets differently written numbers compare equal: "+7 (999) 111-22-33" and "+79991112233" both
// become "79991112233".
QString guestDigits(const QString& text) {
  QString out;
  for (const QChar c : text)
    if (c.isDigit()) out += c;
  return out;
}

Json* guestBy(Json& guests, const char* key, const std::string& value) {
  // Without this check a request with no barcode would match the first guest whose barcode is
  // null, since both read as empty text.
  if (value.empty()) return nullptr;
  for (Json& g : guests)
    if (guestText(g, key) == value) return &g;
  return nullptr;
}

// Compares all the digits, not a suffix: "9991112233" does not find the guest stored as
// "+79991112233".
Json* guestByPhone(Json& guests, const std::string& phone) {
  const QString wanted = guestDigits(QString::fromStdString(phone));
  if (wanted.isEmpty()) return nullptr;
  for (Json& g : guests)
    if (guestDigits(QString::fromStdString(guestText(g, "phone"))) == wanted) return &g;
  return nullptr;
}

HttpAnswer suggestionsRoute(GuestCloud& cloud, const Json& body) {
  const QString search = QString::fromStdString(guestText(body, "searchText")).trimmed();
  const QString digits = guestDigits(search);
  Json suggestions = Json::array();
  if (!search.isEmpty()) {
    for (const Json& g : cloud.guests) {
      const QString phone = QString::fromStdString(guestText(g, "phone"));
      const QString name = QString::fromStdString(guestText(g, "name"));
      // The three-digit minimum also protects searches by name: they have no digits, and
      // contains() of an empty string is true for every phone. Searching "111" finds
      // "+79991112233", while "99" can match only by name.
      const bool byPhone = digits.size() >= 3 && guestDigits(phone).contains(digits);
      const bool byName = !name.isEmpty() && name.contains(search, Qt::CaseInsensitive);
      if (!byPhone && !byName) continue;
      Json s{{"phone", g["phone"]}};
      // A guest may have been created without a name; the key is then left out of the suggestion.
      // The test also ensures that the key exists, which operator[] on a const object requires.
      if (!name.isEmpty()) s["name"] = g["name"];
      suggestions.push_back(s);
      // The list stops at ten matches, in the order in which the guests are stored.
      if (suggestions.size() == 10) break;
    }
  }
  return jsonAnswer(Json{{"statusCode", 200}, {"suggestions", suggestions}});
}

// The card code is tried first and the phone only when it finds nobody. Finding no one is not an
// error: the answer is still 200, with a null foundGuest.
HttpAnswer findRoute(GuestCloud& cloud, const Json& body) {
  Json* found = guestBy(cloud.guests, "barcode", guestText(body, "barcode"));
  if (!found) found = guestByPhone(cloud.guests, guestText(body, "phone"));
  return jsonAnswer(Json{{"statusCode", 200}, {"foundGuest", found ? *found : Json(nullptr)}});
}

HttpAnswer createRoute(GuestCloud& cloud, const Json& body) {
  const auto it = body.find("guest");
  if (it == body.end() || !it->is_object()) return guestRefusal(400, "guest is required");
  // The guest is stored as sent, apart from the ids set below, so fields the caller omits stay
  // absent and are not given defaults.
  Json guest = *it;
  const std::string phone = guestText(guest, "phone");
  if (guestDigits(QString::fromStdString(phone)).size() < 10) return guestRefusal(400, "A valid phone is required");
  // The match is by digits, so the same number with other spacing or brackets is still refused as
  // a duplicate.
  if (guestByPhone(cloud.guests, phone)) return guestRefusal(409, "A guest with this phone exists");
  const std::string id = "guest-" + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toStdString();
  // Replaces any "_id" the caller sent. A realId that is present and not null is kept; otherwise
  // it is built from the new id, "guest-1a2b3c4d" giving "client-guest-1a2b3c4d".
  guest["_id"] = id;
  if (guest.value("realId", Json(nullptr)).is_null()) guest["realId"] = "client-" + id;
  cloud.guests.push_back(guest);
  return jsonAnswer(Json{{"statusCode", 200}, {"foundGuest", guest}});
}

HttpAnswer flagRoute(GuestCloud& cloud, const Json& body) {
  // Recorded before any check, so flagPosts also holds the posts that are refused below.
  cloud.flagPosts.push_back(body);
  // Each post uses up one scripted refusal: with the counter at 2, the next two posts get 500 and
  // change no flag, and the third is handled normally.
  if (cloud.refuseNextFlags > 0) {
    --cloud.refuseNextFlags;
    return guestRefusal(500, "Internal error");
  }
  // The orders of the guest app name the guest by its `_id`, the loyalty screens by `realId`.
  Json* guest = guestBy(cloud.guests, "realId", guestText(body, "clientId"));
  if (!guest) guest = guestBy(cloud.guests, "_id", guestText(body, "clientId"));
  if (!guest) return guestRefusal(404, "Guest not found");
  bool changed = false;
  // A flag missing from the body keeps its stored value, so one can be changed without sending the
  // other.
  for (const char* flag : {"hardGuest", "blacklist"}) {
    const auto it = body.find(flag);
    if (it == body.end()) continue;
    if (!it->is_boolean()) return guestRefusal(400, "A flag must be a boolean");
    (*guest)[flag] = *it;
    changed = true;
  }
  if (!changed) return guestRefusal(400, "hardGuest or blacklist is required");
  return jsonAnswer(Json{{"statusCode", 200}});
}

HttpAnswer qrCodesRoute(GuestCloud& cloud, const Json& body) {
  const std::string realId = guestText(body, "realId");
  // The guest is looked up only to refuse unknown ids; the links are built from the id in the
  // request.
  if (!guestBy(cloud.guests, "realId", realId)) return guestRefusal(404, "Guest not found");
  return jsonAnswer(Json{{"statusCode", 200},
                         {"qrCodes",
                          {{"apple", "https://127.0.0.1/wallet/apple/" + realId},
                           {"google", "https://127.0.0.1/wallet/google/" + realId}}}});
}

using GuestRoute = HttpAnswer (*)(GuestCloud&, const Json& body);

// Adds the token and body checks in front of a route, token first. Routes get the shared guests by
// reference, so their changes show in later answers.
HttpHandler guestRoute(std::shared_ptr<GuestCloud> cloud, GuestRoute route) {
  return [cloud, route](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return guestUnauthorized();
    const std::optional<Json> body = guestBody(r);
    if (!body) return guestRefusal(400, "Invalid body");
    return route(*cloud, *body);
  };
}

void installGuestEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  // A stand-in at the address of an earlier one starts afresh.
  auto& slot = standInDataSlot<CloudGuests>(mobileApi);
  // A new object is put in the slot instead of clearing the old one, so handlers that still hold
  // the earlier data are not affected.
  slot = std::make_shared<CloudGuests>();
  // The handlers capture this copy of the pointer and so share ownership of the data, whatever the
  // slot is later set to.
  std::shared_ptr<CloudGuests> cloud = slot;
  cloud->guests = demoGuests();
  cloud->grades = demoGrades();
  // A fixed text is enough here, because none of these routes changes the grades.
  demo::setCloudInformationField("latestGradesHash", "grades-demo-1");
  mobileApi.route("GET", QStringLiteral("/grade"), [cloud](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return guestUnauthorized();
    return jsonAnswer(Json{{"statusCode", 200}, {"guestGrades", cloud->grades}});
  });
  mobileApi.route("POST", QStringLiteral("/guestFindSuggestions"), guestRoute(cloud, &suggestionsRoute));
  mobileApi.route("POST", QStringLiteral("/guestFind"), guestRoute(cloud, &findRoute));
  mobileApi.route("PUT", QStringLiteral("/guest"), guestRoute(cloud, &createRoute));
  mobileApi.route("POST", QStringLiteral("/guest"), guestRoute(cloud, &flagRoute));
  mobileApi.route("POST", QStringLiteral("/guestGenerateQrCodes"), guestRoute(cloud, &qrCodesRoute));
}

const EndpointRegistration guestsRegistration("guests", &installGuestEndpoints);

}  // namespace

// Null for an empty or unknown id. The pointer leads into the guests array, so do not keep it
// across the creation of a guest, which may move the rows.
CloudGuests::Json* CloudGuests::byRealId(const std::string& clientId) { return guestBy(guests, "realId", clientId); }

CloudGuests& cloudGuests(CloudStandIn& mobileApi) { return standInData<CloudGuests>(mobileApi); }

}  // namespace zelmora::standin
