// Drives a check payment through the relay box as the payment sheet would,
// one record step at a time, until it is killed. It prints "paying" as it
// starts the payment, "prepared
// <session>" once the record exists and "queued <operation>" once the record's
// check-payment operation is on disk, and then waits a moment before it marks
// the record committed, so that a kill can land in between.
// In resume mode it is the terminal after a restart: it runs the background
// pass until no record is left, delivers the queue to the relay box and
// prints "done".
//
//   relay_kill_worker <store folder> <relay-box port> pay|resume

#include "state/app_state_model.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/pending_operation.h"
#include "records/printer_device.h"
#include "services/bank/trellion_payment_recovery.h"
#include "services/cloud/cloud_key_values.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/worker_process_main.h"
#include "support/worker_terminal.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QRandomGenerator>

#include <qcoro/qcorotask.h>


using namespace zelmora;

namespace {

using zelmora::testing::workerSay;

std::shared_ptr<sales::PrinterDevice> killDevice(const char* id, const char* type, quint16 port) {
  auto d = std::make_shared<sales::PrinterDevice>();
  d->id = QString::fromLatin1(id);
  d->type = QString::fromLatin1(type);
  d->ipAddress = QStringLiteral("127.0.0.1");
  d->port = port;
  d->cloudPrefix = QStringLiteral("demo");
  d->organizationId = QStringLiteral("org-1");
  if (QLatin1String(type) == QLatin1String("BANK_TERMINAL")) {
    d->bankTerminalProtocol = QStringLiteral("sber");
    d->communicationThroughTrellion = true;
  }
  return d;
}

QCoro::Task<void> addAndSay(AppStateModel* state, PendingOperation op) {
  const QString name = op.operationTechnicalName;
  co_await state->addToPendingOperationsDurable(std::move(op));
  workerSay(QStringLiteral("queued ") + name);
  co_await delay(300);  // the window between the durable write and `committed`
}

QCoro::Task<int> run(QString folder, quint16 port, QByteArray mode) {
  QCoro::Task<std::unique_ptr<zelmora::testing::WorkerTerminal>> opening = zelmora::testing::openWorkerTerminal(folder);
  const std::unique_ptr<zelmora::testing::WorkerTerminal> opened = co_await opening;
  AppStateModel& state = *opened->state;
  state.loadCloudPrefixFromStorage();
  auto terminal = killDevice("sber-1", "BANK_TERMINAL", 1);
  auto trellion = killDevice("box-1", "TRELLION", port);
  state.setDevices({terminal, trellion});
  co_await state.loadLocalChecksFromStorage();
  bank::TrellionPaymentRecovery recovery(
      [&state] { return state.getTerminalId(); },
      [&state](PendingOperation op) { return addAndSay(&state, std::move(op)); },
      [&state](std::shared_ptr<sales::Check> check) { return state.updateInLocalChecks(std::move(check)); },
      [&state] { state.notify(); });

  if (mode == "pay") {
    auto check = state.getLocalCheckByTechnicalName(QStringLiteral("kill-check"));
    if (!check) co_return 4;
    Json data = Json::object();
    data["check"] = check->toJson();
    const PendingOperation op = PendingOperation::generateNewPendingOperationV3(
        check->checkHumanName, std::nullopt, check->checkTechnicalName, data, state.getTerminalId(),
        QStringLiteral("CLOSE_CHECK"));
    workerSay(QStringLiteral("paying"));
    const QString session = co_await recovery.prepare(500.25, terminal->toJson(), check->toJson(), Json(1),
                                                      trellion->toJson(), op.toJson());
    workerSay(QStringLiteral("prepared ") + session);
    for (int i = 0; i < 400; ++i) {
      const std::optional<Json> record = co_await recovery.step(session);
      if (record && record->value("committed", false)) {
        workerSay(QStringLiteral("committed"));
        co_return 0;
      }
      if (record && record->value("status", "") == "failed") co_return 5;
      co_await delay(QRandomGenerator::global()->bounded(20, 120));
    }
    co_return 3;
  }
  for (int i = 0; i < 600; ++i) {
    co_await recovery.resumePending();
    if (recovery.pending().empty()) break;
    co_await delay(100);
  }
  if (!recovery.pending().empty()) co_return 6;
  QCoro::Task<int> finishing = zelmora::testing::finishWorkerRun(state, 600);
  co_return co_await finishing;
}

}  // namespace

int main(int argc, char** argv) {
  return zelmora::testing::runWorkerMain<QCoreApplication>(argc, argv, 3, [](const QStringList& args) {
    return run(args[0], quint16(args[1].toUInt()), args[2].toLocal8Bit());
  });
}
