// One road per command: the relay box of the register's organization (one
// box, never several) or the printing channel.

#include "register_fixture.h"

#include "services/cloud/http_types.h"

namespace zelmora::fiscal_registers::testing {
namespace {

using host::PrintingChannelStub;
using standin::HttpAnswer;
using zelmora::testing::runTask;

// The tests start from the two boxes that SetUp lists, firstBox for org-1 and secondBox for org-2.
// They check both where a command went and where it did not go, so a command sent down two roads
// fails even when its reply is right.
class RegisterRouterTest : public RegisterFixture {
 protected:
  // The register and the route are taken by value, so the coroutine frame owns them while the task
  // is suspended. The receipt is a member and lives as long as the fixture.
  QCoro::Task<RegisterReply> sendCheck(std::shared_ptr<sales::PrinterDevice> reg, RegisterRoute r) {
    return sendRegisterCommand(RegisterCommand::printFiscalCheck, std::move(reg), receipt, std::move(r));
  }
  // Covers both boxes and the channel. The lists it reads are cumulative, so it holds only while
  // nothing has gone out since the test began or since the lists were last cleared.
  bool nothingSent() {
    return firstBox.http().requests().isEmpty() && secondBox.http().requests().isEmpty() &&
           channels.stub().calls().empty();
  }
  const Json receipt{{"serialNumber", "ATOL-0001"}, {"checkTechnicalName", "CHECK-1"}, {"total", 250.75}};
};

TEST_F(RegisterRouterTest, AReceiptOfTheFirstOrganizationIsOnePostToItsBoxOnlyAndItsReplyUnchanged) {
  const QByteArray answer = QByteArray(R"({"success": true,  "fiscalDocumentNumber": 41, "errorString": null})");
  firstBox.http().queue("POST", QStringLiteral("/printFiscalCheck"), HttpAnswer::json(answer));
  // Two optionals are nested here: the outer one comes from runTask, the inner one is the reply
  // itself. Both must be checked before the double dereference further down.
  const std::optional<RegisterReply> reply = runTask(sendCheck(relayAtol(), route()));

  // An ASSERT rather than an EXPECT, because the next line takes the first element and an empty
  // list has none.
  ASSERT_EQ(firstBox.http().requests().size(), 1);
  const standin::HttpRequest& r = firstBox.http().requests().first();
  EXPECT_EQ(r.method, QByteArray("POST"));
  // The full address is put together again from the Host header, the path and the still encoded
  // query, so the host and port the client meant are compared along with the path.
  EXPECT_EQ(QString(QStringLiteral("http://") + QString::fromLatin1(r.header("Host")) + r.url.path() + u'?' +
                    r.url.query(QUrl::FullyEncoded))
                .toStdString(),
            QStringLiteral("http://127.0.0.211:%1/printFiscalCheck?deviceType=ATOL").arg(firstBox.port()).toStdString());
  EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
  EXPECT_EQ(r.body, jsonBytes(receipt));
  EXPECT_FALSE(r.hasHeader("Authorization"));
  EXPECT_TRUE(secondBox.http().requests().isEmpty());
  // The HTTP list shows what reached the box, this one what reached its registers; both must stay
  // empty for the box of the other organization.
  EXPECT_TRUE(secondRegisters().commands.empty());
  EXPECT_TRUE(channels.stub().calls().empty());
  ASSERT_TRUE(reply && *reply);
  EXPECT_EQ(**reply, QString::fromUtf8(answer));
}

TEST_F(RegisterRouterTest, TheStandInNumbersEachReceiptSoOneReceiptIsOneDocument) {
  const std::optional<RegisterReply> first = runTask(sendCheck(relayAtol(), route()));
  const std::optional<RegisterReply> second = runTask(sendCheck(relayAtol(), route()));
  ASSERT_TRUE(first && *first && second && *second);
  EXPECT_EQ(parseJson((*first)->toUtf8()), (Json{{"success", true}, {"fiscalDocumentNumber", 1}}));
  EXPECT_EQ(parseJson((*second)->toUtf8()), (Json{{"success", true}, {"fiscalDocumentNumber", 2}}));
  ASSERT_EQ(firstRegisters().commandsTo(QStringLiteral("/printFiscalCheck")).size(), 2u);
  EXPECT_EQ(firstRegisters().commands[0].deviceType, QStringLiteral("ATOL"));
  EXPECT_EQ(firstRegisters().commands[0].body, receipt);
}

TEST_F(RegisterRouterTest, ARefusedConnectionGivesTextAAndNoOtherBoxIsAsked) {
  // org-1 has two boxes: the first refuses, the second would answer.
  const quint16 closed = closedPort(QHostAddress(QStringLiteral("127.0.0.213")));
  ASSERT_NE(closed, 0);
  // This list replaces the one from SetUp. The refusing row comes first, so it is the one picked,
  // and the second row of the same organization is there only to catch a fallback.
  state->setDevices({device(Json{{"type", "TRELLION"}, {"organizationId", "org-1"}, {"ipAddress", "127.0.0.213"},
                                 {"port", closed}}),
                     relayBoxRow(secondBox, "org-1", "127.0.0.212")});
  const std::optional<RegisterReply> reply = runTask(sendCheck(relayAtol(), route()));
  ASSERT_TRUE(reply && *reply);
  // A refused connection still produces a reply: a JSON object whose errorString holds the message
  // for a check. The issuer therefore sees a filled reply, not an empty one.
  EXPECT_EQ(**reply, QStringLiteral("{\"errorString\":\"Нет связи с Trellion. Проверьте, что он включен и подключен к "
                                    "сети. Можно продолжить работу и допечатать чеки позже.\"}"));
  EXPECT_TRUE(secondBox.http().requests().isEmpty());
}

TEST_F(RegisterRouterTest, OnlyTheFirstBoxOfTheOrganizationTakesTheCommand) {
  // The boxes trade places: secondBox now stands under org-1 and ahead of firstBox. Position in
  // the device list decides, so the command must go to secondBox although both rows match.
  state->setDevices({relayBoxRow(secondBox, "org-1", "127.0.0.212"), relayBoxRow(firstBox, "org-1", "127.0.0.211")});
  secondRegisters().add(QStringLiteral("ATOL-0001"), QStringLiteral("ATOL"));
  const std::optional<RegisterReply> reply = runTask(sendCheck(relayAtol(), route()));
  ASSERT_TRUE(reply && *reply);
  EXPECT_EQ(secondBox.http().requests().size(), 1);
  EXPECT_TRUE(firstBox.http().requests().isEmpty());
}

TEST_F(RegisterRouterTest, ARegisterWithoutOrganizationUsesTheTerminalsBox) {
  // The registers below name no organization of their own, so org-2 from the terminal's settings
  // has to lead them to secondBox.
  setTerminalOrganization(QStringLiteral("org-2"));
  const std::optional<RegisterReply> reply = runTask(sendCheck(relayAtol(""), route()));
  ASSERT_TRUE(reply && *reply);
  EXPECT_EQ(secondBox.http().requests().size(), 1);
  EXPECT_TRUE(firstBox.http().requests().isEmpty());
  // An empty organizationId and a missing one must behave alike. The first send used the empty
  // string, this one leaves the key out; the request list is not cleared in between, so the
  // expected count rises to 2.
  const std::optional<RegisterReply> again =
      runTask(sendCheck(device(Json{{"type", "ATOL"}, {"macAddress", "ATOL-0001"}}), route()));
  ASSERT_TRUE(again && *again);
  EXPECT_EQ(secondBox.http().requests().size(), 2);
}

TEST_F(RegisterRouterTest, WithoutARelayBoxNothingIsSentAndThereIsNoReply) {
  struct Case {
    const char* name;
    std::shared_ptr<sales::PrinterDevice> reg;
  };
  // The first register names an organization that no listed box belongs to; it must not borrow the
  // box of org-1 or org-2. The second has nothing to look a box up by, as no terminal organization
  // is set in this test.
  const Case cases[] = {
      {"organization without a box", relayAtol("org-3")},
      {"no organization and no terminal organization", device(Json{{"type", "ATOL"}, {"macAddress", "ATOL-0001"}})},
  };
  for (const Case& c : cases) {
    const std::optional<RegisterReply> reply = runTask(sendCheck(c.reg, route()));
    // The task itself must end, hence the outer value, while the reply inside it stays empty. No
    // error text is made up when there was no box to try.
    ASSERT_TRUE(reply.has_value()) << c.name;
    EXPECT_FALSE(reply->has_value()) << c.name;
    EXPECT_TRUE(nothingSent()) << c.name;
  }
  // With no devices left, even the org-1 register that normally reaches firstBox has nowhere to
  // go.
  state->setDevices({});
  const std::optional<RegisterReply> reply = runTask(sendCheck(relayAtol(), route()));
  EXPECT_FALSE(reply && *reply);
  EXPECT_TRUE(nothingSent());
}

TEST_F(RegisterRouterTest, AnIssuerThatChoseItsBoxGetsThatOneAlone) {
  secondRegisters().add(QStringLiteral("ATOL-0009"), QStringLiteral("ATOL"));
  // The box is passed where the fixture's route() passes nullptr. The register sent below belongs
  // to org-1, whose box by lookup would be firstBox, so the request arriving at secondBox proves
  // that the chosen box overrides the lookup.
  const RegisterRoute chosen = registerRouteOf(*state, relayBoxRow(secondBox, "org-2", "127.0.0.212"), &channels.channel);
  const std::optional<RegisterReply> reply = runTask(sendCheck(relayAtol(), chosen));
  ASSERT_TRUE(reply && *reply);
  EXPECT_EQ(secondBox.http().requests().size(), 1);
  EXPECT_TRUE(firstBox.http().requests().isEmpty());
}

TEST_F(RegisterRouterTest, AnyAddressEvenAnEmptyOneSendsTheCommandOnTheChannel) {
  struct Case {
    const char* name;
    Json row;
    RegisterCommand command;
    const char* method;  // "" : no call
    engine::EncodableMap arguments;
  };
  using engine::EncodableValue;
  const Case cases[] = {
      {"empty ipAddress", Json{{"type", "ATOL"}, {"ipAddress", ""}, {"macAddress", "ATOL-0001"}},
       RegisterCommand::printFiscalCheck, "printFiscalCheck",
       {{"fiscalIp", ""}, {"fiscalPort", EncodableValue()}, {"total", 12.5}}},
      {"empty Bluetooth address", Json{{"type", "SHTRIKH"}, {"bluetoothMacAddress", ""}},
       RegisterCommand::printFiscalCheck, "printFiscalCheckStrikh",
       {{"fiscalIp", EncodableValue()}, {"fiscalPort", EncodableValue()}, {"bluetoothMacAddress", ""}, {"total", 12.5}}},
      {"network SHTRIKH", Json{{"type", "SHTRIKH"}, {"ipAddress", "127.0.0.9"}, {"port", 7778}},
       RegisterCommand::closeShift, "closeShiftStrikh",
       {{"fiscalIp", "127.0.0.9"}, {"fiscalPort", 7778}, {"total", 12.5}}},
      {"drawer of a SHTRIKH", Json{{"type", "SHTRIKH"}, {"ipAddress", "127.0.0.9"}, {"port", 7778}},
       RegisterCommand::openDrawer, "openDrawer", {{"fiscalIp", "127.0.0.9"}, {"fiscalPort", 7778}, {"total", 12.5}}},
      {"parameters of a SHTRIKH", Json{{"type", "SHTRIKH"}, {"ipAddress", "127.0.0.9"}, {"port", 7778}},
       RegisterCommand::printKktParameters, "printKktParameters",
       {{"fiscalIp", "127.0.0.9"}, {"fiscalPort", 7778}, {"total", 12.5}}},
      {"Bluetooth ATOL", Json{{"type", "ATOL"}, {"bluetoothMacAddress", "00:11:22:33:44:55"}},
       RegisterCommand::printXReport, "printXReport",
       {{"fiscalIp", EncodableValue()}, {"fiscalPort", EncodableValue()}, {"bluetoothMacAddress", "00:11:22:33:44:55"},
        {"total", 12.5}}},
      {"a printer is no register", Json{{"type", "POS_PRINTER"}, {"ipAddress", "127.0.0.9"}},
       RegisterCommand::printFiscalCheck, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row expects exactly one call, so the calls of the row before must go first.
    channels.stub().clearCalls();
    const std::optional<RegisterReply> reply =
        runTask(sendRegisterCommand(c.command, device(c.row), Json{{"total", 12.5}}, route()));
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(firstBox.http().requests().isEmpty());
    // Tests the first character of the method name, so the empty string marks the row where
    // neither road may be used.
    if (!*c.method) {
      EXPECT_FALSE(reply->has_value());
      EXPECT_TRUE(channels.stub().calls().empty());
      continue;
    }
    ASSERT_EQ(channels.stub().calls().size(), 1u);
    EXPECT_EQ(channels.stub().calls()[0].method, QString::fromLatin1(c.method));
    // The whole map is compared, so an extra or missing key fails just as a wrong value does.
    EXPECT_EQ(channels.stub().calls()[0].arguments, EncodableValue(c.arguments));
    // The host's own answer, as it came.
    EXPECT_EQ(reply->value_or(QString()), host::printingStubFailureText());
  }
}

TEST_F(RegisterRouterTest, AFailedChannelCallReachesTheIssuer) {
  // An error from the host side must come out as an exception and not be turned into an empty
  // reply or an error text.
  channels.stub().script(QStringLiteral("printFiscalCheck"), PrintingChannelStub::error("UNAVAILABLE"));
  EXPECT_THROW(runTask(sendCheck(device(Json{{"type", "ATOL"}, {"ipAddress", "127.0.0.9"}}), route())),
               PrintingChannelError);
  // FAIL is an ordinary answer as far as the channel is concerned: it is not JSON, yet it is
  // handed on untouched and raises nothing.
  channels.stub().script(QStringLiteral("printFiscalCheck"), PrintingChannelStub::reply(engine::EncodableValue("FAIL")));
  const std::optional<RegisterReply> fail =
      runTask(sendCheck(device(Json{{"type", "ATOL"}, {"ipAddress", "127.0.0.9"}}), route()));
  // value_or folds the two optionals into one, so an unfinished task and an empty reply would both
  // compare unequal to FAIL.
  EXPECT_EQ(fail.value_or(std::nullopt), std::optional<QString>(QStringLiteral("FAIL")));
}

TEST_F(RegisterRouterTest, ACorrectionWhoseBoxCannotBeReachedRaises) {
  const quint16 closed = closedPort(QHostAddress(QStringLiteral("127.0.0.213")));
  state->setDevices({device(Json{{"type", "TRELLION"}, {"organizationId", "org-1"}, {"ipAddress", "127.0.0.213"},
                                 {"port", closed}})});
  // For the same unreachable box a check gives an error text, but a correction throws, and the
  // router has to let that exception through to its caller.
  EXPECT_THROW(runTask(sendRegisterCommand(RegisterCommand::printFiscalCorrection, relayAtol(), receipt, route())),
               cloud::ClientException);
}

}  // namespace
}  // namespace zelmora::fiscal_registers::testing
