// The relay box's local check store: manifest, batch, whole list, the active
// check of a terminal and the current-check mark.

#include "relay_box/check_endpoints.h"

#include "common/stand_in_data.h"

#include <map>
#include <memory>
#include <set>

namespace zelmora::standin {

namespace {

using Json = RelayBoxChecks::Json;

// A value that is missing or not a string gives a null QString, which compares equal to an empty
// one.
QString text(const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }

// Both fields must match. A check without a cloudPrefix therefore matches a request that leaves
// cloudPrefix out, because both sides read as empty.
bool inScope(const Json& check, const QString& cloudPrefix, const QString& organizationId) {
  return text(check.value("cloudPrefix", Json())) == cloudPrefix &&
         text(check.value("organizationId", Json())) == organizationId;
}

// Common start of the manifest and batch replies. `checks` is an array from the outset, so an
// empty result is sent as [] and not as null.
Json validReply(bool busy) {
  return Json{{"statusCode", 200}, {"protocolVersion", 1}, {"doNotSyncAtAll", busy}, {"checks", Json::array()}};
}

void install(RelayBoxStandIn& box) {
  auto store = std::make_shared<RelayBoxChecks>();
  standInDataSlot<RelayBoxChecks>(box) = store;
  HttpStandIn& http = box.http();

  http.on("GET", QStringLiteral("/localChecksManifest"), [store](const HttpRequest& r) {
    // Checked ahead of the busy switch: a box without manifest support answers 405 even while
    // busy.
    if (!store->manifestSupported) return jsonAnswer(Json{{"error", "NOT_SUPPORTED"}}, 405);
    Json reply = validReply(store->busy);
    reply["batchLimit"] = store->batchLimit;
    // A busy reply still carries batchLimit, with `checks` left empty.
    if (store->busy) return jsonAnswer(reply);
    const QString prefix = r.query.queryItemValue(QStringLiteral("cloudPrefix"));
    const QString org = r.query.queryItemValue(QStringLiteral("organizationId"));
    for (const Json& c : store->checks) {
      if (!inScope(c, prefix, org)) continue;
      reply["checks"].push_back(Json{{"checkTechnicalName", c.value("checkTechnicalName", Json())},
                                     {"checkOperationNumber", c.value("checkOperationNumber", Json())},
                                     {"makeUntilDateTime", c.value("makeUntilDateTime", Json())}});
    }
    return jsonAnswer(reply);
  });

  http.on("POST", QStringLiteral("/localChecksBatch"), [store](const HttpRequest& r) {
    // With exceptions off, malformed JSON gives a discarded value. That is not an object, so it
    // ends in the 400 below.
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("checkTechnicalNames") || !body["checkTechnicalNames"].is_array()) {
      return jsonAnswer(Json{{"error", "BAD_REQUEST"}}, 400);
    }
    Json reply = validReply(store->busy);
    // Both lists are created before the busy return, so their keys are present in every 200 reply.
    reply["missingCheckTechnicalNames"] = Json::array();
    reply["remainingCheckTechnicalNames"] = Json::array();
    if (store->busy) return jsonAnswer(reply);
    const QString prefix = text(body.value("cloudPrefix", Json()));
    const QString org = text(body.value("organizationId", Json()));
    int sent = 0;
    for (const Json& nameJson : body["checkTechnicalNames"]) {
      const QString name = text(nameJson);
      const Json* c = store->find(name);
      // A check of another organization is reported exactly like an unknown one.
      if (!c || !inScope(*c, prefix, org)) {
        reply["missingCheckTechnicalNames"].push_back(nameJson);
      } else if (sent >= store->batchLimit) {
        // The limit counts only checks that were found. With batchLimit 2 and names A, X, B, C,
        // where X is unknown, A and B are sent, X is missing and C remains to be asked for again.
        reply["remainingCheckTechnicalNames"].push_back(nameJson);
      } else {
        reply["checks"].push_back(*c);
        ++sent;
      }
    }
    return jsonAnswer(reply);
  });

  http.on("GET", QStringLiteral("/localChecks"), [store](const HttpRequest& r) {
    // Unlike validReply, this answer has no protocolVersion.
    Json reply{{"statusCode", 200}, {"doNotSyncAtAll", store->busy}, {"checks", Json::array()}};
    if (store->busy) return jsonAnswer(reply);
    const QString prefix = r.query.queryItemValue(QStringLiteral("cloudPrefix"));
    const QString org = r.query.queryItemValue(QStringLiteral("organizationId"));
    for (const Json& c : store->checks) {
      if (inScope(c, prefix, org)) reply["checks"].push_back(c);
    }
    return jsonAnswer(reply);
  });

  http.on("GET", QStringLiteral("/localCheckActiveForTerminal"), [store](const HttpRequest& r) {
    const QString terminalId = r.query.queryItemValue(QStringLiteral("terminalId"));
    const auto it = store->activeCheckByTerminal.find(terminalId);
    // A terminal without an active check gets null under the key, still with success true.
    return jsonAnswer(Json{{"success", true},
                           {"activeCheck", it == store->activeCheckByTerminal.end() ? Json() : it->second}});
  });

  http.on("POST", QStringLiteral("/localCheckMarkAsCurrent"), [store](const HttpRequest& r) {
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    if (!body.is_object()) return jsonAnswer(Json{{"error", "BAD_REQUEST"}}, 400);
    const QString terminalId = text(body.value("terminalId", Json()));
    // Kept as JSON and not as text, so null stays distinct from an empty name; an absent key is
    // recorded as null too.
    const Json name = body.value("checkTechnicalName", Json());
    store->currentMarks.emplace_back(terminalId, name);
    return jsonAnswer(Json{{"success", true}});
  });
}

const RelayBoxRegistration checksRegistration("checks", &install);

}  // namespace

// The name is read before the check is moved from. A replaced check keeps its place in the list,
// and a check without a name replaces the first nameless one.
void RelayBoxChecks::put(Json check) {
  const QString name = text(check.value("checkTechnicalName", Json()));
  for (Json& c : checks) {
    if (text(c.value("checkTechnicalName", Json())) == name) {
      c = std::move(check);
      return;
    }
  }
  checks.push_back(std::move(check));
}

// The pointer refers into `checks`: a later put that appends can reallocate the vector and leave
// it dangling. Null means no check has that name.
const Json* RelayBoxChecks::find(const QString& technicalName) const {
  for (const Json& c : checks) {
    if (text(c.value("checkTechnicalName", Json())) == technicalName) return &c;
  }
  return nullptr;
}

RelayBoxChecks& relayBoxChecks(RelayBoxStandIn& box) {
  return standInData<RelayBoxChecks>(box);
}

}  // namespace zelmora::standin
