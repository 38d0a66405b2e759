/*
 * Reads one position of a write-off act from JSON, writes it back and gives its price as a plain
 * double. Quantity and price are held as Json numbers or null, so they are written back in the
 * form they arrived in, and priceValue does the conversion only when asked.
 */
#include "records/egais_writeoff_position.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace zelmora::egais {

namespace {

// A string is taken through get because dump() would put quotes around it. Other kinds keep their
// dump: the number 3 becomes "3", and toJson then writes it as text, not as a number.
std::optional<QString> writeoffTextForm(const Json& o, std::string_view key) {
  const Json* v = json::member(o, key);
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_string()) return qs(v->get<std::string>());
  return qs(v->dump());
}

Json writeoffNumberOrNull(const Json& o, std::string_view key) {
  const Json* v = json::member(o, key);
  if (!v || v->is_null()) return Json();
  if (!v->is_number()) json::fail(key, "a number");
  return *v;
}

Json writeoffPositionText(const std::optional<QString>& v) { return v ? Json(u8(*v)) : Json(); }

}  // namespace

EgaisWriteoffPosition EgaisWriteoffPosition::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("position", "a map");
  EgaisWriteoffPosition p;
  p.positionNumber = writeoffTextForm(json, "positionNumber");
  p.fullName = json::optString(json, "fullName");
  p.quantity = writeoffNumberOrNull(json, "quantity");
  p.mark = json::optString(json, "mark");
  p.informF2RegId = json::optString(json, "informF2RegId");
  p.FARegId = json::optString(json, "FARegId");
  p.price = writeoffNumberOrNull(json, "price");
  p.saleProductName = json::optString(json, "saleProductName");
  return p;
}

Json EgaisWriteoffPosition::toJson() const {
  Json o = Json::object();
  o["positionNumber"] = writeoffPositionText(positionNumber);
  o["fullName"] = writeoffPositionText(fullName);
  o["quantity"] = quantity;
  o["mark"] = writeoffPositionText(mark);
  o["informF2RegId"] = writeoffPositionText(informF2RegId);
  o["FARegId"] = writeoffPositionText(FARegId);
  o["price"] = price;
  o["saleProductName"] = writeoffPositionText(saleProductName);
  return o;
}

std::optional<double> EgaisWriteoffPosition::priceValue() const {
  // get<double>() throws on null, so an absent price is turned away first.
  // EgaisWriteoff::saleTotal takes the nullopt as a reason to give no total at all.
  if (!price.is_number()) return std::nullopt;
  const double v = price.get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

QString EgaisWriteoffPosition::toString() const {
  const auto shown = [](const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); };
  // The dump keeps the JSON form of the number: 1 shows as "1", but 1.0 shows as "1.0".
  return QStringLiteral("№") + shown(positionNumber) + QStringLiteral(". ") + shown(fullName) +
         QStringLiteral(" (quantity: ") + (quantity.is_null() ? QStringLiteral("null") : qs(quantity.dump())) +
         QStringLiteral(")");
}

}  // namespace zelmora::egais
