#pragma once
// Kitchen tickets on network ESC/POS receipt printers: the full ticket of a
// check's lines for one cooking place, and the change ticket or serving call
// under a title. Each call owns one TCP connection from connect to close and
// answers whether the ticket printed; a failure carries the Russian text to
// show (the caller shows it), so nothing here touches the screen.

#include "records/check.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::kitchen {

// What the ticket reads besides the device and the lines.
struct KitchenTicketContext {
  // The check the editor holds; null: nothing is printed and nothing is told.
  std::shared_ptr<const sales::Check> check;
  // The signed-in staff member's name; none when nobody is signed in.
  std::optional<QString> staffName;
  // The terminal's current table's name (empty when there is none); tested
  // with the header texts of a full ticket.
  QString currentTableName;
  // The editor is open on a reservation preorder.
  bool reservationMode = false;
  // The online-order automation's ticket (see KitchenTicketLayoutInput).
  bool automatic = false;
};

struct KitchenTicketResult {
  bool printed = false;
  // The text to show after a failure; empty when nothing is to be told.
  QString message;
  // A text of the ticket is outside the printer's code page (or nobody is
  // signed in): trying again prints nothing until the check changes.
  bool textRejected = false;

  bool failed() const { return !printed; }
  static KitchenTicketResult success() { return {true, {}}; }
  static KitchenTicketResult failure(QString text) { return {false, std::move(text)}; }
};

// The full ticket: header, serving header (only for a check with servings),
// the lines, the combos and the cut. `servingNumber` is the running number
// printed in the serving header.
QCoro::Task<KitchenTicketResult> printKitchenCheck(sales::PrinterDevice device, KitchenTicketContext context,
                                                   std::optional<int> guestsNumber, sales::ProductList lines,
                                                   std::optional<qint64> servingNumber);

// A change ticket ("ОТМЕНА ПОЗИЦИИ!", "ДОБАВИТЬ ПОЗИЦИИ!", "ОТМЕНА ПОЗИЦИЙ!!",
// "ДОБАВЛЕНИЕ ПОЗИЦИЙ!") or the serving call ("ГОТОВИТЬ ПОДАЧУ!"): the short
// header, the title and every line plainly, combo parts included.
QCoro::Task<KitchenTicketResult> printKitchenNotification(sales::PrinterDevice device, KitchenTicketContext context,
                                                          int guestsNumber, sales::ProductList lines, QString title);

// The titles of the change tickets and the serving call.
namespace titles {
inline constexpr const char16_t* quickCancel = u"ОТМЕНА ПОЗИЦИИ!";
inline constexpr const char16_t* quickAdd = u"ДОБАВИТЬ ПОЗИЦИИ!";
inline constexpr const char16_t* servingCancel = u"ОТМЕНА ПОЗИЦИЙ!!";
inline constexpr const char16_t* servingAdd = u"ДОБАВЛЕНИЕ ПОЗИЦИЙ!";
inline constexpr const char16_t* servingCall = u"ГОТОВИТЬ ПОДАЧУ!";
}  // namespace titles

}  // namespace zelmora::kitchen
