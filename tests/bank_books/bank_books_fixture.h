#pragma once
// A fresh store on a fake clock, the bank-book singletons started afresh, a
// Sber terminal stand-in on loopback and a device record that points at it.
// `drive` runs a task while the fake clock moves on, so pauses, read
// deadlines and timers pass in a moment of real time.

#include "bank_terminals/sber_terminal_stand_in.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/printer_device.h"
#include "services/bank/bank_operation_sync_service.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/sber_cancellation_service.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/run_task.h"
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

class BankBooksFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    setClock(&clock);
    open();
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
    store.reset();
    store::Store::setInstance(nullptr);
    setClock(nullptr);
  }
  void open() {
    store = std::make_unique<store::Store>(dir.path());
    store::Store::setInstance(store.get());
    runVoidTask(store::StorageCleanup::openBoxes(*store));
  }
  void reopen() {
    store.reset();
    store::Store::setInstance(nullptr);
    open();
  }

  store::Box& info() { return *store->box(QString::fromLatin1(store::boxes::cloudInformationBox)); }
  void put(const char* key, const Json& value) { runVoidTask(info().safePut(store::Key(key), store::Value::fromJson(value))); }
  void put(const QString& key, const Json& value) { runVoidTask(info().safePut(store::Key(key), store::Value::fromJson(value))); }
  Json get(const QString& key) { return info().getJson(store::Key(key)); }
  QString isoAgo(qint64 ms) { return clock.nowUtc().addMilliseconds(-ms).toIso8601(); }

  // Runs the event loop for `ms` of real time (sockets answer meanwhile).
  static void spinRealMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  void drain(int iterations) {
    for (int i = 0; i < iterations; ++i) {
      spinRealMs(1);
      clock.advanceMs(20);
    }
  }

  // Runs the task to its end while the fake clock moves `stepMs` per turn of the event loop.
  template <typename T>
  std::optional<T> drive(QCoro::Task<T> task, qint64 stepMs = 20) {
    auto state = std::make_shared<zelmora::testing::detail::TaskState<T>>();
    auto* driver = new QCoro::Task<void>(zelmora::testing::detail::drive<T>(std::move(task), state));
    QDeadlineTimer timer(std::chrono::seconds(60));
    while (!state->done && !timer.hasExpired()) {
      spinRealMs(1);
      if (!state->done) clock.advanceMs(stepMs);
    }
    EXPECT_TRUE(state->done) << "the task did not end";
    if (!state->done) return std::nullopt;
    delete driver;
    if (state->error) std::rethrow_exception(state->error);
    return state->result;
  }
  void driveVoid(QCoro::Task<void> task, qint64 stepMs = 20, std::function<void()> onTurn = {}) {
    auto state = std::make_shared<zelmora::testing::detail::TaskState<void>>();
    auto* driver = new QCoro::Task<void>(zelmora::testing::detail::drive<void>(std::move(task), state));
    QDeadlineTimer timer(std::chrono::seconds(60));
    while (!state->done && !timer.hasExpired()) {
      spinRealMs(1);
      if (onTurn) onTurn();
      if (!state->done) clock.advanceMs(stepMs);
    }
    ASSERT_TRUE(state->done) << "the task did not end";
    delete driver;
    if (state->error) std::rethrow_exception(state->error);
  }

  // A purchase the stand-in runs and logs, as the payment run would send it.
  quint32 purchase(qint64 kopecks, const QString& checkName) {
    const quint32 id = *runTask(service.allocateDirectSberRequestId(device));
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
    socket.waitForReadyRead(500);
    socket.abort();
    return id;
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

  QTemporaryDir dir;
  FakeClock clock;
  std::unique_ptr<store::Store> store;
  standin::SberTerminalStandIn terminal;
  sales::PrinterDevice device;
  BankTerminalService service;
};

}  // namespace zelmora::bank::testing
