/*
 * Builds the devices, checks and payment records the bank tests share, and gives them control over
 * time. A test makes a check, may store a payment record for it through `prepare`, and opens a
 * sheet from `config`; both use the same terminal and fiscal group 2. The fake clock moves through
 * `settle`, `drive` and `advanceUntil`, so polls and deadlines fall due while one of these runs.
 * The identity T-1, org-1 and demo is repeated in devices, checks, operations and record keys, and
 * has to agree in all of them.
 */
#pragma once
// A signed-in terminal over a fresh store on a fake clock, its relay box as a
// loopback stand-in (card payments, stops) and a Sber terminal behind it, the
// bank-book singletons started afresh, and a window with a root navigator for
// the payment sheet. `drive` runs a task while the fake clock moves on.

#include "bank_sheet/bank_sheet_opener.h"

#include "components/bottom_sheet.h"
#include "components/navigator.h"
#include "components/overlay_host.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/pending_operation.h"
#include "records/printer_device.h"
#include "relay_box/operation_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "screens/bank/bank_payment_sheet.h"
#include "screens/bank/bank_payment_sheet_state.h"
#include "services/bank/bank_operation_sync_service.h"
#include "services/bank/sber_cancellation_service.h"
#include "services/bank/trellion_payment_recovery.h"
#include "services/store/hive_write_protector.h"
#include "support/app_state_fixture.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window_holder.h"
#include "support/sber_relay_box.h"
#include "utils/async_lock.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <functional>
#include <tuple>

namespace zelmora::bank::testing {

using zelmora::testing::spinRealMs;
using RelayJson = standin::SberPaymentRelay::Json;

class BankRelayFixture : public zelmora::testing::AppStateFixture,
                         public zelmora::testing::SberRelayBoxHolder,
                         public zelmora::testing::NavigatorWindowHolder,
                         public BankSheetOpener {
 protected:
  // The base set-up comes first because `state` and the clock belong to it. The singletons outlive
  // a test, so they are reset before anything new can reach them, and the relay box has to be
  // listening before its port is read below.
  void SetUp() override {
    AppStateFixture::SetUp();
    SberCancellationService::shared().resetForTests();
    BankOperationSyncService::shared().resetForTests();
    ASSERT_NO_FATAL_FAILURE(startSberRelayBox());
    storeTerminalIdentity(QStringLiteral("T-1"), QStringLiteral("org-1"), QStringLiteral("demo"));
    trellion = std::make_shared<sales::PrinterDevice>();
    trellion->id = QStringLiteral("box-1");
    trellion->type = QStringLiteral("TRELLION");
    trellion->name = QStringLiteral("Trellion");
    trellion->ipAddress = QStringLiteral("127.0.0.1");
    trellion->port = relayBox.port();
    trellion->cloudPrefix = QStringLiteral("demo");
    trellion->organizationId = QStringLiteral("org-1");
    terminal = std::make_shared<sales::PrinterDevice>();
    terminal->id = QStringLiteral("sber-1");
    terminal->type = QStringLiteral("BANK_TERMINAL");
    terminal->bankTerminalProtocol = QStringLiteral("sber");
    // The payment requests go to the relay box at relayBox.port(), so the terminal's own address
    // and port below are just data carried in the request body.
    terminal->communicationThroughTrellion = true;
    terminal->name = QStringLiteral("Терминал кассы");
    terminal->ipAddress = QStringLiteral("127.0.0.1");
    terminal->port = 1;
    terminal->cloudPrefix = QStringLiteral("demo");
    terminal->organizationId = QStringLiteral("org-1");
    state->setDevices({terminal, trellion});
  }
  void TearDown() override {
    // The window goes first, so that an open sheet is destroyed while the app state it uses still
    // exists. The 300 turns then give leftover tasks 6 s of fake time (300 x 20 ms) to finish
    // before the state goes too.
    window.reset();
    settle(300);
    AppStateFixture::TearDown();
  }

  TrellionPaymentRecovery& recovery() { return state->trellionPaymentRecovery(); }
  store::Box& info() { return box(store::boxes::cloudInformationBox); }
  void put(const QString& key, const Json& value) {
    // Waits for the write to end, so a `get` straight after it reads the new value.
    runVoidTask(info().safePut(store::Key(key), store::Value::fromJson(value)));
  }
  Json get(const QString& key) { return info().getJson(store::Key(key)); }
  std::optional<Json> record(const QString& session) { return recovery().load(session); }
  // Where the record of `session` is stored in the info box.
  static QString keyOf(const QString& session) { return QStringLiteral("trellionCheckPayment_T-1_") + session; }
  // Takes the lock that the queue's write of the record's check-payment operation waits behind.
  auto holdQueueWriteOf(const QString& session) {
    // The lock's key is built from the operation stored in the record, so `prepare` must have run
    // with its operation. The write stays blocked for as long as the caller keeps the returned
    // guard unreleased.
    Json operation = get(keyOf(session))["operation"];
    const QString opKey =
        QStringLiteral("T-1_") + QString::fromStdString(operation["operationTechnicalName"].get<std::string>());
    AsyncLock& queueLock = store::HiveWriteProtector::lockFor(*store::Store::instance()->box(QStringLiteral("pendingOperationsBox")), store::Key(opKey));
    return runTask(queueLock.lock());
  }
  // Counts back from the fake clock, not the real one: isoAgo(320000) is 5 min 20 s before the
  // test's present moment.
  QString isoAgo(qint64 ms) const { return clock.nowUtc().addMilliseconds(-ms).toIso8601(); }

  // A check of this venue with two fiscal groups; `closed` sets closedDateTime.
  std::shared_ptr<sales::Check> check(const QString& name, bool closed = false) {
    auto c = std::make_shared<sales::Check>();
    c->checkTechnicalName = name;
    c->checkHumanName = QStringLiteral("A-") + name;
    c->cloudPrefix = QStringLiteral("demo");
    c->organizationId = QStringLiteral("org-1");
    // Group n sits at index n - 1, so the paid group 2 is fiscalGroups[1] in the tests.
    for (int n : {1, 2}) {
      auto g = std::make_shared<sales::FiscalGroup>();
      g->fiscalGroupNumber = sales::Number(qint64(n));
      c->fiscalGroups.push_back(g);
    }
    // Closed one minute before the fake present: 60000000 microseconds.
    if (closed) c->closedDateTime = DateTime::fromMicrosecondsSinceEpoch(clock.nowUs() - 60000000, true);
    return c;
  }
  PendingOperation payment(const sales::Check& c) {
    Json data = Json::object();
    data["check"] = c.toJson();
    data["fiscalGroupNumber"] = 2;
    return PendingOperation::generateNewPendingOperationV3(c.checkHumanName, std::nullopt, c.checkTechnicalName, data,
                                                           QStringLiteral("T-1"), QStringLiteral("CLOSE_CHECK"));
  }
  // Prepares the record of a card payment of fiscal group 2.
  QString prepare(const sales::Check& c, double amount = 1234.5, bool withOperation = true) {
    // Without an operation the record gets a JSON null in its place. The result is the session id
    // that names the record, or an empty string when the task yields none.
    Json op = withOperation ? payment(c).toJson() : Json();
    auto task = recovery().prepare(amount, terminal->toJson(), c.toJson(), Json(2), trellion->toJson(), op);
    return runTask(std::move(task)).value_or(QString());
  }

  // Real time passes and the fake clock moves on by `stepMs` per turn.
  void settle(int turns, qint64 stepMs = 20) { zelmora::testing::settleFakeClock(clock, turns, stepMs); }
  // For tasks that wait on the fake clock: a plain wait would leave that clock standing, and the
  // task with it.
  template <typename T>
  std::optional<T> drive(QCoro::Task<T> task, qint64 stepMs = 20) {
    return zelmora::testing::driveOnFakeClock(clock, std::move(task), {stepMs});
  }
  void driveVoid(QCoro::Task<void> task, qint64 stepMs = 20) {
    zelmora::testing::driveVoidOnFakeClock(clock, std::move(task), {stepMs});
  }
  // Moves the clock on until `condition` holds (false after 30 s of real time).
  bool advanceUntil(const std::function<bool()>& condition, qint64 stepMs = 20) {
    return zelmora::testing::advanceFakeClockUntil(clock, condition, stepMs);
  }

  // ---- The payment sheet ----------------------------------------------
  BankPaymentSheet config(const QString& operationCode, double amount, std::shared_ptr<sales::Check> paid,
                          std::optional<QString> rrn = std::nullopt) {
    BankPaymentSheet c;
    c.operationCode = operationCode;
    c.paymentAmount = amount;
    c.terminalDevice = terminal;
    c.paymentCheck = paid;
    auto group = std::make_shared<sales::FiscalGroup>();
    group->fiscalGroupNumber = sales::Number(qint64(2));
    // Stays empty for a purchase; a refund passes the RRN of the payment it returns.
    group->bankPaymentRRN = std::move(rrn);
    c.fiscalGroup = group;
    // Has to happen before the config is moved into the sheet, since `calls()` counts what these
    // callbacks hear.
    hearCalls(c);
    return c;
  }
  BankPaymentSheetView* open(BankPaymentSheet c) {
    // The window is made on first use, so a test that opens no sheet has none, and a test may open
    // a sheet again after resetting it.
    if (!window) openWindow();
    return openSheetOn(nav, std::move(c));
  }

  std::shared_ptr<sales::PrinterDevice> trellion;
  std::shared_ptr<sales::PrinterDevice> terminal;
};

}  // namespace zelmora::bank::testing
