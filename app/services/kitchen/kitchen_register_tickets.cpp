/*
 * Builds the JSON that a fiscal register prints as a kitchen ticket, and reads the register's
 * reply. The full, online and notification payloads all come from one common builder, which wraps
 * the check's keys between the device's own, so a key changed there changes all three. The channel
 * arguments are made from a finished payload just before the call. A reply is reduced to printed,
 * refused or no answer, and the last two each have their own text for the user.
 */
#include "services/kitchen/kitchen_register_tickets.h"

#include "services/kitchen/kitchen_check_parts.h"

#include <nlohmann/json.hpp>

namespace zelmora::kitchen {

namespace {

// A missing number is sent as an explicit null, so the key is present either way.
Json numberOrNullOfRegisterTicket(const std::optional<qint64>& n) { return n ? Json(*n) : Json(nullptr); }

// Keys 1 to 23 of the full ticket; `withReservation` decides key 9.
Json commonPayloadOfRegisterTicket(const sales::Check& check, const sales::PrinterDevice& device,
                                   const RegisterTicketInput& in, bool withReservation) {
  Json p = Json::object();
  p["fiscalIp"] = textOrNull(device.ipAddress);
  p["fiscalPort"] = numberOrNullOfRegisterTicket(device.port);
  p["servingNumber"] = numberOrNullOfRegisterTicket(in.servingNumber);
  p["guestsNumber"] = numberOrNullOfRegisterTicket(in.guestsNumber);
  // The pointer has two levels of absence: a null pointer leaves the "reservationNumber" key out,
  // while a pointer to an empty optional writes the key with null.
  putKitchenCheckKeys(p, check, in.staffName, withReservation ? &in.reservationNumber : nullptr, in.now, in.lines);
  p["constructorQuantityMap"] = check.constructorQuantityMap ? *check.constructorQuantityMap : Json(nullptr);
  // The device's MAC address is what goes out under the serial number key.
  p["serialNumber"] = textOrNull(device.macAddress);
  return p;
}

QString namedOfRegisterTicket(const sales::PrinterDevice& device) {
  // A device without a name shows as an empty pair of quotes.
  return u'"' + device.name.value_or(QString()) + u'"';
}

}  // namespace

void putKitchenCheckKeys(Json& p, const sales::Check& check, const std::optional<QString>& staffName,
                         const std::optional<QString>* reservationNumber, const DateTime& now,
                         const sales::ProductList& lines) {
  p["staffName"] = textOrNull(staffName);
  p["tableName"] = textOrNull(check.tableName);
  p["checkTechnicalName"] = u8(check.checkTechnicalName);
  p["checkHumanName"] = u8(check.checkHumanName);
  if (reservationNumber) p["reservationNumber"] = textOrNull(*reservationNumber);
  p["formattedDate"] = u8(kitchenDateText(now));
  p["makeUntilDateTimeFormatted"] =
      check.makeUntilDateTime ? Json(u8(kitchenDateText(*check.makeUntilDateTime))) : Json(nullptr);
  p["online"] = check.online.value_or(false);
  // An unset takeaway is sent as the number 0, unlike most optional keys here, which become null.
  p["takeaway"] = check.takeaway ? check.takeaway->toJson() : Json(0);
  // The value is a string holding JSON text and not a nested array, so the receiver has to parse
  // it a second time.
  p["productsOrdered"] = kitchenLinesText(lines);
  p["comments"] = textOrNull(check.comments);
  p["badgeString"] = textOrNull(check.badgeString);
  p["electronicQueueNumber"] =
      check.electronicQueueNumber ? Json(u8(kitchenDecimalText(*check.electronicQueueNumber))) : Json(nullptr);
  p["clientAddress"] = textOrNull(check.clientAddress);
  p["clientPhone"] = textOrNull(check.clientPhone);
  p["clientName"] = textOrNull(check.clientName);
  // The online number is sent only for a check without a kiosk key; a kiosk order gets null even
  // when it has a number.
  p["orderNumber"] = check.onlineOrderNumber && !check.kioskApiKey ? check.onlineOrderNumber->toJson() : Json(nullptr);
}

QString kitchenDateText(const DateTime& moment) {
  // A due time stored in UTC prints the venue's hour, not Greenwich's.
  const DateTime local = moment.toLocal();
  // Pads to two digits, so 7 March 2025 at 9:05 local time becomes "07.03.25 09:05". The year is
  // cut by the remainder: 2025 % 100 is 25.
  const auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
  return two(local.day()) + u'.' + two(local.month()) + u'.' + two(local.year() % 100) + u' ' + two(local.hour()) +
         u':' + two(local.minute());
}

Json kitchenCheckPayload(const sales::Check& check, const sales::PrinterDevice& device, const RegisterTicketInput& in) {
  return commonPayloadOfRegisterTicket(check, device, in, true);
}

Json onlineKitchenCheckPayload(const sales::Check& check, const sales::PrinterDevice& device,
                               const RegisterTicketInput& in) {
  return commonPayloadOfRegisterTicket(check, device, in, false);
}

Json kitchenNotificationPayload(const sales::Check& check, const sales::PrinterDevice& device,
                                const RegisterTicketInput& in, const QString& title) {
  Json p = commonPayloadOfRegisterTicket(check, device, in, false);
  p["notificationTitle"] = u8(title);
  return p;
}

Json kitchenChannelArguments(const Json& payload, const sales::PrinterDevice& device) {
  // Works on a copy, so the caller's payload stays without the address.
  Json arguments = payload;
  if (device.type == QLatin1String("ATOL")) arguments["bluetoothMacAddress"] = textOrNull(device.bluetoothMacAddress);
  return arguments;
}

RegisterReplyMeaning interpretKitchenRegisterReply(const std::optional<QString>& reply) {
  // A missing reply and the literal "FAIL" are treated alike, which leads to the "no connection"
  // text.
  if (!reply || *reply == QLatin1String("FAIL")) return RegisterReplyMeaning::noAnswer;
  const std::optional<Json> decoded = tryParseJson(reply->toStdString());
  if (!decoded || !decoded->is_object()) return RegisterReplyMeaning::refused;
  const auto it = decoded->find("errorString");
  // Only a missing or null "errorString" means printed: {} and {"errorString":null} pass, while
  // {"errorString":""} is a refusal because an empty string is not null.
  if (it == decoded->end() || it->is_null()) return RegisterReplyMeaning::printed;
  return RegisterReplyMeaning::refused;
}

QString registerRefusedText(const sales::PrinterDevice& device) {
  return QStringLiteral("Не удалось послать чек на принтер ") + namedOfRegisterTicket(device) +
         QStringLiteral("!\n ЧЕК НЕ БЫЛ НАПЕЧАТАН!\n Проинформируйте сотрудников цеха и свяжитесь с администратором.");
}

QString registerUnreachableText(const sales::PrinterDevice& device) {
  return QStringLiteral("Нет соединения с принтером ") + namedOfRegisterTicket(device) +
         QStringLiteral("!\n ЧЕК НЕ БЫЛ НАПЕЧАТАН!\n Проинформируйте сотрудников цеха и свяжитесь с администратором.");
}

}  // namespace zelmora::kitchen
