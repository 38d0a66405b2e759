#include "services/check_editing/check_creation.h"

#include "records/fiscal_group.h"

#include "pricing/pricing_fixture.h"

using namespace zelmora;
using namespace zelmora::check_editing;
using namespace zelmora::pricing::testing;

namespace {

// A map of one entry.
template <typename Map, typename V>
Map oneEntry(const QString& key, V value) {
  Map m;
  m.set(key, std::move(value));
  return m;
}

}  // namespace

TEST(CheckCreationSteps, ElectronicQueueNumbers) {
  struct Case {
    std::optional<double> stored;
    int next;
  };
  const Case cases[] = {{std::nullopt, 100}, {150, 151}, {299, 300}, {300, 100}, {301, 100},
                        {std::nan(""), 100}, {5, 100},   {150.5, 151}};
  for (const auto& c : cases)
    EXPECT_EQ(nextElectronicQueueNumber(c.stored), c.next) << (c.stored ? *c.stored : -1);
}

TEST(CheckCreationSteps, KioskOrderLeavesItsKeyBehind) {
  OrderForCheck order;
  order.id = QStringLiteral("o1");
  order.kioskApiKey = QStringLiteral("kiosk-secret-4711");
  order.electronicQueueNumber = Number(qint64(42));
  order.kioskRRN = QStringLiteral("rrn");
  order.kioskAuthCode = QStringLiteral("auth");
  auto ch = check({});
  ch->electronicQueueNumber = Number(qint64(100));
  applyOrderToCheck(*ch, order, std::nullopt, nullptr, std::nullopt, std::nullopt);
  EXPECT_EQ(*ch->kioskApiKey, QString::fromLatin1(kioskCheckMarker));
  EXPECT_EQ(ch->online, false);
  EXPECT_EQ(ch->electronicQueueNumber->toInt(), 42);
  EXPECT_EQ(*ch->fiscalGroups[0]->bankPaymentRRN, "rrn");
  EXPECT_EQ(*ch->fiscalGroups[0]->bankPaymentAuthCode, "auth");
  EXPECT_EQ(jsonText(ch->toJson()).find("kiosk-secret-4711"), std::string::npos);
}

TEST(CheckCreationSteps, OnlineOrderData) {
  OrderForCheck order;
  order.id = QStringLiteral("o2");
  order.takeaway = Number(qint64(2));
  order.clientAddress = QStringLiteral("ул. Ленина, 1");
  order.deliveryAddressText = QStringLiteral("Москва, ул. Ленина, 1, этаж 3");
  order.tableName = QStringLiteral("Стол 5");
  order.hallName = QStringLiteral("Зал заказа");
  order.clientComments = QStringLiteral("позвонить");
  order.orderNumber = Number(qint64(17));
  auto found = discount("d", "percentage", 5);
  auto ch = check({});
  applyOrderToCheck(*ch, order, qint64(1250), found, OrderTable{QStringLiteral("t9"), QStringLiteral("Стол 9"), {}},
                    std::nullopt);
  EXPECT_EQ(ch->online, true);
  EXPECT_FALSE(ch->kioskApiKey);
  EXPECT_EQ(*ch->onlineOrderId, "o2");
  EXPECT_EQ(*ch->onlineOrderTotalCents, 1250);
  EXPECT_EQ(ch->appliedDiscount, found);
  EXPECT_EQ(*ch->tableId, "t9");
  EXPECT_EQ(*ch->tableName, "Стол 9");
  EXPECT_EQ(*ch->hallName, "Зал заказа") << "the order's hall name when the hall is unknown";
  EXPECT_EQ(*ch->clientAddress, "Москва, ул. Ленина, 1, этаж 3");
  EXPECT_EQ(*ch->comments, "позвонить");
  EXPECT_EQ(ch->onlineOrderNumber->toInt(), 17);
}

TEST(CheckCreationSteps, UnreturnedPaymentEvidence) {
  struct Case {
    const char* what;
    std::function<void(sales::Check&)> setUp;
    bool evidence;
  };
  const Case cases[] = {
      {"nothing", [](sales::Check&) {}, false},
      {"paid group", [](sales::Check& c) { c.fiscalGroups[0]->paidTotal = Number(10.0); }, true},
      {"paid total of the check", [](sales::Check& c) { c.checkPaidTotal = Number(10.0); }, true},
      {"fiscal sign", [](sales::Check& c) { c.fiscalGroups[0]->fiscalSign = QStringLiteral("1"); }, true},
      {"fiscal number", [](sales::Check& c) { c.fiscalGroups[0]->fiscalNumber = QStringLiteral("1"); }, true},
      {"bank auth code", [](sales::Check& c) { c.fiscalGroups[0]->bankPaymentAuthCode = QStringLiteral("a"); }, true},
      {"returned in full", [](sales::Check& c) {
         c.fiscalGroups[0]->paidTotal = Number(10.0);
         c.fiscalGroups[0]->fiscalReturnAmount = Number(10.0);
         c.fiscalGroups[0]->fiscalSign = QStringLiteral("1");
         c.checkPaidTotal = Number(10.0);
       }, false},
      {"returned in part", [](sales::Check& c) {
         c.fiscalGroups[0]->paidTotal = Number(10.0);
         c.fiscalGroups[0]->fiscalReturnAmount = Number(4.0);
       }, true},
      {"paid in app", [](sales::Check& c) { c.payInApp = true; }, true},
      {"an online payment", [](sales::Check& c) { c.yookassaPaymentId = QStringLiteral("yk"); }, true},
      {"paid in app, returned in full", [](sales::Check& c) {
         c.payInApp = true;
         c.checkPaidTotal = Number(10.0);
         c.fiscalReturnAmount = Number(10.0);
       }, false},
      {"a tender", [](sales::Check& c) { c.fiscalGroups[0]->paymentMethods = oneEntry<sales::TenderMap>(QStringLiteral("card"), Number(5.0)); }, true},
      {"a tender of 0", [](sales::Check& c) { c.fiscalGroups[0]->paymentMethods = oneEntry<sales::TenderMap>(QStringLiteral("cash"), Number(0.0)); }, false},
      {"a printed receipt", [](sales::Check& c) { c.fiscalGroups[0]->fiscalPrinted = true; }, true},
      {"a paper certificate", [](sales::Check& c) { c.fiscalGroups[0]->appliedCertificate = Number(3.0); }, true},
      {"a reservation prepayment", [](sales::Check& c) { c.fiscalGroups[0]->reservationPrepayments = oneEntry<sales::CentsMap>(QStringLiteral("p"), 100); }, true},
  };
  for (const auto& c : cases) {
    auto ch = check({});
    c.setUp(*ch);
    EXPECT_EQ(hasUnreturnedPaymentEvidence(*ch), c.evidence) << c.what;
  }
  auto inApp = check({});
  inApp->payInApp = true;
  EXPECT_TRUE(checkRecordHasPaymentEvidence(*inApp));
}
