// The seven routed operations read their replies the same way on both roads:
// the relay box stand-in and the host's printing channel with its stub answers.

#include "register_fixture.h"

#include "services/fiscal_registers/routed_register_operations.h"
#include "support/fake_clock_drive.h"

namespace zelmora::fiscal_registers::testing {
namespace {

using engine::EncodableValue;
using host::PrintingChannelStub;
using standin::HttpAnswer;
using zelmora::testing::runTask;

// The way a command reaches a register: over HTTP to the relay box, or as a method call on the
// printing channel. The operations are never told the road; a test chooses it through the fields
// of the device it builds.
enum class Road { relay, channel };
const char* roadName(Road road) { return road == Road::relay ? "relay" : "channel"; }

// What a transaction and the drawer give when fiscalization is on but there is no register. With
// the switch off they report success instead.
const Json noRegister{{"errorString", "Фискальный регистратор для юр. лица не найден."}};

// Builds a register for either road and prepares its next reply, so that one table of cases can
// run on both roads with the same expected results.
class RoutedOperationsTest : public RegisterFixture {
 protected:
  // The address fields decide the road. A register with an organization and a macAddress but no IP
  // address goes through the relay box of that organization; one with its own IP address and port
  // goes to the channel.
  std::shared_ptr<sales::PrinterDevice> registerOn(Road road, const char* type = "ATOL") {
    if (road == Road::relay) {
      return device(Json{{"type", type}, {"organizationId", "org-1"},
                         {"macAddress", QString(type) == "ATOL" ? "ATOL-0001" : "SHT-0002"}});
    }
    // There is no bluetoothMacAddress here, which lets a test see which channel calls leave that
    // key out and which send it as null.
    return device(Json{{"type", type}, {"ipAddress", "127.0.0.9"}, {"port", 5555}});
  }
  // The next answer of `command` on `road` is `reply`.
  void answerNext(Road road, RegisterCommand command, const char* type, const QByteArray& reply) {
    if (road == Road::relay) {
      // The path follows from the command alone; the register type plays no part in choosing the
      // queued answer on this road.
      const RelayOperation& op = relayOperation(command);
      firstBox.http().queue(QByteArray(op.method), QString::fromLatin1(op.path), HttpAnswer::json(reply));
    } else {
      // The channel method depends on the type as well: the paper check is
      // doesPrinterHavePaperAndIsClosed for ATOL and has the suffix Strikh for SHTRIKH. The type
      // given here must therefore match the register in the call, or the reply is scripted for a
      // method that is not called.
      channels.stub().script(channelMethod(command, QString::fromLatin1(type)),
                             PrintingChannelStub::reply(EncodableValue(reply.toStdString())));
    }
  }
  // Looks at both boxes and at the channel. The channel's log keeps growing until clearCalls, so
  // the answer covers everything since the start of the test or the last clear.
  bool nothingSent() {
    return firstBox.http().requests().isEmpty() && secondBox.http().requests().isEmpty() &&
           channels.stub().calls().empty();
  }
};

// The result is false only if success is exactly false and errorString is missing or null. An
// error text turns it back to true: success false with "Нет бумаги" gives true, and so does an
// object without success, such as the one with hasPaper.
TEST_F(RoutedOperationsTest, PaperCheckIsFalseOnlyWhenTheRegisterSaysSo) {
  struct Case {
    const char* reply;
    bool expected;
  };
  const Case cases[] = {
      {R"({"success":false})", false},
      {R"({"success":false,"errorString":null})", false},
      {R"({"success":false,"errorString":"Нет бумаги"})", true},
      {R"({"success":true})", true},
      {R"({"success":null})", true},
      {R"({"hasPaper":false})", true},
      {R"({"error":"Request timed out"})", true},
  };
  for (Road road : {Road::relay, Road::channel}) {
    for (const char* type : {"ATOL", "SHTRIKH"}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(roadName(road)) + " " + type + " " + c.reply);
        answerNext(road, RegisterCommand::doesPrinterHavePaperAndIsClosed, type, c.reply);
        EXPECT_EQ(runTask(checkIfFiscalPrinterHasPaperAndIsClosed(route(), registerOn(road, type))),
                  std::optional<bool>(c.expected));
      }
      // A `success` that is no truth value fails the call.
      answerNext(road, RegisterCommand::doesPrinterHavePaperAndIsClosed, type, R"({"success":"no"})");
      // A wrong type is treated differently from a missing value. Null in success gives true, but
      // a string there lets JsonReadError out through the task, so a caller has to expect an
      // exception from this check.
      EXPECT_THROW(runTask(checkIfFiscalPrinterHasPaperAndIsClosed(route(), registerOn(road, type))), JsonReadError);
    }
  }
  // The stand-in's own state: no paper, and a register it does not know.
  firstRegisters().find(QStringLiteral("ATOL-0001"))->hasPaper = false;
  // No reply is queued for this call, so the box answers from the register state changed just
  // above.
  EXPECT_EQ(runTask(checkIfFiscalPrinterHasPaperAndIsClosed(route(), registerOn(Road::relay))), std::optional(false));
  EXPECT_EQ(runTask(checkIfFiscalPrinterHasPaperAndIsClosed(
                route(), device(Json{{"type", "ATOL"}, {"organizationId", "org-1"}, {"macAddress", "NOPE"}}))),
            std::optional(true));
  // Shows how the device is turned into the query: its type goes as deviceType and its macAddress
  // as serialNumber.
  EXPECT_EQ(firstRegisters().commands.back().query, QStringLiteral("deviceType=ATOL&serialNumber=NOPE"));
}

// A register that could not be asked counts as having paper. Each step below takes the answer away
// in a different way and expects true.
TEST_F(RoutedOperationsTest, PaperCheckWithoutAnAnswerIsTrue) {
  // Relay road: no box, a failed status, an unreadable body, an unreachable box.
  state->setDevices({});
  EXPECT_EQ(runTask(checkIfFiscalPrinterHasPaperAndIsClosed(route(), registerOn(Road::relay))), std::optional(true));
  // This has to stand before the box is put back, because the later steps do send requests and
  // channel calls.
  EXPECT_TRUE(nothingSent());
  state->setDevices({relayBoxRow(firstBox, "org-1", "127.0.0.211")});
  // The body alone would give false. Getting true shows that a reply with status 500 is not judged
  // by its body.
  firstBox.http().queue("GET", QStringLiteral("/doesPrinterHavePaperAndIsClosed"),
                        HttpAnswer::json(R"({"success":false})", 500));
  EXPECT_EQ(runTask(checkIfFiscalPrinterHasPaperAndIsClosed(route(), registerOn(Road::relay))), std::optional(true));
  firstBox.http().queue("GET", QStringLiteral("/doesPrinterHavePaperAndIsClosed"), HttpAnswer::json("FAIL"));
  EXPECT_EQ(runTask(checkIfFiscalPrinterHasPaperAndIsClosed(route(), registerOn(Road::relay))), std::optional(true));
  // Channel road: a failed call, and the host's own answer.
  channels.stub().script(QStringLiteral("doesPrinterHavePaperAndIsClosed"), PrintingChannelStub::error("DOWN"));
  EXPECT_EQ(runTask(checkIfFiscalPrinterHasPaperAndIsClosed(route(), registerOn(Road::channel))), std::optional(true));
  channels.stub().clearScripts();
  // With the scripts cleared, the stub gives its default answer instead of the error, and that
  // does not count as "no paper" either.
  EXPECT_EQ(runTask(checkIfFiscalPrinterHasPaperAndIsClosed(route(), registerOn(Road::channel))), std::optional(true));
  // A printer is asked nothing.
  channels.stub().clearCalls();
  // This device has the same IP address and port as the registers above, so it is the type alone
  // that keeps the call from being sent.
  EXPECT_EQ(runTask(checkIfFiscalPrinterHasPaperAndIsClosed(route(), registerOn(Road::channel, "POS_PRINTER"))),
            std::optional(true));
  EXPECT_TRUE(channels.stub().calls().empty());
}

// Each case runs one operation on a register that has both an IP and a Bluetooth address, then
// compares the one logged call by method name and by its whole argument map. A key too many fails
// as surely as a missing one.
TEST_F(RoutedOperationsTest, TheChannelArgumentsOfEachOperation) {
  struct Case {
    const char* name;
    const char* type;
    // Takes the register as a parameter, so the loop can build it from the case's type and the
    // case only names the operation. The result is ignored; this test is about what was sent.
    std::function<void(std::shared_ptr<sales::PrinterDevice>)> run;
    const char* method;
    engine::EncodableMap arguments;
  };
  const EncodableValue ip("127.0.0.9");
  const EncodableValue port(5555);
  const EncodableValue bt("AA:BB");
  // A default value stands for null. A map that holds the key with null is not equal to a map
  // without the key, and the last check of this test depends on that difference.
  const EncodableValue none;
  auto self = this;
  // The method suffix and the Bluetooth address vary independently, so neither can be worked out
  // from the type. For SHTRIKH, checkKmCodeStrikh has the suffix and no address,
  // makeFiscalIncomeStrikh has both, and openDrawer has the address under the plain name.
  const Case cases[] = {
      {"paper ATOL", "ATOL", [self](auto r) { runTask(checkIfFiscalPrinterHasPaperAndIsClosed(self->route(), r)); },
       "doesPrinterHavePaperAndIsClosed", {{"fiscalIp", ip}, {"fiscalPort", port}, {"bluetoothMacAddress", bt}}},
      {"paper SHTRIKH", "SHTRIKH",
       [self](auto r) { runTask(checkIfFiscalPrinterHasPaperAndIsClosed(self->route(), r)); },
       "doesPrinterHavePaperAndIsClosedStrikh", {{"fiscalIp", ip}, {"fiscalPort", port}}},
      {"km ATOL", "ATOL", [self](auto r) { runTask(checkKmCode(self->route(), r, QStringLiteral("KM1"), true)); },
       "checkKmCode", {{"fiscalIp", ip}, {"fiscalPort", port}, {"bluetoothMacAddress", bt}, {"kmCode", "KM1"}}},
      {"km SHTRIKH", "SHTRIKH",
       [self](auto r) { runTask(checkKmCode(self->route(), r, QStringLiteral("KM1"), true)); }, "checkKmCodeStrikh",
       {{"fiscalIp", ip}, {"fiscalPort", port}, {"kmCode", "KM1"}}},
      {"income SHTRIKH", "SHTRIKH",
       [self](auto r) {
         runTask(executeFiscalTransaction(100.5, self->route(), r, true, QStringLiteral("in")));
       },
       "makeFiscalIncomeStrikh", {{"fiscalIp", ip}, {"fiscalPort", port}, {"bluetoothMacAddress", bt}, {"amount", 100.5}}},
      {"payout ATOL", "ATOL",
       [self](auto r) { runTask(executeFiscalTransaction(7.0, self->route(), r, true, QStringLiteral("out"))); },
       "makeFiscalPayout", {{"fiscalIp", ip}, {"fiscalPort", port}, {"bluetoothMacAddress", bt}, {"amount", 7.0}}},
      {"another direction", "ATOL",
       [self](auto r) { runTask(executeFiscalTransaction(7.0, self->route(), r, true, QStringLiteral("sideways"))); },
       "", {{"fiscalIp", ip}, {"fiscalPort", port}, {"bluetoothMacAddress", bt}, {"amount", 7.0}}},
      {"cash ATOL", "ATOL", [self](auto r) { runTask(getCashInDrawer(self->route(), r, true)); }, "getCashInDrawer",
       {{"fiscalIp", ip}, {"fiscalPort", port}, {"bluetoothMacAddress", bt}}},
      {"cash SHTRIKH", "SHTRIKH", [self](auto r) { runTask(getCashInDrawer(self->route(), r, true)); },
       "getCashInDrawerStrikh", {{"fiscalIp", ip}, {"fiscalPort", port}}},
      {"drawer SHTRIKH", "SHTRIKH", [self](auto r) { runTask(openDrawer(self->route(), r, true)); }, "openDrawer",
       {{"fiscalIp", ip}, {"fiscalPort", port}, {"bluetoothMacAddress", bt}}},
      {"X report SHTRIKH", "SHTRIKH", [self](auto r) { runTask(printXReport(r, &self->channels.channel)); },
       "printXReportStrikh", {{"fiscalIp", ip}, {"fiscalPort", port}}},
      {"X report ATOL", "ATOL", [self](auto r) { runTask(printXReport(r, &self->channels.channel)); }, "printXReport",
       {{"fiscalIp", ip}, {"fiscalPort", port}, {"bluetoothMacAddress", bt}}},
      {"parameters SHTRIKH", "SHTRIKH", [self](auto r) { runTask(printKktParameters(r, &self->channels.channel)); },
       "printKktParameters", {{"fiscalIp", ip}, {"fiscalPort", port}, {"bluetoothMacAddress", bt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the log would still hold the calls of earlier cases, and both the size check
    // and index 0 would be about the wrong call.
    channels.stub().clearCalls();
    c.run(device(Json{{"type", c.type}, {"ipAddress", "127.0.0.9"}, {"port", 5555}, {"bluetoothMacAddress", "AA:BB"}}));
    ASSERT_EQ(channels.stub().calls().size(), 1u);
    EXPECT_EQ(channels.stub().calls()[0].method, QString::fromLatin1(c.method));
    EXPECT_EQ(channels.stub().calls()[0].arguments, EncodableValue(c.arguments));
  }
  // Without a Bluetooth address the transaction leaves the key out; the drawer sends it as null.
  channels.stub().clearCalls();
  runTask(executeFiscalTransaction(7.0, route(), registerOn(Road::channel), true, QStringLiteral("in")));
  runTask(openDrawer(route(), registerOn(Road::channel), true));
  ASSERT_EQ(channels.stub().calls().size(), 2u);
  EXPECT_EQ(channels.stub().calls()[0].arguments,
            EncodableValue(engine::EncodableMap{{"fiscalIp", ip}, {"fiscalPort", port}, {"amount", 7.0}}));
  EXPECT_EQ(channels.stub().calls()[1].arguments,
            EncodableValue(engine::EncodableMap{{"fiscalIp", ip}, {"fiscalPort", port}, {"bluetoothMacAddress", none}}));
}

// The result is validationResult, unless errorString holds a text, which forces 0 even beside a 2.
// A missing or null result and an unreadable reply also give 0. The success field does not raise
// it: success true on its own is still 0.
TEST_F(RoutedOperationsTest, MarkingCodeCheckReadsTheValidationResult) {
  struct Case {
    const char* reply;
    qint64 expected;
  };
  const Case cases[] = {
      {R"({"validationResult":2})", 2},
      {R"({"success":true,"validationResult":0})", 0},
      {R"({"validationResult":2,"errorString":"Код не прошел проверку"})", 0},
      {R"({"validationResult":2,"errorString":null})", 2},
      {R"({"success":true})", 0},
      {R"({"validationResult":null})", 0},
      {"FAIL", 0},
      {R"({"error":"Request timed out"})", 0},
  };
  for (Road road : {Road::relay, Road::channel}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(roadName(road)) + " " + c.reply);
      answerNext(road, RegisterCommand::checkKmCode, "ATOL", c.reply);
      EXPECT_EQ(runTask(checkKmCode(route(), registerOn(road), QStringLiteral("0104"), true)), std::optional(c.expected));
    }
    // Here too a wrong type throws: "2" as a string is neither read as 2 nor turned into 0, while
    // null in the same place gives 0.
    answerNext(road, RegisterCommand::checkKmCode, "ATOL", R"({"validationResult":"2"})");
    EXPECT_THROW(runTask(checkKmCode(route(), registerOn(road), QStringLiteral("0104"), true)), JsonReadError);
  }
  firstRegisters().validationResult = 3;
  EXPECT_EQ(runTask(checkKmCode(route(), registerOn(Road::relay), QStringLiteral("0104"), true)), std::optional(3));
  // The whole body is compared, so it may hold only these two keys. The register is named by its
  // serial here as well, but in the body and not in the query.
  EXPECT_EQ(firstRegisters().commands.back().body, (Json{{"kmCode", "0104"}, {"serialNumber", "ATOL-0001"}}));
  // The host's own answer and a failed call: 0.
  channels.stub().clearScripts();
  EXPECT_EQ(runTask(checkKmCode(route(), registerOn(Road::channel), QStringLiteral("0104"), true)), std::optional(0));
  channels.stub().script(QStringLiteral("checkKmCode"), PrintingChannelStub::error("DOWN"));
  EXPECT_EQ(runTask(checkKmCode(route(), registerOn(Road::channel), QStringLiteral("0104"), true)), std::optional(0));
}

// Both operations return the reply's object as parsed, even when it reports a failure, so the
// caller has to look at success and errorString itself. A reply that is not JSON gives no object
// at all.
TEST_F(RoutedOperationsTest, CashOperationsGiveTheRegistersObject) {
  struct Case {
    const char* reply;
    std::optional<Json> expected;
  };
  const Case cases[] = {
      {R"({"success":true,"cash":120.5})", Json{{"success", true}, {"cash", 120.5}}},
      {R"({"success":false,"errorString":"Смена превысила 24 часа"})",
       Json{{"success", false}, {"errorString", "Смена превысила 24 часа"}}},
      {"FAIL", std::nullopt},
  };
  for (Road road : {Road::relay, Road::channel}) {
    for (const char* direction : {"in", "out"}) {
      const RegisterCommand command =
          QString(direction) == "in" ? RegisterCommand::makeFiscalIncome : RegisterCommand::makeFiscalPayout;
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(roadName(road)) + " " + direction + " " + c.reply);
        answerNext(road, command, "ATOL", c.reply);
        // There are two optionals here: the outer one comes from runTask, the inner one is the
        // operation's own result. For FAIL the outer one is filled and the inner one is empty.
        EXPECT_EQ(runTask(executeFiscalTransaction(10, route(), registerOn(road), true, QString::fromLatin1(direction))),
                  std::make_optional(c.expected));
      }
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(roadName(road)) + " drawer " + c.reply);
      answerNext(road, RegisterCommand::openDrawer, "ATOL", c.reply);
      EXPECT_EQ(runTask(openDrawer(route(), registerOn(road), true)), std::make_optional(c.expected));
    }
  }
  // The stand-in moves the register's cash.
  const std::optional<std::optional<Json>> in =
      runTask(executeFiscalTransaction(250.25, route(), registerOn(Road::relay), true, QStringLiteral("in")));
  // Both layers must be filled before the double dereference below, so the test stops here
  // otherwise.
  ASSERT_TRUE(in && *in);
  EXPECT_EQ((**in)["success"], true);
  EXPECT_EQ(runTask(getCashInDrawer(route(), registerOn(Road::relay), true)), std::make_optional(std::optional(1250.25)));
  runTask(executeFiscalTransaction(50, route(), registerOn(Road::relay), true, QStringLiteral("out")));
  EXPECT_EQ(runTask(getCashInDrawer(route(), registerOn(Road::relay), true)), std::make_optional(std::optional(1200.25)));
  // The host's own answer: its failure object.
  channels.stub().clearScripts();
  // The stub answers with a text; it is parsed so that objects are compared, not spelling.
  const Json windows = parseJson(host::printingStubFailureText().toUtf8());
  EXPECT_EQ(runTask(executeFiscalTransaction(5, route(), registerOn(Road::channel), true, QStringLiteral("in"))),
            std::make_optional(std::optional(windows)));
  EXPECT_EQ(runTask(openDrawer(route(), registerOn(Road::channel), true)), std::make_optional(std::optional(windows)));
  // The same failure object holds no usable amount, so this operation returns an empty value where
  // the two above return the object.
  EXPECT_EQ(runTask(getCashInDrawer(route(), registerOn(Road::channel), true)),
            std::make_optional(std::optional<double>()));
}

// Separates two outcomes. An unreachable box gives an object with a text that can be shown, while
// a missing box, an unknown direction or a failed channel call gives an empty inner optional.
TEST_F(RoutedOperationsTest, CashOperationsWithoutAnAnswer) {
  // An unreachable box: the plain "no connection" text.
  const quint16 closed = closedPort(QHostAddress(QStringLiteral("127.0.0.213")));
  state->setDevices({device(Json{{"type", "TRELLION"}, {"organizationId", "org-1"}, {"ipAddress", "127.0.0.213"},
                                 {"port", closed}})});
  // The wording has to match exactly. The message catalogs find failure texts by their Russian
  // sentence, so a change here has to go together with a change there.
  const Json textB{{"errorString", "Нет связи с Trellion. Проверьте, что он включен и подключен к сети."}};
  EXPECT_EQ(runTask(executeFiscalTransaction(5, route(), registerOn(Road::relay), true, QStringLiteral("out"))),
            std::make_optional(std::optional(textB)));
  EXPECT_EQ(runTask(openDrawer(route(), registerOn(Road::relay), true)), std::make_optional(std::optional(textB)));
  // A number has no room for a text, so here a lost connection looks the same as any other missing
  // amount.
  EXPECT_EQ(runTask(getCashInDrawer(route(), registerOn(Road::relay), true)), std::make_optional(std::optional<double>()));
  // No relay box at all, or another direction: nothing sent, no answer.
  state->setDevices({});
  EXPECT_EQ(runTask(executeFiscalTransaction(5, route(), registerOn(Road::relay), true, QStringLiteral("in"))),
            std::make_optional(std::optional<Json>()));
  state->setDevices({relayBoxRow(firstBox, "org-1", "127.0.0.211")});
  // The box is reachable again, so only the direction word stops this request. On the channel road
  // the same word still produces a call, with an empty method name.
  EXPECT_EQ(runTask(executeFiscalTransaction(5, route(), registerOn(Road::relay), true, QStringLiteral("sideways"))),
            std::make_optional(std::optional<Json>()));
  // The earlier relay calls of this test went to the closed port, so an empty log here means that
  // the last two sent nothing.
  EXPECT_TRUE(firstBox.http().requests().isEmpty());
  // A failed channel call.
  channels.stub().script(QStringLiteral("makeFiscalIncome"), PrintingChannelStub::error("DOWN"));
  channels.stub().script(QStringLiteral("openDrawer"), PrintingChannelStub::error("DOWN"));
  EXPECT_EQ(runTask(executeFiscalTransaction(5, route(), registerOn(Road::channel), true, QStringLiteral("in"))),
            std::make_optional(std::optional<Json>()));
  EXPECT_EQ(runTask(openDrawer(route(), registerOn(Road::channel), true)), std::make_optional(std::optional<Json>()));
}

// An amount needs an object with a numeric cash and no error text. Whole numbers are accepted,
// 1500 giving 1500.0. The string "1500" gives no amount rather than an exception, unlike a string
// in validationResult.
TEST_F(RoutedOperationsTest, CashInDrawerIsARealNumberOrNone) {
  struct Case {
    const char* reply;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {R"({"success":true,"cash":1500})", 1500.0},
      {R"({"cash":12.75})", 12.75},
      {R"({"cash":"1500"})", std::nullopt},
      {R"({"cash":1500,"errorString":"Ошибка ФН"})", std::nullopt},
      {R"({"cash":null})", std::nullopt},
      {R"({"success":true})", std::nullopt},
      {"FAIL", std::nullopt},
      {"[1500]", std::nullopt},
  };
  for (Road road : {Road::relay, Road::channel}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(roadName(road)) + " " + c.reply);
      answerNext(road, RegisterCommand::getCashInDrawer, "ATOL", c.reply);
      EXPECT_EQ(runTask(getCashInDrawer(route(), registerOn(road), true)), std::make_optional(c.expected));
    }
  }
  channels.stub().script(QStringLiteral("getCashInDrawer"), PrintingChannelStub::error("DOWN"));
  EXPECT_EQ(runTask(getCashInDrawer(route(), registerOn(Road::channel), true)), std::make_optional(std::optional<double>()));
}

// Without a register the switch decides: on, the caller gets a failure or no amount; off, it gets
// success and 0.0. The marking code check returns 1 and the paper check true in either case.
TEST_F(RoutedOperationsTest, NoSuccessWhenNothingWasDone) {
  for (bool fiscalization : {true, false}) {
    SCOPED_TRACE(fiscalization ? "switch on" : "switch off");
    const Json expected = fiscalization ? noRegister : Json{{"success", true}};
    EXPECT_EQ(runTask(executeFiscalTransaction(5, route(), nullptr, fiscalization, QStringLiteral("in"))),
              std::make_optional(std::optional(expected)));
    EXPECT_EQ(runTask(openDrawer(route(), nullptr, fiscalization)), std::make_optional(std::optional(expected)));
    // An empty value and 0.0 must stay distinct: the first says that no amount could be read, the
    // second is the fixed answer with the switch off.
    EXPECT_EQ(runTask(getCashInDrawer(route(), nullptr, fiscalization)),
              std::make_optional(fiscalization ? std::optional<double>() : std::optional(0.0)));
    // The issuers of these two rely on their "go ahead" answers.
    EXPECT_EQ(runTask(checkKmCode(route(), nullptr, QStringLiteral("0104"), fiscalization)), std::optional(1));
    EXPECT_EQ(runTask(checkIfFiscalPrinterHasPaperAndIsClosed(route(), nullptr)), std::optional(true));
  }
  // The switch off keeps a present register out of it too.
  for (Road road : {Road::relay, Road::channel}) {
    // These registers can be reached on their roads, so it is only the false argument that keeps
    // the calls from going out.
    EXPECT_EQ(runTask(executeFiscalTransaction(5, route(), registerOn(road), false, QStringLiteral("in"))),
              std::make_optional(std::optional(Json{{"success", true}})));
    EXPECT_EQ(runTask(openDrawer(route(), registerOn(road), false)),
              std::make_optional(std::optional(Json{{"success", true}})));
    EXPECT_EQ(runTask(getCashInDrawer(route(), registerOn(road), false)), std::make_optional(std::optional(0.0)));
    EXPECT_EQ(runTask(checkKmCode(route(), registerOn(road), QStringLiteral("0104"), false)), std::optional(1));
  }
  // No log is cleared in this test, so this covers every call above, with and without a register.
  EXPECT_TRUE(nothingSent());
}

// Two kinds of time meet here. The wait limits follow the fake clock, which moves only by
// advanceMs, while the stub's delay of 300 ms passes in real time. That is how a limit of several
// seconds can run out before the reply comes.
TEST_F(RoutedOperationsTest, TheWaitLimitEndsTheWaitNotTheCall) {
  struct Case {
    const char* method;
    qint64 waitMs;
  };
  // The register answers "no paper" / "code 2", but only after the wait has ended.
  channels.stub().script(QStringLiteral("doesPrinterHavePaperAndIsClosed"),
                         PrintingChannelStub::reply(EncodableValue(R"({"success":false})"), 300));
  channels.stub().script(QStringLiteral("checkKmCode"),
                         PrintingChannelStub::reply(EncodableValue(R"({"validationResult":2})"), 300));
  {
    Running<bool> paper(checkIfFiscalPrinterHasPaperAndIsClosed(route(), registerOn(Road::channel)));
    // The clock may move only after the call has reached the stub; stepping earlier could pass
    // before the limit has started to run.
    ASSERT_TRUE(waitUntil([this] { return channels.stub().calls().size() == 1; }));
    zelmora::testing::awaitCallsBeforeFakeStep();
    // 4999 ms must leave the call waiting and one more must end it, which fixes the channel's
    // paper limit at 5000 ms.
    clock.advanceMs(4999);
    // Gives the event loop real time to deliver a timer that fired too early, yet stays far below
    // the 300 ms after which the scripted reply would arrive.
    zelmora::testing::pumpEvents(std::chrono::milliseconds(20));
    EXPECT_FALSE(paper.done());
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(1);
    // The scripted reply says false, so true can only come from the limit.
    EXPECT_EQ(paper.finish(), std::optional(true));
  }
  {
    Running<qint64> km(checkKmCode(route(), registerOn(Road::channel), QStringLiteral("0104"), true));
    // The count is 2 because the paper call is still in the log.
    ASSERT_TRUE(waitUntil([this] { return channels.stub().calls().size() == 2; }));
    zelmora::testing::awaitCallsBeforeFakeStep();
    // The marking code check waits longer than the paper check: 9999 ms is still within its limit,
    // 10000 ms is not.
    clock.advanceMs(9999);
    zelmora::testing::pumpEvents(std::chrono::milliseconds(20));
    EXPECT_FALSE(km.done());
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(1);
    // Running out of time gives 0, as a failed call does, although the late reply carries a 2.
    EXPECT_EQ(km.finish(), std::optional<qint64>(0));
  }
  // The late answers still arrive and are dropped; a fresh call gets its own.
  zelmora::testing::pumpEvents(std::chrono::milliseconds(400));
  channels.stub().script(QStringLiteral("checkKmCode"), PrintingChannelStub::reply(EncodableValue(R"({"validationResult":2})")));
  EXPECT_EQ(runTask(checkKmCode(route(), registerOn(Road::channel), QStringLiteral("0104"), true)), std::optional(2));
  // A relay box that does not answer within its 10 s: the paper counts as there.
  HttpAnswer silent;
  // The request stays open for good, so nothing but the step of the fake clock can end the wait.
  silent.neverAnswer = true;
  firstBox.http().queue("GET", QStringLiteral("/doesPrinterHavePaperAndIsClosed"), silent);
  Running<bool> relayPaper(checkIfFiscalPrinterHasPaperAndIsClosed(route(), registerOn(Road::relay)));
  ASSERT_TRUE(waitUntil([this] { return !firstBox.http().requests().isEmpty(); }));
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(10000);
  EXPECT_EQ(relayPaper.finish(), std::optional(true));
}

// The two reports take the channel itself and no route, so they have no relay road. The reply text
// is handed back unparsed: FAIL is an ordinary value here, while a failed call leaves the inner
// optional empty.
TEST_F(RoutedOperationsTest, RegisterReportsComeBackAsTheChannelGaveThem) {
  channels.stub().script(QStringLiteral("printXReport"), PrintingChannelStub::reply(EncodableValue("FAIL")));
  EXPECT_EQ(runTask(printXReport(registerOn(Road::channel), &channels.channel)),
            std::make_optional(std::optional<QString>(QStringLiteral("FAIL"))));
  channels.stub().script(QStringLiteral("printKktParameters"), PrintingChannelStub::reply(EncodableValue("{\"success\":true}")));
  EXPECT_EQ(runTask(printKktParameters(registerOn(Road::channel, "SHTRIKH"), &channels.channel)),
            std::make_optional(std::optional<QString>(QStringLiteral("{\"success\":true}"))));
  channels.stub().script(QStringLiteral("printXReportStrikh"), PrintingChannelStub::error("DOWN"));
  EXPECT_EQ(runTask(printXReport(registerOn(Road::channel, "SHTRIKH"), &channels.channel)),
            std::make_optional(std::optional<QString>()));
  channels.stub().clearCalls();
  // An unsupported type gives the same empty result as a failed call; the empty log below is what
  // tells them apart.
  EXPECT_EQ(runTask(printXReport(registerOn(Road::channel, "KIOSK"), &channels.channel)),
            std::make_optional(std::optional<QString>()));
  EXPECT_TRUE(channels.stub().calls().empty());
}

}  // namespace
}  // namespace zelmora::fiscal_registers::testing
