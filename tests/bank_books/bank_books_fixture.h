#pragma once
// A fresh store on a fake clock, the bank-book singletons started afresh, a
// Sber terminal stand-in on loopback and a device record that points at it.
// `drive` runs a task while the fake clock moves on, so pauses, read
// deadlines and timers pass in a moment of real time.

#include "bank_books/sber_stand_in_purchase.h"
#include "bank_terminals/sber_terminal_stand_in.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/printer_device.h"
#include "services/bank/bank_operation_sync_service.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/sber_cancellation_service.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/fake_clock_drive.h"
#include "support/run_task.h"
#include "support/store_in_folder.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace zelmora::bank::testing {

using zelmora::testing::runTask;
using zelmora::testing::runVoidTask;
using zelmora::testing::spinRealMs;
using Delivery = standin::SberTerminalStandIn::Delivery;
using Script = standin::SberTerminalStandIn::Script;

class BankBooksFixture : public zelmora::testing::StoreOnFakeClockTest {
 protected:
  void SetUp() override {
    StoreOnFakeClockTest::SetUp();
    SberCancellationService::shared().resetForTests();
    BankOperationSyncService::shared().resetForTests();
    ASSERT_NE(terminal.listen(), 0);
    device.type = QStringLiteral("BANK_TERMINAL");
    device.bankTerminalProtocol = QStringLiteral("sber");
    device.cloudPrefix = QStringLiteral("abc");
    device.organizationId = QStringLiteral("org1");
    device.id = QStringLiteral("sber-1");
    device.ipAddress = QStringLiteral("127.0.0.1");
    device.port = terminal.port();
    put("cloudPrefix", "abc");
    put("terminalOrganization", "org1");
    put("terminalId", "term-1");
  }
  void TearDown() override {
    // Let what the passes started settle before the store goes.
    drain(200);
    StoreOnFakeClockTest::TearDown();
  }

  void put(const char* key, const Json& value) { runVoidTask(info().safePut(store::Key(key), store::Value::fromJson(value))); }
  void put(const QString& key, const Json& value) { runVoidTask(info().safePut(store::Key(key), store::Value::fromJson(value))); }
  Json get(const QString& key) { return info().getJson(store::Key(key)); }
  QString isoAgo(qint64 ms) { return clock.nowUtc().addMilliseconds(-ms).toIso8601(); }

  void drain(int iterations) { zelmora::testing::settleFakeClock(clock, iterations); }

  // Runs the task to its end while the fake clock moves `stepMs` per turn of the event loop.
  template <typename T>
  std::optional<T> drive(QCoro::Task<T> task, qint64 stepMs = 20) {
    return zelmora::testing::driveOnFakeClock(clock, std::move(task), {stepMs, std::chrono::seconds(60)});
  }
  void driveVoid(QCoro::Task<void> task, qint64 stepMs = 20, std::function<void()> onTurn = {}) {
    zelmora::testing::driveVoidOnFakeClock(clock, std::move(task), {stepMs, std::chrono::seconds(60), std::move(onTurn)});
  }

  // A purchase the stand-in runs and logs, as the payment run would send it.
  quint32 purchase(qint64 kopecks, const QString& checkName) {
    return purchaseAtSberStandIn(terminal, service, device, kopecks, checkName, 500);
  }

  // A journal record of a purchase whose request went out.
  Json journal(const QString& sessionId, quint32 requestId, qint64 kopecks, const QString& checkName, qint64 ageMs) {
    return Json{{"bankTerminalNumber", "00912345"},
                {"bankMerchantId", "780000000001"},
                {"sessionId", u8(sessionId)},
                {"status", "processing"},
                {"requestId", qint64(requestId)},
                {"requestIdHex", u8(BankTerminalService::directSberRequestIdHex(requestId))},
                {"requestMayHaveBeenSent", true},
                {"pendingLocalCommit", false},
                {"checkTechnicalName", u8(QStringLiteral("tech-") + checkName)},
                {"checkHumanName", u8(checkName)},
                {"tag", "PUR"},
                {"operationAmountKopecks", kopecks},
                {"createdDateTime", u8(isoAgo(ageMs))}};
  }

  int received(const QString& operation) const {
    int n = 0;
    for (const auto& r : terminal.received()) n += r.operation == operation ? 1 : 0;
    return n;
  }

  standin::SberTerminalStandIn terminal;
  sales::PrinterDevice device;
  BankTerminalService service;
};

}  // namespace zelmora::bank::testing
