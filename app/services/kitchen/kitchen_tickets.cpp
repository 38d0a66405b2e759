/*
 * Turns a check and a set of lines into bytes on a network printer and maps every way this can
 * stop to a result. Both public coroutines pack their arguments into a TicketRequest and await one
 * shared routine, which checks the device, connects, resets the printer, builds the whole layout
 * in memory, then writes, flushes and closes. The layout's verdict is read only after the close,
 * so a ticket that stopped midway still delivers its finished lines before the failure is
 * reported.
 */
#include "services/kitchen/kitchen_tickets.h"

#include "services/kitchen/kitchen_ticket_layout.h"
#include "services/printing/capability_profile.h"
#include "services/printing/pos_printer_connection.h"
#include "services/printing/printing_error.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <qcoro/qcorotask.h>

namespace zelmora::kitchen {

namespace {

QString kitchenTicketDeviceName(const sales::PrinterDevice& device) {
  return u'"' + device.name.value_or(QString()) + u'"';
}

QString ticketNotConnectedText(const sales::PrinterDevice& device) {
  return QStringLiteral("Нет соединения с принтером ") + kitchenTicketDeviceName(device) +
         QStringLiteral("!\nЧЕК НЕ БЫЛ НАПЕЧАТАН!\nПроинформируйте сотрудников цеха и свяжитесь с администратором.");
}

QString ticketNotSentText(const sales::PrinterDevice& device) {
  return QStringLiteral("Не удалось послать чек на принтер ") + kitchenTicketDeviceName(device) +
         QStringLiteral("!\nЧЕК НЕ БЫЛ НАПЕЧАТАН!\nПроинформируйте сотрудников цеха и свяжитесь с администратором.");
}

// The range is tested before the narrowing to 16 bits, because a stored 65537 would otherwise wrap
// round to port 1. A missing, zero or negative port gives none, which the caller treats like a
// missing address.
std::optional<quint16> ticketPort(const sales::PrinterDevice& device) {
  if (!device.port || *device.port <= 0 || *device.port > 65535) return std::nullopt;
  return quint16(*device.port);
}

enum class TicketKind { check, notification };

// A failure the user is told about as "could not send"; the change tickets
// also leave a line in the debug log.
KitchenTicketResult ticketNotSent(TicketKind kind, const sales::PrinterDevice& device, const QString& error) {
  // Both kinds are logged, each with its own wording. The technical reason goes only to the log;
  // the user sees the general "could not send" text.
  const QString what = kind == TicketKind::notification ? QStringLiteral("printKitchenNotification failed for ")
                                                        : QStringLiteral("Could not print the kitchen ticket on ");
  debugLog(what + kitchenTicketDeviceName(device) + QStringLiteral(": ") + error);
  return KitchenTicketResult::failure(ticketNotSentText(device));
}

// `servingNumber` is read only for a check and `title` only for a notification; the other kind
// leaves them at their defaults.
struct TicketRequest {
  TicketKind kind = TicketKind::check;
  std::optional<int> guestsNumber;
  sales::ProductList lines;
  std::optional<qint64> servingNumber;
  QString title;
};

// The arguments are taken by value so that they live in the coroutine's own frame: a reference
// could dangle once the caller's objects go away during a suspension.
QCoro::Task<KitchenTicketResult> printKitchenTicket(sales::PrinterDevice device, KitchenTicketContext context,
                                             TicketRequest request) {
  // Optional so that the profile outlives the try block that fills it. It is loaded before
  // connecting, so a failed load never opens a connection.
  std::optional<printing::CapabilityProfile> profile;
  try {
    profile = printing::CapabilityProfile::load();
  } catch (const std::exception& e) {
    co_return ticketNotSent(request.kind, device, QString::fromUtf8(e.what()));
  }
  // Change tickets need the check before anything else.
  if (request.kind == TicketKind::notification && !context.check) co_return KitchenTicketResult::failure(QString());

  const std::optional<quint16> port = ticketPort(device);
  if (!device.ipAddress || device.ipAddress->isEmpty() || !port)
    co_return ticketNotSent(request.kind, device, QStringLiteral("the printer has no address or port"));

  printing::PosPrinterConnection connection;
  auto connecting = connection.connectTo(*device.ipAddress, *port);
  const bool connected = co_await connecting;
  if (!connected) co_return KitchenTicketResult::failure(ticketNotConnectedText(device));
  // ESC @ puts the printer back to its default modes, so settings left by an earlier job do not
  // leak into this ticket. It must come first, as the layout's bytes assume a printer just reset.
  if (!connection.write(QByteArrayLiteral("\x1B@"))) {
    connection.abort();
    co_return ticketNotSent(request.kind, device, QStringLiteral("the printer reset could not be written"));
  }

  // For a full ticket without a check this stays at its defaults, with no bytes. The printer is
  // then still reset and the connection closed, and the null check is answered further down.
  KitchenTicketLayout layout;
  if (context.check) {
    KitchenTicketLayoutInput input;
    // A bare pointer is enough here: `context` holds its share of the check until the coroutine
    // ends, and the layout runs without suspending.
    input.check = context.check.get();
    input.staffName = context.staffName;
    input.currentTableName = context.currentTableName;
    input.reservationMode = context.reservationMode;
    input.automatic = context.automatic;
    input.codeTable = kitchenCodeTable(device.deviceEncoding);
    // Read after the connection is up, so the time on the paper does not lag by the wait for the
    // connection.
    input.printedAt = appClock().now();
    layout = request.kind == TicketKind::notification
                 ? layoutKitchenNotification(input, request.guestsNumber.value_or(0), request.lines, request.title,
                                             *profile)
                 : layoutKitchenCheck(input, request.guestsNumber, request.lines, request.servingNumber, *profile);
  }

  // What was built goes to the paper, also when the ticket stopped in a line:
  // those lines are printed, and no cut follows them.
  const bool written = layout.bytes.isEmpty() || connection.write(layout.bytes);
  // Flush and close are awaited whatever the layout or the write gave; returning earlier would
  // skip the orderly close.
  auto flushing = connection.flush();
  const bool sent = co_await flushing;
  const bool flushed = written && sent;
  auto closing = connection.close();
  const bool closed = co_await closing;

  // From here the order decides which failure is told. The layout's verdict comes before the
  // transport's, so a rejected text is reported as such even when the flush failed too, and the
  // caller still gets `textRejected`.
  if (!context.check) co_return KitchenTicketResult::failure(QString());
  if (layout.outcome == KitchenTicketLayout::Outcome::textRejected) {
    KitchenTicketResult rejected = KitchenTicketResult::failure(layout.message);
    rejected.textRejected = true;
    co_return rejected;
  }
  if (layout.outcome == KitchenTicketLayout::Outcome::buildFailed) co_return ticketNotSent(request.kind, device, layout.error);
  if (!flushed) co_return ticketNotSent(request.kind, device, QStringLiteral("the ticket was not sent within the flush time"));
  // A close that times out counts as a failure even after a successful flush, so this answer does
  // not prove that the paper stayed blank.
  if (!closed) co_return ticketNotSent(request.kind, device, QStringLiteral("the connection did not close in time"));
  co_return KitchenTicketResult::success();
}

}  // namespace

QCoro::Task<KitchenTicketResult> printKitchenCheck(sales::PrinterDevice device, KitchenTicketContext context,
                                                   std::optional<int> guestsNumber, sales::ProductList lines,
                                                   std::optional<qint64> servingNumber) {
  TicketRequest request;
  request.kind = TicketKind::check;
  request.guestsNumber = guestsNumber;
  request.lines = std::move(lines);
  request.servingNumber = servingNumber;
  auto printing = printKitchenTicket(std::move(device), std::move(context), std::move(request));
  KitchenTicketResult result = co_await printing;
  co_return result;
}

QCoro::Task<KitchenTicketResult> printKitchenNotification(sales::PrinterDevice device, KitchenTicketContext context,
                                                          int guestsNumber, sales::ProductList lines, QString title) {
  TicketRequest request;
  request.kind = TicketKind::notification;
  request.guestsNumber = guestsNumber;
  request.lines = std::move(lines);
  request.title = std::move(title);
  auto printing = printKitchenTicket(std::move(device), std::move(context), std::move(request));
  KitchenTicketResult result = co_await printing;
  co_return result;
}

}  // namespace zelmora::kitchen
