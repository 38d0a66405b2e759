// The shift-opening routine against the demo venue's relay box and register.

#include "shift_opening/shift_opening_fixture.h"

#include "fiscal_registers/register_fixture.h"

#include <gmock/gmock.h>

namespace zelmora::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using ShiftOpeningRoutine = ShiftOpeningFixture;

// The sign carries the direction: a positive result is cash to put in, a negative one cash to take
// out. Working in whole cents keeps rounding noise of doubles from asking for a movement: 0.1 +
// 0.2 is slightly more than 0.3, yet the result is 0. Halves go away from zero on both sides, so 0
// against 0.015 is -1.5 cents and becomes -2.
TEST(DrawerEqualisation, DifferenceInWholeCents) {
  struct Case {
    double entered;
    double drawer;
    qint64 cents;
  };
  const Case cases[] = {
      {100.1, 100.03, 7},   // 100.1 - 100.03 is 0.0699999… in doubles
      {150, 200, -5000},    // a cash-out of 50
      {150.5, 100, 5050},   // a cash-in of 50.5
      {0.3, 0.1 + 0.2, 0},  // equal once in cents
      {10.005, 0, 1001},    // half away from zero
      {0, 0.015, -2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shift_opening::drawerEqualisationCents(c.entered, c.drawer), c.cents) << c.entered << " vs " << c.drawer;
  }
  // 1e300 in cents does not fit a qint64, so there is no result instead of an overflowed one.
  EXPECT_FALSE(shift_opening::drawerEqualisationCents(1e300, 0));
}

// Each case sets the drawer and enters an amount, then compares the full list of register
// commands, which fixes both the steps and their order: read the drawer, move the difference, open
// the register's shift. Equal amounts leave the middle step out.
TEST_F(ShiftOpeningRoutine, EqualisesTheDrawerThenOpensTheRegisterThenTheBooks) {
  struct Case {
    const char* what;
    sales::Number entered;
    double drawer;
    std::vector<std::string> traffic;
  };
  const Case cases[] = {
      {"amount below the drawer", sales::Number(qint64(150)), 200,
       {"/getCashInDrawer", "/makeFiscalPayout 50.0", "/openShift"}},
      {"150,5 against 100", sales::Number(150.5), 100, {"/getCashInDrawer", "/makeFiscalIncome 50.5", "/openShift"}},
      {"equal amounts", sales::Number(qint64(80)), 80, {"/getCashInDrawer", "/openShift"}},
      {"cents of a drawer read in doubles", sales::Number(100.1), 100.03,
       {"/getCashInDrawer", "/makeFiscalIncome 0.07", "/openShift"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& registers = standin::relayBoxRegisters(relay);
    // Commands pile up over the cases, so the list is emptied for the traffic to belong to one
    // opening.
    registers.commands.clear();
    registers.find(QString::fromLatin1(kDemoRegisterSerial))->cash = c.drawer;
    // A shift left open by the previous case would be kept as it is, with its old starting cash
    // and no new operation, and the checks below would fail.
    for (const auto& shift : state->getCurrentShifts()) state->removeFromCurrentShifts(shift);
    // The removal waits for the key's lock, which the last opening's write may still hold.
    ASSERT_TRUE(waitUntil([&] { return state->getCurrentShifts().empty(); }));
    // Queued operations are not cleared between cases, so each case expects one more than before.
    const auto before = openShiftOperations().size();

    const auto result = openWithRegister(demoUnit(1), c.entered);
    // The amounts sent are positive, as the path tells the direction: 150 against 200 is -5000
    // cents and goes out as a payout of 50.0.
    EXPECT_THAT(registerTraffic(), ElementsAreArray(c.traffic));
    EXPECT_THAT(result.registerFailures, IsEmpty());
    ASSERT_TRUE(result.shift);
    // The books start from the amount the cashier entered, not from what the drawer held.
    EXPECT_EQ(result.shift->startedCash, c.entered);
    EXPECT_EQ(openShiftOperations().size(), before + 1);
  }
  // The open-shift payload: the register's address, the cashier's fiscal name and INN, the serial number.
  const auto opened = standin::relayBoxRegisters(relay).commandsTo(QStringLiteral("/openShift"));
  // Stops the test here if nothing was sent, as back() on an empty list is undefined.
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.back().deviceType, QStringLiteral("ATOL"));
  // Compared as text, so the order of the keys counts too, and the two missing address parts must
  // be sent as null rather than left out.
  EXPECT_EQ(opened.back().body.dump(), R"({"fiscalIp":null,"fiscalPort":null,"staffName":"Управляющая М.",)"
                                       R"("staffInn":"500100732259","serialNumber":"00106512345678"})");
}

// The checklists are asked about before any other step. The result then has its flag set and no
// shift, and even the drawer is not read.
TEST_F(ShiftOpeningRoutine, OpenChecklistsStopTheOpeningBeforeTheRegister) {
  standin::cloudShifts(mobile).openChecklistsBeforeOpening = 2;
  const auto result = openWithRegister(demoUnit(1), sales::Number(qint64(150)));
  EXPECT_TRUE(result.checklistsOpen);
  EXPECT_FALSE(result.shift);
  EXPECT_THAT(registerTraffic(), IsEmpty());
  EXPECT_THAT(openShiftOperations(), IsEmpty());
}

// A failing register must not keep the venue closed: each case expects both the message and a
// newly queued shift.
TEST_F(ShiftOpeningRoutine, RegisterFailuresAreToldAndTheShiftOpensAllTheSame) {
  struct Case {
    const char* what;
    const char* path;
    standin::HttpAnswer answer;
    QStringList told;
  };
  const QString refusal = QStringLiteral("Смена превысила 24 часа");
  const standin::HttpAnswer refused =
      standin::HttpAnswer::json(R"({"success":false,"errorString":"Смена превысила 24 часа"})");
  // An answer with status 500 holds no words of the register, so it leads to the unanswered or
  // unconfirmed text and not to the refusal.
  const standin::HttpAnswer broken = standin::HttpAnswer::json("{}", 500);
  const Case cases[] = {
      {"cash-out refused", "/makeFiscalPayout", refused, {shift_opening::cashEqualisationRefusedText(refusal)}},
      {"cash-out unanswered", "/makeFiscalPayout", broken, {shift_opening::cashEqualisationUnansweredText()}},
      {"register shift refused", "/openShift", refused, {shift_opening::registerShiftRefusedText(refusal)}},
      {"register shift unconfirmed", "/openShift", broken, {shift_opening::registerShiftUnconfirmedText()}},
      {"register shift answers no object", "/openShift", standin::HttpAnswer::json("[1]"),
       {shift_opening::registerShiftUnconfirmedText()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& shift : state->getCurrentShifts()) state->removeFromCurrentShifts(shift);
    ASSERT_TRUE(waitUntil([&] { return state->getCurrentShifts().empty(); }));
    // 150 entered against 200 needs a cash-out, so both the payout and the shift request are made
    // and either of them can be the one to fail.
    standin::relayBoxRegisters(relay).find(QString::fromLatin1(kDemoRegisterSerial))->cash = 200;
    // One path gets the prepared answer, so exactly one failure is expected in the result.
    relay.http().queue("POST", QString::fromLatin1(c.path), c.answer);
    const auto before = openShiftOperations().size();
    const auto result = openWithRegister(demoUnit(1), sales::Number(qint64(150)));
    EXPECT_EQ(result.registerFailures, c.told);
    ASSERT_TRUE(result.shift);
    EXPECT_EQ(openShiftOperations().size(), before + 1);
  }
}

TEST_F(ShiftOpeningRoutine, OpenShiftGoesToTheRelayBoxOfTheRegistersOrganization) {
  // Another organization's relay box listed first: the request never reaches it.
  standin::RelayBoxStandIn foreign;
  // start() gives 0 when the second box could not be started, and the test would then prove
  // nothing.
  ASSERT_NE(foreign.start(), 0);
  refuseAtForeignRelayBox(foreign, "/openShift");
  auto devices = demoDevices();
  // The foreign box stands both first and last in the list, so a search that ignored the
  // organization would hit it from either end.
  devices.insert(devices.begin(), foreignRelayBoxRow(foreign));
  devices.push_back(foreignRelayBoxRow(foreign));
  state->setDevices(devices);

  const auto reply = runTask(shift_opening::printOpenShiftReport(*state, demoUnit(1)));
  // The outer value says the task finished, the inner one that the register gave a usable reply.
  ASSERT_TRUE(reply && *reply);
  // The default of 0 makes a reply without the number fail the check.
  EXPECT_EQ((**reply).value("fiscalDocumentNumber", 0), 1);
  // printOpenShiftReport is called directly here, so the drawer steps of a full opening do not
  // appear.
  EXPECT_THAT(registerTraffic(), ElementsAre("/openShift"));
  EXPECT_TRUE(standin::relayBoxRegisters(foreign).commands.empty());
}

// The unit ends up with three registers: the demo one, LATER and FOREIGN. FOREIGN is last but
// belongs to another organization, so LATER wins, being the last of those that remain.
TEST_F(ShiftOpeningRoutine, TheRegisterIsTheLastOfTheUnitInTheTerminalsOrganization) {
  auto& registers = standin::relayBoxRegisters(relay);
  registers.add(QStringLiteral("LATER"), QStringLiteral("ATOL"));
  registers.add(QStringLiteral("FOREIGN"), QStringLiteral("ATOL"));
  auto devices = demoDevices();
  devices.push_back(registerRow("LATER", standin::demo::businessUnitId1, standin::demo::organizationId));
  devices.push_back(registerRow("FOREIGN", standin::demo::businessUnitId1, "other-org"));
  state->setDevices(devices);
  const auto found = shift_opening::registerOfBusinessUnit(*state, *demoUnit(1));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->macAddress, QStringLiteral("LATER"));
  // The second unit has no register, which gives an empty result.
  EXPECT_FALSE(shift_opening::registerOfBusinessUnit(*state, *demoUnit(2)));
}

TEST_F(ShiftOpeningRoutine, WithoutAFiscalisedRegisterOnlyTheBooksChange) {
  // demo-bu-2 has no register; a non-fiscalised unit with one reads its drawer as 0.
  auto result = openWithRegister(demoUnit(2), sales::Number(qint64(500)));
  ASSERT_TRUE(result.shift);
  EXPECT_THAT(registerTraffic(), IsEmpty());

  auto units = state->businessUnits();
  // The vector is a copy but its elements are shared pointers, so this changes the unit itself
  // without setting the list again.
  units.front()->fiscalization = false;
  result = openWithRegister(demoUnit(1), sales::Number(qint64(500)));
  ASSERT_TRUE(result.shift);
  // Skipping the register is not a failure, so there is nothing to tell the cashier.
  EXPECT_THAT(result.registerFailures, IsEmpty());
  EXPECT_THAT(registerTraffic(), IsEmpty());
  // Both openings reached the books, with and without a register present.
  EXPECT_EQ(openShiftOperations().size(), 2u);
}

// A second opening of the same unit does not touch the books: the shift keeps its name and its
// starting cash of 200. The register steps still run, and 250 against the 200 in the drawer gives
// a cash-in of 50.0.
TEST_F(ShiftOpeningRoutine, AnOpenShiftStaysAndTheRegisterStepsRunAgain) {
  const auto first = openWithRegister(demoUnit(1), sales::Number(qint64(200)));
  ASSERT_TRUE(first.shift);
  // Drops the commands of the first opening so that the traffic below is that of the second.
  standin::relayBoxRegisters(relay).commands.clear();
  const auto again = openWithRegister(demoUnit(1), sales::Number(qint64(250)));
  ASSERT_TRUE(again.shift);
  EXPECT_EQ(again.shift->shiftTechnicalName, first.shift->shiftTechnicalName);
  EXPECT_EQ(again.shift->startedCash, sales::Number(qint64(200)));
  EXPECT_THAT(registerTraffic(), ElementsAre("/getCashInDrawer", "/makeFiscalIncome 50.0", "/openShift"));
  EXPECT_EQ(openShiftOperations().size(), 1u);
}

// A register reached over the printing channel gets a method and an argument map chosen by its
// type. The ATOL call has a bluetoothMacAddress entry, sent empty, which the SHTRIKH call does not
// have at all.
TEST_F(ShiftOpeningRoutine, ChannelRegistersGetTheirOwnMethods) {
  fiscal_registers::testing::HostChannels channels;
  // The two methods are scripted to answer differently: a JSON object that reports success counts
  // as a reply, the bare text "FAIL" does not.
  channels.stub().script(QStringLiteral("openShift"),
                         host::PrintingChannelStub::reply(engine::EncodableValue(std::string(R"({"success":true})"))));
  channels.stub().script(QStringLiteral("openShiftStrikh"), host::PrintingChannelStub::reply(
                                                                 engine::EncodableValue(std::string("FAIL"))));
  struct Case {
    const char* type;
    const char* method;
    bool answered;
    engine::EncodableMap arguments;
  };
  using engine::EncodableValue;
  const EncodableValue ip(QStringLiteral("127.0.0.9"));
  const EncodableValue port(std::int32_t(5555));
  const EncodableValue staff(QStringLiteral("Управляющая М."));
  const EncodableValue inn(QStringLiteral("500100732259"));
  const EncodableValue serial(QStringLiteral("S1"));
  const Case cases[] = {
      {"ATOL", "openShift", true,
       {{"fiscalIp", ip}, {"fiscalPort", port}, {"bluetoothMacAddress", EncodableValue()}, {"staffName", staff},
        {"staffInn", inn}, {"serialNumber", serial}}},
      {"SHTRIKH", "openShiftStrikh", false,
       {{"fiscalIp", ip}, {"fiscalPort", port}, {"staffName", staff}, {"staffInn", inn}, {"serialNumber", serial}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The stub keeps its calls across cases, while the checks below expect one call and read it at
    // index 0.
    channels.stub().clearCalls();
    auto reg = sales::PrinterDevice::fromJson(Json{{"type", c.type},
                                                   {"ipAddress", "127.0.0.9"},
                                                   {"port", 5555},
                                                   {"macAddress", "S1"},
                                                   {"businessUnitId", standin::demo::businessUnitId1},
                                                   {"organizationId", standin::demo::organizationId}},
                                              std::nullopt);
    // Replaces the whole device list, so this register is the one found for the unit.
    state->setDevices({reg});
    const auto reply = runTask(shift_opening::printOpenShiftReport(*state, demoUnit(1), &channels.channel));
    // The task itself must finish in both cases; a register that did not answer shows as an empty
    // value inside it.
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->has_value(), c.answered);
    ASSERT_EQ(channels.stub().calls().size(), 1u);
    EXPECT_EQ(channels.stub().calls()[0].method, QString::fromLatin1(c.method));
    // The whole map is compared, so an extra or a missing argument fails as well as a wrong one.
    // The register's macAddress "S1" is what arrives as serialNumber.
    EXPECT_EQ(channels.stub().calls()[0].arguments, EncodableValue(c.arguments));
  }
}

}  // namespace
}  // namespace zelmora::testing
