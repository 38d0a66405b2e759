// A send to a bound receipt printer and a register behind the relay box: the
// printer's tickets and the register's commands, one device after another.

#include "kitchen_send/kitchen_send_fixture.h"

#include "printers/escpos_printer.h"
#include "printers/escpos_reading.h"

namespace zelmora::testing {
namespace {

class KitchenReceiptPrinterTest : public KitchenSendFixture {
 protected:
  void SetUp() override {
    KitchenSendFixture::SetUp();
    ASSERT_NE(printer.listen(), 0);
    // noteAnswer tells runOnClock that the device has answered; without it the driver would wait
    // out its 300 ms idle time and then move the clock whether or not the job had ended.
    QObject::connect(&printer, &standin::EscPosPrinter::jobFinished, [this](int) {
      printedAtMs.push_back(clock.monotonicMs());
      noteAnswer();
    });
  }
  std::shared_ptr<sales::PrinterDevice> printerDevice() {
    auto d = boundReceiptPrinter(QStringLiteral("Кухня"), printer.port());
    // boundReceiptPrinter leaves the cooking places unset, and a device that does not list the
    // place is passed over.
    d->cookingPlaces = {kKitchenPlace};
    return d;
  }
  standin::EscPosPrinter printer;
  std::vector<qint64> printedAtMs;
};

TEST_F(KitchenReceiptPrinterTest, ServingsTwoAndThreePrintAsOneAndTwoOnBothDevices) {
  useDevices({relayBoxDevice(), printerDevice(), registerDevice(QStringLiteral("R1"))});
  auto check = threeServings(QStringLiteral("S-9"), QStringLiteral("5"));
  const qint64 start = clock.monotonicMs();
  send(check);

  ASSERT_TRUE(told.empty()) << told.front().toStdString();
  const QList<QByteArray> jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 2);
  EXPECT_NE(standin::readEscPos(jobs[0]).find(QStringLiteral("Подача № 1:")), nullptr);
  EXPECT_NE(standin::readEscPos(jobs[1]).find(QStringLiteral("Подача № 2:")), nullptr);
  EXPECT_TRUE(standin::readEscPos(jobs[0]).cut);
  const auto commands = receivedTo(QStringLiteral("/printKitchenCheck"));
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].deviceType, QStringLiteral("ATOL"));
  EXPECT_EQ(commands[0].body["servingNumber"], 1);
  EXPECT_EQ(commands[1].body["servingNumber"], 2);
  ASSERT_EQ(printedAtMs.size(), 2u);
  // Both devices get one serving before the next begins: printer at 0, register at 2000, printer
  // at 4000, register at 6000 ms.
  EXPECT_EQ(printedAtMs[0] - start, 0);
  EXPECT_EQ(commands[0].atMs - start, 2000);
  EXPECT_EQ(printedAtMs[1] - start, 4000);
  EXPECT_EQ(commands[1].atMs - start, 6000);
  for (const auto& s : check->servings) EXPECT_TRUE(s->sentToKitchen.value_or(false));
}

TEST_F(KitchenReceiptPrinterTest, ARefusingPrinterStopsTheSendBeforeTheRegister) {
  printer.setMode(standin::EscPosPrinter::Mode::Refuse);
  useDevices({relayBoxDevice(), printerDevice(), registerDevice(QStringLiteral("R1"))});
  auto check = makeKitchenCheck(QStringLiteral("Q-9"));
  check->productsOrdered = {kitchenLine(QStringLiteral("a"))};
  send(check);
  ASSERT_EQ(told.size(), 1u);
  // The printer's text has no blank after its line breaks, while the register texts do.
  EXPECT_TRUE(told[0].startsWith(QStringLiteral("Нет соединения с принтером \"Кухня\"!\nЧЕК НЕ БЫЛ НАПЕЧАТАН!")));
  EXPECT_TRUE(received.empty());
  EXPECT_FALSE(check->productsOrdered[0]->sentToKitchen);
}

// A reservation's preorder prints as the reservation, not as a check.
TEST_F(KitchenReceiptPrinterTest, AReservationTicketNamesTheReservation) {
  useDevices({relayBoxDevice(), printerDevice()});
  auto preorder = makeKitchenCheck(QStringLiteral("reservation_r1"));
  preorder->checkHumanName = QStringLiteral("77");
  preorder->clientName = QStringLiteral("Иванов");
  preorder->productsOrdered = {kitchenLine(QStringLiteral("a"))};
  kitchen::KitchenSend s(state->kitchenSendHost(), preorder, true);
  // The outer optional is empty if the send did not finish, the inner one holds the error; success
  // is a filled outer and an empty inner.
  const auto answer = runOnClock(s.printForCookingPlaces(preorder->productsOrdered, 1, 1));
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->has_value());
  const QList<QByteArray> jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 1);
  const auto ticket = standin::readEscPos(jobs[0]);
  EXPECT_NE(ticket.find(QStringLiteral("Бронь № 77")), nullptr);
  EXPECT_NE(ticket.find(QStringLiteral("БРОНЬ!")), nullptr);
  EXPECT_EQ(ticket.find(QStringLiteral("Чек №77")), nullptr);
}

}  // namespace
}  // namespace zelmora::testing
