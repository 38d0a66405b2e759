// The bank payment sheet through the bank-terminal stand-ins: what each
// outcome shows and reports, that an approval is reported at most once and
// that nothing goes to a terminal twice.

#include "bank_sheet_fixture.h"
#include "bank_terminals/inpas_terminal_stand_in.h"
#include "bank_terminals/kiosk_stand_in.h"
#include "bank_terminals/pbf_terminal_stand_in.h"
#include "bank_terminals/sber_terminal_stand_in.h"
#include "components/app_bar.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "services/bank/inpas_exchange.h"
#include "services/bank/sber_cancellation_service.h"
#include "support/closed_port.h"
#include "services/bank/sber_demo.h"
#include "support/fake_clock_drive.h"
#include "utils/debug_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <limits>
#include <random>

namespace zelmora::bank::testing {
namespace {

using standin::InPasTerminalStandIn;
using standin::KioskStandIn;
using standin::PbfTerminalStandIn;

// Expected whenever the request may have reached the terminal but no readable verdict came back.
// The tests pair it with no approval and no failure reported, since either could be untrue. It is
// compared in full, so a change of wording in the sheet has to be made here too.
const QString unknownText = QStringLiteral(
    "Связь с терминалом прервалась, результат операции неизвестен. Проверьте чек терминала, прежде чем повторять "
    "операцию.");
// Expected when the operation did not get started, such as on a refused connection or a kiosk that
// does not accept the start. It goes with the hasError flag, not with outcomeUnknown.
const QString connectionErrorText = QStringLiteral("Ошибка подключения к терминалу.");

using zelmora::testing::closedPort;

// Common ground of the sheet tests: it keeps the open sheet in `view`, drives the event loop and
// the fake clock until a condition holds, and compares what the sheet shows.
class BankPaymentSheetTest : public BankSheetFixture {
 protected:
  // Dereferences `view`, so the sheet must still exist. Conditions that run while a sheet may
  // close itself therefore test `view` first.
  BankPaymentSheetState& state() { return view->sheetState(); }
  // Also lets the view redraw from what the condition saw.
  bool waitFor(const std::function<bool()>& condition, qint64 clockStepMs = 0, int steps = 200) {
    // Each round gives real sockets about 5 ms, so the default 200 rounds allow about a second of
    // real time. The fake clock moves only if clockStepMs is set: steps of 1000 ms allow up to 200
    // s of clock time within the same real second.
    for (int i = 0; i < steps; ++i) {
      if (condition()) {
        pumpEvents(std::chrono::milliseconds(2));
        return true;
      }
      if (clockStepMs) {
        zelmora::testing::awaitCallsBeforeFakeStep();
        // An answer that came meanwhile is looked at before the step: a step could close the sheet it opened.
        if (condition()) continue;
        // Moves time-outs and polling timers on by one step. With a step of 0 this is skipped, so
        // whatever ends the wait came from real I/O and not from a time-out.
        clock.advanceMs(clockStepMs);
      }
      pumpEvents(std::chrono::milliseconds(5));
    }
    // Catches a condition that came true during the last round's pumping, or that was noticed just
    // before the last clock step, where `continue` leaves the loop.
    return condition();
  }
  // True once the sheet has reached one of its four end states. Connecting, waiting and recovering
  // do not count. It reads the state through `view`, hence the `view && finished()` in the
  // callers.
  bool finished() {
    const auto& s = state();
    return s.isSucceeded || s.isFailed || s.hasError || s.outcomeUnknown;
  }
  // Compares line, icon and action together, so a sheet with the right text but a stale icon or
  // button fails. An empty action means that no button text is expected.
  void expectShows(const QString& line, BankPaymentSheetView::IconKind icon, const QString& action) {
    pumpEvents(std::chrono::milliseconds(5));
    // A fatal assertion leaves only this helper, not the test that called it; here it keeps the
    // comparisons below from using a missing view.
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(view->lineText(), line);
    EXPECT_EQ(view->iconKind(), icon);
    EXPECT_EQ(view->actionText(), action);
  }

  // Turns null by itself when the sheet's widget is destroyed, for instance after an approved
  // sheet has closed. A test that needs the state after that takes sharedState() while the view is
  // alive.
  QPointer<BankPaymentSheetView> view;
};

// ---- InPas -------------------------------------------------------------

class InPasSheetTest : public BankPaymentSheetTest {
 protected:
  void SetUp() override {
    BankPaymentSheetTest::SetUp();
    // The port is known only after listening, and the device configuration needs it. A result of 0
    // stops the test here.
    ASSERT_NE(terminal.listen(), 0);
  }
  // The default of 150.5 has a fractional part on purpose worth keeping: it must go out as 15050
  // minor units, so a lost fraction would be visible.
  void openPurchase(double amount = 150.5) {
    view = open(config(device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("inpas"), terminal.port()),
                       QStringLiteral("PUR"), amount));
    ASSERT_NE(view, nullptr);
  }
  InPasTerminalStandIn terminal;
};

// Runs one sheet after another through the same window. Only a readable verdict counts as approved
// or failed; silence, a cut link, a bad checksum or a reply without status must end in the unknown
// outcome with no verdict reported.
TEST_F(InPasSheetTest, OutcomesOfAPurchase) {
  using D = InPasTerminalStandIn::Delivery;
  using Icon = BankPaymentSheetView::IconKind;
  struct Case {
    const char* what;
    InPasTerminalStandIn::Script script;
    // A 0 does not mean a still clock in this table: the loop below replaces it with 50 ms.
    qint64 clockStepMs;
    QString line;
    Icon icon;
    QString action;
    // The expected number of approval reports, not a flag: "answer twice" expects 1, so a second
    // answer must not be reported again.
    int approved;
    int failed;
  };
  // The columns are the script, the clock step, line, icon and action, then the approved and
  // failed counts. The two silent cases use steps of 1000 ms because only a time-out can end them.
  const Case cases[] = {
      {"approve", {}, 0, QStringLiteral("Успешная оплата!"), Icon::done, QString(), 1, 0},
      {"decline", {.approve = false}, 0, QStringLiteral("Оплата не прошла."), Icon::error, QStringLiteral("close"), 0, 1},
      {"silence", {.delivery = D::silent}, 1000, unknownText, Icon::error, QStringLiteral("close"), 0, 0},
      {"ACK, then silence", {.delivery = D::ackOnly}, 1000, unknownText, Icon::error, QStringLiteral("close"), 0, 0},
      {"link dropped mid-frame", {.delivery = D::dropMidFrame}, 0, unknownText, Icon::error, QStringLiteral("close"), 0, 0},
      {"answer twice", {.delivery = D::answerTwice}, 0, QStringLiteral("Успешная оплата!"), Icon::done, QString(), 1, 0},
      {"split chunks", {.delivery = D::splitChunks, .interimMessages = 1}, 0, QStringLiteral("Успешная оплата!"),
       Icon::done, QString(), 1, 0},
      {"glued to the ACK", {.delivery = D::gluedToAck}, 0, QStringLiteral("Успешная оплата!"), Icon::done, QString(), 1, 0},
      {"final reply without status", {.withStatus = false}, 0, unknownText, Icon::error, QStringLiteral("close"), 0, 0},
      {"unreadable replies", {.delivery = D::badCrc}, 0, unknownText, Icon::error, QStringLiteral("close"), 0, 0},
      // Each sending resets the refusal count: a terminal that NAKs every request once is asked again.
      {"NAK three times, one per sending", {.naks = 3}, 100, QStringLiteral("Успешная оплата!"), Icon::done, QString(),
       1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal.clear();
    terminal.setScript(QStringLiteral("1"), c.script);
    // The counters are shared by all sheets of the test, so without this reset a case would
    // inherit the reports of the one before.
    calls() = {};
    openPurchase();
    // The clock has to move even for an immediate answer, because the request is held back until
    // some clock time has passed.
    ASSERT_TRUE(waitFor([this]() { return view && finished(); }, c.clockStepMs == 0 ? 50 : c.clockStepMs));
    expectShows(c.line, c.icon, c.action);
    // Leaves time for a late second report to arrive, so that the counts below would show it.
    pumpEvents(std::chrono::milliseconds(30));
    EXPECT_EQ(calls().approved, c.approved);
    EXPECT_EQ(calls().failed, c.failed);
    // On this path a decline runs both failure callbacks, once each.
    EXPECT_EQ(calls().afterFailed, c.failed);
    // Each NAK costs one more sending: naks = 3 gives 1 + 3 = 4 requests, and the cases without
    // NAKs give 1, including those that end in silence or a dropped link.
    const int expectedSendings = 1 + c.script.naks;
    EXPECT_EQ(terminal.requests().size(), expectedSendings) << "the purchase goes out once per NAK, never again";
    if (c.approved) {
      EXPECT_EQ(calls().rrn.has_value(), true);
      advance(2000);
      EXPECT_EQ(shown(), nullptr) << "an approved sheet closes itself";
    } else if (route) {
      // A sheet that shows an error stays open until it is popped. It has to go before the next
      // case opens its own.
      nav->popRoute(route);
      pumpEvents(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(calls().closed.size(), 1);
    EXPECT_EQ(calls().approved, c.approved) << "still at most once";
  }
}

// Nothing moves the clock at first, so the request stays held back and the connecting look can be
// examined without a race.
TEST_F(InPasSheetTest, ConnectingUntilTheRequestGoesOut) {
  openPurchase();
  pumpEvents(std::chrono::milliseconds(30));
  expectShows(QStringLiteral("Подключаемся к терминалу..."), BankPaymentSheetView::IconKind::progress, QString());
  shot("bank_sheet_connecting");
  // Proves that the connecting line was seen before anything was sent. The wait below then moves
  // the clock in 50 ms steps and lets the single request out.
  EXPECT_TRUE(terminal.requests().isEmpty());
  ASSERT_TRUE(waitFor([this]() { return view && finished(); }, 50));
  EXPECT_EQ(terminal.requests().size(), 1);
}

// Follows the values into the numbered fields of the request: 150.5 becomes "15050" in field 0,
// and the payment's RRN and authorization code go out unchanged in fields 14 and 13.
TEST_F(InPasSheetTest, TheRequestCarriesTheAmountAndARefundItsPayment) {
  view = open(config(device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("inpas"), terminal.port()),
                     QStringLiteral("REF"), 150.5, QStringLiteral("123456789012"), QStringLiteral("AUTH77")));
  ASSERT_TRUE(waitFor([this]() { return view && finished(); }, 50));
  // Fatal, because the next line takes the first element of the list.
  ASSERT_EQ(terminal.requests().size(), 1);
  const auto fields = terminal.requests().front().fields;
  EXPECT_EQ(fields.at(25), QByteArray("4"));
  EXPECT_EQ(fields.at(0), QByteArray("15050"));
  EXPECT_EQ(fields.at(14), QByteArray("123456789012"));
  EXPECT_EQ(fields.at(13), QByteArray("AUTH77"));
  EXPECT_EQ(calls().rrn, QStringLiteral("123456789012")) << "a refund reports the payment's own RRN";
  EXPECT_EQ(calls().authCode, QStringLiteral("AUTH77"));
  EXPECT_EQ(view->lineText(), QStringLiteral("Успешный возврат!"));
}

// The terminal acknowledges and then says nothing, which leaves the exchange open. Closing the
// sheet must end it on the wire with the byte 0x04, the ASCII end-of-transmission character.
TEST_F(InPasSheetTest, ClosingAnOpenExchangeSaysEndOfTransmission) {
  terminal.setScript(QStringLiteral("1"), {.delivery = InPasTerminalStandIn::Delivery::ackOnly});
  openPurchase();
  ASSERT_TRUE(waitFor([this]() { return terminal.requests().size() == 1; }, 50));
  // The control bytes must be empty before the sheet is popped, so that the 0x04 found afterwards
  // can only come from the closing.
  ASSERT_TRUE(waitFor([this]() { return terminal.controlBytes().isEmpty() && state().isWaiting; }));
  nav->popRoute(route);
  ASSERT_TRUE(waitFor([this]() { return terminal.controlBytes().contains(char(0x04)); }));
  EXPECT_EQ(calls().closed.size(), 1);
  // Lets the clock run on after the close. A time-out or a repeat still armed would show up as a
  // second request or as a callback.
  advance(60000, 1000);
  EXPECT_EQ(terminal.requests().size(), 1);
  EXPECT_EQ(calls().approved + calls().failed + calls().afterFailed, 0) << "a closed sheet reports nothing";
}

TEST_F(InPasSheetTest, AValueTheWireCannotCarryIsRefusedBeforeSending) {
  auto d = device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("inpas"), terminal.port());
  d->terminalId = QStringLiteral("ТЕРМ-1");
  view = open(config(d, QStringLiteral("PUR"), 10));
  ASSERT_TRUE(waitFor([this]() { return view && finished(); }, 50));
  EXPECT_TRUE(state().hasError);
  // Only the beginning of the message is compared, so its ending may change without breaking this
  // test.
  EXPECT_TRUE(view->lineText().startsWith(QStringLiteral("Номер терминала, RRN или код авторизации")));
  EXPECT_EQ(terminal.connections(), 0);
  shot("bank_sheet_request_refused");
}

// ---- PBF ---------------------------------------------------------------

class PbfSheetTest : public BankPaymentSheetTest {
 protected:
  void SetUp() override {
    BankPaymentSheetTest::SetUp();
    ASSERT_NE(terminal.start(), 0);
  }
  PbfTerminalStandIn terminal;
};

// The HTTP counterpart of the purchase table. A decline is the only failure; an error status, a
// body that cannot be understood, a dropped link and silence all leave the outcome unknown.
TEST_F(PbfSheetTest, OutcomesOfASale) {
  using R = PbfTerminalStandIn::Reply;
  using Icon = BankPaymentSheetView::IconKind;
  struct Case {
    const char* what;
    R reply;
    // Used as it stands, unlike in the InPas table: 0 keeps the clock still, so those cases must
    // be ended by the reply itself and not by a time-out.
    qint64 clockStepMs;
    QString line;
    Icon icon;
    int approved;
    int failed;
    QList<int> interim = {};  // heads the terminal sends before its answer
  };
  // The interim heads, where given, come before the real answer and must not be taken for it: the
  // same approval or decline is expected with and without them.
  const Case cases[] = {
      {"approve", R::approve, 0, QStringLiteral("Успешная оплата!"), Icon::done, 1, 0},
      {"approve after 100 Continue and 102 Processing", R::approve, 0, QStringLiteral("Успешная оплата!"), Icon::done,
       1, 0, {100, 102}},
      {"decline after 100 Continue", R::decline, 0, QStringLiteral("Оплата не прошла."), Icon::error, 0, 1, {100}},
      {"decline", R::decline, 0, QStringLiteral("Оплата не прошла."), Icon::error, 0, 1},
      {"HTTP 500", R::status500, 0, unknownText, Icon::error, 0, 0},
      {"not JSON", R::notJson, 0, unknownText, Icon::error, 0, 0},
      {"numeric response code", R::numericCode, 0, unknownText, Icon::error, 0, 0},
      {"no response object", R::noResponse, 0, unknownText, Icon::error, 0, 0},
      {"link dropped", R::drop, 0, unknownText, Icon::error, 0, 0},
      {"silence past the purchase window", R::silent, 10000, unknownText, Icon::error, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the single-transaction check below would also count the sales of earlier cases.
    terminal.clearRequests();
    terminal.setScript(QStringLiteral("sale"), {.reply = c.reply, .interim = c.interim});
    calls() = {};
    view = open(config(device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("pbf"), terminal.port()),
                       QStringLiteral("PUR"), 150.5));
    ASSERT_NE(view, nullptr);
    // Up to 400 rounds. For the silent case that is as much as 4,000 s of clock time in steps of
    // 10 s, enough to get past the purchase window.
    ASSERT_TRUE(waitFor([this]() { return view && finished(); }, c.clockStepMs, 400));
    expectShows(c.line, c.icon, c.approved ? QString() : QStringLiteral("close"));
    pumpEvents(std::chrono::milliseconds(20));
    EXPECT_EQ(calls().approved, c.approved);
    EXPECT_EQ(calls().failed, c.failed);
    // On this path even a decline runs only the failed callback, while InPas runs both.
    EXPECT_EQ(calls().afterFailed, 0);
    // Holds for the dropped link and the silence as well: a sale whose outcome is unknown is not
    // sent again.
    EXPECT_EQ(terminal.transactions().size(), 1);
    if (c.approved) {
      advance(2000);
      EXPECT_EQ(shown(), nullptr);
    } else if (route) {
      nav->popRoute(route);
      pumpEvents(std::chrono::milliseconds(10));
    }
  }
}

// Opens a sale with an RRN already in its configuration. That RRN must neither go out in the body
// nor come back in the report.
TEST_F(PbfSheetTest, TheSaleBodyAndTheTerminalsRrn) {
  view = open(config(device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("pbf"), terminal.port()),
                     QStringLiteral("PUR"), 150.5, QStringLiteral("OLD-RRN")));
  ASSERT_TRUE(waitFor([this]() { return view && finished(); }));
  ASSERT_EQ(terminal.transactions().size(), 1);
  const Json body = parseJson(terminal.transactions().front().body);
  // A reference into `body`, which therefore has to stay alive as long as `request` is used.
  const Json& request = body["request"];
  EXPECT_EQ(request["operation"], "sale");
  // The uid sent to the terminal is the sheet's own operation id, which ties the two records of
  // one sale together.
  EXPECT_EQ(qs(request["uid"].get<std::string>()), state().operationUid);
  // The amount travels as a string in minor units: 150.5 gives "15050". The kiosk path sends a
  // number instead.
  EXPECT_EQ(request["amount"], "15050");
  EXPECT_EQ(request["currency"], "643");
  EXPECT_FALSE(request.contains("referenceNumber"));
  ASSERT_EQ(calls().approved, 1);
  EXPECT_NE(calls().rrn, QStringLiteral("OLD-RRN")) << "a sale reports the terminal's RRN";
  EXPECT_TRUE(calls().authCode.has_value());
}

// Two sheets in one test: an approved refund, which reports the payment's codes, and then a
// purchase of NaN, which has to be stopped before anything goes out.
TEST_F(PbfSheetTest, ARefundReportsThePaymentsRrnAndABadAmountSendsNothing) {
  terminal.setScript(QStringLiteral("refund"), {.reply = PbfTerminalStandIn::Reply::approve});
  view = open(config(device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("pbf"), terminal.port()),
                     QStringLiteral("REF"), 20, QStringLiteral("PAY-RRN"), QStringLiteral("PAY-AUTH")));
  ASSERT_TRUE(waitFor([this]() { return view && finished(); }));
  EXPECT_EQ(view->lineText(), QStringLiteral("Успешный возврат!"));
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(calls().rrn, QStringLiteral("PAY-RRN"));
  // Copies the object out of the parsed document, which is a temporary and ends with this
  // statement.
  const Json request = parseJson(terminal.transactions().front().body)["request"];
  EXPECT_EQ(request["operation"], "refund");
  EXPECT_EQ(request["referenceNumber"], "PAY-RRN");
  EXPECT_EQ(request["authorizationCode"], "PAY-AUTH");
  // Lets the approved sheet close itself before the second one opens.
  advance(2000);

  calls() = {};
  terminal.clearRequests();
  // NaN cannot be written as a whole number of minor units, so the sheet must end in an error
  // without contacting the terminal.
  view = open(config(device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("pbf"), terminal.port()),
                     QStringLiteral("PUR"), std::numeric_limits<double>::quiet_NaN()));
  ASSERT_TRUE(waitFor([this]() { return view && finished(); }));
  EXPECT_TRUE(state().hasError);
  // A refused amount runs afterFailed, whereas the refused connection in the next test runs no
  // callback.
  EXPECT_EQ(calls().afterFailed, 1);
  EXPECT_TRUE(terminal.transactions().isEmpty());
}

// Nobody listens on the port, so it is certain that no sale was started. The sheet therefore shows
// the connection error and not the unknown outcome.
TEST_F(PbfSheetTest, ARefusedConnectionStaysTheConnectionError) {
  view = open(config(device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("pbf"), closedPort()),
                     QStringLiteral("PUR"), 10));
  ASSERT_TRUE(waitFor([this]() { return view && finished(); }));
  expectShows(connectionErrorText, BankPaymentSheetView::IconKind::error, QStringLiteral("close"));
  // The sum is 0 only if none of the three callbacks ran.
  EXPECT_EQ(calls().failed + calls().afterFailed + calls().approved, 0);
  shot("bank_sheet_connection_error");
}

// The sheet is closed after about 20 ms while the answer takes 300 ms. The payment has still
// happened, so the approval must reach the opener without a sheet.
TEST_F(PbfSheetTest, AnApprovalAfterTheSheetClosedIsStillReported) {
  terminal.setScript(QStringLiteral("sale"), {.reply = PbfTerminalStandIn::Reply::approve, .delayMs = 300});
  view = open(config(device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("pbf"), terminal.port()),
                     QStringLiteral("PUR"), 10));
  pumpEvents(std::chrono::milliseconds(20));
  nav->popRoute(route);
  // The clock stands still, so the delay passes in real time; 400 rounds of 5 ms leave about two
  // seconds for it. The condition does not use `view`, which may be gone.
  ASSERT_TRUE(waitFor([this]() { return calls().approved == 1; }, 0, 400));
  EXPECT_EQ(calls().closed.size(), 1);
}

// ---- Kiosk -------------------------------------------------------------

class KioskSheetTest : public BankPaymentSheetTest {
 protected:
  void SetUp() override {
    BankPaymentSheetTest::SetUp();
    ASSERT_NE(kiosk.start(), 0);
  }
  // Opens a refund of 1234.56 for a payment with a known RRN. The protocol is a parameter so that
  // a test can show that it makes no difference for a kiosk.
  void openRefund(const QString& protocol = QStringLiteral("sber")) {
    view = open(config(device(QStringLiteral("KIOSK"), protocol, kiosk.port()), QStringLiteral("REF"), 1234.56,
                       QStringLiteral("RRN-555")));
    ASSERT_NE(view, nullptr);
  }
  KioskStandIn kiosk;
};

// Two replies in progress and then a success. The second is in capitals and must count as still in
// progress, although the same spelling is refused in the reply to the start.
TEST_F(KioskSheetTest, ARefundPollsUntilSuccess) {
  kiosk.setStatuses({QStringLiteral("processing"), QStringLiteral("PROCESSING"), QStringLiteral("success")});
  openRefund();
  // Steps of 250 ms carry the sheet from one poll to the next.
  ASSERT_TRUE(waitFor([this]() { return view && finished(); }, 250));
  EXPECT_EQ(view->lineText(), QStringLiteral("Успешный возврат!"));
  const Json started = parseJson(kiosk.refundStarts().front().body);
  // The amount is a JSON number in kopecks: 1234.56 gives 123456.
  EXPECT_EQ(started["amountKopecks"], 123456);
  EXPECT_EQ(started["rrn"], "RRN-555");
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(calls().approved, 1);
  EXPECT_EQ(calls().rrn, QStringLiteral("RRN-555"));
  EXPECT_FALSE(calls().authCode.has_value());
  // One query for each scripted status, so polling stops at the success.
  EXPECT_EQ(kiosk.statusQueries().size(), 3);
  shot("bank_sheet_success");
  // A kiosk sheet has closed after only 200 ms; the tests of the other paths allow 2000 ms.
  advance(200);
  EXPECT_EQ(shown(), nullptr);
}

// A kiosk that says "100 Continue" and "102 Processing" before its answer has started the refund: it is
// polled to its end and never started again.
TEST_F(KioskSheetTest, ARefundStartAnsweredAfterInterimHeadsIsPolled) {
  kiosk.setInterimHeads({100, 102});
  kiosk.setStatuses({QStringLiteral("processing"), QStringLiteral("success")});
  openRefund();
  ASSERT_TRUE(waitFor([this]() { return view && finished(); }, 250));
  EXPECT_EQ(view->lineText(), QStringLiteral("Успешный возврат!"));
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(calls().approved, 1);
  EXPECT_EQ(calls().afterFailed, 0);
  // A second start would pay the money back twice, so the count matters more here than the text
  // shown.
  EXPECT_EQ(kiosk.refundStarts().size(), 1);
}

// A status reply that is an error, unreadable or missing says nothing about the refund itself. The
// sheet has to go on polling, say that it is recovering, and still find the success at the end.
TEST_F(KioskSheetTest, AMissingStatusReplyIsPolledOnRecovering) {
  using S = KioskStandIn::StatusStep;
  kiosk.setStatusSequence({{S::Kind::status500, {}}, {S::Kind::notJson, {}}, {S::Kind::silent, {}},
                           {S::Kind::status, QStringLiteral("success")}});
  openRefund();
  // Recovering is a passing state, so the wait stops at its first appearance and the look is
  // checked before the clock moves on.
  ASSERT_TRUE(waitFor([this]() { return view && state().isRecovering; }, 250));
  expectShows(QStringLiteral("Восстанавливаем результат операции..."), BankPaymentSheetView::IconKind::progress,
              QString());
  shot("bank_sheet_recovering");
  // The silent reply has to time out first, so this wait gets 400 rounds: up to 100 s of clock
  // time in steps of 250 ms.
  ASSERT_TRUE(waitFor([this]() { return view && finished(); }, 250, 400));
  EXPECT_TRUE(state().isSucceeded);
  EXPECT_EQ(calls().afterFailed, 0) << "a lost status reply is not a failed refund";
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(calls().approved, 1);
}

// Separates a refund that the kiosk ran and failed from one that was not accepted. The first shows
// its own text and runs afterFailed; the other three have no session to poll and end in the
// connection error without a callback.
TEST_F(KioskSheetTest, FailedAndRefusedRefunds) {
  struct Case {
    const char* what;
    KioskStandIn::Start start;
    QString status;
    QString line;
    int afterFailed;
  };
  const Case cases[] = {
      {"the kiosk reports a failure", KioskStandIn::Start::accept, QStringLiteral("fail"),
       QStringLiteral("Возврат не прошёл."), 1},
      {"start refused", KioskStandIn::Start::refuse, {}, connectionErrorText, 0},
      {"start in capitals", KioskStandIn::Start::capitalProcessing, {}, connectionErrorText, 0},
      {"start without session", KioskStandIn::Start::noSessionId, {}, connectionErrorText, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls() = {};
    kiosk.setStart(c.start);
    // Only the accepted start gets as far as polling, so the other cases need no status.
    if (!c.status.isEmpty()) kiosk.setStatuses({c.status});
    openRefund();
    ASSERT_TRUE(waitFor([this]() { return view && finished(); }, 250));
    expectShows(c.line, BankPaymentSheetView::IconKind::error, QStringLiteral("close"));
    EXPECT_EQ(calls().afterFailed, c.afterFailed);
    EXPECT_EQ(calls().failed, 0) << "the kiosk path calls afterFailed alone";
    if (c.afterFailed) shot("bank_sheet_failed");
    // The close control, tapped where it is drawn.
    QWidget* close = view->actionControl();
    ASSERT_NE(close, nullptr);
    // A real mouse event at the centre of the control, in its own coordinates, so the test also
    // covers that the control takes clicks and not just that a handler exists.
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    pumpEvents(std::chrono::milliseconds(10));
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(calls().closed.size(), 1);
  }
}

// Closes the sheet in the middle of polling. The polling must go on and report the approval, but
// it must no longer change the state of the closed sheet.
TEST_F(KioskSheetTest, ARefundApprovedAfterTheSheetClosedIsStillReported) {
  kiosk.setStatuses({QStringLiteral("processing"), QStringLiteral("processing"), QStringLiteral("success")});
  openRefund();
  // Taken before the pop, because the view through which the state is reached goes with the sheet.
  auto sheet = view->sharedState();
  // Waits with a still clock until the kiosk has received the start. Closing any earlier would
  // test a refund that had not begun.
  ASSERT_TRUE(waitFor([this]() { return kiosk.refundStarts().size() == 1; }));
  nav->popRoute(route);
  pumpEvents(std::chrono::milliseconds(10));
  EXPECT_EQ(calls().closed.size(), 1);
  ASSERT_TRUE(waitFor([this]() { return calls().approved == 1; }, 250));
  EXPECT_EQ(calls().rrn, QStringLiteral("RRN-555"));
  EXPECT_FALSE(sheet->isSucceeded) << "the closed sheet is left as it was";
  EXPECT_TRUE(sheet->isWaiting);
}

// Calls the service directly, without a sheet. A "fail" reply still counts as an answer because it
// is a reply object; an HTTP error or JSON that is not an object gives an empty result.
TEST_F(KioskSheetTest, KioskTotalsAnswerOnlyAReplyObject) {
  struct Case {
    KioskStandIn::Totals totals;
    bool answered;
  };
  const Case cases[] = {{KioskStandIn::Totals::success, true},
                        {KioskStandIn::Totals::fail, true},
                        {KioskStandIn::Totals::status500, false},
                        {KioskStandIn::Totals::notObject, false}};
  const auto k = device(QStringLiteral("KIOSK"), QStringLiteral("sber"), kiosk.port());
  for (const Case& c : cases) {
    kiosk.setTotals(c.totals);
    BankTerminalService service;
    auto totals = service.sberCheckTotalsThroughKiosk(*k);
    // Two layers of optional: the outer one tells whether the task finished, the inner one whether
    // the kiosk gave a usable answer. Reading the status therefore takes `**reply`.
    const auto reply = runTask(std::move(totals));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->has_value(), c.answered) << int(c.totals);
    if (c.totals == KioskStandIn::Totals::success) {
      EXPECT_EQ((**reply)["status"], "success");
    }
  }
}

// The device type decides the path before the protocol does. Even with "inpas" no InPas exchange
// may be created, and only the two refund paths may be requested.
TEST_F(KioskSheetTest, AKioskRunsOnlyTheKioskPathWhateverItsProtocol) {
  for (const QString& protocol : {QStringLiteral("inpas"), QStringLiteral("pbf"), QStringLiteral("sber")}) {
    SCOPED_TRACE(protocol.toStdString());
    kiosk.clearRequests();
    kiosk.setStatuses({QStringLiteral("success")});
    calls() = {};
    openRefund(protocol);
    ASSERT_TRUE(waitFor([this]() { return view && finished(); }, 250));
    EXPECT_TRUE(state().isSucceeded);
    EXPECT_EQ(state().inPasExchange(), nullptr);
    for (const auto& r : kiosk.requests()) {
      EXPECT_TRUE(r.path == QStringLiteral("/startPaymentReturn") || r.path == QStringLiteral("/paymentStatus"))
          << r.path.toStdString();
    }
    EXPECT_EQ(kiosk.refundStarts().size(), 1);
    // Lets the finished sheet close itself before the next protocol opens one.
    advance(200);
  }
}

// ---- Sber and the frame of every path ----------------------------------

class SheetFrameTest : public BankPaymentSheetTest {};

TEST_F(SheetFrameTest, ASberTerminalEndsInTheConnectionErrorForNow) {
  standin::SberTerminalStandIn sber;
  ASSERT_NE(sber.listen(), 0);
  for (bool throughRelay : {false, true}) {
    // The direct path really connects: a device it cannot reach gives the same look.
    auto d = device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("sber"), throughRelay ? sber.port() : 0);
    d->communicationThroughTrellion = throughRelay;
    view = open(config(d, QStringLiteral("PUR"), 10));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(route->barrierDismissible()) << "a tap outside never closes a Sber sheet";
    ASSERT_TRUE(waitFor([this]() { return state().hasError; }));
    expectShows(connectionErrorText, BankPaymentSheetView::IconKind::error, QStringLiteral("close"));
    // A Sber sheet leaves no room on the leading side, while the InPas sheet in
    // TitlesOfTheOperations has 80 pixels there.
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("bankSheetLeading"))->width(), 0);
    // Leaving is allowed because the error has ended the operation; a Sber sheet still in progress
    // refuses the same call.
    EXPECT_TRUE(nav->maybePop()) << "an error may be left";
    pumpEvents(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(sber.connections(), 0);
  // The counters are not reset between the two rounds, so each sheet adds its one close.
  EXPECT_EQ(calls().closed.size(), 2);
}

TEST_F(SheetFrameTest, ARefusedDirectSberTerminalIsReportedAtOnce) {
  auto d = device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("sber"), closedPort());
  view = open(config(d, QStringLiteral("PUR"), 10));
  ASSERT_NE(view, nullptr);
  // The clock stands still: the refusal itself ends the connect, not its time-out.
  ASSERT_TRUE(waitFor([this]() { return state().hasError; }));
  expectShows(connectionErrorText, BankPaymentSheetView::IconKind::error, QStringLiteral("close"));
  EXPECT_FALSE(state().isConnecting);
  // Read through a new service object, so the record must have been stored outside the sheet's own
  // state.
  const auto record = BankTerminalService().loadDirectSberOperation(*d);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ((*record)["status"], "failed");
  // The reason records that the link failed before anything was sent, which sets this failure
  // apart from an operation with an unknown outcome.
  EXPECT_EQ((*record)["failureReason"], "connection_failed_before_send");
  // Waited for, because the report may come after the error is already on the screen. Unlike a
  // refused PBF connection, this one is reported as failed.
  EXPECT_TRUE(waitFor([this]() { return calls().failed == 1; }));
}

// A direct Sber sheet against a terminal that refuses, closed (or cancelled,
// then closed; or gone with its window) at each step of its run and a few
// turns of the event loop after it: every run ends and lets go of the
// sheet's state, and nothing it leaves behind touches freed memory (run
// under ASan+UBSan).
TEST_F(SheetFrameTest, ARefusedDirectSberRunEndsWhereverItsSheetIsClosed) {
  using Sheet = BankPaymentSheetState;
  // A name for the trace and a test on the state that tells when the run has reached this point.
  struct Step {
    const char* what;
    std::function<bool(const Sheet&)> reached;
  };
  // "At once" is true straight away, so with no extra turns the sheet is closed before the loop
  // has run a single turn for it.
  const Step steps[] = {
      {"at once", [](const Sheet&) { return true; }},
      {"journalled", [](const Sheet& s) { return s.directRequestId.has_value(); }},
      {"connecting", [](const Sheet& s) { return s.isConnecting; }},
      {"refused", [](const Sheet& s) { return s.hasError; }},
  };
  // One turn of the loop: what is due, or a short wait for it.
  auto turn = [] {
    // Ends the wait below after about 2 ms even if nothing else is due; without it,
    // WaitForMoreEvents could block for good.
    QTimer wake;
    wake.start(2);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  };
  // Counts through 2 × 2 × 4 × 4 = 64 rounds and gives each its own device id.
  int round = 0;
  for (bool windowGoes : {false, true}) {
    for (bool cancel : {false, true}) {
      for (const Step& step : steps) {
        // Closes the sheet at the step itself and one, two and three turns later, to catch work
        // that was queued by the step but has not run yet.
        for (int after = 0; after <= 3; ++after) {
          SCOPED_TRACE(std::string(cancel ? "cancelled, then " : "") + (windowGoes ? "window gone " : "closed ") +
                       step.what + " + " + std::to_string(after) + " turns");
          auto d = device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("sber"), closedPort());
          d->id = QStringLiteral("refusing-terminal-%1").arg(++round);  // each round its own journal and queue
          route = showBankPaymentSheet(nav, config(d, QStringLiteral("PUR"), 10));
          ASSERT_NE(shown(), nullptr);
          // The test's own share in the state. It keeps the object readable after the close, and
          // it must be the last one left when the run has ended.
          std::shared_ptr<Sheet> sheet = shown()->sharedState();
          // The bound keeps a round from hanging. If a step passes unnoticed between two turns,
          // the round goes on after 500 turns and closes the sheet where it stands.
          for (int i = 0; i < 500 && !step.reached(*sheet); ++i) turn();
          for (int i = 0; i < after; ++i) turn();
          // Asked for while the sheet is still open, so that the cancellation and the close
          // overlap.
          if (cancel) sheet->requestDirectSberPaymentCancellation();
          if (windowGoes) {
            // Destroys the window with the sheet still open, so the sheet goes without a regular
            // pop.
            window.reset();
          } else if (route && route->isActive()) {
            // Reached only while the route is still active, because a cancelled sheet may already
            // have closed itself.
            nav->popRoute(route);
          }
          // Checked without another turn of the loop: the state must know at once that its sheet
          // is gone, since pending work goes by that.
          EXPECT_FALSE(sheet->mounted());
          EXPECT_TRUE(waitUntil([&sheet]() { return sheet.use_count() == 1; }, std::chrono::seconds(3)))
              << "a run still holds the closed sheet";
          // Gives up the last share before a new window is opened and the clock moves on.
          sheet.reset();
          if (windowGoes) openWindow();
          // The cancellation queue's passes (pauses on the clock, refused connections) run out meanwhile.
          advance(3000);
        }
      }
    }
  }
}

// Sets up the look of a payment in progress by hand, then checks the two ways out of it: the back
// gesture is refused, and the button cancels exactly once.
TEST_F(SheetFrameTest, ASberSheetInProgressRefusesTheBackGestureAndOffersCancel) {
  auto d = device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("sber"), 1);
  // The terminal is held elsewhere, so the direct run stops before it starts.
  SberCancellationService::shared().activeDeviceKeys.insert(SberCancellationService::deviceKey(*d));
  view = open(config(d, QStringLiteral("PUR"), 10));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitFor([this]() { return state().hasError; }));
  // As the Sber paths leave it while the customer pays.
  state().hasError = false;
  // The flags are plain fields, and the view follows them only after setState() below.
  state().isWaiting = true;
  state().statusMessage = QStringLiteral("ТЕСТ: Ожидаем результат оплаты");
  state().setState();
  expectShows(QStringLiteral("ТЕСТ: Ожидаем результат оплаты"), BankPaymentSheetView::IconKind::progress,
              QStringLiteral("ОТМЕНА"));
  EXPECT_FALSE(nav->maybePop());
  EXPECT_NE(shown(), nullptr);
  shot("bank_sheet_waiting_terminal_text");
  int requested = 0;
  QObject::connect(&state(), &BankPaymentSheetState::cancellationRequested, [&requested](bool) { ++requested; });
  // The cancellation closes the sheet and its view, so the state is kept for the checks after
  // that.
  auto sheet = view->sharedState();
  // click() runs the handlers before it returns, which is why the next line can check the count
  // without pumping events. The cast requires the action control to be a QPushButton here.
  static_cast<QPushButton*>(view->actionControl())->click();
  EXPECT_EQ(requested, 1);
  sheet->requestDirectSberPaymentCancellation();
  EXPECT_EQ(requested, 1) << "a second cancellation is kept out";
  // A cancelled purchase closes its sheet.
  EXPECT_TRUE(waitFor([this]() { return shown() == nullptr; }));
  EXPECT_TRUE(sheet->isFailed);
}

// Checks the title for a refund, a purchase and the check of an earlier operation, along with the
// fixed measures of a sheet that may be dismissed by a tap outside.
TEST_F(SheetFrameTest, TitlesOfTheOperations) {
  auto d = device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("inpas"), closedPort());
  view = open(config(d, QStringLiteral("REF"), 10));
  EXPECT_EQ(view->titleText(), QStringLiteral("Возврат: Терминал кассы"));
  EXPECT_EQ(view->height(), 370);
  EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("bankSheetLeading"))->width(), 80);
  EXPECT_TRUE(route->barrierDismissible());
  nav->popRoute(route);
  view = open(config(d, QStringLiteral("PUR"), 10));
  EXPECT_EQ(view->titleText(), QStringLiteral("Оплата: Терминал кассы"));
  // Set by hand on an open purchase: the title must change without the sheet being opened again.
  state().checkingPreviousOperation = true;
  state().setState();
  pumpEvents(std::chrono::milliseconds(5));
  EXPECT_EQ(view->titleText(), QStringLiteral("Проверка предыдущей операции: Терминал кассы"));
  EXPECT_EQ(view->actionText(), QStringLiteral("close"));
}

// A purchase has 300 s from its start, not from the moment the deadline is armed, so a sheet
// resumed later has only the rest. A refund gets no deadline.
TEST_F(SheetFrameTest, ThePurchaseDeadline) {
  struct Case {
    const char* what;
    QString operation;
    qint64 startedSecondsAgo;
    qint64 firesAfterMs;  // -1: never
  };
  // 250 s ago leaves 300 - 250 = 50 s, or 50000 ms. 400 s ago is already past the limit, so the
  // deadline is due at once.
  const Case cases[] = {
      {"started 250 s ago", QStringLiteral("PUR"), 250, 50000},
      {"started 400 s ago", QStringLiteral("PUR"), 400, 0},
      {"a refund", QStringLiteral("REF"), 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new device is made and marked as held in every round, because closing a sheet takes its
    // key out of the set again.
    auto d = device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("sber"), 1);
    // The terminal is held elsewhere, so the direct run arms no deadline of its own.
    SberCancellationService::shared().activeDeviceKeys.insert(SberCancellationService::deviceKey(*d));
    view = open(config(d, c.operation, 10));
    ASSERT_TRUE(waitFor([this]() { return state().hasError; }));
    int fired = 0;
    QObject::connect(&state(), &BankPaymentSheetState::cancellationRequested, [&fired](bool) { ++fired; });
    // The clock counts in microseconds, hence the factor of 1,000,000. Starting from the fake
    // clock's time keeps the result independent of the real date.
    const auto started = DateTime::fromMicrosecondsSinceEpoch(clock.nowUs() - c.startedSecondsAgo * 1000000, true);
    state()._armPaymentDeadline(started.toIso8601());
    if (c.firesAfterMs < 0) {
      EXPECT_FALSE(state().paymentDeadlineArmed());
    } else {
      if (c.firesAfterMs > 0) {
        zelmora::testing::awaitCallsBeforeFakeStep();
        // Stops one millisecond short: 49999 of 50000 ms, where nothing may have fired. The step
        // of 1 ms below then has to fire it exactly once.
        clock.advanceMs(c.firesAfterMs - 1);
        EXPECT_EQ(fired, 0);
      }
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(1);
      EXPECT_EQ(fired, 1);
    }
    nav->popRoute(route);
    pumpEvents(std::chrono::milliseconds(5));
  }
}

// If onFailed throws, the failure must not count as reported: afterFailed does not run and a later
// call may try again. Calls made while an attempt is under way share it.
TEST_F(SheetFrameTest, TheFailureCallbacksRunOnceUnlessOnFailedFails) {
  // A terminal that takes the link and never answers keeps the sheet's own run
  // waiting, so only this test's calls report the failure.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  auto c = config(device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("sber"), silent.serverPort()),
                  QStringLiteral("PUR"), 10);
  // Shared counters, because the callbacks move into the sheet together with the configuration
  // while the test goes on reading them.
  auto attempts = std::make_shared<int>(0);
  auto after = std::make_shared<int>(0);
  c.onFailed = [attempts]() -> QCoro::Task<void> {
    // The count goes up before the throw, so the first attempt fails, the second succeeds, and
    // both are counted.
    if (++*attempts == 1) throw std::runtime_error("opener could not save");
    co_return;
  };
  c.afterFailed = [after]() { ++*after; };
  view = open(std::move(c));
  auto first = state().notifyPaymentFail();
  // The pending result is a parameter taken by value, so it lives in the coroutine's frame for as
  // long as it is awaited.
  EXPECT_THROW(runVoidTask([](store::Pending<void> p) -> QCoro::Task<void> { co_await p; }(first)), std::runtime_error);
  EXPECT_FALSE(state().failNotified);
  EXPECT_EQ(*after, 0);
  auto second = state().notifyPaymentFail();
  // Called before the second one is awaited, so both must refer to the same attempt.
  auto third = state().notifyPaymentFail();
  EXPECT_EQ(second.state(), third.state()) << "a second call answers the same notification";
  runVoidTask([](store::Pending<void> p) -> QCoro::Task<void> { co_await p; }(third));
  // One attempt that failed and one shared by the last two calls; had those run separately, the
  // count would be 3.
  EXPECT_EQ(*attempts, 2);
  EXPECT_EQ(*after, 1);
}

// Closes a cancelled sheet directly, without the button, and checks that the deadline is disarmed,
// that both failure callbacks run once and that the sheet is gone.
TEST_F(SheetFrameTest, ACancelledSheetFailsOnceAndCloses) {
  auto d = device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("sber"), 1);
  // The terminal is held elsewhere, so the sheet's own run stops before it
  // starts: a connection refused later would overwrite the state set up here.
  SberCancellationService::shared().activeDeviceKeys.insert(SberCancellationService::deviceKey(*d));
  view = open(config(d, QStringLiteral("PUR"), 10));
  ASSERT_TRUE(waitFor([this]() { return state().hasError; }));
  auto sheet = view->sharedState();  // the view goes with the sheet
  sheet->hasError = false;
  sheet->isWaiting = true;
  // Armed only so that the check below can show that the closing disarms it. A deadline left
  // running could cancel an operation that is already over.
  sheet->_armPaymentDeadline();
  runVoidTask(sheet->_closeCancelledSheet());
  pumpEvents(std::chrono::milliseconds(10));
  EXPECT_FALSE(sheet->paymentDeadlineArmed());
  EXPECT_TRUE(sheet->isFailed);
  EXPECT_EQ(calls().failed, 1);
  EXPECT_EQ(calls().afterFailed, 1);
  EXPECT_EQ(shown(), nullptr);
  ASSERT_EQ(calls().closed.size(), 1);
}

// Without a device the sheet is in error as soon as it is open, with no event loop needed. The
// opener must still learn which operation was closed, whether the id was given or made by the
// sheet.
TEST_F(SheetFrameTest, OnClosedGetsTheOperationIdEvenWithoutATerminal) {
  auto c = config(nullptr, QStringLiteral("PUR"), 10);
  c.givenOperationUid = QStringLiteral("relay-session-1");
  view = open(std::move(c));
  EXPECT_TRUE(state().hasError);
  nav->popRoute(route);
  pumpEvents(std::chrono::milliseconds(10));
  EXPECT_EQ(calls().closed, QStringList{QStringLiteral("relay-session-1")});

  view = open(config(nullptr, QStringLiteral("PUR"), 10));
  // A copy, because the state may be gone once the route is popped.
  const QString uid = state().operationUid;
  // The text form with hyphens has 36 characters. Index 14 is the first character of the third
  // group, which holds the version digit.
  EXPECT_EQ(uid.size(), 36);
  EXPECT_EQ(uid[14], u'4') << "a version-4 UUID";
  nav->popRoute(route);
  pumpEvents(std::chrono::milliseconds(10));
  // The list still holds the id of the first sheet, so the second one is the last entry.
  EXPECT_EQ(calls().closed.back(), uid);
}

// A closed sheet frees its terminal for the cancellation service.
TEST_F(SheetFrameTest, ClosingFreesTheTerminalForTheCancellationService) {
  // The protocol "none" starts no run, so the key entered by hand below can only be removed by the
  // closing of the sheet.
  auto terminal = device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("none"), 1);
  const QString key = SberCancellationService::deviceKey(*terminal);
  SberCancellationService::shared().activeDeviceKeys.insert(key);
  view = open(config(terminal, QStringLiteral("PUR"), 10));
  nav->popRoute(route);
  pumpEvents(std::chrono::milliseconds(10));
  EXPECT_EQ(SberCancellationService::shared().activeDeviceKeys.count(key), 0u);
}

// Sets the unknown outcome by hand and checks its look, first in the default language and then in
// English.
TEST_F(SheetFrameTest, UnknownOutcomeLooks) {
  // A device without a path ends at once; the flags are then set as the TCP and HTTP paths leave them.
  view = open(config(device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("none"), 1), QStringLiteral("PUR"), 10));
  // The path that ended at once has left its own flags. They are cleared so that only
  // outcomeUnknown decides the look.
  state().isWaiting = false;
  state().hasError = false;
  state().outcomeUnknown = true;
  state().setState();
  expectShows(unknownText, BankPaymentSheetView::IconKind::error, QStringLiteral("close"));
  shot("bank_sheet_unknown_outcome");

  // In another interface language the title and the line are translated.
  nav->popRoute(route);
  // The window is its parent and deletes it. The scope is in place before the next sheet opens, so
  // that sheet takes its texts from the new language.
  auto* scope = new l10n::LocalizationScope(window.get());
  scope->setLocale(l10n::Locale(QStringLiteral("en"), QStringLiteral("GB")));
  view = open(config(device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("none"), 1), QStringLiteral("PUR"), 10));
  state().hasError = false;
  state().outcomeUnknown = true;
  state().setState();
  pumpEvents(std::chrono::milliseconds(5));
  EXPECT_TRUE(view->lineText().startsWith(QStringLiteral("The connection to the terminal was lost")))
      << view->lineText().toStdString();
  // Together with the line above this shows that the title is translated as well, and not only the
  // message.
  EXPECT_FALSE(view->titleText().startsWith(QStringLiteral("Оплата"))) << view->titleText().toStdString();
  shot("bank_sheet_unknown_outcome_en");
}


// A card number the terminals print into their replies never reaches the log or the store.
class CardDataTest : public BankPaymentSheetTest {
 protected:
  // Searches the raw bytes of the store's files, so it finds the text whichever box or key holds
  // it. The store is closed for the search and opened again on the same directory, so no reference
  // into the old store may be used afterwards.
  bool inBoxFiles(const QByteArray& needle) {
    store.reset();  // flushes and closes every box
    // No code may reach the closed store through the global instance; the new one is registered
    // before returning.
    store::Store::setInstance(nullptr);
    bool found = false;
    for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files)) {
      QFile file(f.absoluteFilePath());
      if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle)) found = true;
    }
    store = std::make_unique<store::Store>(dir.path());
    store::Store::setInstance(store.get());
    return found;
  }
  const QString pan = QStringLiteral("4276380012345678");
};

// Each terminal puts the card number into its replies, and each payment must go through. Then
// neither the captured log nor the stored files may contain it.
TEST_F(CardDataTest, NoCardNumberInTheLogOrTheStore) {
  DebugLogCapture log;
  InPasTerminalStandIn inpas;
  ASSERT_NE(inpas.listen(), 0);
  inpas.setCardNumber(pan);
  PbfTerminalStandIn pbf;
  ASSERT_NE(pbf.start(), 0);
  pbf.setCardNumber(pan);
  KioskStandIn kiosk;
  ASSERT_NE(kiosk.start(), 0);
  kiosk.setCardNumber(pan);
  kiosk.setStatuses({QStringLiteral("success")});
  struct Case {
    const char* what;
    std::shared_ptr<sales::PrinterDevice> device;
    QString operation;
  };
  const Case cases[] = {
      {"InPas", device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("inpas"), inpas.port()), QStringLiteral("PUR")},
      {"PBF", device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("pbf"), pbf.port()), QStringLiteral("PUR")},
      {"kiosk", device(QStringLiteral("KIOSK"), QStringLiteral("sber"), kiosk.port()), QStringLiteral("REF")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view = open(config(c.device, c.operation, 10, QStringLiteral("RRN-1")));
    ASSERT_TRUE(waitFor([this]() { return view && finished(); }, 250));
    // Shows that the reply carrying the number was really read. After a failed run, its absence
    // from the log would prove little.
    EXPECT_TRUE(state().isSucceeded);
    // Closes the sheet before the next case and leaves time for whatever it still logs or stores.
    advance(2000);
  }
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(pan)) << line.toStdString();
  // Comes last because the search closes the store and opens it anew.
  EXPECT_FALSE(inBoxFiles(pan.toLatin1()));
}

// Seeded random frames into the demo terminal: it answers or closes, never crashes or hangs.
TEST_F(CardDataTest, TheDemoTerminalTakesRandomFrames) {
  signInTo(QStringLiteral("zm2"));
  const auto demo = SberDemo::discover(QStringLiteral("zm2"), QStringLiteral("org-fuzz"));
  // The seed is fixed, and the values come from the engine by `%` instead of through a
  // distribution, whose results may differ between libraries. A failing round can therefore be
  // repeated.
  std::mt19937 random(20241215);
  const QByteArray tags = QByteArray::fromHex("0102030417185F0A1A9F1F5F65");
  // Both counters are per connection, and one round may count in both: a terminal can answer some
  // frames and then close.
  int answered = 0;
  int closed = 0;
  for (int round = 0; round < 300; ++round) {
    auto connecting = connectSberTerminal(*demo);
    auto socket = runTask(std::move(connecting));
    ASSERT_TRUE(socket.has_value());
    QByteArray got;
    // Gathers what arrives at any time during the round. Only whether something came matters, not
    // what it says.
    QObject::connect(socket->get(), &QIODevice::readyRead, [&]() { got += (*socket)->readAll(); });
    for (int frame = 0; frame < 10; ++frame) {
      QByteArray body;
      // From 0 to 5 fields, so empty bodies are tried as well.
      const int fields = int(random() % 6);
      for (int f = 0; f < fields; ++f) {
        body.append(tags[int(random() % tags.size())]);
        const int length = int(random() % 12);
        // About one field in three gets a length byte from 0x80 to 0x83 instead of its true length
        // of 0 to 11. The content still has the true length, so the two disagree and the fields
        // after it shift for the reader.
        body.append(char(random() % 3 == 0 ? 0x80 | (random() % 4) : length));
        for (int b = 0; b < length; ++b) body.append(char(random() % 256));
      }
      // One body in four is cut at a random place, possibly down to nothing or not at all, which
      // can leave a field without its end.
      if (random() % 4 == 0) body.truncate(int(random() % (body.size() + 1)));
      // The right value is the body plus the two fixed bytes that precede it. In one frame out of
      // five it is changed by -1, 0 or +1: a body of 10 bytes normally gives 12, but may give 11
      // or 13.
      const int n = int(body.size()) + 2 + (random() % 5 == 0 ? int(random() % 3) - 1 : 0);
      QByteArray bytes;
      // The length goes out in two bytes, high byte first. A body has at most 5 × 13 = 65 bytes,
      // so the high byte is 0 in all these frames.
      bytes.append(char((n >> 8) & 0xFF));
      bytes.append(char(n & 0xFF));
      bytes.append(char(0x96));
      bytes.append(char(0xF2));
      bytes.append(body);
      (*socket)->write(bytes);
      pumpEvents(std::chrono::milliseconds(1));
      // No further frames once the terminal has closed; the next round opens a new connection.
      if ((*socket)->state() != QAbstractSocket::ConnectedState) break;
    }
    // Moves the clock on so that answers or time-outs still waiting on it happen before the round
    // is counted.
    advance(1000, 500);
    if (!got.isEmpty()) ++answered;
    if ((*socket)->state() != QAbstractSocket::ConnectedState) ++closed;
  }
  // Keeps the test from passing on nothing: over the 300 connections the terminal must have
  // answered at least once and closed at least once.
  EXPECT_GT(answered, 0);
  EXPECT_GT(closed, 0);
}

}  // namespace
}  // namespace zelmora::bank::testing
