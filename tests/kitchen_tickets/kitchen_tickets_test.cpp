// Kitchen tickets over TCP on the receipt-printer stand-in: one connection a
// ticket starting with the reset, the failures the user is told about, and
// the lines a ticket that stopped leaves on the paper.

#include "kitchen_ticket_fixtures.h"
#include "printers/escpos_printer.h"
#include "printers/escpos_reading.h"
#include "support/run_task.h"

#include "services/kitchen/kitchen_tickets.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <gtest/gtest.h>

namespace zelmora::kitchen {
namespace {

using namespace testing;
using standin::EscPosPrinter;
using standin::readEscPos;
using zelmora::testing::runTask;
using zelmora::testing::waitUntil;

const QString kNotSent = QStringLiteral(
    "Не удалось послать чек на принтер \"Горячий цех\"!\nЧЕК НЕ БЫЛ НАПЕЧАТАН!\nПроинформируйте сотрудников цеха и "
    "свяжитесь с администратором.");

// The tests share one check of one serving, which the contexts refer to through a shared pointer.
class KitchenTicketsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is installed as a bare pointer to a fixture member, so TearDown has to take it out
    // again before that member is destroyed.
    setClock(&clock);
    port = printer.listen();
    // A fatal failure here keeps the test body from running, so no test prints to port 0.
    ASSERT_NE(port, 0);
    auto c = std::make_shared<sales::Check>();
    c->checkHumanName = QStringLiteral("17");
    c->tableName = QStringLiteral("5");
    c->servings = {serving(1, {1})};
    check = c;
  }
  void TearDown() override { setClock(nullptr); }

  // No encoding is set, which means CP866. Tests change the returned copy to remove the port or
  // name another encoding.
  sales::PrinterDevice device() const {
    sales::PrinterDevice d;
    d.type = QStringLiteral("POS_PRINTER");
    d.name = QStringLiteral("Горячий цех");
    d.ipAddress = QStringLiteral("127.0.0.1");
    d.port = port;
    return d;
  }

  KitchenTicketContext context() const {
    KitchenTicketContext c;
    c.check = check;
    c.staffName = QStringLiteral("Анна");
    c.currentTableName = QStringLiteral("5");
    return c;
  }

  // Runs the printing task to its end, with 20 seconds as the limit. A task that runs out of time
  // becomes the failure "timed out", which matches no expected message and so cannot pass for a
  // real one.
  KitchenTicketResult printCheck(const sales::ProductList& lines, sales::PrinterDevice d) {
    auto printing = printKitchenCheck(std::move(d), context(), 2, lines, 1);
    return runTask(std::move(printing), std::chrono::seconds(20)).value_or(KitchenTicketResult::failure("timed out"));
  }
  KitchenTicketResult printCheck(const sales::ProductList& lines) { return printCheck(lines, device()); }

  // Waits until the printer has finished one job, then checks that it took one connection in
  // total. It suits tests that send a single ticket; after a second one the count would no longer
  // fit.
  QByteArray onlyJob() {
    EXPECT_TRUE(waitUntil([&] { return printer.finishedJobs() == 1; }));
    EXPECT_EQ(printer.connections(), 1);
    return printer.jobs().value(0);
  }

  FakeClock clock{DateTime::local(2026, 12, 15, 20, 30, 5).microsecondsSinceEpoch()};
  EscPosPrinter printer;
  quint16 port = 0;
  std::shared_ptr<sales::Check> check;
};

TEST_F(KitchenTicketsTest, TicketGoesOverOneConnectionAfterTheReset) {
  const KitchenTicketResult result = printCheck({line("Борщ", 2)});
  EXPECT_TRUE(result.printed) << result.message.toStdString();
  const QByteArray job = onlyJob();
  // The reset stands directly before the layout's first feed, so the sender adds ESC @ and nothing
  // else in between.
  EXPECT_TRUE(job.startsWith(hex("1b40" "1b6402")));
  EXPECT_TRUE(job.endsWith(QByteArray(QByteArray(5, '\n') + hex("1d5630"))));
  const standin::EscPosReading read = readEscPos(job);
  EXPECT_EQ(read.steps.first().kind, standin::EscPosStep::Kind::reset);
  EXPECT_TRUE(read.find(QStringLiteral("Подача № 1:")));
  EXPECT_TRUE(read.find(QStringLiteral("2  Борщ")));

  // The serving call: its own connection, its own reset.
  auto calling = printKitchenNotification(device(), context(), 2, {line("Борщ", 2)}, QString::fromUtf16(titles::servingCall));
  EXPECT_TRUE(runTask(std::move(calling))->printed);
  // The second job is waited for separately, because the task's success does not mean that the
  // printer has finished reading.
  ASSERT_TRUE(waitUntil([&] { return printer.finishedJobs() == 2; }));
  const standin::EscPosReading call = readEscPos(printer.jobs().value(1));
  EXPECT_EQ(call.steps.first().kind, standin::EscPosStep::Kind::reset);
  EXPECT_TRUE(call.find(QStringLiteral("ГОТОВИТЬ ПОДАЧУ!")));
  EXPECT_TRUE(call.cut);
}

TEST_F(KitchenTicketsTest, RefusedConnectionIsTold) {
  printer.setMode(EscPosPrinter::Mode::Refuse);
  const KitchenTicketResult result = printCheck({line("Борщ", 1)});
  EXPECT_FALSE(result.printed);
  EXPECT_EQ(result.message, QStringLiteral("Нет соединения с принтером \"Горячий цех\"!\nЧЕК НЕ БЫЛ НАПЕЧАТАН!\n"
                                           "Проинформируйте сотрудников цеха и свяжитесь с администратором."));
  // A refused attempt does not count as a connection, and its message differs from kNotSent.
  EXPECT_EQ(printer.connections(), 0);
}

// A name outside code page 866 in the second line: the first line is on the
// paper, the connection is closed, no cut follows.
TEST_F(KitchenTicketsTest, TextOutsideCp866MidTicketLeavesThePaperAsIs) {
  // The user gets the text's own message, not the general sending failure, even though part of the
  // ticket has already gone out.
  const KitchenTicketResult result = printCheck({line("Борщ", 1), line("Суши 🍣", 1), line("Чай", 1)});
  EXPECT_FALSE(result.printed);
  EXPECT_EQ(result.message, QStringLiteral("Название товара содержит НЕДОПУСТИМЫЕ СИМВОЛЫ.\n ЧЕК НЕ БЫЛ НАПЕЧАТАН!\n Устраните и попробуйте снова."));
  const standin::EscPosReading read = readEscPos(onlyJob());
  EXPECT_TRUE(read.find(QStringLiteral("1  Борщ")));
  EXPECT_FALSE(read.find(QStringLiteral("Чай")));
  EXPECT_FALSE(read.cut);
}

TEST_F(KitchenTicketsTest, SendingFailuresAreTold) {
  // No port: nothing connects.
  sales::PrinterDevice noPort = device();
  // A missing port is reported as a ticket not sent, not as a missing connection, and no
  // connection is attempted.
  noPort.port.reset();
  EXPECT_EQ(printCheck({line("Борщ", 1)}, noPort).message, kNotSent);
  EXPECT_EQ(printer.connections(), 0);

  // An encoding the printer profile lacks: only the reset went out.
  printer.setMode(EscPosPrinter::Mode::Print);
  printer.clearJobs();
  sales::PrinterDevice unknown = device();
  unknown.deviceEncoding = QStringLiteral("CP9999");
  EXPECT_EQ(printCheck({line("Борщ", 1)}, unknown).message, kNotSent);
  // The reset is written before the ticket is laid out, so it reaches the paper even when the
  // layout fails and gives no bytes.
  EXPECT_EQ(onlyJob(), hex("1b40"));
}

// A printer that takes the connection and never reads: the ticket cannot be
// flushed, and the user is told once the flush time is up.
TEST_F(KitchenTicketsTest, PrinterThatNeverReadsFailsTheTicket) {
  printer.setMode(EscPosPrinter::Mode::NeverRead);
  sales::ProductList lines;
  // Each name has 50 characters, one byte each in CP866, so 60000 lines make over 3 million bytes.
  // The ticket has to be larger than what the sockets can buffer, or the flush would succeed
  // without the printer reading anything.
  for (int i = 0; i < 60000; ++i) lines.push_back(line("Длинное название блюда, которое принтер не прочтёт", 1));
  // Expecting kNotSent and not "timed out" means that the flush limit must run out within the 20
  // seconds of printCheck.
  EXPECT_EQ(printCheck(lines).message, kNotSent);
  EXPECT_EQ(printer.connections(), 1);
}

// A change ticket that cannot be sent leaves its line in the debug log.
TEST_F(KitchenTicketsTest, NotificationFailureIsLogged) {
  // The capture has to exist before the ticket is sent, or the failure line would be missed.
  DebugLogCapture log;
  sales::PrinterDevice unknown = device();
  unknown.deviceEncoding = QStringLiteral("CP9999");
  auto change = printKitchenNotification(unknown, context(), 2, {line("Борщ", 1)}, QString::fromUtf16(titles::servingAdd));
  EXPECT_EQ(runTask(std::move(change))->message, kNotSent);
  // One failure must leave exactly one line, which names the printer and carries the cause, here
  // the unknown encoding.
  ASSERT_EQ(log.lines().size(), 1);
  EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("printKitchenNotification failed for \"Горячий цех\": ")))
      << log.lines().first().toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("CP9999")));
}

TEST_F(KitchenTicketsTest, NoCheckPrintsNothingAndTellsNothing) {
  KitchenTicketContext none = context();
  // The check is taken out of this context alone; the fixture keeps its own.
  none.check.reset();
  auto full = printKitchenCheck(device(), none, 2, {line("Борщ", 1)}, 1);
  const KitchenTicketResult fullResult = *runTask(std::move(full));
  EXPECT_FALSE(fullResult.printed);
  // An empty message with printed false means that there is nothing to show the user, unlike the
  // failures above.
  EXPECT_TRUE(fullResult.message.isEmpty());
  auto change = printKitchenNotification(device(), none, 2, {line("Борщ", 1)}, QStringLiteral("T"));
  const KitchenTicketResult changeResult = *runTask(std::move(change));
  EXPECT_FALSE(changeResult.printed);
  EXPECT_TRUE(changeResult.message.isEmpty());
  // The full ticket connects before it looks at the check; the change ticket does not.
  ASSERT_TRUE(waitUntil([&] { return printer.finishedJobs() == 1; }));
  EXPECT_EQ(printer.connections(), 1);
}

TEST_F(KitchenTicketsTest, Utf8PrinterGetsUtf8) {
  sales::PrinterDevice utf8 = device();
  utf8.deviceEncoding = QStringLiteral("UTF8");
  EXPECT_TRUE(printCheck({line("Борщ", 1)}, utf8).printed);
  const QByteArray job = onlyJob();
  // No ESC t may be sent, yet the reader still finds the Cyrillic texts, so they arrived as
  // readable UTF-8.
  EXPECT_FALSE(job.contains(hex("1b74")));
  const standin::EscPosReading read = readEscPos(job);
  EXPECT_TRUE(read.find(QStringLiteral("1  Борщ")));
  EXPECT_TRUE(read.find(QStringLiteral("Официант: Анна  Гостей: 2")));
}

}  // namespace
}  // namespace zelmora::kitchen
