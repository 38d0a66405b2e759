// The relay box's open shifts and cash transactions of a terminal's shifts:
// POST /shiftCheckStateWithInformationForTerminal and POST /transaction,
// answered from the operations the box received. Like the real box, it counts
// an open shift's money itself: the paid fiscal groups of the checks it holds
// and the cash movements of the shift, so every terminal of the venue sees the
// same figures.

#include "relay_box/shift_endpoints.h"

#include "relay_box/check_endpoints.h"
#include "relay_box/operation_endpoints.h"

#include "common/stand_in_data.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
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
  std::set<QString> countedShifts;  // opened through the box: it counts their money
  std::vector<Json> transactions;
  std::map<QString, Json> checks;   // the newest copy of each check, by technical name
};

double figureNumber(const Json& v) { return v.is_number() ? v.get<double>() : 0.0; }

qint64 figureCents(double units) { return qint64(std::llround(units * 100.0)); }

// A copy replaces the kept one unless it is older (a lower operation number).
void keepNewestCheck(std::map<QString, Json>& checks, const Json& check) {
  if (!check.is_object()) return;
  const QString name = shiftText(check.value("checkTechnicalName", Json()));
  if (name.isEmpty()) return;
  const auto it = checks.find(name);
  if (it != checks.end() && figureNumber(it->second.value("checkOperationNumber", Json())) >
                                figureNumber(check.value("checkOperationNumber", Json()))) {
    return;
  }
  checks[name] = check;
}

bool isClosedShift(const Json& shift) { return shift.contains("closedDateTime") && !shift["closedDateTime"].is_null(); }

// A whole amount as an integer, else a real: the form the terminal writes its movement totals in.
Json movementTotal(double units) {
  if (std::trunc(units) == units && std::fabs(units) < 9.0e15) return Json(qint64(units));
  return Json(units);
}

// The open shift's money as the box counts it. Each paid fiscal group of the
// shift: its net (paid less returned) split over its tenders in proportion,
// cash taking what the other tenders leave; prepayments ("prepaid") and gift
// certificates ("idgen") are no revenue. The income map keeps the methods the
// shift was opened with, in their order.
void countShiftMoney(Json& shift, const std::map<QString, Json>& checks, const std::vector<Json>& transactions) {
  const QString name = shiftText(shift.value("shiftTechnicalName", Json()));
  const QString cloudPrefix = shiftText(shift.value("cloudPrefix", Json()));
  const QString organizationId = shiftText(shift.value("organizationId", Json()));
  std::vector<std::string> methods;
  std::map<std::string, qint64> incomeCents;
  if (shift.contains("income") && shift["income"].is_object()) {
    for (auto it = shift["income"].begin(); it != shift["income"].end(); ++it) {
      if (it.key() == "prepaid") continue;
      methods.push_back(it.key());
      incomeCents[it.key()] = 0;
    }
  }
  auto addIncome = [&](const std::string& method, qint64 cents) {
    if (!incomeCents.count(method)) methods.push_back(method);
    incomeCents[method] += cents;
  };
  qint64 revenueCents = 0;
  qint64 cashCents = 0;
  qint64 nonFiscalCents = 0;
  qint64 prepaidCents = 0;
  for (const auto& [checkName, check] : checks) {
    if (check.value("deleted", Json()) == true) continue;
    if (shiftText(check.value("cloudPrefix", Json())) != cloudPrefix ||
        shiftText(check.value("organizationId", Json())) != organizationId) {
      continue;
    }
    const Json groups = check.value("fiscalGroups", Json::array());
    if (!groups.is_array()) continue;
    for (const Json& group : groups) {
      if (!group.is_object() || shiftText(group.value("shiftTechnicalName", Json())) != name) continue;
      const double paid = figureNumber(group.value("paidTotal", Json()));
      if (!(paid > 0)) continue;
      const double net = paid - figureNumber(group.value("fiscalReturnAmount", Json()));
      if (!(net > 0)) continue;
      qint64 groupRevenue = figureCents(net);
      qint64 allocated = 0;
      const Json tenders = group.value("paymentMethods", Json::object());
      if (tenders.is_object()) {
        for (auto it = tenders.begin(); it != tenders.end(); ++it) {
          const double value = figureNumber(it.value());
          if (!(value > 0) || it.key() == "cash") continue;
          const qint64 share = figureCents(value * net / paid);
          if (share <= 0) continue;
          allocated += share;
          if (it.key() == "prepaid") {
            prepaidCents += share;
            groupRevenue -= share;
            continue;
          }
          addIncome(it.key(), share);
          if (it.key() == "idgen") groupRevenue -= share;
        }
      }
      const qint64 cash = figureCents(net) - allocated;
      addIncome("cash", cash);
      cashCents += cash;
      revenueCents += groupRevenue;
      const bool nonFiscal = group.contains("fiscalization") && group["fiscalization"] == false;
      if (nonFiscal && groupRevenue > 0) nonFiscalCents += groupRevenue;
    }
  }
  Json income = Json::object();
  for (const std::string& method : methods) income[method] = double(incomeCents[method]) / 100.0;
  shift["income"] = std::move(income);
  shift["totalCheckSum"] = double(revenueCents) / 100.0;
  shift["totalCashPlan"] = double(cashCents) / 100.0;
  shift["nonFiscalRevenue"] = double(nonFiscalCents) / 100.0;
  shift["totalAppliedPrepayment"] = double(prepaidCents) / 100.0;
  // Not counted here (certificates, reservation prepayments): kept, in the form of counted money.
  for (const char* kept : {"totalAppliedCertificate", "totalPrepayments", "totalPrepaymentRefunds"})
    shift[kept] = figureNumber(shift.value(kept, Json()));
  double in = 0;
  double out = 0;
  for (const Json& t : transactions) {
    if (shiftText(t.value("shiftTechnicalName", Json())) != name) continue;
    (shiftText(t.value("type", Json())) == u"in" ? in : out) += figureNumber(t.value("amount", Json()));
  }
  shift["totalTransactionsIn"] = movementTotal(in);
  shift["totalTransactionsOut"] = movementTotal(out);
}

KnownShiftState knownShiftState(RelayBoxStandIn& box, const RelayBoxShifts& store) {
  KnownShiftState known;
  auto putShift = [&](Json shift, bool counted) {
    const QString name = shiftText(shift.value("shiftTechnicalName", Json()));
    if (name.isEmpty()) return;
    if (counted) known.countedShifts.insert(name);
    else known.countedShifts.erase(name);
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
      if (data.contains("check")) keepNewestCheck(known.checks, data["check"]);
      if (type == "OPEN_SHIFT" && data.contains("shift") && data["shift"].is_object()) {
        putShift(data["shift"], true);
      } else if (type == "CLOSE_SHIFT" && data.contains("shift") && data["shift"].is_object()) {
        Json closed = data["shift"];
        // The register's closing time: when the box received the closing.
        closed["closedDateTime"] = shiftClosingTime(op);
        putShift(std::move(closed), false);
      } else if (type == "EXECUTE_TRANSACTION" && data.contains("transaction") && data["transaction"].is_object()) {
        putShiftEntryByName(known.transactions, data["transaction"], "transactionTechnicalName");
      }
    }
  }
  // A shift a test put is told as it was put.
  for (const Json& shift : store.shifts) putShift(shift, false);
  for (const Json& t : store.transactions) putShiftEntryByName(known.transactions, t, "transactionTechnicalName");
  for (const Json& check : relayBoxChecks(box).checks) keepNewestCheck(known.checks, check);
  for (const QString& name : known.countedShifts) {
    Json& shift = known.shifts[name];
    if (!isClosedShift(shift)) countShiftMoney(shift, known.checks, known.transactions);
  }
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
                    const bool closed = isClosedShift(shift);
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
