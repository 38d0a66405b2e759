#include "services/kitchen/kitchen_tickets.h"

#include <qcoro/qcorotask.h>

namespace zelmora::kitchen {

QCoro::Task<KitchenTicketResult> printKitchenCheck(sales::PrinterDevice device, KitchenTicketContext context,
                                                   std::optional<int> guestsNumber, sales::ProductList lines,
                                                   std::optional<qint64> servingNumber) {
  Q_UNUSED(device);
  Q_UNUSED(context);
  Q_UNUSED(guestsNumber);
  Q_UNUSED(lines);
  Q_UNUSED(servingNumber);
  co_return KitchenTicketResult::failure(QString());
}

QCoro::Task<KitchenTicketResult> printKitchenNotification(sales::PrinterDevice device, KitchenTicketContext context,
                                                          int guestsNumber, sales::ProductList lines, QString title) {
  Q_UNUSED(device);
  Q_UNUSED(context);
  Q_UNUSED(guestsNumber);
  Q_UNUSED(lines);
  Q_UNUSED(title);
  co_return KitchenTicketResult::failure(QString());
}

}  // namespace zelmora::kitchen
