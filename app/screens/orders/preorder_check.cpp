/*
 * Converts a reservation's preorder into an editable check, and a check back into a preorder map.
 * buildPreorderCheck() completes a copy of the map, has Check::fromJson() read it and preselects
 * the first serving and guest. On the way back, table mode is derived from whether the check has a
 * table name.
 */
#include "screens/orders/preorder_check.h"

#include "records/check.h"
#include "records/product.h"
#include "records/reservation.h"
#include "records/serving.h"

namespace zelmora::ui {

PreorderCheck buildPreorderCheck(const sales::Reservation& reservation, const PreorderSetting& setting) {
  const bool hadPreorder = reservation.preorder && reservation.preorder->is_object();
  // A deep copy: nothing edited here reaches the reservation's own map.
  Json map = hadPreorder ? Json(*reservation.preorder) : Json::object();

  bool tableMode;
  // An order has no table mode. Otherwise a stored choice wins, and the setting decides only when
  // there is none; without a stored terminal token that means table mode.
  if (reservation.isOrder()) tableMode = false;
  else if (map.contains("tableMode") && map["tableMode"].is_boolean()) tableMode = map["tableMode"].get<bool>();
  else tableMode = !setting.terminalTokenStored || setting.tableModeOn;

  if (reservation.isOrder()) {
    map["servings"] = Json::array();
    if (map.contains("productsOrdered") && map["productsOrdered"].is_array()) {
      for (Json& line : map["productsOrdered"]) {
        if (!line.is_object()) continue;
        // The servings were just emptied, so a line must not keep pointing to one or to a guest in
        // it.
        line["servingNumber"] = nullptr;
        line["tablePersonNumber"] = nullptr;
      }
    }
  }

  map["checkHumanName"] = reservation.reservationNumber.value_or(QString()).toStdString();
  map["checkTechnicalName"] = QString(QStringLiteral("reservation_") + reservation.id.value_or(QString())).toStdString();
  map["cloudPrefix"] = setting.cloudPrefix.value_or(QString()).toStdString();
  map["organizationId"] = reservation.organizationId.toStdString();
  // The filler text matters: without a name, preorderMapOfCheck() would report table mode as off.
  if (tableMode) map["tableName"] = reservation.tableName.value_or(QStringLiteral("Без стола")).toStdString();
  else map["tableName"] = nullptr;
  map["checkOperationNumber"] = 0;
  map["schemaVersion"] = 3;

  PreorderCheck result;
  result.check = sales::Check::fromJson(map, QString());
  // A new table preorder starts with one serving for the whole party: a guest count of 3 gives
  // persons 1, 2 and 3, an unknown count gives one.
  if (tableMode && !hadPreorder) {
    auto serving = std::make_shared<sales::Serving>();
    serving->servingNumber = sales::Number(qint64(1));
    const qint64 guests = reservation.guestCount.value_or(1);
    for (qint64 person = 1; person <= guests; ++person) serving->tablePersonsNumbers->push_back(sales::Number(person));
    result.check->servings = {serving};
  }
  if (!result.check->servings.empty() && result.check->servings.front()) {
    const auto& first = result.check->servings.front();
    result.selectedServing = qint64(first->servingNumber.toDouble());
    // A guest count of 0 leaves the list empty, and selectedGuest then keeps its initial value.
    if (!first->tablePersonsNumbers->empty()) result.selectedGuest = qint64(first->tablePersonsNumbers->front().toDouble());
  }
  return result;
}

Json preorderMapOfCheck(const sales::Check& check) {
  Json map = Json::object();
  map["tableMode"] = check.tableName.has_value();
  Json lines = Json::array();
  for (const auto& line : check.productsOrdered)
    if (line) lines.push_back(line->toJson());
  map["productsOrdered"] = std::move(lines);
  Json servings = Json::array();
  for (const auto& serving : check.servings)
    if (serving) servings.push_back(serving->toJson());
  map["servings"] = std::move(servings);
  return map;
}

}  // namespace zelmora::ui
