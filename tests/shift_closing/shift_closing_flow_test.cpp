// A shift's closing against the demo venue's relay box and register, the
// cloud's checklists and the bank-terminal stand-ins.

#include "shift_opening/shift_opening_fixture.h"

#include "bank_terminals/inpas_terminal_stand_in.h"
#include "bank_terminals/pbf_terminal_stand_in.h"
#include "relay_box/sber_book_endpoints.h"
#include "services/bank/sber_cancellation_service.h"
#include "state/shifts/shift_closing.h"
#include "state/shifts/shift_closing_run.h"
#include "support/fake_clock_drive.h"

#include <gmock/gmock.h>

namespace zelmora::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using shift_closing::ClosingRefusal;
using shift_closing::ClosingResult;

class ShiftClosingFlow : public ShiftOpeningFixture {
 protected:
  void SetUp() override {
    // The base comes first because it starts the relay box, whose port demoDevices() writes into
    // the device rows. The terminals must be listening before setTerminals() for the same reason:
    // their ports go into the rows it builds.
    ShiftOpeningFixture::SetUp();
    ASSERT_NE(pbf.start(), 0);
    ASSERT_NE(inPasPort = inPas.listen(), 0);
    setTerminals({});
  }

  // The demo devices without their bank terminals, and `terminals` of the first unit.
  void setTerminals(const std::vector<const char*>& protocols) {
    // The list is built anew on each call and replaces the state's devices, so a second call swaps
    // the terminals instead of adding to them.
    auto devices = demoDevices();
    // The demo venue's own terminals and kiosks are dropped, so the settlements a test sees come
    // from the protocols it named.
    std::erase_if(devices, [](const auto& d) { return d->type == u"BANK_TERMINAL" || d->type == u"KIOSK"; });
    for (const char* protocol : protocols) {
      // The protocol chooses the route: "inpas" gets the InPas port, while "sber" is flagged to go
      // through the relay box. The port in a "sber" row is pbf's, but its totals arrive at the
      // relay box's endpoints.
      const bool isInPas = QLatin1String(protocol) == u"inpas";
      const bool throughRelayBox = QLatin1String(protocol) == u"sber";
      devices.push_back(sales::PrinterDevice::fromJson(
          Json{{"_id", std::string("terminal-") + protocol},
               {"type", "BANK_TERMINAL"},
               {"bankTerminalProtocol", protocol},
               {"communicationThroughTrellion", throughRelayBox},
               {"ipAddress", "127.0.0.1"},
               {"port", isInPas ? inPasPort : pbf.port()},
               {"terminalId", "00012345"},
               {"organizationId", standin::demo::organizationId},
               {"businessUnitId", standin::demo::businessUnitId1}},
          std::nullopt));
    }
    state->setDevices(devices);
  }

  // Opens the shift through the state alone, without the register routine, so no register command
  // comes from it and registerTraffic() shows the closing's commands. Gives null when the task
  // yields no result, which is why callers assert the shift first.
  ShiftPtr openDemoShift(double startedCash) {
    auto opened = runTask(state->openShift(demoUnit(1), sales::Number(startedCash)));
    return opened ? *opened : nullptr;
  }

  // Runs a whole closing through the card's run; answers what the hooks saw.
  struct Seen {
    // Stays empty unless the run refuses, so a test can tell a refusal from a closing that failed
    // later and reported only errors.
    std::optional<ClosingRefusal> refusal;
    std::optional<ClosingResult> closed;
    QStringList errors;
    QStringList successes;
    bool internetRequired = false;
    bool loading = false;
  };
  // Starts the run and then alternates real event handling with fake time until `until`, or by
  // default run->finished(), holds. The loop is bounded: 400 turns of 250 ms give the run 100 fake
  // seconds, enough for the timeout of a silent terminal, while a run that hangs still ends the
  // test.
  Seen closeThroughRun(ShiftPtr shift, shift_closing::ClosingAmounts amounts, shift_closing::ClosingOptions options = {},
                       const std::function<bool(const Seen&)>& until = {}) {
    Seen seen;
    shift_closing::ShiftClosingRun::Hooks hooks;
    hooks.setLoading = [&seen](bool on) { seen.loading = on; };
    hooks.refused = [&seen](ClosingRefusal r) { seen.refusal = r; };
    hooks.internetRequired = [&seen] { seen.internetRequired = true; };
    hooks.showError = [&seen](const QString& t) { seen.errors << t; };
    // Message and details are joined by a bar, so one string pins both: a settlement with receipt
    // text OK is recorded as "Сверка итогов прошла успешно.|OK".
    hooks.showSuccess = [&seen](const QString& m, const QString& d) { seen.successes << m + u'|' + d; };
    hooks.closed = [&seen](const ClosingResult& r) { seen.closed = r; };
    // The new run replaces the previous one, so after a loop over cases `run` describes the latest
    // closing.
    run = std::make_unique<shift_closing::ShiftClosingRun>(*state, std::move(shift), amounts, hooks, options);
    EXPECT_TRUE(runVoidTask(run->start()));
    auto done = until ? until : [this](const Seen&) { return run->finished(); };
    for (int i = 0; i < 400 && !done(seen); ++i) {
      // Sockets work in real time and timeouts in fake time. Pumping before the clock moves gives
      // loopback answers a chance to arrive before a timeout is brought closer.
      pumpEvents(std::chrono::milliseconds(5));
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(250);
    }
    zelmora::testing::graceAfterFakeSteps(clock, [&] { return done(seen); }, 250);
    // A last short pump lets events that are still queued reach the hooks, so a surplus error or
    // success shows up in the record.
    pumpEvents(std::chrono::milliseconds(20));
    return seen;
  }

  // Compares technical names rather than pointers, so the shift is still found if the state has
  // put another object in its place.
  bool isOpen(const ShiftPtr& shift) {
    for (const auto& open : state->getCurrentShifts())
      if (open->shiftTechnicalName == shift->shiftTechnicalName) return true;
    return false;
  }

  standin::PbfTerminalStandIn pbf;
  standin::InPasTerminalStandIn inPas;
  // Zero until SetUp() has run; setTerminals() copies it into the device row, so a row built
  // earlier would lead nowhere.
  quint16 inPasPort = 0;
  // Declared last and therefore destroyed first, while the terminals it may still be talking to
  // exist.
  std::unique_ptr<shift_closing::ShiftClosingRun> run;
};

// The difference must be rounded to cents before it is sent: in binary doubles 1500.1 - 1400.2 is
// 99.89999999999986, yet the register has to receive 99.9. The sign picks the command, and the
// amount itself is positive: 100 - 150.25 gives a payout of 50.25. A zero difference sends no
// payment.
TEST_F(ShiftClosingFlow, EqualisesInCentsClosesTheRegisterThenTheBooks) {
  struct Case {
    const char* what;
    double counted;
    double drawer;
    std::vector<std::string> traffic;
  };
  const Case cases[] = {
      {"1500.1 against 1400.2 pays in 99.9", 1500.1, 1400.2,
       {"/getCashInDrawer", "/makeFiscalIncome 99.9", "/closeShift"}},
      {"less counted: a withdrawal", 100, 150.25, {"/getCashInDrawer", "/makeFiscalPayout 50.25", "/closeShift"}},
      {"equal amounts: nothing paid", 80, 80, {"/getCashInDrawer", "/closeShift"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShiftPtr shift = openDemoShift(1000);
    ASSERT_TRUE(shift);
    auto& registers = standin::relayBoxRegisters(relay);
    // Earlier cases leave their commands in the register's list; without clearing it the exact
    // comparison of traffic would fail from the second case on.
    registers.commands.clear();
    // Set after the opening and before the run, because the run asks the register for this sum and
    // compares it with the counted cash.
    registers.find(QString::fromLatin1(kDemoRegisterSerial))->cash = c.drawer;
    const Seen seen = closeThroughRun(shift, {sales::Number(c.counted), sales::Number(qint64(0))});
    EXPECT_THAT(registerTraffic(), ::testing::ElementsAreArray(c.traffic));
    ASSERT_TRUE(seen.closed);
    EXPECT_EQ(seen.closed->kind, ClosingResult::Kind::closed);
    EXPECT_THAT(seen.errors, IsEmpty());
    EXPECT_FALSE(isOpen(shift));
    ASSERT_TRUE(seen.closed->closedShift);
    // The shift has no checks or cash movements and the card total is 0, so the lack is counted
    // minus started cash: 1500.1 - 1000 = 500.1 and 100 - 1000 = -900. The drawer's sum plays no
    // part in it.
    EXPECT_DOUBLE_EQ(seen.closed->lack, c.counted - 1000);
    const auto closeCommand = registers.commandsTo(QStringLiteral("/closeShift"));
    ASSERT_EQ(closeCommand.size(), 1u);
    // The shift was opened and is closed by the signed-in staff member, whose fiscal name, not the
    // display name, goes to the register.
    EXPECT_EQ(closeCommand[0].body.value("staffName", ""), "Управляющая М.");
    EXPECT_EQ(closeCommand[0].body.value("staffInn", ""), "500100732259");
    // The fixture answers deliveries with status 500, so the operation is still queued here and
    // can be looked up.
    EXPECT_FALSE(queuedOfType("CLOSE_SHIFT").empty());
  }
}

// A failed equalisation is told once and does not stop the closing. A refusal carries the
// register's own reason into the text, while a status 500 gives the text for no answer.
TEST_F(ShiftClosingFlow, EqualisationAnswersAreToldAndTheClosingGoesOn) {
  struct Case {
    const char* what;
    standin::HttpAnswer answer;
    QString told;
  };
  const Case cases[] = {
      {"refused", standin::HttpAnswer::json(R"({"success":false,"errorString":"Нет бумаги"})"),
       shift_closing::closingEqualisationRefusedText(QStringLiteral("Нет бумаги"))},
      {"unanswered", standin::HttpAnswer::json("{}", 500), shift_closing::closingEqualisationUnansweredText()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShiftPtr shift = openDemoShift(0);
    ASSERT_TRUE(shift);
    // Drawer 10 against counted 20 leaves a difference of 10, which makes the run send
    // /makeFiscalIncome and so meet the queued answer. With equal sums that request would not be
    // made.
    standin::relayBoxRegisters(relay).find(QString::fromLatin1(kDemoRegisterSerial))->cash = 10;
    relay.http().queue("POST", QStringLiteral("/makeFiscalIncome"), c.answer);
    const Seen seen = closeThroughRun(shift, {sales::Number(qint64(20)), sales::Number(qint64(0))});
    EXPECT_THAT(seen.errors, ElementsAre(c.told));
    ASSERT_TRUE(seen.closed);
    EXPECT_FALSE(isOpen(shift));
  }
}

// Both cases use one shift, because a refusal must leave it open. They depend on their order: the
// second puts back the staff member whom the first replaced.
TEST_F(ShiftClosingFlow, RefusalsComeBeforeAnySettlement) {
  setTerminals({"pbf", "inpas"});
  struct Case {
    const char* what;
    std::function<void()> arrange;
    ClosingRefusal refusal;
    bool amountsStored;
  };
  ShiftPtr shift = openDemoShift(100);
  ASSERT_TRUE(shift);
  // Kept before any case runs, since the first case signs in a copy without INN.
  const auto signedIn = state->getAuthenticatedStaffMember();
  const Case cases[] = {
      {"a staff member without INN",
       [this] {
         // The INN is removed from a copy; `signedIn` points to the original, which must keep its
         // INN for the next case.
         auto staff = state->getAuthenticatedStaffMember()->makeCopy();
         staff->inn.reset();
         state->setAuthenticatedStaffMember(staff);
       },
       ClosingRefusal::staffInnMissing, false},
      {"a check with products",
       [this, signedIn] {
         state->setAuthenticatedStaffMember(signedIn);
         auto check = storeCheck(QStringLiteral("with-lines"), {QStringLiteral("bu1")});
         // The stored check is moved to the unit whose shift is closing, groups and products
         // alike, so that it stands in the way of this closing.
         for (auto& g : check->fiscalGroups) g->businessUnitId = QString::fromLatin1(standin::demo::businessUnitId1);
         for (auto& p : check->productsOrdered) p->businessUnitId = QString::fromLatin1(standin::demo::businessUnitId1);
         EXPECT_TRUE(runVoidTask(state->updateInLocalChecks(check, true)));
       },
       ClosingRefusal::checksWithProducts, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    standin::relayBoxRegisters(relay).commands.clear();
    const Seen seen = closeThroughRun(shift, {sales::Number(qint64(150)), std::nullopt});
    ASSERT_TRUE(seen.refusal);
    EXPECT_EQ(*seen.refusal, c.refusal);
    EXPECT_FALSE(seen.loading);
    // Zero expected totals show that the run stopped before it counted the terminals, not that it
    // settled them without success.
    EXPECT_EQ(run->bankTotalsExpected(), 0);
    EXPECT_THAT(registerTraffic(), IsEmpty());
    EXPECT_TRUE(pbf.transactions().isEmpty());
    EXPECT_EQ(inPas.connections(), 0);
    EXPECT_TRUE(isOpen(shift));
    const auto stored = state->getCurrentShift(QString::fromLatin1(standin::demo::businessUnitId1));
    ASSERT_TRUE(stored);
    // Shows where each refusal falls. The missing INN is noticed before the counted cash is
    // written to the shift; the check with products is noticed after, so the open shift already
    // carries closedCash.
    EXPECT_EQ(stored->closedCash.has_value(), c.amountsStored);
  }
}

TEST_F(ShiftClosingFlow, OpenClosingChecklistsRefuseBeforeTheSettlements) {
  setTerminals({"pbf"});
  // One open checklist reported by the cloud is enough to refuse; it is set before the run because
  // the run asks during the closing.
  standin::cloudShifts(mobile).openChecklistsBeforeClosing = 1;
  ShiftPtr shift = openDemoShift(100);
  ASSERT_TRUE(shift);
  const Seen seen = closeThroughRun(shift, {sales::Number(qint64(150)), std::nullopt});
  ASSERT_TRUE(seen.refusal);
  EXPECT_EQ(*seen.refusal, ClosingRefusal::closingChecklistsOpen);
  EXPECT_TRUE(pbf.transactions().isEmpty());
  EXPECT_TRUE(isOpen(shift));
}

// The closing must wait for both terminals and then go on a single time. If each finished terminal
// triggered the second half, /getCashInDrawer and /closeShift would appear twice in the traffic.
TEST_F(ShiftClosingFlow, TwoTerminalsSettleThenTheSecondHalfRunsOnce) {
  setTerminals({"inpas", "pbf"});
  standin::InPasTerminalStandIn::Script totals;
  // The receipt text is the third part of a piece, so this data yields "OK", the detail expected
  // in the success message below.
  totals.printData = QByteArray("0^TOTALS^OK~");
  inPas.setScript(QStringLiteral("59"), totals);
  // The drawer equals the counted cash, which keeps an equalisation payment out of the expected
  // traffic.
  standin::relayBoxRegisters(relay).find(QString::fromLatin1(kDemoRegisterSerial))->cash = 100;
  ShiftPtr shift = openDemoShift(100);
  ASSERT_TRUE(shift);
  const Seen seen = closeThroughRun(shift, {sales::Number(qint64(100)), std::nullopt});
  EXPECT_EQ(run->bankTotalsExpected(), 2);
  EXPECT_EQ(run->bankTotalsDone(), 2);
  ASSERT_EQ(pbf.transactions().size(), 1);
  const Json request = Json::parse(pbf.transactions().front().body.toStdString());
  EXPECT_EQ(request["request"]["operation"], "closebatch");
  // One message for two terminals: it comes from the InPas receipt text, and the pbf settlement
  // adds none.
  EXPECT_THAT(seen.successes, ElementsAre(QStringLiteral("Сверка итогов прошла успешно.|OK")));
  ASSERT_TRUE(seen.closed);
  EXPECT_THAT(registerTraffic(), ElementsAre("/getCashInDrawer", "/closeShift"));
  EXPECT_FALSE(isOpen(shift));
}

TEST_F(ShiftClosingFlow, ASberTerminalSettlesThroughTheRelayBoxFirst) {
  // The service is one object shared by the whole process, so what other tests left in it must go
  // before this closing uses it.
  bank::SberCancellationService::shared().resetForTests();
  const auto book = standin::installSberBookEndpoints(relay);
  setTerminals({"sber"});
  ShiftPtr shift = openDemoShift(100);
  ASSERT_TRUE(shift);
  standin::relayBoxRegisters(relay).find(QString::fromLatin1(kDemoRegisterSerial))->cash = 100;
  const Seen seen = closeThroughRun(shift, {sales::Number(qint64(100)), std::nullopt});
  ASSERT_EQ(book->totals.size(), 1u);
  // The default of 0 makes a missing timeout fail the comparison as surely as a wrong one.
  EXPECT_EQ(book->totals[0].value("timeoutSeconds", 0), 60);
  EXPECT_EQ(run->bankTotalsDone(), 1);
  ASSERT_TRUE(seen.closed);
  EXPECT_FALSE(isOpen(shift));
}

// A settlement that gets no answer is reported but does not block the closing: the error is told
// and the shift still closes. The wait passes on the fake clock inside closeThroughRun.
TEST_F(ShiftClosingFlow, ASilentInPasTerminalIsToldBeforeTheShiftCloses) {
  setTerminals({"inpas"});
  standin::InPasTerminalStandIn::Script silent;
  silent.delivery = standin::InPasTerminalStandIn::Delivery::silent;
  inPas.setScript(QStringLiteral("59"), silent);
  ShiftPtr shift = openDemoShift(100);
  ASSERT_TRUE(shift);
  const Seen seen = closeThroughRun(shift, {sales::Number(qint64(100)), std::nullopt});
  EXPECT_THAT(seen.errors, ElementsAre(QStringLiteral("Ошибка: нет связи с терминалом.")));
  ASSERT_TRUE(seen.closed);
  // An answered settlement, as in the shift page's test, sends 0x06 and then 0x04. Here nothing
  // arrived, so just the 0x04 is expected.
  EXPECT_EQ(inPas.controlBytes(), QByteArray("\x04"));
}

// Unlike a failed equalisation, a register that does not close stops the run before the local
// close. One shift serves both cases because the first must leave it open for the second.
TEST_F(ShiftClosingFlow, ARegisterThatDoesNotCloseKeepsTheShiftOpen) {
  struct Case {
    const char* what;
    standin::HttpAnswer answer;
    ClosingResult::Kind kind;
    QString told;
  };
  const Case cases[] = {
      {"refused", standin::HttpAnswer::json(R"({"success":false,"errorString":"Смена превысила 24 часа"})"),
       ClosingResult::Kind::registerRefused, QStringLiteral("Смена превысила 24 часа")},
      {"FAIL", standin::HttpAnswer::text("FAIL"), ClosingResult::Kind::registerUnanswered,
       shift_closing::closingRegisterFailureText()},
  };
  ShiftPtr shift = openDemoShift(100);
  ASSERT_TRUE(shift);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    relay.http().queue("POST", QStringLiteral("/closeShift"), c.answer);
    const Seen seen = closeThroughRun(shift, {sales::Number(qint64(100)), sales::Number(qint64(0))});
    EXPECT_FALSE(seen.closed);
    EXPECT_THAT(seen.errors, ElementsAre(c.told));
    // Only the unanswered case raises this hook. A register that refuses has been reached, so its
    // reason is told without it.
    EXPECT_EQ(seen.internetRequired, c.kind == ClosingResult::Kind::registerUnanswered);
    EXPECT_TRUE(isOpen(shift));
  }
}

// Once the register has closed, the run may not give up on the local close, nor send /closeShift
// again. The retry therefore covers storing alone: three attempts to store, one command to the
// register.
TEST_F(ShiftClosingFlow, OnceTheRegisterClosedAFailedLocalCloseIsRetried) {
  ShiftPtr shift = openDemoShift(100);
  ASSERT_TRUE(shift);
  int attempts = 0;
  int retries = 0;
  shift_closing::ClosingOptions options;
  options.onRetrying = [&retries] { ++retries; };
  // Takes the place of the run's local close. Attempts 1 and 2 throw, attempt 3 passes the shift
  // to the state's real close, so the shift does leave the open list.
  options.storeClose = [this, &attempts](ShiftPtr open) -> QCoro::Task<ShiftPtr> {
    if (++attempts < 3) throw std::runtime_error("the disk is full");
    QCoro::Task<AppStateModel::ClosedShift> closing = state->closeShift(std::move(open));
    AppStateModel::ClosedShift closed = co_await std::move(closing);
    co_return closed.shift;
  };
  const Seen seen = closeThroughRun(shift, {sales::Number(qint64(100)), sales::Number(qint64(0))}, options);
  EXPECT_EQ(attempts, 3);
  EXPECT_TRUE(seen.internetRequired);
  ASSERT_TRUE(seen.closed);
  EXPECT_FALSE(isOpen(shift));
  EXPECT_EQ(standin::relayBoxRegisters(relay).commandsTo(QStringLiteral("/closeShift")).size(), 1u);
}

TEST_F(ShiftClosingFlow, CloseShiftGoesToTheRelayBoxOfTheRegistersOrganizationOnly) {
  standin::RelayBoxStandIn foreign;
  ASSERT_NE(foreign.start(), 0);
  // The foreign box holds a register with the same serial, so the serial cannot decide the route;
  // the organization has to. A request that went astray would come back with an errorString.
  refuseAtForeignRelayBox(foreign, "/closeShift");
  auto devices = demoDevices();
  std::erase_if(devices, [](const auto& d) { return d->type == u"BANK_TERMINAL" || d->type == u"KIOSK"; });
  devices.push_back(foreignRelayBoxRow(foreign));
  state->setDevices(devices);
  ShiftPtr shift = openDemoShift(100);
  ASSERT_TRUE(shift);
  // Calls the report step without a run, so there is no equalisation and /closeShift is the sole
  // command expected.
  const auto reply = runTask(shift_closing::printCloseShiftReport(*state, shift));
  // Two levels are checked: that the task finished, and that it brought a reply.
  ASSERT_TRUE(reply && *reply);
  EXPECT_FALSE((**reply).contains("errorString"));
  EXPECT_THAT(registerTraffic(), ElementsAre("/closeShift"));
  EXPECT_TRUE(standin::relayBoxRegisters(foreign).commands.empty());
}

TEST_F(ShiftClosingFlow, TheOpenerClosesTheShiftWhereTheUnitRemembersHim) {
  // The serial ends in 79, unlike the demo register's 78, so the payload must take it from this
  // row. The row has no address.
  auto device = registerRow("00106512345679", standin::demo::businessUnitId2, standin::demo::organizationId);
  sales::Shift shift;
  shift.businessUnitId = QString::fromLatin1(standin::demo::businessUnitId2);
  shift.startedByFiscalName = QStringLiteral("Открывший К.");
  shift.startedByInn = QStringLiteral("771234567890");
  Json payload = shift_closing::closeShiftPayload(*state, shift, *device, true);
  // Comparing the dumped text also pins the nulls: fiscalIp and fiscalPort must be present as
  // null, not left out.
  EXPECT_EQ(payload.dump(), Json({{"fiscalIp", nullptr},
                                  {"fiscalPort", nullptr},
                                  {"staffName", "Открывший К."},
                                  {"staffInn", "771234567890"},
                                  {"serialNumber", "00106512345679"}})
                                .dump());
  // The opener's name remains but his INN is gone. Name and INN must then both come from the
  // signed-in staff member, never one from each person.
  shift.startedByInn.reset();
  payload = shift_closing::closeShiftPayload(*state, shift, *device, false);
  EXPECT_EQ(payload["staffName"], "Управляющая М.");
  EXPECT_EQ(payload["staffInn"], "500100732259");
  // The opener's data is complete again, but the shift now belongs to the first unit, and the
  // signed-in staff member is named.
  shift.businessUnitId = QString::fromLatin1(standin::demo::businessUnitId1);
  shift.startedByInn = QStringLiteral("771234567890");
  EXPECT_EQ(shift_closing::closeShiftPayload(*state, shift, *device, false)["staffName"], "Управляющая М.");
}

}  // namespace
}  // namespace zelmora::testing
