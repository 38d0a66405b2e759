// PBF over HTTP and the kiosk's refund calls, against their stand-ins.

#include "records/fiscal_group.h"
#include "records/printer_device.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/bank_totals.h"
#include "support/closed_port.h"
#include "support/fake_clock_drive.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include "bank_terminals/kiosk_stand_in.h"
#include "bank_terminals/pbf_terminal_stand_in.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::bank {
namespace {

using standin::KioskStandIn;
using standin::PbfTerminalStandIn;
using testing::closedPort;
using testing::runTask;

// The type decides between a bank terminal and a kiosk; the protocol is set in both cases.
// Loopback is the one address these tests can really reach.
sales::PrinterDevice deviceAt(quint16 port, const char* type = "BANK_TERMINAL") {
  sales::PrinterDevice d;
  d.type = QString::fromLatin1(type);
  d.bankTerminalProtocol = QStringLiteral("pbf");
  d.ipAddress = QStringLiteral("127.0.0.1");
  d.port = port;
  return d;
}

// The amount is text in kopecks, as it goes into the PBF body: "15050" is 150.50.
PbfRequestValues amountOf(const char* kopecks) {
  PbfRequestValues v;
  v.currencyCode = QStringLiteral("643");
  v.toPayWithBankTerminal = QString::fromLatin1(kopecks);
  return v;
}

// Compares the whole text and not parsed JSON, so a changed key order or a null left out fails the
// test.
TEST(PbfBodies, KeysInWireOrder) {
  struct Case {
    const char* operation;
    PbfRequestValues values;
    const char* body;
  };
  PbfRequestValues refundWithRrn = amountOf("15050");
  refundWithRrn.rrn = QStringLiteral("R1");
  refundWithRrn.authCode = QStringLiteral("A1");
  // A sale given an RRN and a code must leave both out of its body, whereas a refund without them
  // writes both keys as null. A closebatch has neither currency nor amount, so its body closes
  // right after receiptFormat.
  PbfRequestValues saleWithRrn = refundWithRrn;
  const std::string ecr = R"("ecrInfo":{"name":"Zelmora","version":"17.7.2","OS":"Windows","protocolVersion":"1.1.6"},"receiptFormat":"utf8")";
  const Case cases[] = {
      {"sale", saleWithRrn, R"(,"currency":"643","amount":"15050"}})"},
      {"refund", amountOf("15050"), R"(,"currency":"643","amount":"15050","referenceNumber":null,"authorizationCode":null}})"},
      {"refund", refundWithRrn, R"(,"currency":"643","amount":"15050","referenceNumber":"R1","authorizationCode":"A1"}})"},
      {"closebatch", PbfRequestValues{}, "}}"},
  };
  for (const Case& c : cases) {
    // Joins the parts around the operation. The "sale" row starts
    // {"request":{"operation":"sale","uid":"U-1", then comes the shared ecrInfo part, then the
    // row's own tail with the closing braces.
    const std::string expected =
        std::string(R"({"request":{"operation":")") + c.operation + R"(","uid":"U-1",)" + ecr + c.body;
    EXPECT_EQ(jsonText(BankTerminalService::pbfRequestBody(QString::fromLatin1(c.operation), QStringLiteral("U-1"), c.values)),
              expected);
  }
}

TEST(PbfReplies, ReadingTheResponseCode) {
  using K = PbfReading::Kind;
  struct Case {
    const char* body;
    K kind;
    const char* rrn;
  };
  // Text "0" approves and other non-empty text such as "05" declines. A number, an empty text, a
  // missing code or a body of another shape is noResult, so that neither success nor refusal is
  // claimed without a readable code. The reference number is still read when the code is not
  // usable.
  const Case cases[] = {
      {R"({"response":{"responseCode":"0","referenceNumber":"R","authorizationCode":"C"}})", K::approved, "R"},
      {R"({"response":{"responseCode":"05"}})", K::declined, nullptr},
      {R"({"response":{"responseCode":0,"referenceNumber":"R"}})", K::noResult, "R"},  // a number is no text code
      {R"({"response":{"responseCode":""}})", K::noResult, nullptr},
      {R"({"response":{}})", K::noResult, nullptr},
      {R"({"response":"0"})", K::noResult, nullptr},
      {R"({"result":"done"})", K::noResult, nullptr},
      {R"([1,2])", K::noResult, nullptr},
      {R"("0")", K::noResult, nullptr},
  };
  for (const Case& c : cases) {
    const PbfReading r = BankTerminalService::readPbfReply(parseJson(std::string_view(c.body)));
    EXPECT_EQ(int(r.kind), int(c.kind)) << c.body;
    // A null rrn in the table means the optional must be unset; an empty string would not pass.
    EXPECT_EQ(r.referenceNumber, c.rrn ? std::optional<QString>(QString::fromLatin1(c.rrn)) : std::nullopt) << c.body;
  }
}

TEST(PbfExchange, EveryWayTheStandInAnswers) {
  using R = PbfTerminalStandIn::Reply;
  using K = PbfReply::Kind;
  struct Case {
    R reply;
    K kind;
    int status;
  };
  // The kind tells how the exchange went, not what the bank decided: a decline and a numeric code
  // are both answered, because their JSON was read. A 500, a body that is not JSON and a dropped
  // link are unknown, since the terminal had the request by then. Status 0 stands for no HTTP
  // answer at all.
  const Case cases[] = {{R::approve, K::answered, 200},   {R::decline, K::answered, 200},
                        {R::numericCode, K::answered, 200}, {R::status500, K::unknown, 500},
                        {R::notJson, K::unknown, 200},      {R::drop, K::unknown, 0}};
  PbfTerminalStandIn terminal;
  ASSERT_NE(terminal.start(), 0);
  BankTerminalService service;
  for (const Case& c : cases) {
    // Queues one reply for the next sale, so a second sending in the same row would upset the
    // count of transactions below.
    terminal.queueScript(QStringLiteral("sale"), {c.reply});
    const PbfReply reply = *runTask(service.sendPbfExchange(deviceAt(terminal.port()), QStringLiteral("sale"),
                                                            QStringLiteral("uid-1"), amountOf("15050")));
    EXPECT_EQ(int(reply.kind), int(c.kind)) << int(c.reply);
    EXPECT_EQ(reply.statusCode, c.status) << int(c.reply);
  }
  const QList<standin::HttpRequest> requests = terminal.transactions();
  ASSERT_EQ(requests.size(), 6);  // a dropped link never makes the sale go out again
  EXPECT_EQ(requests.front().header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
  const Json body = parseJson(requests.front().body);
  // Text on both sides: the amount must not turn into a JSON number.
  EXPECT_EQ(body["request"]["amount"], "15050");
  EXPECT_EQ(body["request"]["uid"], "uid-1");

  // Nobody listens on this port, so the sale cannot have reached a terminal. That is refused,
  // which a caller may treat differently from unknown.
  const PbfReply refused = *runTask(service.sendPbfExchange(deviceAt(closedPort()), QStringLiteral("sale"),
                                                            QStringLiteral("uid-2"), amountOf("100")));
  EXPECT_EQ(int(refused.kind), int(K::refused));
  sales::PrinterDevice venue = deviceAt(terminal.port());
  venue.ipAddress = QStringLiteral("192.168.1.20");  // never dialled from a loopback-only run
  const PbfReply outside = *runTask(service.sendPbfExchange(venue, QStringLiteral("sale"), QStringLiteral("uid-4"),
                                                            amountOf("100")));
  EXPECT_EQ(int(outside.kind), int(K::refused));
  // sendPbfMessage has no kinds: a refused link comes back as an empty optional. The arrow looks
  // through runTask's own wrapper to that inner optional.
  EXPECT_FALSE(runTask(service.sendPbfMessage(deviceAt(closedPort()), QStringLiteral("closebatch"),
                                              QStringLiteral("uid-3"), {}))
                   ->has_value());
}

TEST(PbfExchange, ACustomerAtThePinPadIsWaitedForUpToTheWholePurchaseWindow) {
  FakeClock clock;
  setClock(&clock);
  PbfTerminalStandIn terminal;
  ASSERT_NE(terminal.start(), 0);
  terminal.setScript(QStringLiteral("sale"), {PbfTerminalStandIn::Reply::silent});
  BankTerminalService service;
  std::optional<PbfReply> reply;
  // The coroutine refers to the lambda's captures, so the lambda is a named local that outlives
  // the task. The device is a local of the coroutine and lasts across the co_await.
  auto run = [&]() -> QCoro::Task<void> {
    const sales::PrinterDevice device = deviceAt(terminal.port());
    reply = co_await service.sendPbfExchange(device, QStringLiteral("sale"), QStringLiteral("u"), amountOf("100"));
  };
  QCoro::Task<void> task = run();
  // The sale must have arrived before the clock moves; otherwise the steps would run before the
  // terminal owed anything.
  ASSERT_TRUE(testing::waitUntil([&] { return terminal.transactions().size() == 1; }));
  // 299 steps of one second with events pumped after each, so that a time-out at any earlier
  // second would have its chance to show.
  for (int s = 0; s < 299; ++s) {
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(1000);
    testing::pumpEvents();
  }
  EXPECT_FALSE(reply.has_value());  // well past the local helper's 120 s
  zelmora::testing::awaitCallsBeforeFakeStep();
  // The 300th second completes the window, and the exchange ends without an answer.
  clock.advanceMs(1000);
  ASSERT_TRUE(testing::waitUntil([&] { return reply.has_value(); }));
  // Unknown and not refused, because the terminal has had the sale since the start.
  EXPECT_EQ(int(reply->kind), int(PbfReply::Kind::unknown));
  // The clock is a local of this test, so the global pointer to it is cleared before it goes out
  // of scope.
  setClock(nullptr);
}

TEST(Kiosk, RefundStartStatusAndTotals) {
  KioskStandIn kiosk;
  ASSERT_NE(kiosk.start(), 0);
  BankTerminalService service;
  const sales::PrinterDevice device = deviceAt(kiosk.port(), "KIOSK");
  sales::FiscalGroup group;
  group.bankPaymentRRN = QStringLiteral("RRN-7");
  // Kopecks as a number; the RRN is taken from the group's bankPaymentRRN.
  const auto started = *runTask(service.startSberPaymentReturnThroughKiosk(123456, group, device));
  ASSERT_TRUE(started);
  EXPECT_EQ((*started)["status"], "processing");
  ASSERT_EQ(kiosk.refundStarts().size(), 1);
  // Parsed and written again, so spacing does not matter. Here the amount is a JSON number, unlike
  // the text amount of PBF.
  EXPECT_EQ(jsonText(parseJson(kiosk.refundStarts().front().body)), R"({"rrn":"RRN-7","amountKopecks":123456})");
  EXPECT_EQ(kiosk.refundStarts().front().header("Content-Type"), QByteArray("application/json; charset=UTF-8"));

  using S = KioskStandIn::StatusStep;
  // Each status query below uses up one step, so the order of the calls has to match this list: a
  // status, two failures that must give no value, then success.
  kiosk.setStatusSequence({S{S::Kind::status, QStringLiteral("PROCESSING")}, S{S::Kind::status500, {}},
                           S{S::Kind::notJson, {}}, S{S::Kind::status, QStringLiteral("success")}});
  // The session id comes from the kiosk's own answer to the start and ties the later queries to
  // that refund.
  const QString session = QString::fromStdString((*started)["sessionId"].get<std::string>());
  const auto first = *runTask(service.getSberPaymentReturnStatusThroughKiosk(device, session));
  ASSERT_TRUE(first);
  // The status is handed on in the letter case the kiosk used.
  EXPECT_EQ((*first)["status"], "PROCESSING");
  EXPECT_EQ(kiosk.statusQueries().front().query.queryItemValue(QStringLiteral("sessionId")), session);
  EXPECT_FALSE(runTask(service.getSberPaymentReturnStatusThroughKiosk(device, session))->has_value());
  EXPECT_FALSE(runTask(service.getSberPaymentReturnStatusThroughKiosk(device, session))->has_value());
  // The outer star opens runTask's result, the inner one the service's optional. After two failed
  // queries the third still gets its answer, so a failure does not spoil the session.
  EXPECT_EQ((**runTask(service.getSberPaymentReturnStatusThroughKiosk(device, session)))["status"], "success");

  EXPECT_EQ((**runTask(service.sberCheckTotalsThroughKiosk(device)))["status"], "success");
  // Valid JSON that is not an object counts as no answer, just like the 500 below.
  kiosk.setTotals(KioskStandIn::Totals::notObject);
  EXPECT_FALSE(runTask(service.sberCheckTotalsThroughKiosk(device))->has_value());
  kiosk.setTotals(KioskStandIn::Totals::status500);
  EXPECT_FALSE(runTask(service.sberCheckTotalsThroughKiosk(device))->has_value());
  kiosk.setStart(KioskStandIn::Start::refuse);
  EXPECT_FALSE(runTask(service.startSberPaymentReturnThroughKiosk(100, group, device))->has_value());
  // A refusal by the kiosk and a port where nobody listens look the same to the caller: an empty
  // optional.
  EXPECT_FALSE(runTask(service.startSberPaymentReturnThroughKiosk(100, group, deviceAt(closedPort(), "KIOSK")))->has_value());
}

// Devices that say "100 Continue" and "102 Processing" before their answer: the answer after them is the one read.
TEST(PbfExchange, InterimHeadsBeforeTheAnswerAreReadPast) {
  PbfTerminalStandIn terminal;
  ASSERT_NE(terminal.start(), 0);
  KioskStandIn kiosk;
  ASSERT_NE(kiosk.start(), 0);
  kiosk.setInterimHeads({100, 102});
  BankTerminalService service;
  // Each interim head alone and then both in a row, since reading past one does not prove reading
  // past two.
  for (const QList<int>& interim : {QList<int>{100}, QList<int>{102}, QList<int>{100, 102}}) {
    terminal.setScript(QStringLiteral("sale"), {.reply = PbfTerminalStandIn::Reply::approve, .interim = interim});
    const PbfReply reply = *runTask(service.sendPbfExchange(deviceAt(terminal.port()), QStringLiteral("sale"),
                                                            QStringLiteral("uid-1"), amountOf("15050")));
    EXPECT_EQ(int(reply.kind), int(PbfReply::Kind::answered)) << interim.size();
    EXPECT_EQ(reply.statusCode, 200);
    ASSERT_TRUE(reply.body);
    EXPECT_EQ(BankTerminalService::readPbfReply(*reply.body).kind, PbfReading::Kind::approved);
  }
  terminal.setScript(QStringLiteral("closebatch"), {.reply = PbfTerminalStandIn::Reply::approve, .interim = {100, 102}});
  EXPECT_TRUE(runTask(pbfCloseBatch(deviceAt(terminal.port())))->has_value());
  // Three sales and one closebatch: an interim head must not be taken for a failure that sends the
  // request again.
  EXPECT_EQ(terminal.transactions().size(), 4);

  sales::FiscalGroup group;
  group.bankPaymentRRN = QStringLiteral("RRN-7");
  const auto started = *runTask(service.startSberPaymentReturnThroughKiosk(100, group, deviceAt(kiosk.port(), "KIOSK")));
  ASSERT_TRUE(started);
  EXPECT_EQ((*started)["status"], "processing");
  EXPECT_EQ(kiosk.refundStarts().size(), 1);
}

// A settlement answer nested past the readers' bound is no answer.
TEST(PbfExchange, ASettlementAnswerNestedPastTheBoundIsNoAnswer) {
  standin::HttpStandIn terminal;
  ASSERT_NE(terminal.start(), 0);
  // Well-formed JSON, as many closing brackets as opening ones, but eight levels past the bound.
  // The code beside it is "0", so depth is the one thing that can make the reader reject it.
  const std::string deep = std::string(maxJsonDepth + 8, '[') + std::string(maxJsonDepth + 8, ']');
  terminal.on("POST", QStringLiteral("/api/1/ecr/transaction"),
              standin::HttpAnswer::json(QByteArray::fromStdString(R"({"response":{"responseCode":"0","x":)" + deep + "}}")));
  EXPECT_FALSE(runTask(pbfCloseBatch(deviceAt(terminal.port())))->has_value());
  // The counterpart: the same code without the nested value is accepted, which shows that the
  // rejection above came from the nesting.
  terminal.on("POST", QStringLiteral("/api/1/ecr/transaction"),
              standin::HttpAnswer::json(R"({"response":{"responseCode":"0"}})"));
  EXPECT_TRUE(runTask(pbfCloseBatch(deviceAt(terminal.port())))->has_value());
}

TEST(Kiosk, AStatusQueryGivesUpAfterFiveSeconds) {
  FakeClock clock;
  setClock(&clock);
  KioskStandIn kiosk;
  ASSERT_NE(kiosk.start(), 0);
  kiosk.setStatusSequence({KioskStandIn::StatusStep{KioskStandIn::StatusStep::Kind::silent, {}}});
  BankTerminalService service;
  // Giving up leaves reply empty, as it was before the call, so a separate flag has to tell that
  // the query has ended.
  bool done = false;
  std::optional<Json> reply;
  auto run = [&]() -> QCoro::Task<void> {
    const sales::PrinterDevice device = deviceAt(kiosk.port(), "KIOSK");
    reply = co_await service.getSberPaymentReturnStatusThroughKiosk(device, QStringLiteral("s1"));
    done = true;
  };
  QCoro::Task<void> task = run();
  ASSERT_TRUE(testing::waitUntil([&] { return kiosk.statusQueries().size() == 1; }));
  zelmora::testing::awaitCallsBeforeFakeStep();
  // 4900 ms leaves the query waiting and the next 100 ms reach the five seconds, which places the
  // limit between the two checks.
  clock.advanceMs(4900);
  testing::pumpEvents(std::chrono::milliseconds(20));
  EXPECT_FALSE(done);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(100);
  ASSERT_TRUE(testing::waitUntil([&] { return done; }));
  EXPECT_FALSE(reply.has_value());
  setClock(nullptr);
}

}  // namespace
}  // namespace zelmora::bank
