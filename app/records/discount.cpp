/*
 * Reads, writes, copies and compares discounts, singly and as lists. The same type serves the
 * catalog entry and the copy applied to a line or check, so the applied amounts travel through
 * JSON with the rest. Lists hold shared pointers, and copying a list copies each discount, which
 * lets one holder change its applied amounts without touching another's.
 */
#include "records/discount.h"
#include "utils/pooled_allocator.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<Discount> Discount::fromJson(const Json& json, const std::optional<QString>& id) {
  auto d = std::make_shared<Discount>();
  d->id = id;
  d->name = rj::reqText(json, "name");
  d->type = rj::reqText(json, "type");
  d->amount = rj::reqNumber(json, "amount");
  d->minCheckTotal = rj::optNumber(json, "minCheckTotal");
  d->includeModifiers = rj::optFlag(json, "includeModifiers");
  d->available = rj::optFlag(json, "available");
  d->automated = rj::optFlag(json, "automated");
  // A missing quantity becomes 0, while the cents below stay absent: isSurcharge goes by the sign
  // of the cents when they are present, even 0, and otherwise by the sign of amount.
  d->appliedQuantity = rj::optNumber(json, "appliedQuantity").value_or(Number(0));
  d->appliedTotalCents = json::optInt(json, "appliedTotalCents");
  d->appliedProductQuantity = rj::optNumber(json, "appliedProductQuantity");
  return d;
}

std::optional<DiscountList> Discount::listFromJson(const Json* list) {
  // No list and a JSON null both give nullopt, whereas an empty list gives an engaged, empty
  // result. sameSelection treats these two as different.
  if (!list || list->is_null()) return std::nullopt;
  if (!list->is_array()) json::fail("discounts", "a list");
  DiscountList out;
  out.reserve(list->size());
  for (const Json& e : *list) {
    rj::requireMap(e, "discounts");
    out.push_back(fromJson(e, rj::optId(e)));
  }
  return out;
}

Json Discount::toJson() const {
  rj::ObjectWriter w(11);
  w.put("_id", rj::text(id));
  w.put("name", u8(name));
  w.put("type", u8(type));
  w.put("amount", amount.toJson());
  // This key and the two applied ones below are left out when absent; the other optional fields
  // keep their key in the output.
  if (minCheckTotal) w.put("minCheckTotal", minCheckTotal->toJson());
  w.put("includeModifiers", rj::flag(includeModifiers));
  w.put("available", rj::flag(available));
  w.put("automated", rj::flag(automated));
  w.put("appliedQuantity", appliedQuantity.toJson());
  if (appliedTotalCents) w.put("appliedTotalCents", Json(std::int64_t(*appliedTotalCents)));
  if (appliedProductQuantity) w.put("appliedProductQuantity", appliedProductQuantity->toJson());
  return w.take();
}

// Copies of a check copy its discounts by the hundred: their blocks are reused.
std::shared_ptr<Discount> Discount::makeCopy() const {
  return std::allocate_shared<Discount>(utils::PooledAllocator<Discount>{}, *this);
}

namespace {
// Compares what was chosen and how much it covered. The flags available and automated, the applied
// cents and the applied product quantity are left out, so pricing the same choice to another sum
// of cents still matches.
bool matches(const Discount& d, const Discount& e) {
  return d.id == e.id && d.name == e.name && d.type == e.type && d.amount == e.amount &&
         d.minCheckTotal == e.minCheckTotal && d.includeModifiers == e.includeModifiers &&
         d.appliedQuantity == e.appliedQuantity;
}
}  // namespace

// Pairs each discount of one list with a distinct partner in the other. Two absent lists are
// equal, but an absent list differs from an empty one.
bool Discount::sameSelection(const std::optional<DiscountList>& a, const std::optional<DiscountList>& b) {
  if (!a || !b) return !a && !b;
  if (a->size() != b->size()) return false;
  std::vector<const Discount*> rest;
  rest.reserve(b->size());
  for (const auto& e : *b) rest.push_back(e.get());
  for (const auto& d : *a) {
    auto it = std::find_if(rest.begin(), rest.end(), [&](const Discount* e) {
      // If either side is a null entry, comparing the pointers is true only when both are null,
      // and nothing is dereferenced.
      if (!d || !e) return d.get() == e;
      return matches(*d, *e);
    });
    if (it == rest.end()) return false;
    // A partner is used up once matched, so duplicates count: for A, A, B against A, B, B the
    // second A finds no partner and the answer is false. With equal sizes checked first, nothing
    // can be left over at the end.
    rest.erase(it);
  }
  return true;
}

QString Discount::toString() const {
  return u"{id: " + rj::show(id) + u", available: " + rj::show(available) + u", automated: " + rj::show(automated) +
         u", name: " + name + u", type: " + type + u", amount: " + amount.toString() + u"}";
}

Json discountListToJson(const DiscountList& list) {
  Json out = Json::array();
  // A null entry is written as a JSON null, so the output has the same length and order as the
  // list.
  for (const auto& d : list) out.push_back(d ? d->toJson() : Json(nullptr));
  return out;
}

DiscountList copyDiscounts(const DiscountList& list) {
  DiscountList out;
  out.reserve(list.size());
  for (const auto& d : list) out.push_back(d ? d->makeCopy() : nullptr);
  return out;
}

DiscountList availableDiscountsFromJson(const Json& json, std::string_view key) {
  DiscountList out;
  if (const Json* list = json::optArray(json, key)) {
    for (const Json& e : *list) {
      // Nulls are skipped here, unlike in listFromJson, where each element has to pass the map
      // check.
      if (e.is_null()) continue;
      rj::requireMap(e, key);
      out.push_back(Discount::fromJson(e, rj::optId(e)));
    }
  }
  return out;
}

}  // namespace zelmora::sales
