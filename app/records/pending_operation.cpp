/*
 * Creates, reads, writes and sorts the entries of the operation queue. Both generators build on
 * makeRecord, which draws a creation instant from a per-terminal map kept for the whole process
 * and derives the ids and the creation time from it. noteCreationInstant feeds instants of stored
 * entries into the same map, so it has to run before new operations are made if their order is to
 * hold across a restart. The two sort functions then rely on those creation times.
 */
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
  // Operations without a terminal id share the entry under the empty text. A terminal met for the
  // first time gets an entry of 0, which the next line takes as no earlier instant.
  qint64& last = lastCreation()[terminalId.value_or(QString())];
  // With last at 5,000,000 and the clock at 4,999,000 the result is 5,001,000. A clock that moved
  // on by only 400 µs is taken as it is.
  if (last != 0 && now <= last) now = last + 1000;
  last = now;
  return now;
}

QString twoDigits(int v) { return QString::number(v).rightJustified(2, u'0'); }

PendingOperation makeRecord(const Json& operationData, const std::optional<QString>& terminalId, const QString& type) {
  // One instant feeds operationId, the suffix of operationTechnicalName and localCreatedDateTime,
  // so the three agree. At 09:05:07 UTC the operationId is a letter followed by "090507".
  const DateTime created = DateTime::fromMicrosecondsSinceEpoch(nextCreationInstantUs(terminalId), true);
  PendingOperation op;
  op.operationId = PendingOperation::generateRandomString().toUpper() + twoDigits(created.hour()) +
                   twoDigits(created.minute()) + twoDigits(created.second());
  op.operationTechnicalName = uuidV4() + u'_' + QString::number(created.millisecondsSinceEpoch());
  op.type = type;
  op.terminalId = terminalId;
  // Copies of the record share this one constant value, so copying an operation does not copy its
  // data.
  op.operationData = std::make_shared<const Json>(operationData);
  op.localCreatedDateTime = created;
  op.status = PendingOperation::statusPending;
  op.schemaVersion = sales::Number(3);
  return op;
}

// An absent key and a null both give no date. A text that does not parse is an error, so a damaged
// time is not silently read as a missing one.
std::optional<DateTime> dateOrNull(const Json& o, std::string_view k) {
  const Json* v = json::member(o, k);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) json::fail(k, "a date-time text");
  auto parsed = DateTime::tryParse(qs(v->get<std::string>()));
  if (!parsed) json::fail(k, "a date-time text");
  return parsed;
}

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
  // Both bounds are included: 0 to 51 covers the 52 letters and stays off the terminating zero of
  // the array.
  std::uniform_int_distribution<int> pick(0, 51);
  return QString(QChar::fromLatin1(letters[pick(*QRandomGenerator::global())]));
}

// Moves the terminal's newest instant forward only; noting an older one changes nothing, so stored
// entries may be noted in whatever order they are read.
void PendingOperation::noteCreationInstant(const std::optional<QString>& terminalId, qint64 epochUs) {
  qint64& last = lastCreation()[terminalId.value_or(QString())];
  last = std::max(last, epochUs);
}

void PendingOperation::forgetCreationInstants() { lastCreation().clear(); }

// The explicit copy is a temporary and therefore selects the moving overload below. Passing json
// itself would call this same function again without end.
PendingOperation PendingOperation::fromJson(const Json& json) { return fromJson(Json(json)); }

PendingOperation PendingOperation::fromJson(Json&& json) {
  if (!json.is_object()) throw JsonReadError("pending operation: not a map");
  PendingOperation op;
  op.operationId = json::reqString(json, "operationId");
  op.operationTechnicalName = json::reqString(json, "operationTechnicalName");
  op.type = json::reqString(json, "type");
  op.terminalId = sales::rj::optText(json, "terminalId");
  op.checkTechnicalName = sales::rj::optText(json, "checkTechnicalName");
  op.shiftTechnicalName = sales::rj::optText(json, "shiftTechnicalName");
  op.checkHumanName = sales::rj::optText(json, "checkHumanName");
  // The data is moved out of json, so the caller must not read operationData from it afterwards. A
  // missing or null value leaves the pointer empty, and data() then yields JSON null.
  if (auto data = json.find("operationData"); data != json.end() && !data->is_null()) {
    op.operationData = std::make_shared<const Json>(std::move(*data));
  }
  op.operationTag = sales::rj::optText(json, "operationTag");
  op.status = sales::rj::optText(json, "status");
  op.executionDateTime = dateOrNull(json, "executionDateTime");
  op.localCreatedDateTime = dateOrNull(json, "localCreatedDateTime");
  op.checkOperationNumber = sales::rj::optNumber(json, "checkOperationNumber");
  op.schemaVersion = sales::rj::optNumber(json, "schemaVersion");
  return op;
}

Json PendingOperation::toJson() const {
  sales::rj::ObjectWriter w(14);
  w.put("operationId", u8(operationId));
  w.put("operationTechnicalName", u8(operationTechnicalName));
  w.put("terminalId", sales::rj::text(terminalId));
  w.put("checkTechnicalName", sales::rj::text(checkTechnicalName));
  w.put("shiftTechnicalName", sales::rj::text(shiftTechnicalName));
  w.put("checkHumanName", sales::rj::text(checkHumanName));
  w.put("type", u8(type));
  w.put("operationData", data());
  w.put("operationTag", sales::rj::text(operationTag));
  w.put("status", sales::rj::text(status));
  w.put("executionDateTime", sales::rj::dateIso(executionDateTime));
  w.put("localCreatedDateTime", sales::rj::dateIso(localCreatedDateTime));
  w.put("checkOperationNumber", sales::rj::number(checkOperationNumber));
  w.put("schemaVersion", sales::rj::number(schemaVersion));
  return w.take();
}

QString PendingOperation::toString() const {
  return QStringLiteral("{checkOperationNumber: ") + sales::rj::show(checkOperationNumber) +
         QStringLiteral(", operationTechnicalName: ") + operationTechnicalName + QStringLiteral(", operationData: ") +
         qs(jsonText(data())) + QStringLiteral(", status: ") + sales::rj::show(status) + QStringLiteral(", type: ") +
         type + QStringLiteral(", executionDateTime: ") +
         (executionDateTime ? executionDateTime->toIso8601() : QStringLiteral("null")) + u'}';
}

// The reference points into the shared value, so it must not outlive the last record that holds
// it.
const Json& PendingOperation::data() const { return operationData ? *operationData : sales::rj::nullValue(); }

void sortOldestFirst(std::vector<PendingOperation>& operations) {
  std::stable_sort(operations.begin(), operations.end(), [](const PendingOperation& a, const PendingOperation& b) {
    // The order of these two checks matters. When both dates are missing the answer has to be
    // false, as neither comes before the other; testing a first would put each before the other
    // and break the ordering std::stable_sort requires.
    if (!b.localCreatedDateTime) return false;
    if (!a.localCreatedDateTime) return true;
    return *a.localCreatedDateTime < *b.localCreatedDateTime;
  });
}

// Operations without a creation time go last here. Reversing the result of sortOldestFirst would
// not do the same, because it would also turn round the given order of equal items.
void sortNewestFirst(std::vector<PendingOperation>& operations) {
  std::stable_sort(operations.begin(), operations.end(), [](const PendingOperation& a, const PendingOperation& b) {
    if (!a.localCreatedDateTime) return false;
    if (!b.localCreatedDateTime) return true;
    return *b.localCreatedDateTime < *a.localCreatedDateTime;
  });
}

}  // namespace zelmora
