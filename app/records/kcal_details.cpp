/*
 * Reads and writes the three nutrition values, which are independent of each other: a map with
 * only "fat" leaves the other two unset, and they go back out as null.
 */
#include "records/kcal_details.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<KcalDetails> KcalDetails::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("kcalDetails", "a map");
  auto k = std::make_shared<KcalDetails>();
  k->carbs = rj::optNumber(json, "carbs");
  k->protein = rj::optNumber(json, "protein");
  k->fat = rj::optNumber(json, "fat");
  return k;
}

Json KcalDetails::toJson() const {
  rj::ObjectWriter w;
  w.put("carbs", rj::number(carbs));
  w.put("protein", rj::number(protein));
  w.put("fat", rj::number(fat));
  return w.take();
}

}  // namespace zelmora::sales
