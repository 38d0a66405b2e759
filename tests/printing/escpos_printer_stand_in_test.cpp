#include "printers/escpos_printer.h"
#include "support/run_task.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

namespace zelmora::standin {
namespace {

using zelmora::testing::waitUntil;

// Connects, sends `bytes` and waits for the far end to close or for the deadline.
struct Sent {
  bool connected = false;
  bool closedByPrinter = false;
};
Sent sendTo(quint16 port, const QByteArray& bytes, std::chrono::milliseconds wait) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  Sent sent;
  sent.connected = socket.waitForConnected(2000);
  if (!sent.connected) return sent;
  socket.write(bytes);
  socket.flush();
  sent.closedByPrinter = waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, wait);
  socket.abort();
  return sent;
}

TEST(EscPosPrinterStandIn, RecordsEveryConnectionAndFailsOnRequest) {
  EscPosPrinter printer;
  const quint16 port = printer.listen();
  ASSERT_NE(port, 0);

  // Printing: the bytes of each connection, whole.
  QTcpSocket first;
  first.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(first.waitForConnected(2000));
  first.write("\x1b@hello\n");
  first.disconnectFromHost();
  ASSERT_TRUE(waitUntil([&] { return printer.finishedJobs() == 1; }));
  EXPECT_EQ(printer.jobs().value(0), QByteArray("\x1b@hello\n"));

  // Closing early: only the first bytes arrive and the printer hangs up.
  printer.setMode(EscPosPrinter::Mode::CloseEarly);
  printer.setCloseAfterBytes(4);
  const Sent early = sendTo(port, QByteArray(100, 'x'), std::chrono::seconds(2));
  EXPECT_TRUE(early.connected);
  EXPECT_TRUE(early.closedByPrinter);
  ASSERT_TRUE(waitUntil([&] { return printer.finishedJobs() == 2; }));
  EXPECT_EQ(printer.jobs().value(1), QByteArray(4, 'x'));

  // Never reading: the connection is taken but nothing is read.
  printer.setMode(EscPosPrinter::Mode::NeverRead);
  const Sent ignored = sendTo(port, QByteArray(100, 'y'), std::chrono::milliseconds(200));
  EXPECT_TRUE(ignored.connected);
  EXPECT_FALSE(ignored.closedByPrinter);
  EXPECT_EQ(printer.connections(), 3);
  EXPECT_TRUE(printer.jobs().value(2).isEmpty());

  // Refusing, then printing again on the same port.
  printer.setMode(EscPosPrinter::Mode::Refuse);
  EXPECT_FALSE(sendTo(port, "z", std::chrono::milliseconds(100)).connected);
  printer.setMode(EscPosPrinter::Mode::Print);
  EXPECT_TRUE(sendTo(port, "z", std::chrono::milliseconds(100)).connected);
  EXPECT_TRUE(waitUntil([&] { return printer.connections() == 4 && printer.jobs().value(3) == "z"; }));
}

}  // namespace
}  // namespace zelmora::standin
