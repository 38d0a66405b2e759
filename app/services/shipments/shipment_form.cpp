/*
 * Applies the rules of the shipment form: it edits lines, judges whether the form can be saved,
 * builds the map to send and reads the reply. Changing one line or the delivery text shares
 * delivery out again over all lines, since each share depends on the others. Removed lines stay in
 * the list as hidden and are left out of sums, checks and the saved map. isShipmentValid belongs
 * before buildShipment, which turns missing or unreadable values into defaults.
 */
#include "services/shipments/shipment_form.h"

#include "records/shipment.h"
#include "services/shipments/shipment_costs.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <cmath>

namespace zelmora::shipments {

namespace {

std::optional<double> rxDecimalOf(QString text) {
  text.replace(u',', u'.');
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A whole number taken whole ("07" is 7; "7.5", " 7" and "" are none).
std::optional<int> rxWholeOf(const QString& text) {
  // Nine digits fit in an int, so toInt cannot overflow.
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
  if (!digits.match(text).hasMatch()) return std::nullopt;
  return text.toInt();
}

std::optional<int> rxInRange(std::optional<int> v, int last) {
  if (!v || *v < 0 || *v > last) return std::nullopt;
  return v;
}

bool rxFilled(const Json& line, const char* key) {
  const Json* v = json::member(line, key);
  return v && v->is_string() && !v->get<std::string>().empty();
}

std::optional<QString> rxTextOf(const Json& o, const char* key) {
  const Json* v = o.is_object() ? json::member(o, key) : nullptr;
  if (!v || !v->is_string()) return std::nullopt;
  return qs(v->get<std::string>());
}

}  // namespace

double ShipmentForm::shipmentDeliveryCost() const {
  if (deliveryCost.isEmpty()) return 0;
  // Unreadable text counts as 0 here so the lines can still be calculated; isShipmentValid is what
  // refuses it.
  return rxDecimalOf(deliveryCost).value_or(0);
}

double ShipmentForm::getTotalCost() const {
  // With goods of 100 and delivery of 10 this gives 110 when delivery is included and 100 when it
  // is not.
  return deliveryIncludedInTotal ? ShipmentCosts::totalWithDelivery(shipmentItems)
                                 : ShipmentCosts::documentTotal(shipmentItems);
}

void ShipmentForm::recalculateShipmentNds() {
  bool any = false;
  double sum = 0;
  for (const Json& line : shipmentItems) {
    if (ShipmentCosts::isHidden(line)) continue;
    if (const auto tax = ShipmentCosts::number(line, "tax")) {
      sum += *tax;
      any = true;
    }
  }
  // Summed doubles drift (0.1 + 0.2); the field and the save show cents.
  shipmentNds = any ? numberText(ShipmentCosts::money(sum)) : QStringLiteral("0");
}

void ShipmentForm::setDeliveryText(const QString& text) {
  // The text is kept as typed, so isShipmentValid can still see an entry that does not read.
  deliveryCost = text;
  ShipmentCosts::distributeDelivery(shipmentItems, shipmentDeliveryCost());
}

void ShipmentForm::replaceLine(std::size_t index, Json line) {
  if (index >= shipmentItems.size()) return;
  shipmentItems[index] = std::move(line);
  // Sharing comes first because it recalculates each line's `tax`, which the VAT sum then reads.
  ShipmentCosts::distributeDelivery(shipmentItems, shipmentDeliveryCost());
  recalculateShipmentNds();
}

void ShipmentForm::removeLine(std::size_t index) {
  if (index >= shipmentItems.size()) return;
  // The line is hidden, not erased, so the positions of the other lines stay valid. Sharing again
  // moves its delivery part to the lines still visible.
  shipmentItems[index]["hidden"] = true;
  ShipmentCosts::distributeDelivery(shipmentItems, shipmentDeliveryCost());
  recalculateShipmentNds();
}

// A new line has no quantity or price, so it would take no delivery share and nothing is
// recalculated. isShipmentValid refuses the form until the line is filled in or removed.
void ShipmentForm::addShipmentItemStub() {
  Json line = Json::object();
  line["ingredientName"] = nullptr;
  line["hidden"] = false;
  line["cost"] = nullptr;
  line["quantity"] = nullptr;
  line["measurementItemId"] = nullptr;
  line["totalItemCost"] = nullptr;
  line["taxType"] = nullptr;
  line["tax"] = nullptr;
  line["previousCost"] = nullptr;
  shipmentItems.push_back(std::move(line));
}

std::optional<int> ShipmentForm::hourValue() const { return rxInRange(rxWholeOf(hour), 23); }
std::optional<int> ShipmentForm::minuteValue() const { return rxInRange(rxWholeOf(minute), 59); }

std::optional<DateTime> ShipmentForm::completedShipmentDate() const {
  const auto h = hourValue();
  const auto m = minuteValue();
  if (!h || !m) return std::nullopt;
  const DateTime& d = shipmentDate;
  // The typed time is read in the zone kind the date already has; building a UTC date as local
  // would shift the moment. Seconds and smaller parts come from `shipmentDate`.
  const auto make = d.isUtc() ? &DateTime::utc : &DateTime::local;
  return make(d.year(), d.month(), d.day(), *h, *m, d.second(), d.millisecond(), d.microsecond());
}

bool ShipmentForm::isDateInRange(const DateTime& at, const DateTime& now) {
  // Both ends are in range: `now` itself and the moment exactly 365 days before it.
  return !(at > now) && !(at < now.addSeconds(-31536000));
}

bool ShipmentForm::showsDateWarning(const DateTime& now) const {
  // While the hour or minute does not read, the date alone is judged, so the warning does not wait
  // for the time.
  return !isDateInRange(completedShipmentDate().value_or(shipmentDate), now);
}

bool ShipmentForm::isShipmentValid(const DateTime& now) const {
  if (documentNumber.isEmpty()) return false;
  const std::optional<DateTime> completed = completedShipmentDate();
  if (!completed || !isDateInRange(*completed, now)) return false;
  if (organizationId.isEmpty() || businessUnitId.isEmpty() || shipmentCategoryId.isEmpty()) return false;
  if (!counteragentId || counteragentId->isEmpty()) return false;
  bool anyVisible = false;
  for (const Json& line : shipmentItems) {
    if (ShipmentCosts::isHidden(line)) continue;
    // Hidden lines are not checked, but they do not count as content either: a form whose lines
    // are all hidden is invalid.
    anyVisible = true;
    const auto positive = [&line](const char* key) {
      const auto v = ShipmentCosts::number(line, key);
      return v && *v > 0;
    };
    const Json* unit = json::member(line, "measurementItemId");
    const auto total = ShipmentCosts::number(line, "totalItemCost");
    // The total is checked apart from the price because it is rounded to cents: one unit at 0.001
    // has a positive price and a total of 0. `cost` and the net price are both checked because
    // `cost` can include delivery.
    if (!rxFilled(line, "ingredientId") || !positive("cost") || !(ShipmentCosts::baseCost(line) > 0) ||
        !positive("quantity") || !unit || unit->is_null() || !rxFilled(line, "ingredientName") || !total ||
        *total == 0) {
      return false;
    }
  }
  if (!anyVisible) return false;
  if (!deliveryCost.isEmpty()) {
    // Empty delivery text is allowed and means 0; text that is present must read as a number that
    // is not negative.
    const auto d = rxDecimalOf(deliveryCost);
    if (!d || *d < 0) return false;
  }
  return true;
}

Json ShipmentForm::buildShipment(const SaveContext& context, const DateTime& completed) const {
  stock::Shipment s;
  s.cloudPrefix = context.cloudPrefix;
  s.organizationId = organizationId;
  s.warehouseId = context.warehouseId;
  s.businessUnitId = businessUnitId;
  s.counteragentId = counteragentId.value_or(QString());
  s.shipmentCategoryId = shipmentCategoryId;
  s.documentNumber = documentNumber;
  s.staffId = context.staffId;
  s.staffName = context.staffName;
  s.shipmentDate = completed;
  Json visible = Json::array();
  for (const Json& line : shipmentItems)
    if (!ShipmentCosts::isHidden(line)) visible.push_back(line);
  s.ingredients = std::move(visible);
  // The total is sent without delivery even when the form shows it included. The delivery cost and
  // the flag travel in their own fields.
  s.shipmentTotal = ShipmentCosts::documentTotal(shipmentItems);
  s.shipmentNds = rxDecimalOf(shipmentNds).value_or(0);
  s.shipmentDeliveryCost = shipmentDeliveryCost();
  s.shipmentDeliveryIncludedInTotal = deliveryIncludedInTotal;
  s.recognitionResultId = context.recognitionResultId;
  s.recognitionOperationNumber = context.recognitionOperationNumber;
  s.paidFromKassa = paidFromKassa;
  Json out = s.toJson();
  // A new shipment has no identity, payment state or update time yet.
  for (const char* key : {"_id", "paymentNumber", "updatedDate", "paid", "paymentDate"}) out.erase(key);
  return out;
}

void ShipmentForm::clearAfterSave(const DateTime& completed) {
  documentNumber.clear();
  hour.clear();
  minute.clear();
  shipmentNds.clear();
  deliveryCost.clear();
  businessUnitId.clear();
  organizationId.clear();
  shipmentCategoryId.clear();
  counteragentId.reset();
  // Only the hour and minute of the saved shipment survive in the date. For a present-day `now`
  // the year 1970 fails isDateInRange, so a new date must be set before the next save.
  shipmentDate = DateTime::local(1970, 1, 1, completed.hour(), completed.minute());
  shipmentItems = Json::array();
  deliveryIncludedInTotal = true;
  paidFromKassa = false;
}

ShipmentSaveReply classifyShipmentSaveReply(const std::optional<Json>& body) {
  // The outcome is read from the body's own `statusCode`; a missing body or code counts as Failed.
  if (!body || !body->is_object()) return ShipmentSaveReply::Failed;
  const Json* code = json::member(*body, "statusCode");
  if (!code || !code->is_number()) return ShipmentSaveReply::Failed;
  const double status = code->get<double>();
  if (status == 200) return ShipmentSaveReply::Saved;
  if (status != 400) return ShipmentSaveReply::Failed;
  const auto flag = [&body](const char* key) {
    const Json* v = json::member(*body, key);
    return v && v->is_boolean() && v->get<bool>();
  };
  // When both flags are set, the duplicate is the one reported.
  if (flag("existsInShipments")) return ShipmentSaveReply::Duplicate;
  if (flag("noDocumentNumber")) return ShipmentSaveReply::NoDocumentNumber;
  return ShipmentSaveReply::Incomplete;
}

QString shipmentSaveErrorText(ShipmentSaveReply reply) {
  switch (reply) {
    case ShipmentSaveReply::Saved: return {};
    case ShipmentSaveReply::Duplicate:
      return QStringLiteral("Поставка с таким номером УПД/ТТН и датой уже существует. Откорректируйте номер и/или "
                            "дату поставки.");
    case ShipmentSaveReply::NoDocumentNumber:
      return QStringLiteral("Поставка не может быть сохранена, так как не указан номер документа.");
    case ShipmentSaveReply::Incomplete:
      return QStringLiteral("Поставка не может быть сохранена, так как в ней указаны не все поля.");
    // Failed leaves the switch for the general text below.
    case ShipmentSaveReply::Failed: break;
  }
  return QStringLiteral("При сохранении поставки произошла ошибка. Проверьте данные и попробуйте снова.");
}

bool sameShipment(const Json& listed, const Json& sent) {
  if (!listed.is_object() || !sent.is_object()) return false;
  // Two missing texts compare equal here, whereas a missing date or total further down makes the
  // shipments differ.
  if (rxTextOf(listed, "documentNumber") != rxTextOf(sent, "documentNumber")) return false;
  if (rxTextOf(listed, "counteragentId") != rxTextOf(sent, "counteragentId")) return false;
  const auto dateOf = [](const Json& o) -> std::optional<DateTime> {
    const auto text = rxTextOf(o, "shipmentDate");
    return text ? DateTime::tryParse(*text) : std::nullopt;
  };
  const auto a = dateOf(listed);
  const auto b = dateOf(sent);
  // Dates match by whole minutes since the epoch: 10:05:10 and 10:05:50 are the same, 10:05:59 and
  // 10:06:00 are not. Epoch time also lets a UTC date match a local one.
  if (!a || !b || a->millisecondsSinceEpoch() / 60000 != b->millisecondsSinceEpoch() / 60000) return false;
  const auto ta = ShipmentCosts::number(listed, "shipmentTotal");
  const auto tb = ShipmentCosts::number(sent, "shipmentTotal");
  // Both totals are rounded first, so 100.001 and 100 count as equal.
  return ta && tb && ShipmentCosts::money(*ta) == ShipmentCosts::money(*tb);
}

}  // namespace zelmora::shipments
