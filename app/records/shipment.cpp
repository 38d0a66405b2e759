/*
 * Turns one shipment between its cloud JSON and typed fields, and derives a payable total and a
 * payment label from them. fromRow takes the id out of the row and hands over to fromJson, which
 * reads the keys one by one and stops at the first value it cannot accept. Amounts and line maps
 * stay as raw JSON, so toJson sends them back in the form they arrived in. documentTotal and
 * statusLabel compute from the current fields on each call and cache nothing, so a changed flag or
 * amount shows at once.
 */
#include "records/shipment.h"

#include "records/record_json.h"
#include "records/stock_document.h"
#include "utils/money.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>

namespace zelmora::stock {

namespace dj = document_json;
namespace rj = sales::rj;

namespace {

// The text form of any value; none when absent or null.
std::optional<QString> shipmentAnyText(const Json& o, const char* key) {
  // Accepts numbers as well as text, because the two keys read this way may arrive as either. The
  // result is held as text, so a number 1542 comes back from toJson as the string "1542".
  const Json* v = json::member(o, key);
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_string()) return qs(v->get<std::string>());
  // Integers must be tested before is_number, which is true for them too. Through a double, whole
  // numbers above 2^53 could lose their last digits.
  if (v->is_number_integer()) return numberText(v->get<qint64>());
  if (v->is_number()) return numberText(v->get<double>());
  // Booleans, lists and maps end up here and are kept as their JSON text.
  return qs(jsonText(*v));
}

// Absent, null and non-text values all become the empty string, so toJson writes "" for them and
// not null.
QString shipmentTextOrEmpty(const Json& o, const char* key) { return dj::text(o, key).value_or(QString()); }

// A number or null as sent; any other kind fails.
Json shipmentAmount(const Json& o, const char* key) {
  // The JSON value itself is returned rather than a double, so an integer 100 is still an integer
  // when toJson writes it.
  const Json* v = json::member(o, key);
  if (!v || v->is_null()) return Json();
  if (!v->is_number()) json::fail(key, "a number");
  return *v;
}

std::optional<DateTime> shipmentTolerantDate(const Json& o, const char* key) {
  const Json* v = json::member(o, key);
  // Unlike dj::dateTime, a wrong kind or an unreadable text gives none here and the rest of the
  // shipment is still read.
  if (!v || !v->is_string()) return std::nullopt;
  return DateTime::tryParse(qs(v->get<std::string>()));
}

Json shipmentPlainText(const std::optional<DateTime>& v, bool dropZone) {
  // An unset date becomes the four-letter text "null", not a JSON null as in dj::plainJson.
  if (!v) return Json("null");
  QString text = v->toText();
  if (dropZone) text.remove(QLatin1Char('Z'));
  return Json(u8(text));
}

}  // namespace

std::shared_ptr<Shipment> Shipment::fromJson(const Json& json, QString id) {
  if (!json.is_object()) json::fail("shipment", "a map");
  auto out = std::make_shared<Shipment>();
  out->id = std::move(id);
  out->cloudPrefix = rj::reqText(json, "cloudPrefix");
  out->documentNumber = dj::text(json, "documentNumber");
  out->paymentNumber = shipmentAnyText(json, "paymentNumber");
  out->organizationId = rj::reqText(json, "organizationId");
  out->warehouseId = dj::text(json, "warehouseId");
  out->businessUnitId = shipmentTextOrEmpty(json, "businessUnitId");
  out->counteragentId = shipmentTextOrEmpty(json, "counteragentId");
  out->shipmentCategoryId = shipmentTextOrEmpty(json, "shipmentCategoryId");
  out->staffId = dj::text(json, "staffId");
  out->staffName = dj::text(json, "staffName");
  out->shipmentDate = dj::dateTime(json, "shipmentDate");
  out->updatedDate = dj::dateTime(json, "updatedDate");
  // Without lines the field keeps its default empty array, so toJson still writes a list.
  if (const Json* lines = json::optArray(json, "ingredients")) out->ingredients = *lines;
  out->shipmentTotal = shipmentAmount(json, "shipmentTotal");
  out->shipmentNds = shipmentAmount(json, "shipmentNds");
  out->shipmentDeliveryCost = shipmentAmount(json, "shipmentDeliveryCost");
  const Json* included = json::member(json, "shipmentDeliveryIncludedInTotal");
  // Only an explicit boolean false turns this off: absent, null, 0 and the text "false" all read
  // as true. This is the reverse of dj::exactlyTrue, used for the flags below, where anything
  // unclear reads as false.
  out->shipmentDeliveryIncludedInTotal = !(included && included->is_boolean() && !included->get<bool>());
  out->recognitionResultId = dj::text(json, "recognitionResultId");
  out->recognitionOperationNumber = shipmentAnyText(json, "recognitionOperationNumber");
  out->paidFromKassa = dj::exactlyTrue(json, "paidFromKassa");
  out->paid = dj::exactlyTrue(json, "paid");
  out->sentToBank = dj::exactlyTrue(json, "sentToBank");
  out->doNotSendTo1C = dj::exactlyTrue(json, "doNotSendTo1C");
  out->overdue = dj::exactlyTrue(json, "overdue");
  out->paymentDate = shipmentTolerantDate(json, "paymentDate");
  out->staffCreatedName = dj::text(json, "staffCreatedName");
  return out;
}

std::shared_ptr<Shipment> Shipment::fromRow(const Json& row) {
  // Checked here as well, because "_id" is read from the row before fromJson gets to its own
  // check.
  if (!row.is_object()) json::fail("shipment", "a map");
  // A row without a text "_id" is accepted and gets an empty id.
  return fromJson(row, dj::text(row, "_id").value_or(QString()));
}

Json Shipment::toJson() const {
  rj::ObjectWriter w(24);
  w.put("_id", u8(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("documentNumber", dj::textJson(documentNumber));
  w.put("paymentNumber", dj::textJson(paymentNumber));
  w.put("organizationId", u8(organizationId));
  w.put("warehouseId", dj::textJson(warehouseId));
  w.put("businessUnitId", u8(businessUnitId));
  w.put("counteragentId", u8(counteragentId));
  w.put("shipmentCategoryId", u8(shipmentCategoryId));
  w.put("staffId", dj::textJson(staffId));
  w.put("staffName", dj::textJson(staffName));
  w.put("shipmentDate", shipmentPlainText(shipmentDate, false));
  // Only this date drops its "Z"; shipmentDate above keeps whatever mark toText gives it.
  w.put("updatedDate", shipmentPlainText(updatedDate, true));
  w.put("ingredients", ingredients);
  w.put("shipmentTotal", shipmentTotal);
  w.put("shipmentNds", shipmentNds);
  w.put("shipmentDeliveryCost", shipmentDeliveryCost);
  w.put("shipmentDeliveryIncludedInTotal", shipmentDeliveryIncludedInTotal);
  w.put("recognitionResultId", dj::textJson(recognitionResultId));
  w.put("recognitionOperationNumber", dj::textJson(recognitionOperationNumber));
  w.put("paidFromKassa", paidFromKassa);
  w.put("paid", paid);
  // Other unset optional values are written as null, while this key is left out. A payment date
  // that could not be read is therefore missing from the output.
  if (paymentDate) w.put("paymentDate", dj::utcIsoJson(paymentDate));
  return w.take();
}

double Shipment::documentTotal() const {
  // A null or unset amount counts as 0, so the sum always has a value. Rounding is applied once,
  // to the finished sum.
  const double total = shipmentTotal.is_number() ? shipmentTotal.get<double>() : 0.0;
  const double delivery =
      shipmentDeliveryIncludedInTotal && shipmentDeliveryCost.is_number() ? shipmentDeliveryCost.get<double>() : 0.0;
  return money::roundToCentsNudged(total + delivery);
}

QString Shipment::statusLabel() const {
  // The order of the tests decides when several flags are set. Overdue counts only while neither
  // payment flag is set, so overdue with paid gives "Оплачена", and overdue with sentToBank gives
  // "Оплата просрочена". With both payment flags set, the cash-desk label wins.
  if (overdue && !paid && !paidFromKassa) return QStringLiteral("Оплата просрочена");
  if (paidFromKassa) return QStringLiteral("Оплачена из кассы");
  if (paid) return QStringLiteral("Оплачена");
  if (sentToBank) return QStringLiteral("В банке");
  return QStringLiteral("Создана");
}

QString Shipment::toString() const {
  return u'{' + documentNumber.value_or(QStringLiteral("null")) + QStringLiteral(", id: ") + id +
         QStringLiteral(", date: ") + (shipmentDate ? shipmentDate->toText() : QStringLiteral("null")) + u'}';
}

}  // namespace zelmora::stock
