/*
 * Converts one approved marking code between its JSON map and an object; reader and writer share
 * the same eleven keys, so a new field belongs in both.
 */
#include "records/checked_km_code.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<CheckedKmCode> CheckedKmCode::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("kmCodesObjects element", "a map");
  auto k = std::make_shared<CheckedKmCode>();
  k->reqId = rj::reqText(json, "reqId");
  k->reqTimestamp = rj::reqNumber(json, "reqTimestamp");
  k->code = rj::reqText(json, "code");
  k->expireDate = rj::optText(json, "expireDate");
  k->productionDate = rj::optText(json, "productionDate");
  k->mrp = rj::optNumber(json, "mrp");
  k->tapId = rj::optText(json, "tapId");
  k->kegId = rj::optText(json, "kegId");
  k->kegCis = rj::optText(json, "kegCis");
  k->ingredientId = rj::optText(json, "ingredientId");
  k->portionMl = rj::optTruncated(json, "portionMl");
  return k;
}

// `expireDate`, `productionDate` and `mrp` are put whether or not they are set, while the five
// keys from `tapId` to `portionMl` are left out entirely when unset.
Json CheckedKmCode::toJson() const {
  rj::ObjectWriter w(11);
  w.put("reqId", u8(reqId));
  w.put("reqTimestamp", reqTimestamp.toJson());
  w.put("code", u8(code));
  w.put("expireDate", rj::text(expireDate));
  w.put("productionDate", rj::text(productionDate));
  w.put("mrp", rj::number(mrp));
  if (tapId) w.put("tapId", u8(*tapId));
  if (kegId) w.put("kegId", u8(*kegId));
  if (kegCis) w.put("kegCis", u8(*kegCis));
  if (ingredientId) w.put("ingredientId", u8(*ingredientId));
  // The cast gives the JSON library a fixed-width integer; `qint64` is `long long`, which is a
  // different C++ type on some platforms.
  if (portionMl) w.put("portionMl", Json(std::int64_t(*portionMl)));
  return w.take();
}

QString CheckedKmCode::toString() const {
  return code + u" (reqId: " + reqId + u", reqTimestamp: " + reqTimestamp.toString() + u")";
}

}  // namespace zelmora::sales
