// The kill test's worker: the app's store in a given folder and a bank sheet
// per check named on the command line, paying on the Sber stand-in of the test
// process, with an opener that books each approval into its check. It stops
// itself with SIGKILL right after the named step (--kill), or cancels the
// purchase once it is marked as sent (--cancel). A check already paid is not
// paid again; a payment that ends without money is tried up to three times.
//
//   bank_direct_worker --store DIR --port N --kill success --check K-1 --check K-2

#include "bank_direct/direct_sber_booking.h"

#include "components/bottom_sheet.h"
#include "components/navigator.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/printer_device.h"
#include "screens/bank/bank_payment_sheet.h"
#include "screens/bank/bank_payment_sheet_state.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/navigator_window.h"
#include "utils/clock.h"
#include "utils/json.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

using namespace zelmora;

// Runs the event loop for the given real time, so sockets, timers and coroutines can move on.
void workerSpin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Drives a task to its end from plain code and tells whether it ended in time; the task's result
// is dropped. The task is moved into the wrapper's parameter, which keeps it in the coroutine
// frame while it runs.
template <typename T>
bool workerWait(QCoro::Task<T> task, int maxMs = 20000) {
  bool done = false;
  auto run = [](QCoro::Task<T> t, bool* flag) -> QCoro::Task<void> {
    co_await std::move(t);
    *flag = true;
  };
  auto running = run(std::move(task), &done);
  QDeadlineTimer deadline(maxMs);
  while (!done && !deadline.hasExpired()) workerSpin(2);
  return done;
}

// The prefix is the organization that main() puts into the store.
store::Key workerCheckKey(const QString& technicalName) { return store::Key(QStringLiteral("org-1_") + technicalName); }

// Reads the stored check when there is one, so a worker started again on the same folder sees what
// an earlier one booked. Otherwise it makes the check and stores it, so that the opener later
// finds it.
std::shared_ptr<sales::Check> workerCheck(store::Box& checks, const QString& humanName) {
  const Json map = checks.getJson(workerCheckKey(QStringLiteral("tech-") + humanName));
  if (map.is_object()) return sales::Check::fromJson(map, std::nullopt);
  auto check = std::make_shared<sales::Check>();
  check->checkHumanName = humanName;
  check->checkTechnicalName = QStringLiteral("tech-") + humanName;
  check->checkOperationNumber = sales::Number(qint64(1));
  auto group = std::make_shared<sales::FiscalGroup>();
  group->fiscalGroupNumber = 1;
  group->businessUnitId = QStringLiteral("bu-1");
  check->fiscalGroups.push_back(group);
  workerWait(checks.safePut(workerCheckKey(check->checkTechnicalName), store::Value::fromJson(check->toJson())));
  return check;
}

}  // namespace

// Exit codes: 0 when the checks are worked through, 2 when the boxes do not open, 3 when a sheet
// has not ended within 30 seconds, and 4 when no sheet view appears. A worker stopped by --kill
// ends by the signal and has no exit code.
int main(int argc, char** argv) {
  // Qt picks its platform when the application object is built, so this must come first. A value
  // set by the caller is kept.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("ZELMORA_QUIET_LOG")) qputenv("ZELMORA_QUIET_LOG", "1");
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOption({QStringLiteral("store"), QStringLiteral("store folder"), QStringLiteral("dir")});
  parser.addOption({QStringLiteral("port"), QStringLiteral("stand-in port"), QStringLiteral("port")});
  parser.addOption({QStringLiteral("kill"), QStringLiteral("step to stop at"), QStringLiteral("step")});
  parser.addOption({QStringLiteral("cancel"), QStringLiteral("cancel once marked as sent")});
  parser.addOption({QStringLiteral("check"), QStringLiteral("check to pay"), QStringLiteral("name")});
  parser.process(app);

  store::Store store(parser.value(QStringLiteral("store")));
  // Code that asks for the shared store must find this one, so it is set before the boxes open. It
  // is taken back at the end, before the local object goes away.
  store::Store::setInstance(&store);
  if (!workerWait(store::StorageCleanup::openBoxes(store))) return 2;
  store::Box& info = *store.box(QString::fromLatin1(store::boxes::cloudInformationBox));
  store::Box& checks = *store.box(QString::fromLatin1(store::boxes::allLocalChecksBox));
  workerWait(info.safePut(store::Key("cloudPrefix"), store::Value(QStringLiteral("demo"))));
  workerWait(info.safePut(store::Key("terminalOrganization"), store::Value(QStringLiteral("org-1"))));

  auto device = std::make_shared<sales::PrinterDevice>();
  device->type = QStringLiteral("BANK_TERMINAL");
  device->bankTerminalProtocol = QStringLiteral("sber");
  device->ipAddress = QStringLiteral("127.0.0.1");
  device->port = parser.value(QStringLiteral("port")).toInt();
  device->name = QStringLiteral("Терминал кассы");
  device->id = QStringLiteral("sber-kill");
  device->cloudPrefix = QStringLiteral("demo");
  device->organizationId = QStringLiteral("org-1");

  QWidget window;
  ui::Navigator* nav = zelmora::testing::showNavigatorWindow(window).second;

  const QString killAt = parser.value(QStringLiteral("kill"));
  const bool cancel = parser.isSet(QStringLiteral("cancel"));
  // Points to the state of the open sheet and is null between sheets; the hook tests it before
  // use.
  bank::BankPaymentSheetState* current = nullptr;
  // Captures locals of main() by reference, so it is removed before they go out of scope.
  bank::BankPaymentSheetState::directSberStepHook = [&](const QString& step) {
    if (cancel && step == QStringLiteral("processing") && current) current->requestDirectSberPaymentCancellation();
    if (step == killAt) {
      std::printf("killed at %s\n", qPrintable(step));
      // SIGKILL cannot be caught and leaves no chance to flush, so the line has to be out before
      // the signal.
      std::fflush(stdout);
      std::raise(SIGKILL);
    }
  };

  for (const QString& name : parser.values(QStringLiteral("check"))) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      // Loaded afresh for each attempt, so a total booked by the previous attempt is seen and ends
      // the loop.
      auto check = workerCheck(checks, name);
      const auto& group = check->fiscalGroups.front();
      if (group->paidTotal) break;  // the payment screen does not pay a paid check
      // The number after the last dash sets the amount: K-1 pays 101.00 and K-2 pays 102.00.
      // Checks with different numbers can then be told apart by amount.
      const double amount = 100.0 + name.mid(name.lastIndexOf(u'-') + 1).toInt();
      bank::BankPaymentSheet config;
      config.operationCode = QStringLiteral("PUR");
      config.paymentAmount = amount;
      config.terminalDevice = device;
      config.paymentCheck = check;
      config.fiscalGroup = group;
      store::Box* box = &checks;
      config.onApproved = [box, check, amount](std::optional<QString> rrn,
                                               std::optional<QString> authCode) -> QCoro::Task<bool> {
        // The check is read again so that the approval lands on what is stored now; the captured
        // copy serves when the store has none.
        const Json map = box->getJson(workerCheckKey(check->checkTechnicalName));
        const auto stored = map.is_object() ? sales::Check::fromJson(map, std::nullopt) : check;
        auto paid = bank::testing::checkWithCardApproval(*stored, amount, rrn, authCode);
        QCoro::Task<void> writing =
            box->safePut(workerCheckKey(paid->checkTechnicalName), store::Value::fromJson(paid->toJson()));
        co_await std::move(writing);
        // Printed after the write has ended. A booked line in the output of a killed worker
        // therefore stands for a write that was completed.
        std::printf("booked %s %s\n", qPrintable(paid->checkHumanName), qPrintable(rrn.value_or(QString())));
        std::fflush(stdout);
        co_return true;
      };
      // The guarded pointer turns null if the route is deleted when the sheet closes itself, so
      // the loop below can test it.
      QPointer<ui::Route> route = bank::showBankPaymentSheet(nav, std::move(config));
      auto* sheet = route ? qobject_cast<ui::BottomSheet*>(route->content()) : nullptr;
      auto* view = sheet ? qobject_cast<bank::BankPaymentSheetView*>(sheet->content()) : nullptr;
      if (!view) return 4;
      // Shared ownership keeps the state readable after the view is gone; the result line below
      // needs it.
      auto state = view->sharedState();
      current = state.get();
      QDeadlineTimer deadline(30000);
      // Until the sheet closes itself or stops with a result the cashier reads.
      while (route && route->isActive() && !deadline.hasExpired()) {
        // A finished operation without money ends the wait only when recovery is no longer
        // running, because recovery may still change the outcome.
        const bool ended = state->directOperationFinalized && !state->isSucceeded && !state->directRecoveryRunning &&
                           (state->isFailed || state->hasError || state->checkingPreviousOperation);
        // The second part covers an error raised before the operation was finalized, with no
        // recovery under way to resolve it.
        if (ended || (state->hasError && !state->directOperationFinalized && !state->isRecovering)) break;
        workerSpin(5);
      }
      if (deadline.hasExpired()) return 3;
      if (route && route->isActive()) nav->popRoute(route);
      // Cleared before events run again, so a late step cannot cancel through the sheet that was
      // just closed.
      current = nullptr;
      workerSpin(20);
      // A status message wins over the plain word approved. With neither, the text after the colon
      // is empty.
      std::printf("sheet %s: %s\n", qPrintable(name),
                  qPrintable(state->statusMessage.value_or(state->isSucceeded ? QStringLiteral("approved") : QString())));
      std::fflush(stdout);
      // A cancelled purchase leaves the check unpaid, so without this the loop would try the
      // payment again.
      if (cancel) break;
    }
  }
  bank::BankPaymentSheetState::directSberStepHook = nullptr;
  // Lets events still queued from the last sheet run while the store is in place.
  workerSpin(50);
  store::Store::setInstance(nullptr);
  return 0;
}
