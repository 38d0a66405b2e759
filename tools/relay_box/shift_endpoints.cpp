// The relay box's open shifts and cash transactions of a terminal's shifts:
// POST /shiftCheckStateWithInformationForTerminal and POST /transaction,
// answered from the operations the box received.

#include "relay_box/shift_endpoints.h"

#include "relay_box/operation_endpoints.h"

#include "common/stand_in_data.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace zelmora::standin {

namespace {

using Json = RelayBoxShifts::Json;

QString shiftText(const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }

void putShiftEntryByName(std::vector<Json>& list, Json entry, const char* nameKey) {
  for (Json& existing : list) {
    if (existing.value(nameKey, Json()) == entry.value(nameKey, Json())) {
      existing = std::move(entry);
      return;
    }
  }
  list.push_back(std::move(entry));
}

// A queued operation's creation time as a shift date (UTC, no zone letter).
std::string shiftClosingTime(const Json& operation) {
  QString t = shiftText(operation.value("localCreatedDateTime", Json()));
  t.replace(u' ', u'T');
  QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
  if (!at.isValid()) at = QDateTime::currentDateTimeUtc();
  return at.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
}

struct KnownShiftState {
  std::map<QString, Json> shifts;  // by technical name
  std::vector<QString> shiftOrder;
  std::vector<Json> transactions;
};

KnownShiftState knownShiftState(RelayBoxStandIn& box, const RelayBoxShifts& store) {
  KnownShiftState known;
  auto putShift = [&](Json shift) {
    const QString name = shiftText(shift.value("shiftTechnicalName", Json()));
    if (name.isEmpty()) return;
    if (!known.shifts.count(name)) known.shifts.emplace(name, Json());
    if (std::find(known.shiftOrder.begin(), known.shiftOrder.end(), name) == known.shiftOrder.end()) {
      known.shiftOrder.push_back(name);
    }
    known.shifts[name] = std::move(shift);
  };
  if (const std::shared_ptr<OperationReceiver> received = relayBoxOperations(box)) {
    for (const Json& op : received->received) {
      const std::string type = op.value("type", std::string());
      const Json data = op.value("operationData", Json::object());
      if (!data.is_object()) continue;
      if (type == "OPEN_SHIFT" && data.contains("shift") && data["shift"].is_object()) {
        putShift(data["shift"]);
      } else if (type == "CLOSE_SHIFT" && data.contains("shift") && data["shift"].is_object()) {
        Json closed = data["shift"];
        // The register's closing time: when the box received the closing.
        closed["closedDateTime"] = shiftClosingTime(op);
        putShift(std::move(closed));
      } else if (type == "EXECUTE_TRANSACTION" && data.contains("transaction") && data["transaction"].is_object()) {
        putShiftEntryByName(known.transactions, data["transaction"], "transactionTechnicalName");
      }
    }
  }
  for (const Json& shift : store.shifts) putShift(shift);
  for (const Json& t : store.transactions) putShiftEntryByName(known.transactions, t, "transactionTechnicalName");
  return known;
}

bool inShiftScope(const Json& entry, const QString& cloudPrefix, const QString& organizationId) {
  return shiftText(entry.value("cloudPrefix", Json())) == cloudPrefix &&
         shiftText(entry.value("organizationId", Json())) == organizationId;
}

struct ShiftRequest {
  std::set<QString> names;
  QString cloudPrefix;
  QString organizationId;
};

std::optional<ShiftRequest> readShiftRequest(const HttpRequest& r) {
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  if (!body.is_object() || !body.contains("shiftTechnicalNames") || !body["shiftTechnicalNames"].is_array()) {
    return std::nullopt;
  }
  ShiftRequest request;
  for (const Json& n : body["shiftTechnicalNames"]) request.names.insert(shiftText(n));
  request.cloudPrefix = shiftText(body.value("cloudPrefix", Json()));
  request.organizationId = shiftText(body.value("organizationId", Json()));
  return request;
}

void installShiftEndpoints(RelayBoxStandIn& box) {
  auto store = std::make_shared<RelayBoxShifts>();
  standInDataSlot<RelayBoxShifts>(box) = store;
  RelayBoxStandIn* boxPtr = &box;

  box.http().on("POST", QStringLiteral("/shiftCheckStateWithInformationForTerminal"),
                [store, boxPtr](const HttpRequest& r) {
                  const std::optional<ShiftRequest> request = readShiftRequest(r);
                  if (!request) return jsonAnswer(Json{{"error", "BAD_REQUEST"}}, 400);
                  const KnownShiftState known = knownShiftState(*boxPtr, *store);
                  Json opened = Json::array();
                  for (const QString& name : known.shiftOrder) {
                    const Json& shift = known.shifts.at(name);
                    if (!inShiftScope(shift, request->cloudPrefix, request->organizationId)) continue;
                    const bool closed = shift.contains("closedDateTime") && !shift["closedDateTime"].is_null();
                    // A closed shift is told only to the terminal that still holds it.
                    if (closed && !request->names.count(name)) continue;
                    opened.push_back(shift);
                  }
                  Json ids = Json::array();
                  for (const QString& id : store->doNotSyncIds) ids.push_back(id.toStdString());
                  Json reply = Json::object();
                  reply["openedShifts"] = std::move(opened);
                  reply["doNotSyncIds"] = std::move(ids);
                  reply["doNotSyncAtAll"] = store->doNotSyncAtAll;
                  return jsonAnswer(reply);
                });

  box.http().on("POST", QStringLiteral("/transaction"), [store, boxPtr](const HttpRequest& r) {
    const std::optional<ShiftRequest> request = readShiftRequest(r);
    if (!request) return jsonAnswer(Json{{"error", "BAD_REQUEST"}}, 400);
    const KnownShiftState known = knownShiftState(*boxPtr, *store);
    Json list = Json::array();
    for (const Json& t : known.transactions) {
      if (!inShiftScope(t, request->cloudPrefix, request->organizationId)) continue;
      if (!request->names.count(shiftText(t.value("shiftTechnicalName", Json())))) continue;
      list.push_back(t);
    }
    return jsonAnswer(Json{{"transactions", std::move(list)}});
  });
}

const RelayBoxRegistration relayShiftsRegistration("shifts", &installShiftEndpoints);

}  // namespace

void RelayBoxShifts::putShift(Json shift) { putShiftEntryByName(shifts, std::move(shift), "shiftTechnicalName"); }
void RelayBoxShifts::putTransaction(Json transaction) {
  putShiftEntryByName(transactions, std::move(transaction), "transactionTechnicalName");
}

RelayBoxShifts& relayBoxShifts(RelayBoxStandIn& box) {
  return standInData<RelayBoxShifts>(box);
}

}  // namespace zelmora::standin
