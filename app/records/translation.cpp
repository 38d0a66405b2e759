/*
 * Converts a playlist item between JSON and memory under the same nine keys. Id, cloud prefix and
 * name are required; the flags, links and numbers are optional and stay apart from false or zero
 * when absent.
 */
#include "records/translation.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<Translation> Translation::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("translation", "a map");
  auto t = std::make_shared<Translation>();
  // The id comes from the map itself, so the caller hands in none and there is no separate reader
  // for rows.
  t->id = rj::reqId(json);
  t->cloudPrefix = rj::reqText(json, "cloudPrefix");
  t->name = rj::reqText(json, "name");
  t->typePhoto = rj::optFlag(json, "typePhoto");
  t->typeVideo = rj::optFlag(json, "typeVideo");
  t->imageLink = rj::optText(json, "imageLink");
  t->videoLink = rj::optText(json, "videoLink");
  t->order = rj::optNumber(json, "order");
  t->switchPeriod = rj::optNumber(json, "switchPeriod");
  return t;
}

Json Translation::toJson() const {
  rj::ObjectWriter w(9);
  w.put("_id", u8(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("name", u8(name));
  w.put("typePhoto", rj::flag(typePhoto));
  w.put("typeVideo", rj::flag(typeVideo));
  w.put("imageLink", rj::text(imageLink));
  w.put("videoLink", rj::text(videoLink));
  w.put("order", rj::number(order));
  w.put("switchPeriod", rj::number(switchPeriod));
  return w.take();
}

}  // namespace zelmora::sales
