/*
 * Reads the terminal's cloud settings from a JSON map, writes them back, and looks up a stored
 * hash by its key. Reading demands only `cloudPrefix` and leaves other missing values unset;
 * writing fills those gaps with null, false or 0, so a round trip does not preserve "unset" for
 * flags and counts. Every hash is named in fromJson, toJson and latestHash alike, so a new one has
 * to be added in all three.
 */
#include "records/cloud_information.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace zelmora {

namespace {
// Counts accept any number and keep its integer part (cut toward zero).
std::optional<qint64> optCount(const Json& j, std::string_view key) {
  // Reading as a double first settles whether there is a value at all and whether it is a number;
  // the integer is worked out only afterwards.
  const std::optional<double> n = json::optNum(j, key);
  if (!n) return std::nullopt;
  // Whole numbers are read again as integers, because a double holds them exactly only up to 2^53:
  // 9007199254740993 would come back as 9007199254740992. The member can be dereferenced here
  // since a value was just found under the key.
  if (json::isInt(*json::member(j, key))) return json::reqInt(j, key);
  // Has to come before the cast below: converting an infinity or NaN to an integer is undefined in
  // C++.
  if (!std::isfinite(*n)) json::fail(key, "a finite number");
  // 3.7 gives 3 and -2.9 gives -2, where rounding would give 4 and -3.
  return qint64(std::trunc(*n));
}
}  // namespace

// Fills a local object and returns it only at the end, so a failure on any key throws and the
// caller never sees a half-read result.
CloudInformation CloudInformation::fromJson(const Json& j) {
  if (!j.is_object()) throw JsonReadError("cloud information: expected an object");
  CloudInformation r;
  // The one required key. It is read first, so a map without it fails before any other field is
  // looked at.
  r.cloudPrefix = json::reqString(j, "cloudPrefix");
  r.language = json::optString(j, "language");
  r.currency = json::optString(j, "currency");
  r.latestVersion = json::optString(j, "latestVersion");
  r.terminalToken = json::optString(j, "terminalToken");
  r.terminalId = json::optString(j, "terminalId");
  r.organizationId = json::optString(j, "organizationId");
  r.terminalName = json::optString(j, "terminalName");
  // Flags have three states in memory: true, false and unset. Code that reads a field directly has
  // to decide what unset means; toJson takes it as false.
  r.canEditAvailabilityForAllOrganizations = json::optBool(j, "canEditAvailabilityForAllOrganizations");
  r.canGrabOrdersFromAllOrganizations = json::optBool(j, "canGrabOrdersFromAllOrganizations");
  r.useTableMode = json::optBool(j, "useTableMode");
  r.printPrecheck = json::optBool(j, "printPrecheck");
  r.printElectronicQueueNumberOnFiscalCheck = json::optBool(j, "printElectronicQueueNumberOnFiscalCheck");
  r.printProductInformationOnFiscalCheck = json::optBool(j, "printProductInformationOnFiscalCheck");
  r.openCashDrawer = json::optBool(j, "openCashDrawer");
  r.allowWriteoffsWithoutPhoto = json::optBool(j, "allowWriteoffsWithoutPhoto");
  r.displayMode = json::optBool(j, "displayMode");
  // Read independently of `displayMode`: the two are not checked against each other, so display
  // mode can be on with no terminal id set.
  r.displayModeTerminalId = json::optString(j, "displayModeTerminalId");
  r.apiToken = json::optString(j, "apiToken");
  r.obligatoryTargetWarehouseInRealizations = json::optBool(j, "obligatoryTargetWarehouseInRealizations");
  // The three notification counts go through optCount, so a sender that writes 3.0 or 3.7 instead
  // of 3 is still accepted, and both are kept as 3.
  r.transfersNotificationsAmount = optCount(j, "transfersNotificationsAmount");
  r.realizationsNotificationsAmount = optCount(j, "realizationsNotificationsAmount");
  r.reservationsNotificationsAmount = optCount(j, "reservationsNotificationsAmount");
  r.hasReservationsWithoutCheckToday = json::optBool(j, "hasReservationsWithoutCheckToday");
  // Hashes are carried as opaque texts from here on; nothing in this code computes, compares or
  // checks them.
  r.latestOrganizationsHash = json::optString(j, "latestOrganizationsHash");
  r.latestCategoriesHash = json::optString(j, "latestCategoriesHash");
  r.latestProductsHash = json::optString(j, "latestProductsHash");
  r.latestCookingPlacesHash = json::optString(j, "latestCookingPlacesHash");
  r.latestModifiersHash = json::optString(j, "latestModifiersHash");
  r.latestTransactionCategoriesHash = json::optString(j, "latestTransactionCategoriesHash");
  r.latestDevicesHash = json::optString(j, "latestDevicesHash");
  r.latestDiscountsHash = json::optString(j, "latestDiscountsHash");
  r.latestStaffHash = json::optString(j, "latestStaffHash");
  r.latestIngredientsHash = json::optString(j, "latestIngredientsHash");
  r.latestPreparationsHash = json::optString(j, "latestPreparationsHash");
  r.latestCouponsHash = json::optString(j, "latestCouponsHash");
  r.latestMeasurementItemsHash = json::optString(j, "latestMeasurementItemsHash");
  r.latestPaymentMethodsHash = json::optString(j, "latestPaymentMethodsHash");
  r.latestBusinessUnitsHash = json::optString(j, "latestBusinessUnitsHash");
  r.latestCounteragentsHash = json::optString(j, "latestCounteragentsHash");
  r.latestShipmentCategoriesHash = json::optString(j, "latestShipmentCategoriesHash");
  r.latestWriteoffCategoriesHash = json::optString(j, "latestWriteoffCategoriesHash");
  r.latestWarehousesHash = json::optString(j, "latestWarehousesHash");
  r.latestHallsHash = json::optString(j, "latestHallsHash");
  r.latestTablesHash = json::optString(j, "latestTablesHash");
  r.latestTapsHash = json::optString(j, "latestTapsHash");
  r.latestGradesHash = json::optString(j, "latestGradesHash");
  r.latestTranslationsHash = json::optString(j, "latestTranslationsHash");
  return r;
}

// Every key is written whether or not its field is set, so the set of keys in the output is the
// same for every object.
Json CloudInformation::toJson() const {
  Json j = Json::object();
  j["cloudPrefix"] = u8(cloudPrefix);
  // Both branches are wrapped in Json because the conditional operator needs one common type,
  // which a text and a null pointer do not have. Null also keeps an unset text apart from an empty
  // one in the output.
  j["language"] = language ? Json(u8(*language)) : Json(nullptr);
  j["currency"] = currency ? Json(u8(*currency)) : Json(nullptr);
  j["latestVersion"] = latestVersion ? Json(u8(*latestVersion)) : Json(nullptr);
  j["terminalToken"] = terminalToken ? Json(u8(*terminalToken)) : Json(nullptr);
  j["terminalId"] = terminalId ? Json(u8(*terminalId)) : Json(nullptr);
  j["organizationId"] = organizationId ? Json(u8(*organizationId)) : Json(nullptr);
  j["terminalName"] = terminalName ? Json(u8(*terminalName)) : Json(nullptr);
  // An unset flag is written as false. Read back, it is a set false, so the difference between
  // "not sent" and "switched off" is lost after one round trip.
  j["canEditAvailabilityForAllOrganizations"] = canEditAvailabilityForAllOrganizations.value_or(false);
  j["canGrabOrdersFromAllOrganizations"] = canGrabOrdersFromAllOrganizations.value_or(false);
  j["useTableMode"] = useTableMode.value_or(false);
  j["printPrecheck"] = printPrecheck.value_or(false);
  j["printElectronicQueueNumberOnFiscalCheck"] = printElectronicQueueNumberOnFiscalCheck.value_or(false);
  j["printProductInformationOnFiscalCheck"] = printProductInformationOnFiscalCheck.value_or(false);
  j["openCashDrawer"] = openCashDrawer.value_or(false);
  j["allowWriteoffsWithoutPhoto"] = allowWriteoffsWithoutPhoto.value_or(false);
  j["displayMode"] = displayMode.value_or(false);
  j["displayModeTerminalId"] = displayModeTerminalId ? Json(u8(*displayModeTerminalId)) : Json(nullptr);
  j["apiToken"] = apiToken ? Json(u8(*apiToken)) : Json(nullptr);
  j["obligatoryTargetWarehouseInRealizations"] = obligatoryTargetWarehouseInRealizations.value_or(false);
  // Counts follow the same rule as flags: unset becomes 0, and a reader of this map cannot tell it
  // from a real zero.
  j["transfersNotificationsAmount"] = transfersNotificationsAmount.value_or(0);
  j["realizationsNotificationsAmount"] = realizationsNotificationsAmount.value_or(0);
  j["reservationsNotificationsAmount"] = reservationsNotificationsAmount.value_or(0);
  j["hasReservationsWithoutCheckToday"] = hasReservationsWithoutCheckToday.value_or(false);
  // Unlike flags and counts, an unset hash stays visible as null and is not replaced by a default.
  j["latestOrganizationsHash"] = latestOrganizationsHash ? Json(u8(*latestOrganizationsHash)) : Json(nullptr);
  j["latestCategoriesHash"] = latestCategoriesHash ? Json(u8(*latestCategoriesHash)) : Json(nullptr);
  j["latestProductsHash"] = latestProductsHash ? Json(u8(*latestProductsHash)) : Json(nullptr);
  j["latestCookingPlacesHash"] = latestCookingPlacesHash ? Json(u8(*latestCookingPlacesHash)) : Json(nullptr);
  j["latestModifiersHash"] = latestModifiersHash ? Json(u8(*latestModifiersHash)) : Json(nullptr);
  j["latestTransactionCategoriesHash"] = latestTransactionCategoriesHash ? Json(u8(*latestTransactionCategoriesHash)) : Json(nullptr);
  j["latestDevicesHash"] = latestDevicesHash ? Json(u8(*latestDevicesHash)) : Json(nullptr);
  j["latestDiscountsHash"] = latestDiscountsHash ? Json(u8(*latestDiscountsHash)) : Json(nullptr);
  j["latestStaffHash"] = latestStaffHash ? Json(u8(*latestStaffHash)) : Json(nullptr);
  j["latestIngredientsHash"] = latestIngredientsHash ? Json(u8(*latestIngredientsHash)) : Json(nullptr);
  j["latestPreparationsHash"] = latestPreparationsHash ? Json(u8(*latestPreparationsHash)) : Json(nullptr);
  j["latestCouponsHash"] = latestCouponsHash ? Json(u8(*latestCouponsHash)) : Json(nullptr);
  j["latestMeasurementItemsHash"] = latestMeasurementItemsHash ? Json(u8(*latestMeasurementItemsHash)) : Json(nullptr);
  j["latestPaymentMethodsHash"] = latestPaymentMethodsHash ? Json(u8(*latestPaymentMethodsHash)) : Json(nullptr);
  j["latestBusinessUnitsHash"] = latestBusinessUnitsHash ? Json(u8(*latestBusinessUnitsHash)) : Json(nullptr);
  j["latestCounteragentsHash"] = latestCounteragentsHash ? Json(u8(*latestCounteragentsHash)) : Json(nullptr);
  j["latestShipmentCategoriesHash"] = latestShipmentCategoriesHash ? Json(u8(*latestShipmentCategoriesHash)) : Json(nullptr);
  j["latestWriteoffCategoriesHash"] = latestWriteoffCategoriesHash ? Json(u8(*latestWriteoffCategoriesHash)) : Json(nullptr);
  j["latestWarehousesHash"] = latestWarehousesHash ? Json(u8(*latestWarehousesHash)) : Json(nullptr);
  j["latestHallsHash"] = latestHallsHash ? Json(u8(*latestHallsHash)) : Json(nullptr);
  j["latestTablesHash"] = latestTablesHash ? Json(u8(*latestTablesHash)) : Json(nullptr);
  j["latestTapsHash"] = latestTapsHash ? Json(u8(*latestTapsHash)) : Json(nullptr);
  j["latestGradesHash"] = latestGradesHash ? Json(u8(*latestGradesHash)) : Json(nullptr);
  j["latestTranslationsHash"] = latestTranslationsHash ? Json(u8(*latestTranslationsHash)) : Json(nullptr);
  return j;
}

// Finds a hash by its JSON key, so callers can work from a key name without knowing the member.
// The match is exact and case-sensitive: with `latestTapsHash` set to "a1", the field
// "latestTapsHash" gives "a1", while "latestTaps" gives nothing. The result is a copy, so changing
// it leaves this object as it was.
std::optional<QString> CloudInformation::latestHash(std::string_view field) const {
  if (field == "latestOrganizationsHash") return latestOrganizationsHash;
  if (field == "latestCategoriesHash") return latestCategoriesHash;
  if (field == "latestProductsHash") return latestProductsHash;
  if (field == "latestCookingPlacesHash") return latestCookingPlacesHash;
  if (field == "latestModifiersHash") return latestModifiersHash;
  if (field == "latestTransactionCategoriesHash") return latestTransactionCategoriesHash;
  if (field == "latestDevicesHash") return latestDevicesHash;
  if (field == "latestDiscountsHash") return latestDiscountsHash;
  if (field == "latestStaffHash") return latestStaffHash;
  if (field == "latestIngredientsHash") return latestIngredientsHash;
  if (field == "latestPreparationsHash") return latestPreparationsHash;
  if (field == "latestCouponsHash") return latestCouponsHash;
  if (field == "latestMeasurementItemsHash") return latestMeasurementItemsHash;
  if (field == "latestPaymentMethodsHash") return latestPaymentMethodsHash;
  if (field == "latestBusinessUnitsHash") return latestBusinessUnitsHash;
  if (field == "latestCounteragentsHash") return latestCounteragentsHash;
  if (field == "latestShipmentCategoriesHash") return latestShipmentCategoriesHash;
  if (field == "latestWriteoffCategoriesHash") return latestWriteoffCategoriesHash;
  if (field == "latestWarehousesHash") return latestWarehousesHash;
  if (field == "latestHallsHash") return latestHallsHash;
  if (field == "latestTablesHash") return latestTablesHash;
  if (field == "latestTapsHash") return latestTapsHash;
  if (field == "latestGradesHash") return latestGradesHash;
  if (field == "latestTranslationsHash") return latestTranslationsHash;
  // An unknown field name ends here with the same empty answer as a known hash that is unset;
  // callers cannot tell the two apart from the result alone.
  return std::nullopt;
}

}  // namespace zelmora
