/*
 * Reads modifier groups with their options, writes them back and copies them, singly or as whole
 * lists. The list functions pass each element to the matching Modifier method and keep the order.
 * The expanded flag is neither read nor written, but a copy takes it along.
 */
#include "records/modifier.h"
#include "utils/pooled_allocator.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<Modifier> Modifier::fromJson(const Json& json, const std::optional<QString>& id) {
  if (!json.is_object()) json::fail("modifier", "a map");
  auto m = std::make_shared<Modifier>();
  m->id = id;
  m->realId = rj::reqText(json, "realId");
  m->name = rj::reqText(json, "name");
  m->order = rj::optNumber(json, "order");
  m->minGroupAllowed = rj::optNumber(json, "minGroupAllowed");
  m->maxGroupAllowed = rj::optNumber(json, "maxGroupAllowed");
  m->hiddenInGuestApp = rj::optFlag(json, "hiddenInGuestApp");
  // Without a list the vector stays empty, and toJson writes it as [] rather than null.
  if (const Json* list = rj::optMapList(json, "options")) {
    m->options.reserve(list->size());
    for (const Json& e : *list) m->options.push_back(ModifierOption::fromJson(e));
  }
  return m;
}

Json Modifier::toJson() const {
  rj::ObjectWriter w(8);
  w.put("_id", rj::text(id));
  w.put("realId", u8(realId));
  w.put("name", u8(name));
  w.put("order", rj::number(order));
  Json list = Json::array();
  for (const auto& o : options) list.push_back(o->toJson());
  w.put("options", std::move(list));
  w.put("minGroupAllowed", rj::number(minGroupAllowed));
  w.put("maxGroupAllowed", rj::number(maxGroupAllowed));
  w.put("hiddenInGuestApp", rj::flag(hiddenInGuestApp));
  return w.take();
}

std::shared_ptr<Modifier> Modifier::makeCopy() const {
  auto m = std::allocate_shared<Modifier>(utils::PooledAllocator<Modifier>{}, *this);
  // Until this loop has run, the copy shares its option objects with the source, and a change to
  // an option in one group would show in the other. Each option pointer must be set, here as in
  // toJson and toString.
  for (auto& o : m->options) o = o->makeCopy();
  return m;
}

QString Modifier::toString() const {
  QStringList parts;
  for (const auto& o : options) parts.push_back(o->toString());
  return u"{name: " + name + u", options: [" + parts.join(QStringLiteral(", ")) + u"]}";
}

ModifierList modifiersFromJson(const Json& owner, std::string_view key) {
  ModifierList out;
  if (const Json* list = rj::optMapList(owner, key)) {
    out.reserve(list->size());
    // A group in a list has to carry its own "_id"; one without it fails the whole list, while
    // fromJson by itself accepts a missing id.
    for (const Json& e : *list) out.push_back(Modifier::fromJson(e, rj::reqId(e)));
  }
  return out;
}

Json modifierListToJson(const ModifierList& list) {
  Json out = Json::array();
  for (const auto& m : list) out.push_back(m->toJson());
  return out;
}

ModifierList copyModifiers(const ModifierList& list) {
  ModifierList out;
  out.reserve(list.size());
  // Copying the vector alone would give a second list of the same groups.
  for (const auto& m : list) out.push_back(m->makeCopy());
  return out;
}

}  // namespace zelmora::sales
