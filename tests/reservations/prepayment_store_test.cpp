// The store's prepayment members: starting an attempt (limits, repeats,
// fiscalization), its steps (own terminal, busy flag, operation data), the
// advance and return receipts at the register stand-in, and the use of a
// prepayment by a check.

#include "reservations/prepayment_fixture.h"

#include "records/business_unit.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/pending_operation.h"
#include "records/printer_device.h"
#include "services/store/store.h"

using namespace zelmora;
using namespace zelmora::reservations::testing;
using zelmora::reservations::PrepaymentStepValues;

namespace {

// One text answers every refused start: wrong sums, bad method keys, an unknown unit and a
// reservation that is already seated.
const char* const kCheckValues = "Проверьте сумму, способы оплаты и юридическое лицо предоплаты.";

// Keys come out in the order they were inserted, not sorted, so the comparisons below also pin the
// order in which the store writes its fields.
std::vector<std::string> keysOf(const Json& map) {
  std::vector<std::string> out;
  for (auto it = map.begin(); it != map.end(); ++it) out.push_back(it.key());
  return out;
}

class PrepaymentStore : public PrepaymentFixture {
 protected:
  // Changes the fiscal settings of one unit and leaves the others as they are. The new values
  // count for prepayments started afterwards.
  void setUnit(const QString& id, std::optional<bool> fiscalization, bool cashFiscalization) {
    auto units = state->getBusinessUnitsForTerminal();
    for (auto& unit : units) {
      if (unit->id != id) continue;
      // The list holds shared records, so the change is made on a copy and reaches the state only
      // through setBusinessUnits.
      unit = unit->makeCopy();
      unit->fiscalization = fiscalization;
      unit->cashFiscalization = cashFiscalization;
    }
    state->setBusinessUnits(units);
  }
  // A confirmed advance of 1500.00 (cash 1000, card 500) with its receipt printed.
  void paidAdvance(const char* sign = "0123456789") {
    // Takes the advance through all its stages, since a receipt is refused until both parts are
    // confirmed. The sign is a parameter because the return receipt must quote it later.
    ASSERT_EQ(create(150000, Json{{"cash", 100000}, {"card", 50000}})["statusCode"], 200);
    ASSERT_NO_FATAL_FAILURE(payByHand("cash", 100000, "q-cash"));
    ASSERT_NO_FATAL_FAILURE(payByHand("card", 50000, "q-card"));
    // Scripts are queued ahead: the register uses this one for the receipt that print() asks for
    // next.
    registers().receiptScripts.push_back({.documentNumber = QStringLiteral("15"), .fiscalSign = QString::fromLatin1(sign)});
    const Json printed = print();
    ASSERT_EQ(printed["statusCode"], 200) << printed.dump();
  }
};

}  // namespace

// Each case breaks one rule and keeps the others, so a 400 can be put down to that rule.
TEST_F(PrepaymentStore, StartRefusesWhatBreaksTheLimits) {
  Json many = Json::object();
  // 31 methods of 1 cent add up to the amount of 31 used below, which leaves the number of methods
  // as the only thing wrong.
  for (int i = 0; i < 31; ++i) many["m" + std::to_string(i)] = 1;
  struct Case {
    qint64 amount;
    Json methods;
    QString unit;
    const char* what;
  };
  const Case cases[] = {
      {0, Json{{"cash", 0}}, unit1, "nothing"},
      {100000000001LL, Json{{"cash", 100000000001LL}}, unit1, "above the limit"},
      {31, many, unit1, "31 methods"},
      {100, Json{{"ca.sh", 100}}, unit1, "a dot in a key"},
      {100, Json{{"$cash", 100}}, unit1, "a dollar in a key"},
      {100, Json{{"cash", 99}}, unit1, "one cent short"},
      {100, Json{{"cash", 100}, {"card", 0}}, unit1, "a method of 0"},
      {100, Json{{"cash", 100}}, QStringLiteral("bu-unknown"), "a unit of no terminal"},
      {100, Json::object(), unit1, "no methods"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own prepayment name, so none can be taken for a repeat of an earlier one.
    const Json answer = create(c.amount, c.methods, QStringLiteral("p-") + QString::fromLatin1(c.what), c.unit);
    EXPECT_EQ(answer["statusCode"], 400);
    EXPECT_EQ(answer["error"], kCheckValues);
  }
  // A refused start must leave no operation for the cloud, and the busy flag must be down or the
  // next prepayment call would be answered with 409.
  EXPECT_TRUE(queued("CREATE_RESERVATION_PREPAYMENT").empty());
  EXPECT_FALSE(state->prepaymentOperationInProgress) << "cleared on every way out";

  // Without the orders right the reservation is not this cashier's.
  auto staff = state->getAuthenticatedStaffMember()->makeCopy();
  // The right is taken away on a copy of the staff record. The start that follows has valid
  // values, so only the missing right can explain the 403.
  staff->accessModules = std::make_shared<Json>(Json{{"orders", false}});
  state->setAuthenticatedStaffMember(staff);
  const Json refused = create(100, Json{{"cash", 100}});
  EXPECT_EQ(refused["statusCode"], 403);
  EXPECT_EQ(refused["error"], "Бронирование недоступно.");
}

// A start is recognised by its prepayment name. The same amount and methods under that name answer
// 200 without a second operation; different ones are a conflict, 409.
TEST_F(PrepaymentStore, ARepeatedStartAnswersWhatIsThereAndQueuesOnce) {
  const Json first = create(150000, Json{{"cash", 100000}, {"card", 50000}});
  ASSERT_EQ(first["statusCode"], 200) << first.dump();
  const Json p = prepaymentOf(first);
  EXPECT_EQ(p["status"], "pending");
  EXPECT_EQ(p["fiscalization"], true);
  // The unit fiscalizes and there is a card part, so a receipt is owed from the start, before any
  // money has moved.
  EXPECT_EQ(p["fiscalStatus"], "pending");
  EXPECT_EQ(p["terminalId"], u8(payment::testing::venueTerminal));
  EXPECT_EQ(p["staffName"], "Кассир Иванова");
  EXPECT_EQ(p["businessUnitInn"], "7701000000");

  // The same start after a lost answer: methods in another order are the same methods.
  const Json again = create(150000, Json{{"card", 50000}, {"cash", 100000}});
  EXPECT_EQ(again["statusCode"], 200);
  const auto ops = queued("CREATE_RESERVATION_PREPAYMENT");
  ASSERT_EQ(ops.size(), 1u);
  const Json& data = ops[0].data();
  // The operation carries the request and also the reservation as it stands after the change,
  // under resultReservation.
  EXPECT_EQ(keysOf(data), (std::vector<std::string>{"prepaymentTechnicalName", "prepayment", "reservationId",
                                                    "cloudPrefix", "organizationId", "staffId", "staffName",
                                                    "resultReservation"}));
  EXPECT_EQ(keysOf(data["prepayment"]), (std::vector<std::string>{"businessUnitId", "businessUnitInn", "amountCents",
                                                                  "currency", "paymentMethodsCents", "fiscalization"}));
  // Cash still comes first, as in the first start: the repeat, which named card first, did not
  // rewrite the queued operation.
  EXPECT_EQ(data["prepayment"]["paymentMethodsCents"].dump(), R"({"cash":100000,"card":50000})");
  EXPECT_EQ(data["resultReservation"]["prepayments"].size(), 1u);

  // 100100 + 50000 = 150100, so the sum is valid and the limits let it through. What refuses it is
  // the comparison with the started attempt, hence 409 and not 400.
  const Json changed = create(150100, Json{{"cash", 100100}, {"card", 50000}});
  EXPECT_EQ(changed["statusCode"], 409);
  EXPECT_EQ(changed["error"], "Параметры начатой предоплаты нельзя изменить.");
  EXPECT_EQ(queued("CREATE_RESERVATION_PREPAYMENT").size(), 1u);
}

// The store has to look for an existing attempt before it looks at the seating. In the other
// order, a terminal that lost the answer to its start could not get it again once the guests sat
// down.
TEST_F(PrepaymentStore, ASeatedReservationTakesNoNewPrepaymentButAnswersARepeat) {
  ASSERT_EQ(create(5000, Json{{"cash", 5000}})["statusCode"], 200);
  auto check = std::make_shared<sales::Check>();
  check->checkTechnicalName = QStringLiteral("demo_seat-1");
  check->cloudPrefix = payment::testing::venuePrefix;
  check->organizationId = payment::testing::venueOrganization;
  const auto seated = drive(store->seatReservation(host(), check, std::nullopt, reservationId, std::nullopt, killTable(1)));
  ASSERT_TRUE(seated && seated->check);
  EXPECT_EQ(create(5000, Json{{"cash", 5000}})["statusCode"], 200) << "a repeat still answers";
  // Same amount and methods under a new name: this is a new prepayment, and the seated reservation
  // refuses it.
  const Json fresh = create(5000, Json{{"cash", 5000}}, QStringLiteral("p2"));
  EXPECT_EQ(fresh["statusCode"], 400);
  EXPECT_EQ(fresh["error"], kCheckValues);
}

// A prepayment is fiscalized only if its unit has fiscalization on, and an unset value counts as
// off. Cash alone also needs cashFiscalization, but a card part is enough without it: with that
// setting off, cash 5000 gives no receipt while cash 3000 with card 2000 gives one for the whole
// prepayment.
TEST_F(PrepaymentStore, FiscalizationFollowsTheBusinessUnit) {
  struct Case {
    std::optional<bool> fiscalization;
    bool cashFiscalization;
    Json methods;
    bool fiscalized;
  };
  const Case cases[] = {
      {true, false, Json{{"cash", 5000}}, false},
      {true, false, Json{{"cash", 3000}, {"card", 2000}}, true},
      {true, false, Json{{"card", 5000}}, true},
      {true, true, Json{{"cash", 5000}}, true},
      {false, true, Json{{"card", 5000}}, false},
      {std::nullopt, true, Json{{"card", 5000}}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.methods.dump() + " case " + std::to_string(n));
    setUnit(unit1, c.fiscalization, c.cashFiscalization);
    // A fresh name for each round, f0 to f5, since a repeated name would answer with the
    // prepayment started under the earlier settings.
    const QString name = QStringLiteral("f") + QString::number(n++);
    const Json answer = create(5000, c.methods, name);
    ASSERT_EQ(answer["statusCode"], 200) << answer.dump();
    const Json p = prepaymentOf(answer, name.toLatin1().constData());
    EXPECT_EQ(p["fiscalization"], c.fiscalized);
    // not_required marks a prepayment that will never owe a receipt, as opposed to one still
    // waiting for it.
    EXPECT_EQ(p["fiscalStatus"], c.fiscalized ? "pending" : "not_required");
  }
}

TEST_F(PrepaymentStore, StepsRunOnTheStartingTerminalOneAtATime) {
  ASSERT_EQ(create(150000, Json{{"cash", 100000}, {"card", 50000}})["statusCode"], 200);

  // The operation names the shift in which the money moves and the unit's VAT first.
  ASSERT_EQ(step("start_payment", "q1", {.paymentMethod = QStringLiteral("cash")})["statusCode"], 200);
  const auto ops = queued("UPDATE_RESERVATION_PREPAYMENT");
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].shiftTechnicalName, payment::testing::shiftOf(unit1));
  const std::vector<std::string> keys = keysOf(ops[0].data());
  // Only the first eight keys are compared. The min keeps the end iterator inside a shorter list,
  // so missing keys show up as a failed comparison.
  const std::vector<std::string> head(keys.begin(), keys.begin() + std::min<std::size_t>(8, keys.size()));
  // status and evidence have their places even though this start passed neither.
  EXPECT_EQ(head, (std::vector<std::string>{"shiftTechnicalName", "businessUnitNds", "prepaymentTechnicalName", "action",
                                            "requestId", "paymentMethod", "status", "evidence"}));
  EXPECT_EQ(ops[0].data()["businessUnitNds"], 4);

  // A second step while the first still stores its result.
  const Json evidence{{"source", "manual"}, {"amountCents", 100000}};
  // The slot is shared with the coroutine, which gets its pointer as a parameter. The lambda
  // captures nothing, so the running task does not depend on the lambda object.
  auto first = std::make_shared<std::optional<Json>>();
  auto running = [](std::shared_ptr<std::optional<Json>> out, QCoro::Task<Json> task) -> QCoro::Task<void> {
    *out = co_await std::move(task);
  };
  // QCoro runs a task at once up to its first suspension, so this step has already raised the busy
  // flag when the next call comes. Going through drive here would finish it first and nothing
  // would overlap.
  auto firstRun = running(first, store->updatePrepaymentAttempt(host(), QStringLiteral("payment_result"),
                                                                QStringLiteral("p1"), QStringLiteral("q1"), reservationId,
                                                                {.evidence = evidence,
                                                                 .paymentMethod = QStringLiteral("cash"),
                                                                 .status = QStringLiteral("confirmed")}));
  const Json busy = step("start_payment", "q2", {.paymentMethod = QStringLiteral("card")});
  EXPECT_EQ(busy["statusCode"], 409);
  EXPECT_EQ(busy["error"], "Операция предоплаты уже выполняется.");
  // The first step was started outside drive, so the test waits for its slot to fill.
  zelmora::testing::waitUntil([&] { return first->has_value(); }, std::chrono::seconds(20));
  ASSERT_TRUE(first->has_value());
  EXPECT_EQ((**first)["statusCode"], 200);
  // The refusal left nothing behind: the same requestId q2 is accepted once the first step is
  // done.
  EXPECT_EQ(step("start_payment", "q2", {.paymentMethod = QStringLiteral("card")})["statusCode"], 200);

  // The state machine's refusals come back as 400 with its text.
  const Json foreign = step("start_payment", "q3", {.paymentMethod = QStringLiteral("qr")});
  EXPECT_EQ(foreign["statusCode"], 400);
  EXPECT_EQ(foreign["error"], "Способ оплаты не входит в начатую предоплату.");

  // Another terminal of the venue sees the prepayment and may not continue it.
  ASSERT_TRUE(zelmora::testing::runVoidTask(payment::testing::putInfo(QStringLiteral("terminalId"), QStringLiteral("T-2"))));
  const Json other = step("payment_result", "q2", {.evidence = Json{{"source", "manual"}, {"amountCents", 50000}},
                                                   .paymentMethod = QStringLiteral("card"),
                                                   .status = QStringLiteral("confirmed")});
  EXPECT_EQ(other["statusCode"], 409);
  EXPECT_EQ(other["error"], "Продолжите предоплату на терминале, где она была начата.");
  // Printing is refused with 403 where a step gets 409.
  const Json otherPrint = print();
  EXPECT_EQ(otherPrint["statusCode"], 403);
  EXPECT_EQ(otherPrint["error"], "Предоплата недоступна.");
  EXPECT_FALSE(state->prepaymentOperationInProgress);
}

TEST_F(PrepaymentStore, TheAdvanceReceiptGoesOnceWithTheRegistersNumbers) {
  ASSERT_EQ(create(150000, Json{{"cash", 100000}, {"card", 50000}})["statusCode"], 200);
  ASSERT_NO_FATAL_FAILURE(payByHand("cash", 100000, "q-cash"));
  // Only 100000 of the 150000 cents are confirmed here, and the receipt covers the whole advance.
  const Json early = print();
  EXPECT_EQ(early["statusCode"], 409);
  EXPECT_EQ(early["error"], "Чек предоплаты можно напечатать после получения всей оплаты.");
  ASSERT_NO_FATAL_FAILURE(payByHand("card", 50000, "q-card"));

  registers().receiptScripts.push_back({.documentNumber = QStringLiteral("15"), .fiscalSign = QStringLiteral("0123456789")});
  const Json printed = print();
  ASSERT_EQ(printed["statusCode"], 200) << printed.dump();
  const Json p = prepaymentOf(printed);
  EXPECT_EQ(p["fiscalStatus"], "confirmed");
  EXPECT_EQ(p["fiscalResult"]["evidence"]["fiscalNumber"], "15");
  // The register's answer had a leading zero, which is lost when the sign is kept as a number's
  // text.
  EXPECT_EQ(p["fiscalResult"]["evidence"]["fiscalSign"], "123456789") << "the stored sign is the integer's text";
  EXPECT_EQ(p["fiscalResult"]["evidence"]["kktSerialNumber"], u8(register1));

  const auto printedReceipts = receipts();
  ASSERT_EQ(printedReceipts.size(), 1u);
  const auto& receipt = printedReceipts[0];
  EXPECT_EQ(receipt.path, "/printFiscalCheck");
  EXPECT_EQ(receipt.serialNumber, register1);
  const Json& body = receipt.body;
  // The register gets its own address and serial number, the document and cashier, then the line,
  // payments and tax fields. A changed key or order fails here.
  EXPECT_EQ(keysOf(body), (std::vector<std::string>{"fiscalIp", "fiscalPort", "bluetoothMacAddress", "serialNumber",
                                                    "checkTechnicalName", "shiftTechnicalName", "staffName", "staffInn",
                                                    "productsOrdered", "advance", "paymentMethods", "taxationType",
                                                    "nds"}));
  EXPECT_EQ(body["checkTechnicalName"], "p1");
  EXPECT_EQ(body["shiftTechnicalName"], u8(payment::testing::shiftOf(unit1)));
  EXPECT_EQ(body["staffInn"], "500100732259");
  EXPECT_EQ(body["advance"], true);
  // The store counts in cents, but the register is sent whole units with a fraction: 100000 / 100
  // = 1000.0.
  EXPECT_EQ(body["paymentMethods"].dump(), R"({"cash":1000.0,"card":500.0})");
  EXPECT_EQ(body["taxationType"], 1);
  EXPECT_EQ(body["nds"], 4);
  // productsOrdered is JSON inside a string, so it is parsed a second time. The advance is one
  // line with the full 1500.0 as its price, whatever the number of payment methods.
  const Json lines = Json::parse(body["productsOrdered"].get<std::string>());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["_id"], "p1");
  EXPECT_EQ(lines[0]["name"], "Аванс по бронированию");  // the terminal's record has no number yet
  EXPECT_EQ(lines[0]["price"].dump(), "1500.0");
  EXPECT_EQ(lines[0]["quantity"], 1);

  // The second request is answered from the recorded result, and no command goes out.
  const Json again = print();
  EXPECT_EQ(again["statusCode"], 200);
  EXPECT_EQ(receipts().size(), 1u) << "a printed receipt is never printed again";
  // The note that a receipt was requested is gone once its result is recorded. Left behind, it
  // would turn later requests into questions to the cashier.
  EXPECT_FALSE(store->prepaymentReceiptRequested(reservationId, QStringLiteral("p1"), std::nullopt));
}

// Before it sends the command the store notes that a receipt was requested. An error named by the
// register is a definite answer and clears the note; a failed call or silence leaves it, because
// the paper may have come out.
TEST_F(PrepaymentStore, AReceiptWithoutAnAnswerIsNotPrintedAgainUnasked) {
  ASSERT_EQ(create(5000, Json{{"card", 5000}})["statusCode"], 200);
  ASSERT_NO_FATAL_FAILURE(payByHand("card", 5000, "q"));
  struct Case {
    standin::RelayBoxRegisters::ReceiptScript script;
    bool noteStays;
    const char* error;
  };
  const Case cases[] = {
      {{.outcome = standin::RelayBoxRegisters::ReceiptOutcome::fail}, true, "При печати фискального чека произошла ошибка."},
      {{.outcome = standin::RelayBoxRegisters::ReceiptOutcome::errorString, .errorString = QStringLiteral("Нет бумаги")},
       false, "Нет бумаги"},
      {{.outcome = standin::RelayBoxRegisters::ReceiptOutcome::silence, .printsAnyway = true}, true,
       "При печати фискального чека произошла ошибка."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    registers().receiptScripts.push_back(c.script);
    // The first case leaves its note in place, so the later rounds need the cashier's word to get
    // past it. A plain request would end in 409 before reaching the register.
    const Json answer = print({}, true);
    EXPECT_EQ(answer["statusCode"], 400);
    EXPECT_EQ(answer["error"], c.error);
    EXPECT_TRUE(answer.contains("reservation"));
    EXPECT_EQ(store->prepaymentReceiptRequested(reservationId, QStringLiteral("p1"), std::nullopt), c.noteStays);
  }
  // The silent register printed: a plain request is refused until the cashier looked.
  const auto before = registers().commandsTo(QStringLiteral("/printFiscalCheck")).size();
  // Here the commands are counted, not the receipts: the refusal has to come before anything is
  // sent. receiptRequested in the answer tells the caller to ask the cashier.
  const Json asked = print();
  EXPECT_EQ(asked["statusCode"], 409);
  EXPECT_EQ(asked["receiptRequested"], true);
  EXPECT_EQ(registers().commandsTo(QStringLiteral("/printFiscalCheck")).size(), before) << "nothing sent";
  // No script is left, so the register prints normally, and the confirmed result clears the note.
  const Json reprinted = print({}, true);
  EXPECT_EQ(reprinted["statusCode"], 200) << reprinted.dump();
  EXPECT_FALSE(store->prepaymentReceiptRequested(reservationId, QStringLiteral("p1"), std::nullopt));
  EXPECT_FALSE(state->prepaymentOperationInProgress);
}

// Both failures are found before a command is sent, so the advance stays pending and can be
// printed once the devices are right.
TEST_F(PrepaymentStore, AReceiptThatCannotBePrintedSaysWhy) {
  ASSERT_EQ(create(5000, Json{{"card", 5000}})["statusCode"], 200);
  ASSERT_NO_FATAL_FAILURE(payByHand("card", 5000, "q"));
  struct Case {
    std::vector<std::shared_ptr<sales::PrinterDevice>> devices;
    const char* error;
  };
  auto onOtherUnit = payment::testing::venueRegister(register2, unit2);
  // The first list has a relay box, but its only register belongs to the other unit. The second
  // has the right register and no relay box to reach it through.
  const Case cases[] = {
      {{payment::testing::venueRelayBox(relay.port()), onOtherUnit}, "Фискальный регистратор для юр. лица не найден."},
      {{payment::testing::venueRegister(register1, unit1)},
       "Нет связи с Trellion. Проверьте, что он включен и подключен к сети."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    state->setDevices(c.devices);
    const Json answer = print();
    EXPECT_EQ(answer["statusCode"], 400);
    EXPECT_EQ(answer["error"], c.error);
    EXPECT_EQ(prepaymentOf(answer)["fiscalStatus"], "pending");
  }
  EXPECT_TRUE(receipts().empty());
}

// Signs with one and with two leading zeros. The recorded evidence drops them, yet the return
// receipt must name the source sign with every zero, 0012345678 and not 12345678.
TEST_F(PrepaymentStore, TheReturnReceiptListsWhatWasPaidOutAndKeepsTheSignsZeros) {
  for (const char* sign : {"0123456789", "0012345678"}) {
    SCOPED_TRACE(sign);
    // Emptied so that each round counts from zero: the advance is receipt 0 and the return receipt
    // 1.
    registers().printedReceipts.clear();
    ASSERT_NO_FATAL_FAILURE(paidAdvance(sign));
    // A refund of cash 300 and card 500: the card part fails, the refund ends at the cash.
    const QString refund = QStringLiteral("r-") + QString::fromLatin1(sign);
    ASSERT_EQ(step("start_refund", refund.toLatin1().constData(),
                   {.paymentMethodsCents = Json{{"cash", 30000}, {"card", 50000}}})["statusCode"], 200);
    // Naming the refund in the values makes the same start_payment and payment_result steps pay
    // money out under it instead of taking it in for the advance.
    PrepaymentStepValues cash{.paymentMethod = QStringLiteral("cash"), .refundTechnicalName = refund};
    ASSERT_EQ(step("start_payment", "rq-cash", cash)["statusCode"], 200);
    // step takes its values by copy, so the same object is reused for the result with evidence and
    // status added.
    cash.evidence = Json{{"source", "manual"}, {"amountCents", 30000}};
    cash.status = QStringLiteral("confirmed");
    ASSERT_EQ(step("payment_result", "rq-cash", cash)["statusCode"], 200);
    PrepaymentStepValues card{.paymentMethod = QStringLiteral("card"), .refundTechnicalName = refund};
    ASSERT_EQ(step("start_payment", "rq-card", card)["statusCode"], 200);
    // The bank's code says that no money moved, which lets this part be recorded as failed and not
    // left uncertain.
    card.evidence = Json{{"source", "bank"}, {"resultCode", "declined_or_not_sent"}};
    card.status = QStringLiteral("failed");
    ASSERT_EQ(step("payment_result", "rq-card", card)["statusCode"], 200);
    // Cash is paid out and the card part has failed, but the refund is still open, so its final
    // sum is not settled and the receipt is refused.
    const Json notYet = print(refund);
    EXPECT_EQ(notYet["statusCode"], 409);
    EXPECT_EQ(notYet["error"], "Сначала завершите возврат денег.");
    // Cancelling closes the refund at what was really paid out. Of the 80000 cents asked for,
    // 30000 remain, which the receipt below shows as 300.0 in cash with no card entry.
    ASSERT_EQ(step("cancel_refund", refund.toLatin1().constData())["statusCode"], 200);

    const Json printed = print(refund);
    ASSERT_EQ(printed["statusCode"], 200) << printed.dump();
    const auto printedReceipts = receipts();
    ASSERT_EQ(printedReceipts.size(), 2u);
    const Json& body = printedReceipts[1].body;
    EXPECT_EQ(receipts()[1].path, "/printFiscalReturn");
    // The return goes under the refund's name, while the advance receipt went under the
    // prepayment's.
    EXPECT_EQ(body["checkTechnicalName"], u8(refund));
    EXPECT_EQ(body["sourceFiscalSign"], sign);
    EXPECT_EQ(body["paymentMethods"].dump(), R"({"cash":300.0})");
    EXPECT_EQ(Json::parse(body["productsOrdered"].get<std::string>())[0]["price"].dump(), "300.0");
    const Json p = prepaymentOf(printed);
    EXPECT_EQ(p["refunds"][0]["fiscalPrinted"], true);
    EXPECT_EQ(print(refund)["statusCode"], 200);
    EXPECT_EQ(receipts().size(), 2u);

    // The next round takes a reservation of its own.
    reservationId = createReservation("tn-2", killTable(2));
  }
}

// The use is written straight into the stored reservation. The queue must not grow, so its length
// is taken before the call.
TEST_F(PrepaymentStore, ACheckRecordsItsUseWithoutQueueing) {
  ASSERT_NO_FATAL_FAILURE(paidAdvance());
  const auto before = state->getPendingOperations().size();
  auto check = std::make_shared<sales::Check>();
  check->checkTechnicalName = QStringLiteral("demo_chk-1");
  check->reservationId = reservationId;
  auto group = std::make_shared<sales::FiscalGroup>();
  group->fiscalGroupNumber = sales::Number(1);
  group->businessUnitId = unit1;
  group->businessUnitInn = QStringLiteral("7701000000");
  group->reservationPrepayments = sales::CentsMap{};
  // The group uses 40000 of the 150000 cents of p1, and this figure must appear as appliedCents in
  // the stored record.
  group->reservationPrepayments->set(QStringLiteral("p1"), 40000);
  check->fiscalGroups.push_back(group);
  ASSERT_TRUE(zelmora::testing::runVoidTask(store->applyCheckPrepayments(check)));
  // Read from the box itself, under the scope and the reservation id, to prove that the use was
  // saved and not only held in memory.
  const Json stored = box(store::boxes::reservations)
                          .getJson(QString(store->scope() + reservationId));
  EXPECT_EQ(stored["prepayments"][0]["appliedCents"], 40000);
  EXPECT_EQ(state->getPendingOperations().size(), before);

  // A check of no stored reservation, or without one, changes nothing.
  auto stray = check->makeCopy();
  stray->reservationId = QStringLiteral("elsewhere");
  EXPECT_TRUE(zelmora::testing::runVoidTask(store->applyCheckPrepayments(stray)));
  stray->reservationId.reset();
  EXPECT_TRUE(zelmora::testing::runVoidTask(store->applyCheckPrepayments(stray)));
  // The whole record is compared as text, so a change to any field by the two stray checks would
  // be noticed.
  EXPECT_EQ(box(store::boxes::reservations).getJson(QString(store->scope() + reservationId)).dump(), stored.dump());
}
