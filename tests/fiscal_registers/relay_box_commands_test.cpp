// The relay box's side of the register commands: the requests on the wire,
// the deadlines, and what an unreachable, slow or garbled box gives.

#include "register_fixture.h"

#include "services/cloud/http_types.h"
#include "services/cloud/local_http.h"
#include "services/fiscal_registers/relay_box_commands.h"
#include "support/fake_clock_drive.h"
#include "utils/debug_log.h"
#include "utils/loopback_only.h"

#include <QTcpSocket>

namespace zelmora::fiscal_registers::testing {
namespace {

using standin::HttpAnswer;
using zelmora::testing::runTask;

// Expected for the check, the precheck, the kitchen check and the kitchen notification. Beyond the
// lost connection it tells the user that work can go on and receipts can be printed later.
const QString textA = QStringLiteral(
    "Нет связи с Trellion. Проверьте, что он включен и подключен к сети. Можно продолжить работу и допечатать чеки "
    "позже.");
// The shorter message, for operations that cannot simply be caught up on later: shifts, cash
// moves, the X report, the test check, the drawer and the parameters.
const QString textB = QStringLiteral("Нет связи с Trellion. Проверьте, что он включен и подключен к сети.");
// Used for the discount report alone; it asks the user to look at the paper before printing the
// report again.
const QString textC = QStringLiteral(
    "Нет связи с Trellion. Проверьте, что он включен и подключен к сети. Проверьте бумагу перед повторной печатью "
    "отчета.");

// The tests here call sendRelayCommand directly, without the router, so address, port and serial
// are given by hand and can be absent or invalid.
class RelayBoxCommandsTest : public RegisterFixture {
 protected:
  // One operation of the table, sent to `port` on `address`.
  QCoro::Task<RegisterReply> send(RegisterCommand command, quint16 port, const char* address = "127.0.0.211",
                                  std::optional<QString> serial = QStringLiteral("ATOL-0001")) {
    // One body serves all the operations: amount is there for the cash moves and kmCode for the
    // code check, so a loop over the commands needs no body of its own per command.
    return sendRelayCommand(command, QStringLiteral("ATOL"), qint64(port), QString::fromLatin1(address),
                            std::move(serial), Json{{"serialNumber", "ATOL-0001"}, {"amount", 10.0}, {"kmCode", "0104"}});
  }
};

TEST_F(RelayBoxCommandsTest, EveryOperationGoesToItsPathWithItsQueryAndTheJsonHeader) {
  struct Case {
    RegisterCommand command;
    const char* name;
    const char* method;
    const char* path;
    const char* query;  // with serial "A B/1"
  };
  // Most POST operations put only deviceType in the query, while most GET ones add serialNumber.
  // The exceptions are why the table is spelled out: connectRegistratorAndGetInformation has no
  // serial, openDrawer is a POST with a serial and no deviceType, and printKktParameters leaves
  // deviceType out too. The path can also differ from the command, as printFiscalTestCheck goes to
  // /printTestCheck. In the serial the space becomes + and the slash %2F, so "A B/1" travels as
  // A+B%2F1.
  const Case cases[] = {
      {RegisterCommand::printFiscalCheck, "printFiscalCheckUSB", "POST", "/printFiscalCheck", "deviceType=ATOL"},
      {RegisterCommand::printFiscalReturn, "printFiscalReturnUSB", "POST", "/printFiscalReturn", "deviceType=ATOL"},
      {RegisterCommand::printFiscalCorrection, "printFiscalCorrectionUSB", "POST", "/printFiscalCorrection",
       "deviceType=ATOL"},
      {RegisterCommand::printPrecheck, "printPrecheckUSB", "POST", "/printPrecheck", "deviceType=ATOL"},
      {RegisterCommand::printKitchenCheck, "printKitchenCheckUSB", "POST", "/printKitchenCheck", "deviceType=ATOL"},
      {RegisterCommand::printKitchenNotification, "printKitchenNotificationUSB", "POST", "/printKitchenNotification",
       "deviceType=ATOL"},
      {RegisterCommand::openShift, "openShiftUSB", "POST", "/openShift", "deviceType=ATOL"},
      {RegisterCommand::closeShift, "closeShiftUSB", "POST", "/closeShift", "deviceType=ATOL"},
      {RegisterCommand::printDiscountReport, "printDiscountReportUSB", "POST", "/printDiscountReport",
       "deviceType=ATOL"},
      {RegisterCommand::makeFiscalIncome, "makeFiscalIncomeUSB", "POST", "/makeFiscalIncome", "deviceType=ATOL"},
      {RegisterCommand::makeFiscalPayout, "makeFiscalPayoutUSB", "POST", "/makeFiscalPayout", "deviceType=ATOL"},
      {RegisterCommand::checkKmCode, "checkKmCodeUSB", "POST", "/checkKmCode", "deviceType=ATOL"},
      {RegisterCommand::doesPrinterHavePaperAndIsClosed, "checkIfFiscalPrinterHasPaperAndIsClosedUSB", "GET",
       "/doesPrinterHavePaperAndIsClosed", "deviceType=ATOL&serialNumber=A+B%2F1"},
      {RegisterCommand::getCashInDrawer, "getCashInDrawerUSB", "GET", "/getCashInDrawer",
       "deviceType=ATOL&serialNumber=A+B%2F1"},
      {RegisterCommand::printXReport, "printXReportUsb", "GET", "/printXReport", "deviceType=ATOL&serialNumber=A+B%2F1"},
      {RegisterCommand::printFiscalTestCheck, "printFiscalTestCheckUSB", "GET", "/printTestCheck",
       "deviceType=ATOL&serialNumber=A+B%2F1"},
      {RegisterCommand::connectRegistratorAndGetInformation, "connectRegistratorAndGetInformationUSB", "GET",
       "/connectRegistratorAndGetInformation", "deviceType=ATOL"},
      {RegisterCommand::openDrawer, "openDrawerUSB", "POST", "/openDrawer", "serialNumber=A+B%2F1"},
      {RegisterCommand::printKktParameters, "printKktParametersUSB", "GET", "/printKktParameters",
       "serialNumber=A+B%2F1"},
  };
  // Ties the table to the number of commands: when that count grows, this stops compiling until a
  // row is added.
  static_assert(std::size(cases) == registerCommandCount);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares the characters; a plain equality on two char pointers would compare addresses.
    EXPECT_STREQ(relayOperation(c.command).name, c.name);
    firstBox.http().clearRequests();
    runTask(send(c.command, firstBox.port(), "127.0.0.211", QStringLiteral("A B/1")));
    ASSERT_EQ(firstBox.http().requests().size(), 1);
    const standin::HttpRequest& r = firstBox.http().requests().first();
    EXPECT_EQ(r.method, QByteArray(c.method));
    EXPECT_EQ(r.path, QString::fromLatin1(c.path));
    // FullyEncoded keeps the percent escapes as they were sent; a decoded query would hide a
    // missing one.
    EXPECT_EQ(r.url.query(QUrl::FullyEncoded), QString::fromLatin1(c.query));
    EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
    EXPECT_FALSE(r.hasHeader("Authorization"));
  }
}

TEST_F(RelayBoxCommandsTest, AnAbsentOrEmptyQueryValueIsTheBareName) {
  struct Case {
    std::optional<QString> deviceType;
    std::optional<QString> serial;
    const char* query;
  };
  // Absent and empty values look the same on the wire: the name stands alone, without an equals
  // sign, and is not dropped. In the last row & and = must become %26 and %3D, or the serial would
  // split into a second parameter, and the Cyrillic letter goes out as its two UTF-8 bytes,
  // %D0%96.
  const Case cases[] = {
      {QStringLiteral("ATOL"), std::nullopt, "deviceType=ATOL&serialNumber"},
      {QStringLiteral("ATOL"), QString(), "deviceType=ATOL&serialNumber"},
      {QString(), QStringLiteral("X1"), "deviceType&serialNumber=X1"},
      {QStringLiteral("SHTRIKH"), QStringLiteral("Ж-1&2=3"), "deviceType=SHTRIKH&serialNumber=%D0%96-1%262%3D3"},
  };
  for (const Case& c : cases) {
    firstBox.http().clearRequests();
    // This operation has both deviceType and serialNumber in its query, so one command can show
    // either of them missing.
    runTask(sendRelayCommand(RegisterCommand::printFiscalTestCheck, c.deviceType, qint64(firstBox.port()),
                             QStringLiteral("127.0.0.211"), c.serial, Json()));
    ASSERT_EQ(firstBox.http().requests().size(), 1) << c.query;
    EXPECT_EQ(firstBox.http().requests().first().url.query(QUrl::FullyEncoded), QString::fromLatin1(c.query));
  }
  // Only builds the address and sends nothing, so a host outside loopback can be used here.
  EXPECT_EQ(relayCommandUrl(RegisterCommand::printFiscalTestCheck, QStringLiteral("ATOL"), 5001,
                            QStringLiteral("192.168.1.50"), std::nullopt),
            QStringLiteral("http://192.168.1.50:5001/printTestCheck?deviceType=ATOL&serialNumber"));
}

TEST_F(RelayBoxCommandsTest, BodiesAreTheIssuersObjectOrTheOperationsOwn) {
  const Json receipt{{"serialNumber", "ATOL-0001"}, {"total", 150.5}, {"items", Json::array({"a", 1})}};
  const qint64 port = firstBox.port();
  const QString box = QStringLiteral("127.0.0.211");
  const QString atol = QStringLiteral("ATOL");
  // Each runTask ends before the next begins, so the requests below are indexed in the order of
  // these calls.
  runTask(sendRelayCommand(RegisterCommand::printFiscalCheck, atol, port, box, std::nullopt, receipt));
  runTask(sendRelayCommand(RegisterCommand::makeFiscalPayout, atol, port, box, std::nullopt, Json{{"amount", 150.5}}));
  runTask(sendRelayCommand(RegisterCommand::makeFiscalIncome, QStringLiteral("SHTRIKH"), port, box,
                           QStringLiteral("SHT-0002"), Json{{"amount", 20.0}}));
  // The code holds the control character U+001D, which JSON allows only in escaped form. Parsing
  // the body back must give the same character between 0104600 and 91.
  runTask(sendRelayCommand(RegisterCommand::checkKmCode, atol, port, box, QStringLiteral("ATOL-0001"),
                           Json{{"kmCode", "0104600\u001d91"}}));
  runTask(sendRelayCommand(RegisterCommand::openDrawer, std::nullopt, port, box, QStringLiteral("ATOL-0001"), Json()));
  runTask(sendRelayCommand(RegisterCommand::getCashInDrawer, atol, port, box, QStringLiteral("ATOL-0001"), Json()));
  const auto& requests = firstBox.http().requests();
  // Guards the six index accesses that follow.
  ASSERT_EQ(requests.size(), 6);
  EXPECT_EQ(Json::parse(requests[0].body.toStdString()), receipt);
  // The issuer's amount is renamed to payoutAmount, and a missing serial is written as null rather
  // than left out. The bytes are compared so that both this null and the key order are fixed;
  // income does the same with incomeAmount.
  EXPECT_EQ(requests[1].body, QByteArray(R"({"payoutAmount":150.5,"serialNumber":null})"));
  EXPECT_EQ(Json::parse(requests[2].body.toStdString()), (Json{{"incomeAmount", 20.0}, {"serialNumber", "SHT-0002"}}));
  EXPECT_EQ(Json::parse(requests[3].body.toStdString()),
            (Json{{"kmCode", "0104600\u001d91"}, {"serialNumber", "ATOL-0001"}}));
  // openDrawer takes its serial in the query, yet as a POST it still carries an empty JSON object.
  // The GET after it has no body at all.
  EXPECT_EQ(requests[4].body, QByteArray("{}"));
  EXPECT_TRUE(requests[5].body.isEmpty());
  // The box moved the cash: 1000 + 20 on the SHTRIKH register is not ATOL's.
  EXPECT_DOUBLE_EQ(firstRegisters().find(QStringLiteral("SHT-0002"))->cash, 70.0);
}

TEST_F(RelayBoxCommandsTest, AnUnreachableBoxGivesTheOperationsFailureOutcome) {
  const quint16 closed = closedPort(QHostAddress(QStringLiteral("127.0.0.213")));
  // Port 0 would mean that there is no closed port to be refused on, and the table below would
  // then prove nothing.
  ASSERT_NE(closed, 0);
  struct Case {
    RegisterCommand command;
    std::optional<QString> text;  // none: no reply
    bool raised = false;
  };
  // Three outcomes exist when no connection is made: an error text, an empty reply, or an
  // exception for the correction alone. The return is easy to get wrong, since unlike the check it
  // gives no text. The code check, the paper and cash queries and the register information also
  // stay empty.
  const Case cases[] = {
      {RegisterCommand::printFiscalCheck, textA},
      {RegisterCommand::printFiscalReturn, std::nullopt},
      {RegisterCommand::printFiscalCorrection, std::nullopt, true},
      {RegisterCommand::printPrecheck, textA},
      {RegisterCommand::printKitchenCheck, textA},
      {RegisterCommand::printKitchenNotification, textA},
      {RegisterCommand::openShift, textB},
      {RegisterCommand::closeShift, textB},
      {RegisterCommand::printDiscountReport, textC},
      {RegisterCommand::makeFiscalIncome, textB},
      {RegisterCommand::makeFiscalPayout, textB},
      {RegisterCommand::checkKmCode, std::nullopt},
      {RegisterCommand::doesPrinterHavePaperAndIsClosed, std::nullopt},
      {RegisterCommand::getCashInDrawer, std::nullopt},
      {RegisterCommand::printXReport, textB},
      {RegisterCommand::printFiscalTestCheck, textB},
      {RegisterCommand::connectRegistratorAndGetInformation, std::nullopt},
      {RegisterCommand::openDrawer, textB},
      {RegisterCommand::printKktParameters, textB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(relayOperation(c.command).name);
    // A command that throws has no reply to look at, so the row ends here.
    if (c.raised) {
      EXPECT_THROW(runTask(send(c.command, closed, "127.0.0.213")), cloud::ClientException);
      continue;
    }
    const std::optional<RegisterReply> reply = runTask(send(c.command, closed, "127.0.0.213"));
    ASSERT_TRUE(reply.has_value());
    if (!c.text) {
      EXPECT_FALSE(reply->has_value());
      continue;
    }
    ASSERT_TRUE(reply->has_value());
    // First the exact text, then the same reply through the parser, which proves that the message
    // put between the quotes forms valid JSON.
    EXPECT_EQ(**reply, u"{\"errorString\":\"" + *c.text + u"\"}");
    EXPECT_EQ(parseJson(reply->value().toUtf8()), (Json{{"errorString", u8(*c.text)}}));
  }
}

TEST_F(RelayBoxCommandsTest, AnAddressThatIsNotValidCountsAsUnreachable) {
  struct Case {
    std::optional<QString> address;
    std::optional<qint64> port;
  };
  // Neither a missing nor an empty address may crash the send, nor may a missing port, a host name
  // with spaces, or 700000, which is above the highest port, 65535. Two rows carry firstBox's real
  // address, so a send that made up or cut down a port would be aimed at that host.
  const Case cases[] = {
      {std::nullopt, 5001}, {QString(), 5001}, {QStringLiteral("127.0.0.211"), std::nullopt},
      {QStringLiteral("bad host name"), 5001}, {QStringLiteral("127.0.0.211"), 700000},
  };
  for (const Case& c : cases) {
    const std::optional<RegisterReply> reply =
        runTask(sendRelayCommand(RegisterCommand::printFiscalCheck, QStringLiteral("ATOL"), c.port, c.address,
                                 std::nullopt, Json::object()));
    ASSERT_TRUE(reply && *reply) << c.address.value_or("null").toStdString();
    // Bad settings give the same message as a box that is switched off, so the issuer has one case
    // to handle instead of two.
    EXPECT_EQ(**reply, u"{\"errorString\":\"" + textA + u"\"}");
  }
  EXPECT_TRUE(firstBox.http().requests().isEmpty());
}

TEST_F(RelayBoxCommandsTest, ABoxBeyondLoopbackIsNotDialledWhileTheLocalAddressKeepsToLoopback) {
  // The environment belongs to the whole process, so the old value is kept to be put back for the
  // tests that run later.
  const QByteArray saved = qgetenv(localIpSettingName);
  qputenv(localIpSettingName, "127.0.0.1");
  ASSERT_TRUE(loopbackRefusal(QStringLiteral("192.168.1.50")).has_value());
  // Two commands are sent because a refused address must still lead to each operation's own
  // message: text A for the check, text B for opening a shift.
  const std::optional<RegisterReply> receipt =
      runTask(sendRelayCommand(RegisterCommand::printFiscalCheck, QStringLiteral("ATOL"), 5001,
                               QStringLiteral("192.168.1.50"), std::nullopt, Json::object()));
  const std::optional<RegisterReply> shift =
      runTask(sendRelayCommand(RegisterCommand::openShift, QStringLiteral("ATOL"), 5001, QStringLiteral("192.168.1.50"),
                               std::nullopt, Json::object()));
  // A null array is how qgetenv reports a variable that was not set; writing it back as an empty
  // value would leave the variable defined. This comes ahead of the ASSERT below, which leaves the
  // test when it fails.
  if (saved.isNull()) {
    qunsetenv(localIpSettingName);
  } else {
    qputenv(localIpSettingName, saved);
  }
  ASSERT_TRUE(receipt && *receipt && shift && *shift);
  EXPECT_EQ(**receipt, u"{\"errorString\":\"" + textA + u"\"}");
  EXPECT_EQ(**shift, u"{\"errorString\":\"" + textB + u"\"}");
}

TEST_F(RelayBoxCommandsTest, AnAnswerThatArrivedButCannotBeReadIsNoReplyAndNeverNoConnection) {
  struct Case {
    const char* name;
    HttpAnswer answer;
  };
  // The box did answer in these rows, so the command may have been carried out. The list and the
  // quoted text are valid JSON but not objects, and the last two rows have a good body with a
  // status other than 200; even 201 does not count as a reply.
  const Case cases[] = {
      {"not UTF-8", HttpAnswer::json(QByteArray("{\"success\":true,\"x\":\"\xff\xfe\"}"))},
      {"not JSON", HttpAnswer::text("OK printed")},
      {"a JSON list", HttpAnswer::json("[1,2]")},
      {"a JSON text", HttpAnswer::json("\"secret-body\"")},
      {"status 500", HttpAnswer::json(R"({"success":true})", 500)},
      {"status 201", HttpAnswer::json(R"({"success":true})", 201)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These two differ most when the box is unreachable, one giving a text and the other throwing.
    // With an unreadable answer they must behave the same.
    for (RegisterCommand command : {RegisterCommand::printFiscalCheck, RegisterCommand::printFiscalCorrection}) {
      firstBox.http().queue("POST", QString::fromLatin1(relayOperation(command).path), c.answer);
      // A fresh capture for each send. The answer's body must not end up in the log, even when it
      // is the reason the reply was dropped.
      DebugLogCapture log;
      const std::optional<RegisterReply> reply = runTask(send(command, firstBox.port()));
      ASSERT_TRUE(reply.has_value());  // the correction does not raise either
      EXPECT_FALSE(reply->has_value());
      EXPECT_FALSE(log.contains(QStringLiteral("secret-body")));
      EXPECT_FALSE(log.contains(QStringLiteral("OK printed")));
    }
  }
}

TEST_F(RelayBoxCommandsTest, AReplyCutOffMidwayIsNoReplyAndNeverNoConnection) {
  // The box took the request and began to answer: the register may have printed.
  QTcpServer box;
  // Port 0 lets the system pick a free port, which serverPort() reports later.
  ASSERT_TRUE(box.listen(QHostAddress(QStringLiteral("127.0.0.214")), 0));
  QObject::connect(&box, &QTcpServer::newConnection, &box, [&box] {
    QTcpSocket* socket = box.nextPendingConnection();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
      // Waits for the blank line that ends the request head before answering, so the link is never
      // cut before the command was sent.
      if (!socket->readAll().contains("\r\n\r\n")) return;
      // The head promises 200 bytes and only 6 follow, so the client can tell that the body is
      // incomplete.
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 200\r\n\r\n{\"succ");
      socket->flush();
      // Closes only after the written bytes have gone out, so the client sees a started answer
      // that breaks off, not a refused connection.
      socket->disconnectFromHost();
    });
  });
  // If the box could not be reached, these three would give text A, an exception and text B. Here
  // all of them must give an empty reply, as a message about a missing connection would invite a
  // second print.
  for (RegisterCommand command : {RegisterCommand::printFiscalCheck, RegisterCommand::printFiscalCorrection,
                                  RegisterCommand::openShift}) {
    SCOPED_TRACE(relayOperation(command).name);
    const std::optional<RegisterReply> reply = runTask(send(command, box.serverPort(), "127.0.0.214"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(reply->has_value());
  }
}

TEST_F(RelayBoxCommandsTest, ALinkDroppedAfterTheCommandIsOneRequestAndNoReply) {
  // The register did the command and the box dropped the link unanswered: the
  // outcome is unknown, so nothing is sent again and no "no connection" text
  // invites a second document.
  for (int i = 0; i < registerCommandCount; ++i) {
    // Relies on the command values running from 0 to registerCommandCount - 1 without gaps.
    const auto command = static_cast<RegisterCommand>(i);
    const RelayOperation& op = relayOperation(command);
    SCOPED_TRACE(op.name);
    const QString path = QString::fromLatin1(op.path);
    firstRegisters().linkDropsAfterCommand[path] = 1;
    // The fixture's box is shared by the whole loop, so both lists are emptied to let each command
    // expect a count of exactly one.
    firstRegisters().commands.clear();
    firstBox.http().clearRequests();
    const std::optional<RegisterReply> reply = runTask(send(command, firstBox.port()));
    zelmora::testing::pumpEvents(std::chrono::milliseconds(50));  // a second request would be in by now
    EXPECT_EQ(firstBox.http().requestsTo(path).size(), 1);
    // The request count shows that nothing was sent again; this one shows that the register really
    // did the work before the link went.
    EXPECT_EQ(firstRegisters().commandsTo(path).size(), 1u);
    ASSERT_TRUE(reply.has_value());  // the correction does not raise either
    EXPECT_FALSE(reply->has_value());
  }
}

// A box that says "100 Continue" and "102 Processing" before its answer: the check printed reads as printed.
TEST_F(RelayBoxCommandsTest, InterimHeadsBeforeTheAnswerAreReadPast) {
  // Makes the box keep what it prints, so the end of the test can count receipts as well as
  // requests.
  firstRegisters().printsReceipts = true;
  // Told as a test of the program tells the box: through its control route.
  const auto told = runTask(cloud::local_http::post(QUrl(firstBox.http().baseUrl() + "/standIn/interimHeads"),
                                                    R"({"path":"/printFiscalCheck","codes":[100,102]})", {}, 5000));
  ASSERT_TRUE(told);
  // The next two checks confirm that the box accepted the setting. Without them a box that ignored
  // it would answer plainly, and the test would pass with no interim head ever sent.
  ASSERT_EQ(told->statusCode, 200) << told->body.toStdString();
  ASSERT_EQ(firstRegisters().interimHeads[QStringLiteral("/printFiscalCheck")], (QList<int>{100, 102}));
  const std::optional<RegisterReply> reply = runTask(send(RegisterCommand::printFiscalCheck, firstBox.port()));
  ASSERT_TRUE(reply && *reply);
  // Looks for a key of the final answer. Taking the 100 or 102 head for the answer would lose this
  // body and report a printed check as having no reply.
  EXPECT_TRUE((*reply)->contains(QStringLiteral("lastPrintedCheckJsonString"))) << (*reply)->toStdString();
  EXPECT_EQ(firstBox.http().requestsTo(QStringLiteral("/printFiscalCheck")).size(), 1);
  EXPECT_EQ(firstRegisters().printedReceipts.size(), 1u);
}

TEST_F(RelayBoxCommandsTest, A200ObjectReplyComesBackAsItsText) {
  // The odd spacing around the colons and the non-ASCII note would not both survive a parse and
  // rewrite, or a decoding other than UTF-8. The reply has to be the received text, not an equal
  // object.
  const QByteArray body = QByteArray(R"({"success" : true, "errorString":null, "note":"Чек №7"})");
  firstBox.http().queue("POST", QStringLiteral("/printFiscalCheck"), HttpAnswer::json(body));
  const std::optional<RegisterReply> reply = runTask(send(RegisterCommand::printFiscalCheck, firstBox.port()));
  ASSERT_TRUE(reply && *reply);
  EXPECT_EQ(**reply, QString::fromUtf8(body));
}

TEST_F(RelayBoxCommandsTest, EachOperationWaitsItsDeadlineThenGivesNoReply) {
  for (int i = 0; i < registerCommandCount; ++i) {
    const auto command = static_cast<RegisterCommand>(i);
    const RelayOperation& op = relayOperation(command);
    SCOPED_TRACE(op.name);
    HttpAnswer silent;
    // The box accepts the request and then stays silent, so only the deadline can end the task.
    silent.neverAnswer = true;
    firstBox.http().queue(QByteArray(op.method), QString::fromLatin1(op.path), silent);
    firstBox.http().clearRequests();
    // runTask would block here until the task ended, leaving no chance to move the clock; Running
    // starts the task and returns.
    Running<RegisterReply> running(send(command, firstBox.port()));
    // Real time passes here until the request is in. Moving the fake clock earlier could use up
    // the deadline before the command had left.
    ASSERT_TRUE(waitUntil([this] { return !firstBox.http().requests().isEmpty(); }));
    zelmora::testing::awaitCallsBeforeFakeStep();
    // Stops one millisecond short. With a deadline of 5000, for example, the task must still be
    // waiting at 4999 and end at 5000, which catches a limit that is too short as well as one that
    // is too long.
    clock.advanceMs(op.deadlineMs - 1);
    // Gives a task that ended too early the chance to show it; without running events, done()
    // could still be false just because nothing had been processed.
    zelmora::testing::pumpEvents(std::chrono::milliseconds(20));
    EXPECT_FALSE(running.done());
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(1);
    // Waits in real time, up to the default of ten seconds, for the task to notice the expired
    // deadline.
    const std::optional<RegisterReply> reply = running.finish();
    ASSERT_TRUE(reply.has_value());
    // A timeout is not a lost connection: the command had arrived, so even a check gets an empty
    // reply instead of text A, and the correction does not throw.
    EXPECT_FALSE(reply->has_value());
  }
}

}  // namespace
}  // namespace zelmora::fiscal_registers::testing
