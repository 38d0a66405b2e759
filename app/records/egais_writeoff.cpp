/*
 * Turns the JSON of a write-off act into an EgaisWriteoff and back, and derives names, sums and
 * prices from the loaded fields. The allocation and the estimate stay as raw Json, so toJson
 * returns them unchanged and finiteNumber decides at each use whether a value counts as a number.
 * unmarked() picks the path for productNames and saleTotal: the product and its sum, or the
 * positions. An unknown amount passes through the calculations as nullopt, not as zero.
 */
#include "records/egais_writeoff.h"

#include "utils/money.h"

#include <nlohmann/json.hpp>

#include <QSet>

#include <cmath>

namespace zelmora::egais {

namespace {

Json writeoffAnyValue(const Json& o, std::string_view key) {
  const Json* v = json::member(o, key);
  return v ? *v : Json();
}

// The number stays a Json value instead of a double, so an integer 3 is written back as 3 and not
// as 3.0.
Json writeoffNumber(const Json& o, std::string_view key) {
  const Json* v = json::member(o, key);
  if (!v || v->is_null()) return Json();
  if (!v->is_number()) json::fail(key, "a number");
  return *v;
}

std::optional<double> finiteNumber(const Json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

Json writeoffText(const std::optional<QString>& v) { return v ? Json(u8(*v)) : Json(); }
QString writeoffShown(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }

}  // namespace

// The conversion to UTC comes first because the pattern ends in a literal Z: 10:30 at UTC+3 must
// print as 07:30. Zero padding keeps the width fixed, so 40 ms becomes ".040".
QString egaisUtcMillisText(const DateTime& instant) {
  const DateTime u = instant.toUtc();
  return QStringLiteral("%1-%2-%3T%4:%5:%6.%7Z")
      .arg(u.year(), 4, 10, QLatin1Char('0'))
      .arg(u.month(), 2, 10, QLatin1Char('0'))
      .arg(u.day(), 2, 10, QLatin1Char('0'))
      .arg(u.hour(), 2, 10, QLatin1Char('0'))
      .arg(u.minute(), 2, 10, QLatin1Char('0'))
      .arg(u.second(), 2, 10, QLatin1Char('0'))
      .arg(u.millisecond(), 3, 10, QLatin1Char('0'));
}

// The id comes from the caller; an "_id" inside the map is not read.
std::shared_ptr<EgaisWriteoff> EgaisWriteoff::fromJson(const Json& json, std::optional<QString> id) {
  if (!json.is_object()) json::fail("egaisWriteoff", "a map");
  auto w = std::make_shared<EgaisWriteoff>();
  w->id = std::move(id);
  w->cloudPrefix = json::reqString(json, "cloudPrefix");
  w->organizationId = json::optString(json, "organizationId");
  w->status = json::optString(json, "status");
  w->transportId = json::optString(json, "transportId");
  w->reason = json::optString(json, "reason");
  w->comments = json::optString(json, "comments");
  w->lightAlcoholProductId = json::optString(json, "lightAlcoholProductId");
  w->lightAlcoholProductName = json::optString(json, "lightAlcoholProductName");
  w->quantity = writeoffNumber(json, "quantity");
  if (const Json* date = json::member(json, "writeoffDate"); date && !date->is_null()) {
    // The value's text form; anything unreadable is no date.
    const QString text = date->is_string() ? qs(date->get<std::string>()) : qs(date->dump());
    // When parsing fails the source text is not kept, and toJson writes null for the date.
    w->writeoffDate = DateTime::tryParse(text);
  }
  w->acceptedDate = json::optString(json, "acceptedDate");
  w->rejectedDate = json::optString(json, "rejectedDate");
  if (const Json* positions = json::member(json, "positions"); positions && !positions->is_null()) {
    if (!positions->is_array()) json::fail("positions", "a list");
    w->positions.reserve(positions->size());
    // One bad element fails the whole act, since a failure in the position reader is not caught
    // here.
    for (const Json& element : *positions) w->positions.push_back(EgaisWriteoffPosition::fromJson(element));
  }
  w->type = json::optString(json, "type");
  w->error = json::optString(json, "error");
  w->allocatedPositions = writeoffAnyValue(json, "allocatedPositions");
  w->estimatedSumSale = writeoffAnyValue(json, "estimatedSumSale");
  return w;
}

Json EgaisWriteoff::toJson() const {
  Json o = Json::object();
  o["_id"] = writeoffText(id);
  o["cloudPrefix"] = u8(cloudPrefix);
  o["organizationId"] = writeoffText(organizationId);
  o["status"] = writeoffText(status);
  o["transportId"] = writeoffText(transportId);
  o["reason"] = writeoffText(reason);
  o["comments"] = writeoffText(comments);
  o["lightAlcoholProductId"] = writeoffText(lightAlcoholProductId);
  o["lightAlcoholProductName"] = writeoffText(lightAlcoholProductName);
  o["quantity"] = quantity;
  o["writeoffDate"] = writeoffDate ? Json(u8(egaisUtcMillisText(*writeoffDate))) : Json();
  o["acceptedDate"] = writeoffText(acceptedDate);
  o["rejectedDate"] = writeoffText(rejectedDate);
  Json list = Json::array();
  for (const EgaisWriteoffPosition& p : positions) list.push_back(p.toJson());
  o["positions"] = std::move(list);
  o["type"] = writeoffText(type);
  o["error"] = writeoffText(error);
  o["allocatedPositions"] = allocatedPositions;
  o["estimatedSumSale"] = estimatedSumSale;
  return o;
}

// An explicit type wins over the product id: an act of another type counts as marked even with
// lightAlcoholProductId set. The id decides only when the type is absent.
bool EgaisWriteoff::unmarked() const {
  if (type) return *type == QStringLiteral("unmarked");
  return lightAlcoholProductId.has_value();
}

QStringList EgaisWriteoff::productNames() const {
  // A missing or blank product name falls through to the names in the positions.
  if (unmarked() && lightAlcoholProductName) {
    const QString name = lightAlcoholProductName->trimmed();
    if (!name.isEmpty()) return {name};
  }
  QStringList out;
  QSet<QString> seen;
  for (const EgaisWriteoffPosition& p : positions) {
    if (!p.fullName) continue;
    const QString name = p.fullName->trimmed();
    if (name.isEmpty()) continue;
    // The lower-case key serves only for comparing: "Ale", " ale " and "Stout" give "Ale" and
    // "Stout".
    const QString key = name.toLower();
    if (seen.contains(key)) continue;
    seen.insert(key);
    out.push_back(name);
  }
  return out;
}

std::optional<double> EgaisWriteoff::beerSaleAmount() const {
  if (reason != egaisSaleReason) return std::nullopt;
  if (allocatedPositions.is_array() && !allocatedPositions.empty()) {
    double sum = 0;
    bool all = true;
    for (const Json& element : allocatedPositions) {
      const auto it = element.is_object() ? element.find("sumSale") : element.end();
      const auto value = element.is_object() && it != element.end() ? finiteNumber(*it) : std::nullopt;
      if (!value) {
        // One unusable sumSale drops the partial sum: 100 followed by null gives the estimate, not
        // 100.
        all = false;
        break;
      }
      sum += *value;
    }
    // Rounding removes the binary residue of adding doubles, such as 0.1 + 0.2 giving
    // 0.30000000000000004.
    if (all) return money::roundToCents(sum);
  }
  // Also reached for an absent, empty or non-array allocation. The estimate is returned without
  // rounding.
  return finiteNumber(estimatedSumSale);
}

std::optional<double> EgaisWriteoff::quantityValue() const { return finiteNumber(quantity); }

std::optional<double> EgaisWriteoff::beerUnitPrice() const {
  const auto amount = beerSaleAmount();
  const auto count = quantityValue();
  // A zero or negative count gives no price, which also keeps the division defined. The quotient
  // is not rounded, so 100 for 3 units is 33.333… and not 33.33.
  if (!amount || !count || *count <= 0) return std::nullopt;
  return *amount / *count;
}

std::optional<double> EgaisWriteoff::saleTotal() const {
  if (unmarked()) return beerSaleAmount();
  // No positions means an unknown total, not 0. The unmarked path above needs no reason test here
  // because beerSaleAmount makes its own.
  if (reason != egaisSaleReason || positions.empty()) return std::nullopt;
  double sum = 0;
  for (const EgaisWriteoffPosition& p : positions) {
    const auto price = p.priceValue();
    if (!price) return std::nullopt;
    sum += *price;
  }
  return sum;
}

QString EgaisWriteoff::toString() const {
  return writeoffShown(id) + QStringLiteral(" (status: ") + writeoffShown(status) + QStringLiteral(", writeoffDate: ") +
         (writeoffDate ? egaisUtcMillisText(*writeoffDate) : QStringLiteral("null")) +
         QStringLiteral(", transportId: ") + writeoffShown(transportId) + QStringLiteral(")");
}

}  // namespace zelmora::egais
