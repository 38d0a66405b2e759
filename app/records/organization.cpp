/*
 * Reads an organization's settings from JSON, writes them back in a fixed key order and copies
 * them. Reading and writing name the same 37 keys, so a new setting has to be added on both sides
 * or it is lost on the way through. The opening and closing hours stay as shared JSON values,
 * which is why copying takes more than the copy constructor.
 */
#include "records/organization.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<Organization> Organization::fromJson(const Json& json) {
  // Checked before the first read, so input that is not an object fails as a whole and not on its
  // first key.
  if (!json.is_object()) json::fail("organization", "a map");
  auto o = std::make_shared<Organization>();
  // The id, cloudPrefix and spotName are read with req functions, and toJson writes them without
  // an absent case. The other settings are read with functions that allow for a missing value or
  // give a plain default.
  o->id = rj::reqId(json);
  o->cloudPrefix = rj::reqText(json, "cloudPrefix");
  o->spotName = rj::reqText(json, "spotName");
  o->cookingPlaceDefaultId = rj::optText(json, "cookingPlaceDefaultId");
  o->organizationPhone = rj::optText(json, "organizationPhone");
  o->address = rj::optText(json, "address");
  o->addressLatitude = rj::optNumber(json, "addressLatitude");
  o->addressLongitude = rj::optNumber(json, "addressLongitude");
  o->bankTerminalsIntegration = rj::optFlag(json, "bankTerminalsIntegration");
  // The key is spelled exactly this way in toJson as well; changing it on one side alone would
  // keep a written value from being read back.
  o->acquiringComission = rj::optNumber(json, "acquiringComission");
  o->tipsNetmonet = rj::optFlag(json, "tipsNetmonet");
  o->tipsSber = rj::optFlag(json, "tipsSber");
  o->color = rj::optText(json, "color");
  o->businessUnits = rj::textList(json, "businessUnits");
  o->timingControl = rj::optFlag(json, "timingControl");
  o->reservationsEnabled = rj::optFlag(json, "reservationsEnabled");
  // This flag, checklistPhotosRequired and the two EnabledForClient flags are written straight
  // from their fields, while those read with optFlag go out through rj::flag. The reading and
  // writing functions of a flag have to be changed as a pair.
  o->draftDrinksEnabled = rj::exactlyTrue(json, "draftDrinksEnabled");
  o->allowGuestCreation = rj::optFlag(json, "allowGuestCreation");
  o->deliveryMinimum = rj::optNumber(json, "deliveryMinimum");
  o->freeDeliveryMinimum = rj::optNumber(json, "freeDeliveryMinimum");
  o->deliveryFixedPriceEnabledForClient = rj::flagOrFalse(json, "deliveryFixedPriceEnabledForClient");
  o->deliveryPricePerKmEnabledForClient = rj::flagOrFalse(json, "deliveryPricePerKmEnabledForClient");
  o->deliveryFixedPriceForClient = rj::optNumber(json, "deliveryFixedPriceForClient");
  o->deliveryPricePerKmForClient = rj::optNumber(json, "deliveryPricePerKmForClient");
  o->deliveryMinimumKmForClient = rj::optNumber(json, "deliveryMinimumKmForClient");
  o->deliveryMaximumKmForClient = rj::optNumber(json, "deliveryMaximumKmForClient");
  o->deliveryMinimumForCourier = rj::optNumber(json, "deliveryMinimumForCourier");
  o->deliverySalaryHighForCourier = rj::optNumber(json, "deliverySalaryHighForCourier");
  o->deliverySalaryLowForCourier = rj::optNumber(json, "deliverySalaryLowForCourier");
  o->paymentChangeForbidden = rj::optFlag(json, "paymentChangeForbidden");
  o->allowMultipleDiscounts = rj::optFlag(json, "allowMultipleDiscounts");
  o->acceptOrdersAutomatically = rj::optFlag(json, "acceptOrdersAutomatically");
  o->checklistPhotosRequired = rj::exactlyTrue(json, "checklistPhotosRequired");
  o->percentOfBonusesInCheck = rj::optNumber(json, "percentOfBonusesInCheck");
  o->timezone = rj::optText(json, "timezone");
  // Both hour maps are carried as JSON; nothing here looks at their keys or values, so code that
  // uses them has to check the contents itself.
  o->startHours = rj::optMap(json, "startHours");
  o->endHours = rj::optMap(json, "endHours");
  return o;
}

Json Organization::toJson() const {
  // 37 equals the number of put calls below, none of which is conditional; adding or removing a
  // key changes the count.
  rj::ObjectWriter w(37);
  w.put("_id", u8(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("spotName", u8(spotName));
  w.put("cookingPlaceDefaultId", rj::text(cookingPlaceDefaultId));
  w.put("organizationPhone", rj::text(organizationPhone));
  w.put("address", rj::text(address));
  w.put("addressLatitude", rj::number(addressLatitude));
  w.put("addressLongitude", rj::number(addressLongitude));
  w.put("bankTerminalsIntegration", rj::flag(bankTerminalsIntegration));
  w.put("acquiringComission", rj::number(acquiringComission));
  w.put("tipsNetmonet", rj::flag(tipsNetmonet));
  w.put("tipsSber", rj::flag(tipsSber));
  w.put("color", rj::text(color));
  w.put("businessUnits", rj::texts(businessUnits));
  w.put("timingControl", rj::flag(timingControl));
  w.put("reservationsEnabled", rj::flag(reservationsEnabled));
  w.put("draftDrinksEnabled", draftDrinksEnabled);
  w.put("allowGuestCreation", rj::flag(allowGuestCreation));
  w.put("deliveryMinimum", rj::number(deliveryMinimum));
  w.put("freeDeliveryMinimum", rj::number(freeDeliveryMinimum));
  w.put("deliveryFixedPriceEnabledForClient", deliveryFixedPriceEnabledForClient);
  w.put("deliveryPricePerKmEnabledForClient", deliveryPricePerKmEnabledForClient);
  w.put("deliveryFixedPriceForClient", rj::number(deliveryFixedPriceForClient));
  w.put("deliveryPricePerKmForClient", rj::number(deliveryPricePerKmForClient));
  w.put("deliveryMinimumKmForClient", rj::number(deliveryMinimumKmForClient));
  w.put("deliveryMaximumKmForClient", rj::number(deliveryMaximumKmForClient));
  w.put("deliveryMinimumForCourier", rj::number(deliveryMinimumForCourier));
  w.put("deliverySalaryHighForCourier", rj::number(deliverySalaryHighForCourier));
  w.put("deliverySalaryLowForCourier", rj::number(deliverySalaryLowForCourier));
  w.put("paymentChangeForbidden", rj::flag(paymentChangeForbidden));
  w.put("allowMultipleDiscounts", rj::flag(allowMultipleDiscounts));
  w.put("acceptOrdersAutomatically", rj::flag(acceptOrdersAutomatically));
  w.put("checklistPhotosRequired", checklistPhotosRequired);
  w.put("percentOfBonusesInCheck", rj::number(percentOfBonusesInCheck));
  w.put("timezone", rj::text(timezone));
  w.put("startHours", rj::value(startHours));
  w.put("endHours", rj::value(endHours));
  return w.take();
}

// The copy constructor alone would leave both hour maps shared, and editing the hours of the copy
// would then alter the source as well. Any later field that holds a shared pointer to changeable
// data needs its own rj::copyOf line here.
std::shared_ptr<Organization> Organization::makeCopy() const {
  auto o = std::make_shared<Organization>(*this);
  o->startHours = rj::copyOf(startHours);
  o->endHours = rj::copyOf(endHours);
  return o;
}

// Only the spot name and the id are shown: a spot named Center with id 7 gives "Center (7)".
QString Organization::toString() const { return spotName + u" (" + id + u')'; }

}  // namespace zelmora::sales
