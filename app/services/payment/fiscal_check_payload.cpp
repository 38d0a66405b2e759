/*
 * Builds the JSON command that prints a fiscal receipt, judges the register's text reply and
 * records a printed receipt in the sales data. The stages follow one another: fiscalCheckPayload
 * reads the check, group and register without changing them, judgeFiscalCheckReply sorts the reply
 * into printed, failed or refused, and fiscalPrintedMark takes the printed data, changes the group
 * and the check and returns the operation that reports it. Absent values travel as null keys,
 * while the correction and Bluetooth keys are added on request. tapLineError stands apart and
 * looks at the lines before printing.
 */
#include "services/payment/fiscal_check_payload.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/checked_km_code.h"
#include "records/printer_device.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace zelmora::payment {

namespace {

// An absent number becomes a JSON null, so the key it is assigned to stays in the payload.
Json numberOrNull(const std::optional<sales::Number>& n) { return n ? n->toJson() : Json(); }

// Without tenders the result is an empty object, not null.
Json tenderJson(const std::optional<sales::TenderMap>& tenders) {
  Json out = Json::object();
  if (tenders)
    for (const auto& [name, amount] : *tenders) out[u8(name)] = amount.toJson();
  return out;
}

// Absent, null and "" count as empty. A numeric 0 does not, and neither does a text of blanks.
bool emptyReceiptValue(const Json* value) {
  if (!value || value->is_null()) return true;
  if (value->is_string()) return value->get<std::string>().empty();
  return false;
}

// Integers are tested before the general number branch because is_number() is true for them as
// well. Booleans, arrays and objects come out as their JSON text.
QString receiptValueText(const Json& value) {
  if (value.is_string()) return qs(value.get<std::string>());
  if (value.is_number_integer()) return numberText(qint64(value.get<qint64>()));
  if (value.is_number()) return numberText(value.get<double>());
  return qs(jsonText(value));
}

// A missing key and a null both give none, while an empty string in the receipt is kept as an
// empty text.
std::optional<QString> optionalReceiptText(const Json& receipt, const char* key) {
  const Json* value = json::member(receipt, key);
  if (!value || value->is_null()) return std::nullopt;
  return receiptValueText(*value);
}

// The sign as a decimal integer written back as text.
QString decimalFiscalSign(const Json& value) {
  // Non-negative integers are accepted in either signedness. A negative or fractional number falls
  // through to the string test and throws there.
  if (value.is_number_unsigned()) return QString::number(value.get<quint64>());
  if (value.is_number_integer() && value.get<qint64>() >= 0) return QString::number(value.get<qint64>());
  if (!value.is_string()) throw std::runtime_error("fiscalSign is not a decimal number");
  const QString text = qs(value.get<std::string>()).trimmed();
  bool ok = !text.isEmpty();
  // The digits are checked one by one because toULongLong alone would also take a leading plus
  // sign. The conversion then clears `ok` for a value beyond 64 bits. For example " 0012345 " is
  // trimmed, passes and comes back as "12345", while "12a" throws.
  for (QChar c : text) ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
  const quint64 sign = ok ? text.toULongLong(&ok) : 0;
  if (!ok) throw std::runtime_error("fiscalSign is not a decimal number");
  return QString::number(sign);
}

}  // namespace

// Converting first matters near midnight: 22:30 UTC on 31 December is already 1 January at UTC+3,
// which changes the year, the month and the day.
CalendarDate correctionSourceDate(const DateTime& closedDateTime) {
  const DateTime local = closedDateTime.toLocal();
  return {local.year(), local.month(), local.day()};
}

std::optional<QString> tapLineError(const sales::ProductList& lines) {
  for (const auto& line : lines) {
    if (!line->alcoholKran) continue;
    const double quantity = sales::valueOr0(line->quantity);
    // Quantity 2 with two codes passes this test; 1.5 fails on the fraction and 2 with one code
    // fails on the count. A missing quantity reads as 0 and fails too, since the code list may not
    // be empty.
    bool ok = quantity == std::trunc(quantity) && !line->kmCodesObjects.empty() &&
              double(line->kmCodesObjects.size()) == quantity;
    // `ok && code` comes first, so a null code pointer fails the line before it is dereferenced. A
    // missing portion counts as 0 and fails.
    for (const auto& code : line->kmCodesObjects)
      ok = ok && code && code->kegId && code->kegCis && !code->kegCis->isEmpty() && code->portionMl.value_or(0) > 0;
    if (!ok) return QStringLiteral("Откройте «") + line->name + QStringLiteral("» в чеке и выберите кран перед печатью.");
  }
  return std::nullopt;
}

// An absent address, port, shift or INN becomes null, so all six keys are present. `staffName`
// comes as finished JSON and is moved in.
Json fiscalReceiptHead(const sales::PrinterDevice& reg, const sales::Check& check, const sales::FiscalGroup& group,
                       Json staffName, const std::optional<QString>& staffInn) {
  Json payload = Json::object();
  payload["fiscalIp"] = textOrNull(reg.ipAddress);
  payload["fiscalPort"] = reg.port ? Json(*reg.port) : Json();
  payload["checkTechnicalName"] = u8(check.checkTechnicalName);
  payload["shiftTechnicalName"] = textOrNull(group.shiftTechnicalName);
  payload["staffName"] = std::move(staffName);
  payload["staffInn"] = textOrNull(staffInn);
  return payload;
}

// `check`, `group` and `fiscalRegister` default to null but are dereferenced at once, so the
// caller must set all three.
Json fiscalCheckPayload(const FiscalCheckPayloadInput& in) {
  const sales::Check& check = *in.check;
  const sales::FiscalGroup& group = *in.group;
  const sales::PrinterDevice& reg = *in.fiscalRegister;
  Json lines = Json::array();
  for (const auto& line : in.lines)
    if (line) lines.push_back(line->toJson());
  Json information = Json::array();
  for (const QString& text : in.productInformation) information.push_back(u8(text));

  Json payload = fiscalReceiptHead(reg, check, group, u8(in.staffName), in.staffInn);
  // The lines go as one string holding JSON text, whereas "productInformation" goes as a real
  // array. The receiver has to parse the former a second time.
  payload["productsOrdered"] = jsonText(lines);
  payload["productInformation"] = std::move(information);
  payload["paymentMethods"] = tenderJson(group.paymentMethods);
  payload["taxationType"] = numberOrNull(group.businessUnitTaxationType);
  payload["nds"] = numberOrNull(group.businessUnitNds);
  // Switching the queue number off keeps the three keys and sends them as null. When it is on, a
  // check with a `kioskApiKey` still sends a null "orderNumber", even if it has an online order
  // number.
  if (in.printElectronicQueueNumber) {
    payload["electronicQueueNumber"] =
        check.electronicQueueNumber ? Json(u8(check.electronicQueueNumber->toString())) : Json();
    payload["tableName"] = textOrNull(check.tableName);
    payload["orderNumber"] = check.kioskApiKey ? Json() : numberOrNull(check.onlineOrderNumber);
  } else {
    payload["electronicQueueNumber"] = nullptr;
    payload["tableName"] = nullptr;
    payload["orderNumber"] = nullptr;
  }
  payload["serialNumber"] = textOrNull(reg.macAddress);
  if (in.correction) {
    const FiscalCorrectionKeys& c = *in.correction;
    const CalendarDate date = correctionSourceDate(c.sourceClosedDateTime);
    payload["correctionType"] = c.correctionType;
    // decimalFiscalSign drops leading zeros, so the sign "0123456789" is kept as "123456789". This
    // puts the zero back for nine characters; a sign of another length goes as given.
    payload["sourceFiscalSign"] = u8(c.sourceFiscalSign.size() == 9 ? QStringLiteral("0") + c.sourceFiscalSign
                                                                     : c.sourceFiscalSign);
    payload["sourceCheckYear"] = date.year;
    payload["sourceCheckMonth"] = date.month;
    payload["sourceCheckDay"] = date.day;
    payload["correctionFnsNumber"] = textOrNull(c.correctionFnsNumber);
  }
  if (in.withBluetoothMacAddress) payload["bluetoothMacAddress"] = textOrNull(reg.bluetoothMacAddress);
  return payload;
}

// The tests run from no reply to a complete receipt, and the first that fails decides. `failed` is
// prepared up front as the shared answer for replies that name no reason.
FiscalCheckReply judgeFiscalCheckReply(const std::optional<QString>& reply) {
  FiscalCheckReply failed;
  failed.kind = FiscalCheckReplyKind::failed;
  failed.message = fiscalCheckFailedText();
  if (!reply || *reply == QLatin1String("FAIL")) return failed;
  std::optional<Json> parsed = tryParseJson(u8(*reply));
  if (!parsed || !parsed->is_object()) return failed;
  const Json* errorString = json::member(*parsed, "errorString");
  // Tested before the receipt, so a reply holding both is a refusal. Any non-null value counts,
  // even an empty text.
  if (errorString && !errorString->is_null()) {
    FiscalCheckReply refused;
    refused.kind = FiscalCheckReplyKind::registerError;
    refused.errorString = receiptValueText(*errorString);
    refused.message = *refused.errorString + QStringLiteral(". Вы можете напечатать фискальный чек позже в разделе 'Чеки'.");
    return refused;
  }
  const Json* printed = json::member(*parsed, "lastPrintedCheckJsonString");
  if (!printed || printed->is_null()) return failed;
  Json receipt;
  // The receipt may arrive as JSON text inside the JSON reply or as a nested object; both end up
  // in `receipt`. The inner text can be "FAIL" as well.
  if (printed->is_string()) {
    const std::string text = printed->get<std::string>();
    if (text == "FAIL") return failed;
    std::optional<Json> inner = tryParseJson(text);
    if (!inner || !inner->is_object()) return failed;
    receipt = std::move(*inner);
  } else if (printed->is_object()) {
    receipt = *printed;
  } else {
    return failed;
  }
  const Json* documentNumber = json::member(receipt, "documentNumber");
  const Json* fiscalSign = json::member(receipt, "fiscalSign");
  // Both values are required before the receipt counts as printed. The remaining ones are
  // optional.
  if (emptyReceiptValue(documentNumber) || emptyReceiptValue(fiscalSign)) return failed;
  FiscalCheckReply ok;
  ok.kind = FiscalCheckReplyKind::printed;
  PrintedReceipt data;
  data.fiscalNumber = receiptValueText(*documentNumber);
  // A sign that is present but not decimal leaves this function as an exception, not as a `failed`
  // result, so callers need a handler for it.
  data.fiscalSign = decimalFiscalSign(*fiscalSign);
  data.kktSerialNumber = optionalReceiptText(receipt, "kktSerialNumber");
  data.fnSerialNumber = optionalReceiptText(receipt, "fnSerialNumber");
  data.ofd = optionalReceiptText(receipt, "ofdInn");
  ok.receipt = std::move(data);
  return ok;
}

QString fiscalCheckFailedText() {
  return QStringLiteral(
      "При печати фискального чека произошла ошибка. Попробуйте распечатать его позже в разделе 'Чеки'.");
}

PendingOperation fiscalPrintedMark(sales::Check& check, sales::FiscalGroup& group, const PrintedReceipt& receipt,
                                   const std::optional<QString>& terminalId,
                                   const std::optional<QString>& operationShift) {
  // The group is filled before check.toJson() below, so the snapshot in the operation shows the
  // printed receipt. That requires `group` to be one of the check's own groups, not a separate
  // copy.
  group.kktSerialNumber = receipt.kktSerialNumber;
  group.fnSerialNumber = receipt.fnSerialNumber;
  group.fiscalNumber = receipt.fiscalNumber;
  group.fiscalSign = receipt.fiscalSign;
  group.ofd = receipt.ofd;
  group.fiscalPrinted = true;
  // A missing number counts as 0, so the first operation gets 1 and a check at 4 moves to 5. The
  // step precedes the snapshot, so both carry the same number. Each call counts once more; call it
  // once per printed receipt.
  check.checkOperationNumber = sales::Number(qint64(sales::valueOr0(check.checkOperationNumber)) + 1);
  Json data = Json::object();
  data["check"] = check.toJson();
  data["checkTechnicalName"] = u8(check.checkTechnicalName);
  data["shiftTechnicalName"] = textOrNull(group.shiftTechnicalName);
  data["fiscalNumber"] = textOrNull(group.fiscalNumber);
  data["fiscalSign"] = textOrNull(group.fiscalSign);
  data["fnSerialNumber"] = textOrNull(group.fnSerialNumber);
  data["kktSerialNumber"] = textOrNull(group.kktSerialNumber);
  data["ofd"] = textOrNull(group.ofd);
  return PendingOperation::generateNewPendingOperationV3(check.checkHumanName, check.checkOperationNumber,
                                                         check.checkTechnicalName, data, terminalId,
                                                         QStringLiteral("MARK_CHECK_FISCAL_PRINTED"), operationShift);
}

}  // namespace zelmora::payment
