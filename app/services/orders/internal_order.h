#pragma once
// The couriers' page without widgets: what one courier delivered for an
// organization in the loaded archive and what that earned, and the internal
// delivery order the venue sends its couriers (the venue itself the client).

#include "records/order.h"
#include "records/organization.h"

#include <QString>

namespace zelmora::orders {

// The first `minimum` deliveries at the high rate, every one beyond at the low rate.
double courierEarnings(qint64 deliveries, double minimum, double high, double low);

struct CourierDeliveries {
  qint64 totalDeliveries = 0;
  double totalSalary = 0;
};
// Orders of `archive` whose courierApplied id is `courierId` and that were
// accepted at `organization`; nothing without an organization.
CourierDeliveries courierDeliveries(const sales::OrderList& archive, const QString& courierId,
                                    const sales::Organization* organization);

// A version-4 UUID, "_" and the epoch milliseconds.
QString internalOrderTechnicalName(qint64 epochMs);

struct InternalOrderInput {
  QString cloudPrefix;
  QString address;
  QString comment;
  QString technicalName;
};
// A delivery order in state "Создан" of and to `organization`, nothing to pay.
sales::Order makeInternalOrder(const sales::Organization& organization, const InternalOrderInput& input);

}  // namespace zelmora::orders
