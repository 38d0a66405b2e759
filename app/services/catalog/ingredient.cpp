/*
 * Converts a stock ingredient between its JSON object and the typed fields. fromJson keeps a copy
 * of everything it read, and toJson starts from that copy and writes the typed fields over it, so
 * keys without a field survive the round trip.
 */
#include "services/catalog/ingredient.h"

#include <nlohmann/json.hpp>

namespace zelmora::catalog {

namespace {
QStringList texts(const Json& o, const char* key) {
  QStringList out;
  const Json* list = json::optArray(o, key);
  if (!list) return out;
  for (const Json& v : *list) out.push_back(json::asString(v, key));
  return out;
}
}  // namespace

std::shared_ptr<Ingredient> Ingredient::fromJson(const Json& json, const std::optional<QString>& id) {
  if (!json.is_object()) throw JsonReadError("ingredient: not an object");
  auto out = std::make_shared<Ingredient>();
  out->id = id;
  out->name = json::optString(json, "name").value_or(QString());
  out->roles = texts(json, "roles");
  out->barcodes = texts(json, "barcodes");
  out->_raw = std::make_shared<const Json>(json);
  return out;
}

Json Ingredient::toJson() const {
  Json out = _raw ? *_raw : Json::object();
  // An absent id is written as a null "_id", not left out.
  out["_id"] = id ? Json(u8(*id)) : Json();
  out["name"] = u8(name);
  Json r = Json::array();
  for (const auto& s : roles) r.push_back(u8(s));
  out["roles"] = std::move(r);
  Json b = Json::array();
  for (const auto& s : barcodes) b.push_back(u8(s));
  out["barcodes"] = std::move(b);
  return out;
}

// The copy shares _raw with the original; the JSON behind it is const, so neither can change it
// for the other.
std::shared_ptr<Ingredient> Ingredient::makeCopy() const { return std::make_shared<Ingredient>(*this); }

}  // namespace zelmora::catalog
