#include "payment_change/payment_change_fixture.h"

#include "records/product_category.h"
#include "records/shift.h"
#include "services/fiscal_registers/routed_register_operations.h"
#include "services/store/value.h"
#include "services/payment/payment_change.h"

#include <QTcpServer>

namespace zelmora::testing {
namespace {

using standin::RelayBoxRegisters;

// A loopback port where nobody listens.
quint16 unusedLoopbackPort() {
  // Port 0 lets the system choose a free port, and closing the server leaves it without a
  // listener, so a connection to it fails. Returns 0 if no port could be opened.
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) return 0;
  const quint16 port = server.serverPort();
  server.close();
  return port;
}

class PaymentChangeRegisterTest : public PaymentChangeFixture {
 protected:
  // The callbacks hold `this`, so a screen must not be used after the fixture is gone.
  payment::CorrectionScreen screen() {
    payment::CorrectionScreen s;
    s.setPaymentInProgress = [this](bool busy) { busyStates.push_back(busy); };
    s.showError = [this](const QString& text) { errors.push_back(text); };
    return s;
  }
  // Returns the check's first fiscal group. The optional tells whether the task gave a result at
  // all, while `returned` inside it tells whether the payment went back, so tests look at both.
  std::optional<payment::PaymentChangeReturn> change(const std::shared_ptr<sales::Check>& source) {
    auto returning = payment::returnPaymentForChange(*host, source, source->fiscalGroups.front(), &groupTotal, screen());
    return runTask(std::move(returning));
  }
  std::vector<RelayBoxRegisters::Command> corrections() {
    return registers().commandsTo(QStringLiteral("/printFiscalCorrection"));
  }

  // Kept in call order, so a test can require that the busy state was raised first and lowered
  // last.
  std::vector<bool> busyStates;
  std::vector<QString> errors;
};

TEST_F(PaymentChangeRegisterTest, APrintedCheckGetsAReturnCorrectionAndItsReturnIsQueued) {
  auto source = printedCheck(QStringLiteral("check-1"));
  const auto done = change(source);
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->returned);
  EXPECT_DOUBLE_EQ(done->amount, 1500);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(busyStates, (std::vector<bool>{true, false}));

  const auto sent = corrections();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].deviceType, QStringLiteral("ATOL"));
  const Json& body = sent[0].body;
  // The keys are compared as a sequence, so an added, missing or reordered key in the command
  // fails the test.
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"fiscalIp", "fiscalPort", "checkTechnicalName", "shiftTechnicalName",
                                            "staffName", "staffInn", "productsOrdered", "paymentMethods",
                                            "taxationType", "nds", "correctionType", "correctionFnsNumber",
                                            "sourceFiscalSign", "sourceCheckYear", "sourceCheckMonth",
                                            "sourceCheckDay", "serialNumber"}));
  // The group's sign 123456789 has nine characters and is sent with a leading zero, making ten.
  EXPECT_EQ(body["sourceFiscalSign"], "0123456789");
  // Closed at 22:30 UTC on the 4th: the receipt's local (Moscow) date is the 5th.
  EXPECT_EQ(body["sourceCheckYear"], 2024);
  EXPECT_EQ(body["sourceCheckMonth"], 3);
  EXPECT_EQ(body["sourceCheckDay"], 5);
  EXPECT_EQ(body["correctionType"], 0);
  EXPECT_TRUE(body["correctionFnsNumber"].is_null());
  EXPECT_EQ(body["paymentMethods"], Json::parse(R"({"cash":1500})"));
  // The cashier's fiscalName is sent, not the plain name.
  EXPECT_EQ(body["staffName"], "Кассир Петров И.");
  EXPECT_EQ(body["staffInn"], "500100732259");
  EXPECT_EQ(body["serialNumber"], "REG-1");
  // The lines travel as a JSON string inside the JSON body, so they need a second parse.
  const Json lines = Json::parse(body["productsOrdered"].get<std::string>());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["price"], 700.0);
  EXPECT_EQ(lines[1]["price"], 800.0);
  EXPECT_EQ(registers().printedReceipts.size(), 1u);

  // The queue delivers on its own, so the operation may already have left it; recordedOperations
  // looks in both places.
  const auto marks = recordedOperations("MARK_CHECK_FISCAL_RETURNED");
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0]["fiscalCorrection"], true);
  EXPECT_EQ(marks[0]["returnAmount"].get<double>(), 1500.0);
  EXPECT_EQ(marks[0]["checkTechnicalName"], "check-1");
  // The source given to the change is a copy of the check that was saved, so the store is read
  // again to prove that the return was written there too.
  const auto stored = state->getLocalCheckByTechnicalName(QStringLiteral("check-1"));
  ASSERT_TRUE(stored);
  EXPECT_DOUBLE_EQ(stored->fiscalReturnAmount->toDouble(), 1500);
  EXPECT_DOUBLE_EQ(stored->fiscalGroups.front()->fiscalReturnAmount->toDouble(), 1500);
  EXPECT_DOUBLE_EQ(stored->productsOrdered[1]->fiscalReturnAmount->toDouble(), 800);
}

TEST_F(PaymentChangeRegisterTest, TheShiftsOpenerAndTheCategoryPrefixesGoOnTheCorrection) {
  // The unit names the cashier who opened its shift on every receipt.
  unit->rememberCashierAtOpening = true;
  // The shift is tied to the check by shift-1, the shift name printedCheck puts on the group. It
  // names a different cashier from the signed-in one, so the assertions show which of the two was
  // sent.
  sales::Shift shift;
  shift.cloudPrefix = QStringLiteral("demo");
  shift.organizationId = QStringLiteral("org-1");
  shift.shiftTechnicalName = QStringLiteral("shift-1");
  shift.businessUnitId = QStringLiteral("bu-1");
  shift.shiftNumber = sales::Number(3);
  shift.startedByFiscalName = QStringLiteral("Старший кассир Орлова");
  shift.startedByInn = QStringLiteral("771234567890");
  // The box key joins the organization id and the shift's technical name. Under another key the
  // shift would not be where the code looks for it.
  ASSERT_TRUE(runVoidTask(box("currentShiftsBox").safePut(QStringLiteral("org-1_shift-1"),
                                                          store::Value::fromJson(shift.toJson()))));
  // Two categories of the same id: the last one in the catalog gives the prefix.
  std::vector<std::shared_ptr<sales::ProductCategory>> categories;
  for (const char* prefix : {"[A]", "[M]"}) {
    auto category = std::make_shared<sales::ProductCategory>();
    category->id = QStringLiteral("cat-1");
    category->fiscPrefix = QString::fromLatin1(prefix);
    categories.push_back(category);
  }
  state->setCategories(categories);
  auto source = printedCheck(QStringLiteral("check-1"));
  source->productsOrdered[0]->categories = {QStringLiteral("cat-1")};
  // This line has no category, so its own prefix is the only candidate. The other line has a
  // category and no prefix of its own.
  source->productsOrdered[1]->fiscPrefix = QStringLiteral("[own]");
  ASSERT_TRUE(change(source));
  const auto sent = corrections();
  ASSERT_EQ(sent.size(), 1u);
  const Json& body = sent[0].body;
  EXPECT_EQ(body["staffName"], "Старший кассир Орлова");
  EXPECT_EQ(body["staffInn"], "771234567890");
  const Json lines = Json::parse(body["productsOrdered"].get<std::string>());
  EXPECT_EQ(lines[0]["fiscPrefix"], "[M]");
  EXPECT_EQ(lines[1]["fiscPrefix"], "[own]");
}

// Ten characters is the length a shorter sign is padded to, so this one must pass unchanged.
TEST_F(PaymentChangeRegisterTest, ATenCharacterSignIsSentAsItIs) {
  auto source = printedCheck(QStringLiteral("check-1"));
  source->fiscalGroups.front()->fiscalSign = QStringLiteral("1234567890");
  ASSERT_TRUE(change(source));
  ASSERT_EQ(corrections().size(), 1u);
  EXPECT_EQ(corrections()[0].body["sourceFiscalSign"], "1234567890");
}

TEST_F(PaymentChangeRegisterTest, TheCorrectionCheckRepaysTheReturnedGroup) {
  auto source = printedCheck(QStringLiteral("check-1"));
  const auto done = change(source);
  ASSERT_TRUE(done && done->returned);
  // The lines handed back by the return go into the new check, so the return has to succeed first.
  auto creating = payment::createPaymentChangeCorrectionCheck(*host, source, source->fiscalGroups.front(), done->lines);
  const auto fresh = runTask(std::move(creating));
  // The outer value tells whether the task gave a result, the inner one whether a check was
  // created.
  ASSERT_TRUE(fresh && *fresh);
  const auto& check = **fresh;
  EXPECT_NE(check.checkTechnicalName, QStringLiteral("check-1"));
  EXPECT_EQ(check.correctionCheck, true);
  ASSERT_EQ(check.fiscalGroups.size(), 1u);
  EXPECT_EQ(check.fiscalGroups.front()->businessUnitId, QStringLiteral("bu-1"));
  // No paid total is carried over: the new check still has to be paid.
  EXPECT_FALSE(check.fiscalGroups.front()->paidTotal.has_value());
  EXPECT_EQ(check.productsOrdered.size(), 2u);
  // The new check must be in the local store as well, under its own name, not only in the returned
  // object.
  const auto stored = state->getLocalCheckByTechnicalName(check.checkTechnicalName);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->productsOrdered.size(), 2u);
}

TEST_F(PaymentChangeRegisterTest, ARefusedCorrectionLeavesTheSourceCheckAsItWas) {
  const QString noRegister = QString::fromUtf8(fiscal_registers::noRegisterText);
  const QString failed = QString::fromUtf8(payment::correctionFailedText);
  // `arrange` spoils one thing for its case. `commandsSent` separates refusals by the register,
  // which did receive the command, from those where nothing reached it.
  struct Case {
    const char* what;
    std::function<void(sales::Check&)> arrange;
    QString shown;
    std::size_t commandsSent;
  };
  const Case cases[] = {
      {"the register refuses",
       [this](sales::Check&) {
         // A refusal that comes with a text is shown to the cashier word for word. The plain FAIL
         // in the next case brings none, so the general failure text is shown.
         RelayBoxRegisters::ReceiptScript script;
         script.outcome = RelayBoxRegisters::ReceiptOutcome::errorString;
         script.errorString = QStringLiteral("Смена превысила 24 часа");
         registers().receiptScripts.push_back(script);
       },
       QStringLiteral("Смена превысила 24 часа"), 1},
      {"the register answers FAIL",
       [this](sales::Check&) {
         RelayBoxRegisters::ReceiptScript script;
         script.outcome = RelayBoxRegisters::ReceiptOutcome::fail;
         registers().receiptScripts.push_back(script);
       },
       failed, 1},
      {"the relay box cannot be reached",
       [this](sales::Check&) {
         setDevices(true, unusedLoopbackPort());
       },
       failed, 0},
      {"the unit has no register", [this](sales::Check&) { setDevices(false); },
       noRegister, 0},
      {"the register is another organization's",
       [this](sales::Check&) {
         // The register keeps its business unit and changes only its organization, so a match on
         // the unit alone must not be enough to find it.
         auto devices = state->getDevicesOfType({QStringLiteral("TRELLION"), QStringLiteral("ATOL")});
         for (auto& d : devices)
           if (d->type == QLatin1String("ATOL")) d->organizationId = QStringLiteral("org-2");
         state->setDevices(devices);
       },
       noRegister, 0},
      {"the group has no fiscal sign",
       [](sales::Check& c) { c.fiscalGroups.front()->fiscalSign.reset(); },
       QString::fromUtf8(payment::correctionWithoutFiscalSignText), 0},
      {"the check has no closing time", [](sales::Check& c) { c.closedDateTime.reset(); },
       QString::fromUtf8(payment::correctionWithoutClosedDateText), 0},
      {"the cashier has no INN", [this](sales::Check&) { staff->inn.reset(); },
       QString::fromUtf8(payment::staffWithoutInnText), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The index comes from the element's address, which works because the loop takes the case by
    // reference. The third case, for example, uses check-2, so no case meets a check left by
    // another.
    const QString name = QStringLiteral("check-%1").arg(int(&c - cases));
    auto source = printedCheck(name);
    // Earlier cases take away the register, the port or the INN, so everything is put back before
    // `arrange` runs. Resetting after it would undo the case itself.
    setDevices(true);
    staff->inn = QStringLiteral("500100732259");
    registers().commands.clear();
    registers().receiptScripts.clear();
    errors.clear();
    busyStates.clear();
    c.arrange(*source);
    const auto done = change(source);
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->returned);
    EXPECT_EQ(errors, (std::vector<QString>{c.shown}));
    EXPECT_EQ(corrections().size(), c.commandsSent);
    // The busy state has to be lowered on a refusal too, or the payment screen would stay locked.
    // The number of changes is left open, and only the last one counts.
    ASSERT_FALSE(busyStates.empty());
    EXPECT_FALSE(busyStates.back());
    // The recorded operations are not cleared between cases, so this covers the earlier refusals
    // as well.
    EXPECT_TRUE(recordedOperations("MARK_CHECK_FISCAL_RETURNED").empty());
    // Neither the check in memory nor, below, the stored one may show a return the register did
    // not make; otherwise a later attempt would count that money as already given back.
    EXPECT_FALSE(source->fiscalReturnAmount.has_value());
    EXPECT_FALSE(source->fiscalGroups.front()->fiscalReturnAmount.has_value());
    const auto stored = state->getLocalCheckByTechnicalName(name);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->fiscalReturnAmount.has_value());
  }
}

TEST_F(PaymentChangeRegisterTest, ASilentRegisterCountsAsNoReply) {
  auto source = printedCheck(QStringLiteral("check-1"));
  RelayBoxRegisters::ReceiptScript script;
  script.outcome = RelayBoxRegisters::ReceiptOutcome::silence;
  registers().receiptScripts.push_back(script);
  payment::PaymentChangeReturn done;
  // The coroutine reaches its captures through this lambda object, so the lambda is a named local
  // that outlives the run. `done` is captured by reference and filled in when the return finishes.
  auto returning = [&]() -> QCoro::Task<void> {
    auto running = payment::returnPaymentForChange(*host, source, source->fiscalGroups.front(), &groupTotal, screen());
    done = co_await std::move(running);
  };
  // The register never answers, so the clock has to be moved on while the task waits, or the wait
  // for the reply would not end.
  ASSERT_TRUE(runAdvancing(returning(), 500, std::chrono::seconds(30)));
  EXPECT_FALSE(done.returned);
  EXPECT_EQ(errors, (std::vector<QString>{QString::fromUtf8(payment::correctionFailedText)}));
  // The command did reach the register, but without an answer the return does not count as made,
  // and nothing is booked or queued.
  EXPECT_EQ(corrections().size(), 1u);
  EXPECT_TRUE(recordedOperations("MARK_CHECK_FISCAL_RETURNED").empty());
  EXPECT_FALSE(state->getLocalCheckByTechnicalName(QStringLiteral("check-1"))->fiscalReturnAmount.has_value());
}

TEST_F(PaymentChangeRegisterTest, AUnitThatDoesNotFiscalizeTakesTheReturnWithoutAReceipt) {
  for (const bool groupOff : {false, true}) {
    SCOPED_TRACE(groupOff ? "the group is not fiscalized" : "the unit does not fiscalize");
    const QString name = groupOff ? QStringLiteral("check-group") : QStringLiteral("check-unit");
    auto source = printedCheck(name);
    // Exactly one of the two switches is off in each pass: first the unit's with the group's still
    // on, then the group's with the unit's on again.
    unit->fiscalization = groupOff;
    if (groupOff) source->fiscalGroups.front()->fiscalization = false;
    staff->inn.reset();  // a receipt-free return asks for no INN only when the group is not fiscalized
    if (!groupOff) staff->inn = QStringLiteral("500100732259");
    const auto done = change(source);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->returned);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(corrections().empty());
  }
  // Each pass records its own return even though no receipt was printed, which gives one operation
  // for each of the two checks.
  EXPECT_EQ(recordedOperations("MARK_CHECK_FISCAL_RETURNED").size(), 2u);
}

}  // namespace
}  // namespace zelmora::testing
