#pragma once
// A purchase sent to the Sber terminal stand-in as a payment run would send
// it (its request id allocated first), left once the stand-in has logged it:
// an earlier payment for a test's cancellation or recovery to find.

#include "bank_terminals/sber_terminal_stand_in.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/printer_device.h"
#include "services/bank/bank_terminal_service.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace zelmora::bank::testing {

inline quint32 purchaseAtSberStandIn(standin::SberTerminalStandIn& terminal, BankTerminalService& service,
                                     const sales::PrinterDevice& device, qint64 kopecks, const QString& checkName,
                                     int answerWaitMs) {
  const quint32 id = *zelmora::testing::runTask(service.allocateDirectSberRequestId(device));
  sales::Check check;
  check.checkTechnicalName = QStringLiteral("tech-") + checkName;
  check.checkHumanName = checkName;
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), terminal.port());
  EXPECT_TRUE(socket.waitForConnected(3000));
  socket.write(service.createTLVMessageForTerminal(QStringLiteral("PUR"), check, sales::FiscalGroup(), kopecks, id));
  socket.flush();
  QDeadlineTimer wait(3000);
  while (!terminal.operation(id) && !wait.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_TRUE(terminal.operation(id).has_value());
  socket.waitForReadyRead(answerWaitMs);
  socket.abort();
  return id;
}

}  // namespace zelmora::bank::testing
