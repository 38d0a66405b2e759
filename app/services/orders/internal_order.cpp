/*
 * Works out a courier's deliveries and pay from an order archive, and fills in the order a venue
 * places with itself as the client. The two parts share no state.
 */
#include "services/orders/internal_order.h"

#include "utils/json.h"

#include <QUuid>

#include <nlohmann/json.hpp>

namespace zelmora::orders {

// With minimum 10, high 100 and low 50, 12 deliveries earn 10 * 100 + 2 * 50 = 1100. At exactly 10
// both formulas agree on 1000, so the pay has no jump there.
double courierEarnings(qint64 deliveries, double minimum, double high, double low) {
  const double n = double(deliveries);
  if (n <= minimum) return n * high;
  return minimum * high + (n - minimum) * low;
}

CourierDeliveries courierDeliveries(const sales::OrderList& archive, const QString& courierId,
                                    const sales::Organization* organization) {
  if (!organization) return {};
  CourierDeliveries out;
  for (const auto& order : archive) {
    // An order without a courier object holding a string id is passed over, not treated as an
    // error.
    if (!order || !order->courierApplied || !order->courierApplied->is_object()) continue;
    const auto id = order->courierApplied->find("id");
    if (id == order->courierApplied->end() || !id->is_string()) continue;
    if (QString::fromStdString(id->get<std::string>()) != courierId) continue;
    if (order->acceptedSpot != organization->id) continue;
    ++out.totalDeliveries;
  }
  out.totalSalary = courierEarnings(out.totalDeliveries, sales::valueOr0(organization->deliveryMinimumForCourier),
                                    sales::valueOr0(organization->deliverySalaryHighForCourier),
                                    sales::valueOr0(organization->deliverySalaryLowForCourier));
  return out;
}

QString internalOrderTechnicalName(qint64 epochMs) {
  return QUuid::createUuid().toString(QUuid::WithoutBraces) + u'_' + QString::number(epochMs);
}

sales::Order makeInternalOrder(const sales::Organization& organization, const InternalOrderInput& input) {
  sales::Order order;
  order.cloudPrefix = input.cloudPrefix;
  order.clientPhone = organization.organizationPhone.value_or(QString());
  order.clientName = organization.spotName;
  order.orderState = QStringLiteral("Создан");
  order.orderTechnicalName = input.technicalName;
  // The order rules take kind 2 as a delivery.
  order.takeaway = sales::Number(2);
  order.clientAddress = input.address;
  order.clientComments = input.comment;
  order.totalCost = 0;
  order.appliedGiftCents = 0;
  order.spot = organization.id;
  order.acceptedSpot = organization.id;
  // No products are added here, and didAllCookingPlacesFinish reports an order without lines as
  // finished only when this flag is set.
  order.internal = true;
  order.orderedViaAssistant = false;
  order.version = sales::Number(1);
  return order;
}

}  // namespace zelmora::orders
