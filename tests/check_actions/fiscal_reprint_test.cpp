// The journal's reprint of missing fiscal receipts against the relay-box
// register: only unprinted groups, the reply table, a kiosk check's payload,
// the payment's own checks before printing, and the unanswered earlier request.

#include "payment/payment_fixture.h"

#include "records/fiscal_group.h"
#include "services/checks/fiscal_reprint.h"
#include "services/payment/receipt_request_notes.h"
#include "services/store/box.h"
#include "services/store/store.h"

namespace zelmora::payment::testing {
namespace {

class FiscalReprintTest : public PaymentTest {
 protected:
  // A closed check paid in cash, one group per unit, none printed yet.
  std::shared_ptr<sales::Check> paidCheck(const QString& name) {
    // Unit 1 sells for 300 and unit 2 for 200, so the check has two fiscal groups. A test that
    // changes the check afterwards calls keep again, so that the stored check matches the one
    // passed to reprint.
    auto check = venueCheck(name, {{1, unit1, {{300}}}, {2, unit2, {{200}}}});
    for (const auto& g : check->fiscalGroups) {
      // The amount follows the group's number and not its place in the list, so cash and paid
      // total equal the line of that unit. A mismatch would make the reprint refuse the group, as
      // the test with 299 shows.
      const double amount = g->fiscalGroupNumber.toDouble() == 1 ? 300 : 200;
      g->paymentMethods->set(QStringLiteral("cash"), sales::Number(amount));
      g->paidTotal = sales::Number(amount);
    }
    check->checkPaidTotal = sales::Number(500.0);
    check->closedDateTime = appClock().now();
    keep(check);
    return check;
  }
  // The callbacks capture the fixture and read confirmAnswer when the question is asked, so a test
  // can change the answer between two runs.
  checks::FiscalReprintUi ui() {
    checks::FiscalReprintUi u;
    u.showError = [this](QString text) -> QCoro::Task<void> {
      errors.push_back(text);
      co_return;
    };
    u.confirm = [this](QString question) -> QCoro::Task<bool> {
      questions.push_back(question);
      co_return confirmAnswer;
    };
    u.reloadTables = [this]() -> QCoro::Task<void> {
      ++reloads;
      co_return;
    };
    return u;
  }
  void reprint(const std::shared_ptr<sales::Check>& check) {
    auto shared = std::make_shared<StatePaymentHost>(*state);
    driveVoid(checks::reprintFiscalReceipts(shared, check, ui()));
    settle(5);
  }
  std::vector<QString> questions;
  bool confirmAnswer = true;
  int reloads = 0;
};

TEST_F(FiscalReprintTest, OfTwoGroupsWithTheFirstPrintedOnlyTheSecondPrints) {
  auto check = paidCheck(QStringLiteral("re-1"));
  check->fiscalGroups[0]->fiscalPrinted = true;
  keep(check);
  EXPECT_TRUE(checks::canPrintFiscalCheck(*check, std::nullopt));
  // The second argument names the check whose receipts are printing now. With this check's own
  // name there, the action is off although a group is still unprinted.
  EXPECT_FALSE(checks::canPrintFiscalCheck(*check, check->checkTechnicalName)) << "hidden while it prints";
  reprint(check);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? std::string() : errors.front().toStdString());
  const auto printed = registers().receiptsOf(check->checkTechnicalName);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].serialNumber, register2);
  EXPECT_EQ(check->fiscalGroups[1]->fiscalPrinted, true) << "the card's check shows the receipt";
  const auto marks = operations("MARK_CHECK_FISCAL_PRINTED");
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0]["shiftTechnicalName"], u8(shiftOf(unit2))) << "the operation carries the group's shift";
  EXPECT_EQ(marks[0]["operationData"]["shiftTechnicalName"], u8(shiftOf(unit2)));
  EXPECT_EQ(stored(check->checkTechnicalName)->fiscalGroups[1]->fiscalPrinted, true);
  EXPECT_FALSE(checks::canPrintFiscalCheck(*check, std::nullopt)) << "nothing is left to print";
  EXPECT_EQ(reloads, 1);
  EXPECT_FALSE(state->fiscalLoadingForCheckTechnicalName());
  EXPECT_EQ(registers().commandsTo(QStringLiteral("/printFiscalCheck")).size(), 1u) << "one relay box, one command";
}

// The register's answer is on disk before the check with its receipt is stored,
// and the mark follows, so a crash between any two writes never leaves a printed
// group that a restart would offer to print again.
TEST_F(FiscalReprintTest, TheReceiptIsOnDiskBeforeTheCheckAndItsMark) {
  auto check = paidCheck(QStringLiteral("re-order"));
  check->fiscalGroups[0]->fiscalPrinted = true;
  keep(check);
  store::Box* box = store::Store::instance()->box(store::boxes::allLocalChecksBox);
  ASSERT_NE(box, nullptr);
  int writesWithPrintedGroup = 0;
  bool answerKeptAtEachWrite = true;
  // The watcher looks at the stored check on writes to this key, which is organization, underscore
  // and check name. It captures locals by reference, so it has to be removed before the test
  // returns.
  const auto id = box->watch(store::Key(venueOrganization + u'_' + check->checkTechnicalName), [&] {
    const auto kept = stored(check->checkTechnicalName);
    if (!kept || kept->fiscalGroups.size() < 2 || kept->fiscalGroups[1]->fiscalPrinted != true) return;
    ++writesWithPrintedGroup;
    bool marked = false;
    for (const PendingOperation& op : state->getPendingOperations())
      marked = marked || op.type == QLatin1String("MARK_CHECK_FISCAL_PRINTED");
    // At a write that shows the printed group, either the mark is already queued or the note with
    // the register's answer still exists. The result is joined with the earlier ones, so one bad
    // write keeps the flag false to the end.
    answerKeptAtEachWrite = answerKeptAtEachWrite && (marked || !printedReceiptNotes().empty());
  });
  reprint(check);
  box->unwatch(id);
  EXPECT_TRUE(errors.empty());
  // The flag starts as true, so without this count the test would pass even if the watcher had
  // never seen a write with the printed group.
  EXPECT_GE(writesWithPrintedGroup, 1);
  EXPECT_TRUE(answerKeptAtEachWrite);
  EXPECT_TRUE(printedReceiptNotes().empty()) << "the note goes once the mark is queued";
  EXPECT_EQ(operations("MARK_CHECK_FISCAL_PRINTED").size(), 1u);
}

TEST_F(FiscalReprintTest, RegisterRepliesTable) {
  using Outcome = standin::RelayBoxRegisters::ReceiptOutcome;
  struct Case {
    const char* what;
    Outcome outcome;
    const char* errorString;
    const char* shown;
  };
  const Case cases[] = {
      {"the register's own error", Outcome::errorString, "Нет бумаги", "Нет бумаги"},
      {"FAIL", Outcome::fail, "", "При печати фискального чека произошла ошибка. Попробуйте распечатать его позже."},
  };
  // The counter gives each case a new check name and is also the number of print commands expected
  // so far. Both groups are unprinted, yet after the second case the total is 2 and not 4, because
  // the second group is not sent once the first fails.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    auto check = paidCheck(QStringLiteral("reply-") + QString::number(++n));
    standin::RelayBoxRegisters::ReceiptScript script;
    script.outcome = c.outcome;
    script.errorString = QString::fromUtf8(c.errorString);
    registers().receiptScripts.push_back(script);
    reprint(check);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], QString::fromUtf8(c.shown));
    EXPECT_NE(check->fiscalGroups[0]->fiscalPrinted, true);
    EXPECT_EQ(registers().commandsTo(QStringLiteral("/printFiscalCheck")).size(), size_t(n))
        << "the run stops at the first failing group";
  }
  EXPECT_TRUE(operations("MARK_CHECK_FISCAL_PRINTED").empty());
}

TEST_F(FiscalReprintTest, AFiscalSignThatIsNoIntegerLeavesTheGroupAsItWas) {
  auto check = paidCheck(QStringLiteral("sign"));
  // The answer carries the receipt as JSON text inside a JSON field. Just the fiscal sign "12a" is
  // not an integer, so the test shows that one bad value keeps the usable serial numbers and
  // document number out of the group too.
  relay.http().queue(QByteArrayLiteral("POST"), QStringLiteral("/printFiscalCheck"),
              standin::jsonAnswer(Json{{"lastPrintedCheckJsonString",
                                                       jsonText(Json{{"kktSerialNumber", "K"}, {"fnSerialNumber", "F"},
                                                                     {"documentNumber", 7}, {"fiscalSign", "12a"}})}}));
  reprint(check);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], checks::reprintFailedText());
  const auto& g = *check->fiscalGroups[0];
  EXPECT_FALSE(g.kktSerialNumber) << "no fiscal value is written into the group";
  EXPECT_FALSE(g.fiscalNumber);
  EXPECT_NE(g.fiscalPrinted, true);
}

TEST_F(FiscalReprintTest, AGroupThePaymentWouldRefuseIsNotPrinted) {
  auto check = paidCheck(QStringLiteral("cents"));
  // The cash drops to 299 while the group's paid total and line stay at 300. The difference is
  // found before printing, so the register gets no command, not even for the second group.
  check->fiscalGroups[0]->paymentMethods->set(QStringLiteral("cash"), sales::Number(299.0));
  keep(check);
  reprint(check);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Фискальный чек не будет напечатан"))) << errors[0].toStdString();
  EXPECT_TRUE(registers().commandsTo(QStringLiteral("/printFiscalCheck")).empty());
}

TEST_F(FiscalReprintTest, AnUnansweredEarlierRequestIsPrintedOnlyAfterTheCashierConfirms) {
  auto check = paidCheck(QStringLiteral("asked"));
  check->fiscalGroups[1]->fiscalPrinted = true;
  keep(check);
  ASSERT_TRUE(runVoidTask(noteReceiptRequested(check->checkTechnicalName, 1)));
  confirmAnswer = false;
  // A refusal is not an error: nothing is printed and no message is shown. The note survives it,
  // since the second run asks again and brings the count to 2, and it goes after the confirmed
  // print.
  reprint(check);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(registers().commandsTo(QStringLiteral("/printFiscalCheck")).empty());
  confirmAnswer = true;
  reprint(check);
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_EQ(registers().commandsTo(QStringLiteral("/printFiscalCheck")).size(), 1u);
  EXPECT_FALSE(receiptRequested(check->checkTechnicalName, 1));
}

TEST_F(FiscalReprintTest, AKioskCheckGoesWithoutQueueAndOrderNumbers) {
  // The queue number setting is on and both numbers are filled in below, so the nulls in the
  // payload do not come from missing data.
  ASSERT_TRUE(runVoidTask(state->setTerminalPrintElectronicQueueNumberOnFiscalCheckEnabled(true)));
  auto check = paidCheck(QStringLiteral("kiosk"));
  check->fiscalGroups[1]->fiscalPrinted = true;
  check->kioskApiKey = QStringLiteral("kiosk-key");
  check->electronicQueueNumber = sales::Number(qint64(42));
  check->onlineOrderNumber = sales::Number(qint64(77));
  check->tableName = QStringLiteral("5");
  check->clientPhone = QStringLiteral("79001234567");
  keep(check);
  StatePaymentHost h(*state);
  const Json payload = checks::journalFiscalCheckPayload(h, *check, *check->fiscalGroups[0],
                                                         *venueRegister(register1, unit1), QStringLiteral("Кассир"),
                                                         QStringLiteral("1"), check->productsOrdered);
  // The payload is const, and reading a key of a const JSON object requires that the key exists.
  // Both numbers are therefore sent as null and not left out, unlike correctionType.
  EXPECT_TRUE(payload["electronicQueueNumber"].is_null());
  EXPECT_TRUE(payload["orderNumber"].is_null());
  EXPECT_EQ(payload["clientPhone"], "79001234567");
  EXPECT_FALSE(payload.contains("correctionType"));
  std::vector<std::string> keys;
  for (auto it = payload.begin(); it != payload.end(); ++it) keys.push_back(it.key());
  // Gives a key's position in the payload, or the number of keys when it is absent. The order
  // matters here: sendFiscalSMS directly follows orderNumber, and serialNumber directly follows
  // clientEmail.
  const auto at = [&](const char* k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
  EXPECT_EQ(at("sendFiscalSMS"), at("orderNumber") + 1);
  EXPECT_EQ(at("serialNumber"), at("clientEmail") + 1);
}

}  // namespace
}  // namespace zelmora::payment::testing
