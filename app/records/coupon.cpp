/*
 * Converts a coupon between its JSON record and typed fields, and gives its copy and log text.
 * Reading requires a type, prefix, validity in minutes and creation time; the remaining values are
 * optional. The id comes from the caller and is written back as "_id".
 */
#include "records/coupon.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<Coupon> Coupon::fromJson(const Json& json, const std::optional<QString>& id) {
  auto c = std::make_shared<Coupon>();
  c->id = id;
  c->type = rj::reqText(json, "type");
  c->cloudPrefix = rj::reqText(json, "cloudPrefix");
  c->clientPhone = rj::optText(json, "clientPhone");
  c->name = rj::optText(json, "name");
  c->description = rj::optText(json, "description");
  c->validMinutes = rj::reqNumber(json, "validMinutes");
  c->amount = rj::optNumber(json, "amount");
  c->maximumQuantity = rj::optNumber(json, "maximumQuantity");
  // Held as a plain bool, so a missing key can't be told from false afterwards and is written as
  // false.
  c->includeModifiers = rj::flagOrFalse(json, "includeModifiers");
  c->createdDateTime = rj::reqDateTime(json, "createdDateTime");
  c->categoriesAvailable = rj::textList(json, "categoriesAvailable");
  c->productsAvailable = rj::textList(json, "productsAvailable");
  return c;
}

Json Coupon::toJson() const {
  rj::ObjectWriter w;
  w.put("_id", rj::text(id));
  w.put("type", u8(type));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("clientPhone", rj::text(clientPhone));
  w.put("name", rj::text(name));
  w.put("description", rj::text(description));
  w.put("amount", rj::number(amount));
  w.put("maximumQuantity", rj::number(maximumQuantity));
  // The number writes itself, since this field is required; amount and maximumQuantity may be
  // absent and therefore go through the helper for optionals.
  w.put("validMinutes", validMinutes.toJson());
  w.put("includeModifiers", includeModifiers);
  // Local wall-clock text without "Z"; a UTC value is converted first so the
  // instant is kept.
  w.put("createdDateTime", rj::localDateText(createdDateTime));
  w.put("categoriesAvailable", rj::texts(categoriesAvailable));
  w.put("productsAvailable", rj::texts(productsAvailable));
  return w.take();
}

// The member-wise copy is enough: the fields are held by value, with no shared pointer among them
// that would tie the copy to this coupon.
std::shared_ptr<Coupon> Coupon::makeCopy() const { return std::make_shared<Coupon>(*this); }

QString Coupon::toString() const {
  return rj::show(name) + u" (type: " + type + u", clientPhone:" + rj::show(clientPhone) + u", amount: " +
         rj::show(amount) + u", validMinutes: " + validMinutes.toString() + u")";
}

}  // namespace zelmora::sales
