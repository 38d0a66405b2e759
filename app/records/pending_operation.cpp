#include "records/pending_operation.h"

#include "records/record_json.h"
#include "utils/clock.h"
#include "utils/technical_name.h"

#include <nlohmann/json.hpp>

#include <QRandomGenerator>

#include <algorithm>
#include <map>
#include <random>

namespace zelmora {

namespace {

const Json& nullJson() {
  static const Json null;
  return null;
}

// The newest creation instant handed out or seen, per terminal id.
std::map<QString, qint64>& lastCreation() {
  static std::map<QString, qint64> last;
  return last;
}

// The current instant, moved 1 ms past the terminal's previous one when the
// clock did not advance or went back, so that one terminal's operations sort
// in the order they were made.
qint64 nextCreationInstantUs(const std::optional<QString>& terminalId) {
  qint64 now = appClock().nowUs();
  qint64& last = lastCreation()[terminalId.value_or(QString())];
  if (last != 0 && now <= last) now = last + 1000;
  last = now;
  return now;
}

QString twoDigits(int v) { return QString::number(v).rightJustified(2, u'0'); }

PendingOperation makeRecord(const Json& operationData, const std::optional<QString>& terminalId, const QString& type) {
  const DateTime created = DateTime::fromMicrosecondsSinceEpoch(nextCreationInstantUs(terminalId), true);
  PendingOperation op;
  op.operationId = PendingOperation::generateRandomString().toUpper() + twoDigits(created.hour()) +
                   twoDigits(created.minute()) + twoDigits(created.second());
  op.operationTechnicalName = uuidV4() + u'_' + QString::number(created.millisecondsSinceEpoch());
  op.type = type;
  op.terminalId = terminalId;
  op.operationData = std::make_shared<const Json>(operationData);
  op.localCreatedDateTime = created;
  op.status = PendingOperation::statusPending;
  op.schemaVersion = sales::Number(3);
  return op;
}

std::optional<QString> textOrNull(const Json& o, std::string_view k) { return json::optString(o, k); }

std::optional<DateTime> dateOrNull(const Json& o, std::string_view k) {
  const Json* v = json::member(o, k);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) json::fail(k, "a date-time text");
  auto parsed = DateTime::tryParse(qs(v->get<std::string>()));
  if (!parsed) json::fail(k, "a date-time text");
  return parsed;
}

std::optional<sales::Number> numberOrNull(const Json& o, std::string_view k) {
  const Json* v = json::member(o, k);
  if (!v || v->is_null()) return std::nullopt;
  return sales::Number::fromJson(*v, k);
}

Json textJson(const std::optional<QString>& v) { return v ? Json(u8(*v)) : Json(); }
Json dateJson(const std::optional<DateTime>& v) { return v ? Json(u8(v->toIso8601())) : Json(); }
Json numberJson(const std::optional<sales::Number>& v) { return v ? v->toJson() : Json(); }

}  // namespace

PendingOperation PendingOperation::generateNewPendingOperationV3(
    const std::optional<QString>& checkHumanName, const std::optional<sales::Number>& checkOperationNumber,
    const std::optional<QString>& checkTechnicalName, const Json& operationData,
    const std::optional<QString>& terminalId, const QString& type, const std::optional<QString>& shiftTechnicalName) {
  PendingOperation op = makeRecord(operationData, terminalId, type);
  op.checkHumanName = checkHumanName;
  op.checkOperationNumber = checkOperationNumber;
  op.checkTechnicalName = checkTechnicalName;
  op.shiftTechnicalName = shiftTechnicalName;
  return op;
}

PendingOperation PendingOperation::generateNewPendingOperation(const Json& operationData,
                                                               const std::optional<QString>& shiftTechnicalName,
                                                               const std::optional<QString>& terminalId,
                                                               const QString& type) {
  PendingOperation op = makeRecord(operationData, terminalId, type);
  op.shiftTechnicalName = shiftTechnicalName;
  return op;
}

QString PendingOperation::generateRandomString() {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::uniform_int_distribution<int> pick(0, 51);
  return QString(QChar::fromLatin1(letters[pick(*QRandomGenerator::global())]));
}

void PendingOperation::noteCreationInstant(const std::optional<QString>& terminalId, qint64 epochUs) {
  qint64& last = lastCreation()[terminalId.value_or(QString())];
  last = std::max(last, epochUs);
}

void PendingOperation::forgetCreationInstants() { lastCreation().clear(); }

PendingOperation PendingOperation::fromJson(const Json& json) {
  if (!json.is_object()) throw JsonReadError("pending operation: not a map");
  PendingOperation op;
  op.operationId = json::reqString(json, "operationId");
  op.operationTechnicalName = json::reqString(json, "operationTechnicalName");
  op.type = json::reqString(json, "type");
  op.terminalId = textOrNull(json, "terminalId");
  op.checkTechnicalName = textOrNull(json, "checkTechnicalName");
  op.shiftTechnicalName = textOrNull(json, "shiftTechnicalName");
  op.checkHumanName = textOrNull(json, "checkHumanName");
  if (const Json* data = json::member(json, "operationData"); data && !data->is_null()) {
    op.operationData = std::make_shared<const Json>(*data);
  }
  op.operationTag = textOrNull(json, "operationTag");
  op.status = textOrNull(json, "status");
  op.executionDateTime = dateOrNull(json, "executionDateTime");
  op.localCreatedDateTime = dateOrNull(json, "localCreatedDateTime");
  op.checkOperationNumber = numberOrNull(json, "checkOperationNumber");
  op.schemaVersion = numberOrNull(json, "schemaVersion");
  return op;
}

Json PendingOperation::toJson() const {
  sales::rj::ObjectWriter w(14);
  w.put("operationId", u8(operationId));
  w.put("operationTechnicalName", u8(operationTechnicalName));
  w.put("terminalId", textJson(terminalId));
  w.put("checkTechnicalName", textJson(checkTechnicalName));
  w.put("shiftTechnicalName", textJson(shiftTechnicalName));
  w.put("checkHumanName", textJson(checkHumanName));
  w.put("type", u8(type));
  w.put("operationData", data());
  w.put("operationTag", textJson(operationTag));
  w.put("status", textJson(status));
  w.put("executionDateTime", dateJson(executionDateTime));
  w.put("localCreatedDateTime", dateJson(localCreatedDateTime));
  w.put("checkOperationNumber", numberJson(checkOperationNumber));
  w.put("schemaVersion", numberJson(schemaVersion));
  return w.take();
}

QString PendingOperation::toString() const {
  auto show = [](const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); };
  return QStringLiteral("{checkOperationNumber: ") +
         (checkOperationNumber ? checkOperationNumber->toString() : QStringLiteral("null")) +
         QStringLiteral(", operationTechnicalName: ") + operationTechnicalName + QStringLiteral(", operationData: ") +
         qs(jsonText(data())) + QStringLiteral(", status: ") + show(status) + QStringLiteral(", type: ") + type +
         QStringLiteral(", executionDateTime: ") +
         (executionDateTime ? executionDateTime->toIso8601() : QStringLiteral("null")) + u'}';
}

const Json& PendingOperation::data() const { return operationData ? *operationData : nullJson(); }

void sortOldestFirst(std::vector<PendingOperation>& operations) {
  std::stable_sort(operations.begin(), operations.end(), [](const PendingOperation& a, const PendingOperation& b) {
    if (!b.localCreatedDateTime) return false;
    if (!a.localCreatedDateTime) return true;
    return *a.localCreatedDateTime < *b.localCreatedDateTime;
  });
}

void sortNewestFirst(std::vector<PendingOperation>& operations) {
  std::stable_sort(operations.begin(), operations.end(), [](const PendingOperation& a, const PendingOperation& b) {
    if (!a.localCreatedDateTime) return false;
    if (!b.localCreatedDateTime) return true;
    return *b.localCreatedDateTime < *a.localCreatedDateTime;
  });
}

}  // namespace zelmora
