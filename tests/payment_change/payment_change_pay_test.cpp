#include "payment/payment_fixture.h"

#include "records/check.h"
#include "records/fiscal_group.h"

#include <ctime>

namespace zelmora::payment::testing {
namespace {

// The whole payment change through the pay action: the return correction on
// the register, the return booked on the source check, and the correction
// check paid with a correction receipt that points at the old one. Local time
// is Moscow, so a receipt closed late in the UTC evening falls on the next day.
class PaymentChangePayTest : public PaymentTest {
 protected:
  void SetUp() override {
    _savedTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Moscow");
    ::tzset();
    PaymentTest::SetUp();
  }
  void TearDown() override {
    PaymentTest::TearDown();
    if (_savedTz.isNull()) {
      qunsetenv("TZ");
    } else {
      qputenv("TZ", _savedTz);
    }
    ::tzset();
  }

  // A check of 700 and 800 paid in cash, its receipt printed with sign 123456789.
  std::shared_ptr<sales::Check> printedCheck() {
    auto check = venueCheck(QStringLiteral("check-1"), {{1, unit1, {{700}, {800}}}});
    check->closedDateTime = DateTime::utc(2024, 3, 4, 22, 30);
    auto group = check->fiscalGroups.front();
    group->fiscalization = true;
    group->fiscalPrinted = true;
    group->fiscalSign = QStringLiteral("123456789");
    group->fiscalNumber = QStringLiteral("17");
    sales::TenderMap tenders;
    tenders.set(QStringLiteral("cash"), sales::Number(1500));
    group->paymentMethods = tenders;
    group->paidTotal = sales::Number(1500);
    check->checkPaidTotal = sales::Number(1500);
    keep(check);
    return check;
  }

 private:
  QByteArray _savedTz;
};

TEST_F(PaymentChangePayTest, APrintedCheckIsReturnedByCorrectionAndPaidAgainWithACorrectionReceipt) {
  auto source = printedCheck();
  PaymentPageState& page = open(source, true);
  ASSERT_NE(page.activeFiscalGroup, nullptr);
  EXPECT_TRUE(page.correctionMode);
  EXPECT_EQ(page.fiscalSignController.text, QStringLiteral("123456789"));
  EXPECT_EQ(page.fiscalCorrectionTypeController.text, QStringLiteral("0"));
  setTender(page, "cash", 0);
  setTender(page, "card", 1500);
  page.acceptPaymentOption = false;  // the card part is recorded without the bank terminal
  ASSERT_NO_FATAL_FAILURE(pay(page));
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? std::string() : errors.front().toStdString());

  // The register returned the old payment with a correction pointing at the old receipt.
  const auto corrections = registers().commandsTo(QStringLiteral("/printFiscalCorrection"));
  ASSERT_EQ(corrections.size(), 1u);
  EXPECT_EQ(corrections[0].body["sourceFiscalSign"], "0123456789");
  EXPECT_EQ(corrections[0].body["sourceCheckDay"], 5);
  EXPECT_EQ(corrections[0].body["paymentMethods"], Json::parse(R"({"cash":1500})"));

  // The source check carries the return, and the queue carries it on.
  const auto returned = operations("MARK_CHECK_FISCAL_RETURNED");
  ASSERT_EQ(returned.size(), 1u);
  EXPECT_EQ(returned[0]["operationData"]["fiscalCorrection"], true);
  EXPECT_EQ(returned[0]["operationData"]["checkTechnicalName"], "check-1");
  EXPECT_DOUBLE_EQ(stored(QStringLiteral("check-1"))->fiscalReturnAmount->toDouble(), 1500);

  // The correction check was paid by card, its receipt a correction of the old one.
  ASSERT_EQ(page.correctionChecks.size(), 1u);
  const QString corrected = page.correctionChecks.begin()->second->checkTechnicalName;
  EXPECT_NE(corrected, QStringLiteral("check-1"));
  const auto paid = stored(corrected);
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->correctionCheck, true);
  ASSERT_EQ(paid->fiscalGroups.size(), 1u);
  EXPECT_DOUBLE_EQ(paid->fiscalGroups.front()->paymentMethods->find(QStringLiteral("card"))->toDouble(), 1500);
  bool committed = false;
  for (const Json& op : operations("CHECK_PAY"))
    if (op["operationData"]["checkTechnicalName"] == u8(corrected)) committed = true;
  EXPECT_TRUE(committed);
  const auto receipts = registers().receiptsOf(corrected);
  ASSERT_EQ(receipts.size(), 1u);
  EXPECT_EQ(receipts[0].path, QStringLiteral("/printFiscalCheck"));
  EXPECT_EQ(receipts[0].body["correctionType"], 0);
  EXPECT_EQ(receipts[0].body["sourceFiscalSign"], "0123456789");
  EXPECT_EQ(receipts[0].body["sourceCheckYear"], 2024);
  EXPECT_EQ(receipts[0].body["sourceCheckMonth"], 3);
  EXPECT_EQ(receipts[0].body["sourceCheckDay"], 5);
  // No second correction for the same group.
  EXPECT_EQ(registers().commandsTo(QStringLiteral("/printFiscalCorrection")).size(), 1u);
}

TEST_F(PaymentChangePayTest, AUnitWithoutARegisterRefusesAndRecordsNoReturn) {
  auto source = printedCheck();
  state->setDevices({venueRelayBox(relay.port()), venueRegister(register2, unit2)});
  PaymentPageState& page = open(source, true);
  ASSERT_NE(page.activeFiscalGroup, nullptr);
  ASSERT_NO_FATAL_FAILURE(pay(page));
  EXPECT_EQ(errors, (std::vector<QString>{QStringLiteral("Фискальный регистратор для юр. лица не найден.")}));
  EXPECT_FALSE(page.paymentInProgress);
  EXPECT_TRUE(page.correctionChecks.empty());
  EXPECT_TRUE(operations("MARK_CHECK_FISCAL_RETURNED").empty());
  EXPECT_TRUE(operations("CHECK_PAY").empty());
  EXPECT_FALSE(stored(QStringLiteral("check-1"))->fiscalReturnAmount.has_value());
  EXPECT_TRUE(registers().commandsTo(QStringLiteral("/printFiscalCorrection")).empty());
}

}  // namespace
}  // namespace zelmora::payment::testing
