// The demo venue's sign-in endpoints: the terminal's cloud sign-in with its
// password, the manager's phone sign-in with an SMS code, and the checks and
// release of the tokens those give. State (released terminal token, codes
// asked for) lives per stand-in pair, so every test starts afresh.

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"

#include <QByteArray>

#include <memory>
#include <set>

namespace zelmora::standin {

namespace {

using demo::Json;

HttpAnswer errorAnswer(const char* code, int status) { return jsonAnswer(Json{{"error", code}}, status); }

// A request body as the terminal sends it: JSON, or its Base64 in "cloud" mode.
Json bodyOf(const HttpRequest& r) {
  QByteArray raw = r.body.trimmed();
  if (!raw.startsWith('{')) raw = QByteArray::fromBase64(raw);
  return Json::parse(raw.toStdString(), nullptr, false);
}

std::string textAt(const Json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

QByteArray bearer(const char* token) { return QByteArray("Bearer ") + token; }

const Json* staffRow(const char* id) {
  for (const Json& row : demo::rows("staffMembers"))
    if (row.value("_id", std::string()) == id) return &row;
  return nullptr;
}

struct SignInState {
  bool terminalTokenReleased = false;
};

void installSignInEndpoints(CloudStandIn& mobileApi, CloudStandIn& publicApi) {
  auto state = std::make_shared<SignInState>();

  const HttpHandler cloudLogin = [state](const HttpRequest& r) {
    const Json body = bodyOf(r);
    if (!body.is_object()) return errorAnswer("BAD_REQUEST", 400);
    const QString prefix = QString::fromStdString(textAt(body, "cloudPrefix")).trimmed();
    const bool display = textAt(body, "terminalPassword") == demo::displayTerminalPassword;
    if (prefix != QLatin1String(demo::cloudPrefix) || (textAt(body, "terminalPassword") != demo::terminalPassword && !display))
      return errorAnswer("ERROR_INVALID_CREDENTIALS_CLOUD_LOGIN", 403);
    state->terminalTokenReleased = false;
    if (display) {
      return jsonAnswer(Json{{"terminalId", demo::displayTerminalId},
                             {"terminalName", demo::displayTerminalName},
                             {"organizationId", demo::organizationId},
                             {"displayMode", true},
                             {"displayModeTerminalId", demo::terminalId},
                             {"terminalToken", demo::displayTerminalToken},
                             {"cloudPrefix", demo::cloudPrefix},
                             {"apiToken", demo::apiToken},
                             {"staffDataForTerminal", Json::array()}});
    }
    return jsonAnswer(Json{{"terminalId", demo::terminalId},
                           {"terminalName", demo::terminalName},
                           {"organizationId", demo::organizationId},
                           {"canEditAvailabilityForAllOrganizations", false},
                           {"canGrabOrdersFromAllOrganizations", false},
                           {"useTableMode", true},
                           {"printPrecheck", true},
                           {"printElectronicQueueNumberOnFiscalCheck", false},
                           {"printProductInformationOnFiscalCheck", false},
                           {"openCashDrawer", true},
                           {"allowWriteoffsWithoutPhoto", false},
                           {"displayMode", false},
                           {"displayModeTerminalId", nullptr},
                           {"terminalToken", demo::terminalToken},
                           {"cloudPrefix", demo::cloudPrefix},
                           {"apiToken", demo::apiToken},
                           {"staffDataForTerminal", demo::terminalStaff()}});
  };

  const HttpHandler sendOtp = [](const HttpRequest& r) {
    const Json body = bodyOf(r);
    if (textAt(body, "phoneNumber") != demo::managerPhone) return errorAnswer("NON_EXISTENT_STAFF", 404);
    return jsonAnswer(Json::object());
  };

  const HttpHandler authorizeOtp = [](const HttpRequest& r) {
    const Json body = bodyOf(r);
    if (textAt(body, "phone") != demo::managerPhone) return errorAnswer("NON_EXISTENT_STAFF", 404);
    if (textAt(body, "smsCode") != demo::managerSmsCode) return errorAnswer("ERROR_INVALID_VERIFICATION_CODE", 400);
    return jsonAnswer(Json{{"staffToken", demo::managerStaffToken}, {"staffCloudPrefixes", Json::array({demo::cloudPrefix})}});
  };

  const HttpHandler verifyPhoneToken = [](const HttpRequest& r) {
    const Json body = bodyOf(r);
    if (textAt(body, "staffToken") != demo::managerStaffToken) return errorAnswer("ERROR_INVALID_TOKEN", 403);
    Json info = Json::object();
    if (const Json* row = staffRow(demo::manager.id)) {
      for (const char* key :
           {"_id", "name", "fiscalName", "roleId", "phoneNumber", "scheduleAdmin", "kassaAdmin", "accessModules"})
        if (row->contains(key)) info[key] = (*row)[key];
    }
    return jsonAnswer(Json{{"staffInfo", info},
                           {"staffToken", demo::managerStaffToken},
                           {"apiToken", demo::apiToken},
                           {"cloudPrefixes", Json::array({demo::cloudPrefix})}});
  };

  const HttpHandler verifyTerminalToken = [state](const HttpRequest& r) {
    const QByteArray authorization = r.header("Authorization");
    if ((authorization != bearer(demo::terminalToken) && authorization != bearer(demo::displayTerminalToken)) ||
        state->terminalTokenReleased)
      return errorAnswer("ERROR_INVALID_TERMINAL_TOKEN", 401);
    return jsonAnswer(Json::object());
  };

  const HttpHandler freeTerminalToken = [state](const HttpRequest& r) {
    if (r.header("Authorization") == bearer(demo::terminalToken)) state->terminalTokenReleased = true;
    return jsonAnswer(Json::object());
  };

  // Both hosts answer: "cloud" accounts sign terminals in on the public API.
  for (CloudStandIn* api : {&mobileApi, &publicApi}) {
    api->route("POST", QStringLiteral("/cloudLogin"), cloudLogin);
    api->route("POST", QStringLiteral("/phoneLoginSendOTP"), sendOtp);
    api->route("POST", QStringLiteral("/phoneLoginAuthorizeOTP"), authorizeOtp);
    api->route("POST", QStringLiteral("/phoneLoginVerifyToken"), verifyPhoneToken);
    api->route("GET", QStringLiteral("/terminalVerifyToken"), verifyTerminalToken);
    api->route("GET", QStringLiteral("/terminalFreeToken"), freeTerminalToken);
  }
}

const EndpointRegistration signinRegistration("signin", &installSignInEndpoints);

}  // namespace

}  // namespace zelmora::standin
