/*
 * Checks what a courier earns, which archived orders count toward that, and what a delivery
 * ordered by the venue itself contains. Two helpers build records whose fields stay unset when an
 * argument is null or nullopt, so one call can describe an incomplete order or organization. The
 * second test reaches the 1300 of the first one's table again, this time from a list of orders.
 */
#include "services/orders/internal_order.h"

#include "records/order.h"
#include "records/organization.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zelmora;
using namespace zelmora::orders;

namespace {

sales::OrderPtr delivered(const char* courierId, const char* acceptedSpot) {
  auto o = std::make_shared<sales::Order>();
  o->orderTechnicalName = QStringLiteral("o");
  if (courierId) o->courierApplied = std::make_shared<Json>(Json{{"name", "Курьер"}, {"id", courierId}});
  if (acceptedSpot) o->acceptedSpot = QString::fromLatin1(acceptedSpot);
  return o;
}

sales::Organization organization(std::optional<double> m, std::optional<double> h, std::optional<double> l) {
  sales::Organization org;
  org.id = QStringLiteral("org1");
  org.spotName = QStringLiteral("Демо-кафе");
  if (m) org.deliveryMinimumForCourier = sales::Number(*m);
  if (h) org.deliverySalaryHighForCourier = sales::Number(*h);
  if (l) org.deliverySalaryLowForCourier = sales::Number(*l);
  return org;
}

}  // namespace

TEST(CourierEarnings, FirstDeliveriesAtTheHighRateTheRestAtTheLow) {
  struct Case {
    qint64 n;
    double m, h, l, earned;
  };
  // With a minimum of 3, five deliveries earn 3 * 300 + 2 * 200 = 1300. Two deliveries stay below
  // a minimum of 2.5, so both take the high rate and give 600.
  const Case cases[] = {
      {0, 3, 300, 200, 0},    {2, 3, 300, 200, 600},  {3, 3, 300, 200, 900},
      {5, 3, 300, 200, 1300}, {4, 0, 300, 200, 800},  // no minimum: all at the low rate
      {2, 2.5, 300, 200, 600},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(courierEarnings(c.n, c.m, c.h, c.l), c.earned) << c.n << " at m " << c.m;
}

TEST(CourierDeliveriesCount, OnlyTheCouriersOrdersAcceptedAtTheOrganization) {
  // Five of the nine orders have both c1 and org1: the first two and the last three. The other
  // four miss on one point or more: another spot, another courier, no courier, or no accepted
  // spot.
  const sales::OrderList archive = {delivered("c1", "org1"), delivered("c1", "org1"), delivered("c1", "org2"),
                                    delivered("c2", "org1"), delivered(nullptr, "org1"), delivered("c1", nullptr),
                                    delivered("c1", "org1"), delivered("c1", "org1"), delivered("c1", "org1")};
  const sales::Organization org = organization(3, 300, 200);
  const CourierDeliveries c1 = courierDeliveries(archive, QStringLiteral("c1"), &org);
  EXPECT_EQ(c1.totalDeliveries, 5);
  EXPECT_DOUBLE_EQ(c1.totalSalary, 1300);
  EXPECT_EQ(courierDeliveries(archive, QStringLiteral("c2"), &org).totalDeliveries, 1);
  EXPECT_EQ(courierDeliveries(archive, QStringLiteral("c3"), &org).totalDeliveries, 0);

  // Without an organization, or without its rates, nothing is earned.
  EXPECT_EQ(courierDeliveries(archive, QStringLiteral("c1"), nullptr).totalDeliveries, 0);
  const sales::Organization bare = organization(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_DOUBLE_EQ(courierDeliveries(archive, QStringLiteral("c1"), &bare).totalSalary, 0);
}

TEST(InternalOrder, TheVenueIsTheClientOfADeliveryWithNothingToPay) {
  sales::Organization org = organization(3, 300, 200);
  org.organizationPhone = QStringLiteral("+74950000000");
  // The part before the underscore is a version 4 UUID, so only its shape can be matched; the
  // number passed in comes back exactly as the suffix.
  const QString name = internalOrderTechnicalName(1700000000123);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}_1700000000123$"))
                  .match(name)
                  .hasMatch())
      << name.toStdString();
  // The braces fill the fields by position: cloud prefix, address, comment, technical name. All
  // are strings, so a swapped pair would still compile and show up only in the JSON checks below.
  const sales::Order o = makeInternalOrder(org, {QStringLiteral("demo"), QStringLiteral("ул. Садовая, 1"),
                                                 QStringLiteral("Позвонить"), name});
  const Json j = o.toJson();
  EXPECT_EQ(j["cloudPrefix"], "demo");
  EXPECT_EQ(j["clientPhone"], "+74950000000");
  EXPECT_EQ(j["clientName"], "Демо-кафе");
  EXPECT_EQ(j["orderState"], "Создан");
  EXPECT_EQ(j["orderTechnicalName"], name.toStdString());
  EXPECT_EQ(j["takeaway"], 2);
  EXPECT_EQ(j["clientAddress"], "ул. Садовая, 1");
  EXPECT_EQ(j["clientComments"], "Позвонить");
  EXPECT_EQ(j["totalCost"], 0.0);
  EXPECT_EQ(o.appliedGiftCents, 0);
  EXPECT_EQ(j["spot"], "org1");
  EXPECT_EQ(j["acceptedSpot"], "org1");
  EXPECT_EQ(j["internal"], true);
  EXPECT_EQ(j["orderedViaAssistant"], false);
  EXPECT_EQ(j["version"], 1);
  // An organization without a phone gives an empty one.
  org.organizationPhone.reset();
  // QString() is a null string, which Qt compares as equal to an empty one, so either form passes.
  EXPECT_EQ(makeInternalOrder(org, {}).clientPhone, QString());
}
