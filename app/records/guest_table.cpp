/*
 * Builds tables from JSON in stages: the stored fields first, then the visuals worked out from
 * type and color, then the open check found by hall and name. The hash of open checks has to be
 * filled with keys from openCheckTableKey, or the lookup misses. Neither writer emits the visuals
 * or the open check, so both have to be derived again after a read.
 */
#include "records/guest_table.h"

#include "records/check.h"
#include "records/record_json.h"

namespace zelmora::sales {

// Table "5" in hall "h1" gives "h1|5"; without a hall it gives a NUL followed by "no hall|5",
// which differs even from the key of a hall whose id is the text "no hall".
QString openCheckTableKey(const std::optional<QString>& hallId, const QString& tableName) {
  // A hall id never starts with a NUL character.
  if (!hallId) return QChar(u'\0') + QStringLiteral("no hall|") + tableName;
  return *hallId + u'|' + tableName;
}

namespace {

double requiredTablePosition(const Json& json, std::string_view key) { return rj::reqNumber(json, key).toDouble(); }

std::optional<double> optionalTablePosition(const Json& json, std::string_view key) {
  const auto n = rj::optNumber(json, key);
  if (!n) return std::nullopt;
  return n->toDouble();
}

Json tablePositionJson(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

std::shared_ptr<GuestTable> GuestTable::fromJsonBase(const Json& json, const QString& id) {
  if (!json.is_object()) json::fail("table", "a map");
  auto t = std::make_shared<GuestTable>();
  t->id = id;
  t->cloudPrefix = rj::reqText(json, "cloudPrefix");
  t->name = rj::reqText(json, "name");
  t->posX = requiredTablePosition(json, "posX");
  t->posY = requiredTablePosition(json, "posY");
  t->mobilePosX = optionalTablePosition(json, "mobilePosX");
  t->mobilePosY = optionalTablePosition(json, "mobilePosY");
  t->type = rj::reqText(json, "type");
  t->color = rj::optText(json, "color");
  t->hallId = rj::optText(json, "hallId");
  t->organizationId = rj::optText(json, "organizationId");
  return t;
}

std::shared_ptr<GuestTable> GuestTable::fromJsonFast(const Json& json, const QString& id,
                                                     const OpenCheckByTableKey& openChecks) {
  auto t = fromJsonBase(json, id);
  t->applyTableVisuals();
  // Comes after fromJsonBase because the lookup key is made from hallId and name.
  t->markOpenCheck(openChecks);
  return t;
}

std::shared_ptr<GuestTable> GuestTable::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("table", "a map");
  auto t = fromJsonBase(json, rj::reqId(json));
  t->applyTableVisuals();
  return t;
}

// An unknown type text falls back to the square shape without failing, while `type` keeps the
// received text for toJson. Assigning type or color later does not refresh the results; this has
// to be run again.
void GuestTable::applyTableVisuals() {
  if (type == u"circle") shape = TableShape::circle;
  else if (type == u"longHorizontal") shape = TableShape::longHorizontal;
  else if (type == u"longVertical") shape = TableShape::longVertical;
  else shape = TableShape::square;
  cornerRadius = shape == TableShape::circle ? 100 : 4;
  // The default size is set before the long shapes override it, so a second run after a change
  // from longVertical to square returns to 90 by 90 instead of keeping 80 by 140.
  width = 90;
  height = 90;
  if (shape == TableShape::longVertical) {
    width = 80;
    height = 140;
  } else if (shape == TableShape::longHorizontal) {
    width = 140;
    height = 70;
  }
  textureAsset = QStringLiteral("assets/images/") + color.value_or(QStringLiteral("oak")) + QStringLiteral(".jpg");
}

void GuestTable::markOpenCheck(const OpenCheckByTableKey& openChecks) {
  // Everything is cleared first, so marking again with a hash that no longer holds the check
  // leaves no values of the former one.
  hasOpenCheck = false;
  openCheck.reset();
  openCheckOpenedById.reset();
  openCheckTechnicalName.reset();
  openCheckOpenedBy.reset();
  const auto it = openChecks.constFind(openCheckTableKey(hallId, name));
  // A null pointer stored under the key counts as no check, which lets the lines below dereference
  // it.
  if (it == openChecks.constEnd() || !*it) return;
  const std::shared_ptr<Check>& check = *it;
  hasOpenCheck = true;
  // The texts are taken over at this moment and do not follow later changes to the check, whereas
  // openCheck shares the object held by the hash.
  openCheckOpenedById = check->openedById;
  openCheckTechnicalName = check->checkTechnicalName;
  openCheck = check;
  openCheckOpenedBy = check->openedBy;
}

Json GuestTable::toJson() const {
  rj::ObjectWriter w(11);
  w.put("_id", u8(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("name", u8(name));
  w.put("posX", Json(posX));
  w.put("posY", Json(posY));
  w.put("mobilePosX", tablePositionJson(mobilePosX));
  w.put("mobilePosY", tablePositionJson(mobilePosY));
  w.put("type", u8(type));
  w.put("color", rj::text(color));
  w.put("hallId", rj::text(hallId));
  w.put("organizationId", rj::text(organizationId));
  return w.take();
}

Json GuestTable::toItemMap() const {
  rj::ObjectWriter w(3);
  w.put("itemId", u8(id));
  w.put("itemName", u8(name));
  // Here the key names the kind of item, not the shape text that toJson writes under "type".
  w.put("type", "table");
  return w.take();
}

}  // namespace zelmora::sales
