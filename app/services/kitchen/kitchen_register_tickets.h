#pragma once
// Kitchen tickets on fiscal registers: the payloads of printKitchenCheck and
// printKitchenNotification (the register lays out the paper itself), the
// road each register takes (its organization's relay box, or the printing
// channel for one with a network or Bluetooth address), and what a reply
// means for the send.

#include "records/check.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <optional>

namespace zelmora::kitchen {

// What a register payload reads besides the check and the register.
struct RegisterTicketInput {
  std::optional<qint64> servingNumber;
  std::optional<qint64> guestsNumber;
  std::optional<QString> staffName;
  // The check's number in reservation mode; null otherwise (full tickets only).
  std::optional<QString> reservationNumber;
  DateTime now;
  sales::ProductList lines;
};

// "dd.MM.yy HH:mm" of the local wall-clock time of `moment`.
QString kitchenDateText(const DateTime& moment);

// The check's keys from "staffName" to "orderNumber" that a bill and a kitchen
// ticket both send, in the register's order; "reservationNumber" only when one
// is given (it may hold null).
void putKitchenCheckKeys(Json& payload, const sales::Check& check, const std::optional<QString>& staffName,
                         const std::optional<QString>* reservationNumber, const DateTime& now,
                         const sales::ProductList& lines);

// The printKitchenCheck payload, keys in the register's order.
Json kitchenCheckPayload(const sales::Check& check, const sales::PrinterDevice& device, const RegisterTicketInput& in);
// The online-order automation's printKitchenCheck payload: the same keys
// without `reservationNumber`, from the online check being sent.
Json onlineKitchenCheckPayload(const sales::Check& check, const sales::PrinterDevice& device,
                               const RegisterTicketInput& in);
// The printKitchenNotification payload: the same keys without
// `reservationNumber`, then `notificationTitle`.
Json kitchenNotificationPayload(const sales::Check& check, const sales::PrinterDevice& device,
                                const RegisterTicketInput& in, const QString& title);

// The channel's arguments: the payload, and for an ATOL register its
// Bluetooth address last (null when it has none).
Json kitchenChannelArguments(const Json& payload, const sales::PrinterDevice& device);

// How the send reads a register's reply.
enum class RegisterReplyMeaning { printed, refused, noAnswer };
// A reply that is not a JSON object counts as a refusal.
RegisterReplyMeaning interpretKitchenRegisterReply(const std::optional<QString>& reply);

// The texts shown for a register that refused or could not be reached (a
// blank after each line break, unlike the receipt printers' texts).
QString registerRefusedText(const sales::PrinterDevice& device);
QString registerUnreachableText(const sales::PrinterDevice& device);

}  // namespace zelmora::kitchen
