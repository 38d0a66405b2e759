// Pays the checks "kill-1" … "kill-<n>" of the payment venue one after the
// other, group by group, as the payment screen would, against the relay box
// at the given port and the cloud at the given host (its gift payments; the
// certificate is the one to trust), until it is killed. It prints "step <point>" at each
// named point of a payment and "paid <check>" once a check is closed. Run
// again after a kill it is the terminal after a restart: it pays what is left
// (nothing that is paid), delivers the queue and prints "done". It starts as
// the terminal does: one delivery run before the stored checks are loaded.
//
//   payment_kill_worker <store folder> <relay-box port> <check count> <cloud host> <certificate>

#include "payment/payment_venue.h"

#include "services/cloud/cloud_key_values.h"
#include "services/cloud/cloud_settings.h"
#include "services/payment/payment_page_state.h"
#include "services/store/storage_cleanup.h"
#include "state/payment/state_payment_host.h"
#include "support/worker_process_main.h"
#include "support/worker_terminal.h"

#include <QCoreApplication>


using namespace zelmora;

namespace {

using zelmora::testing::workerSay;

QCoro::Task<void> payWhatIsLeft(AppStateModel& state, StatePaymentHost& host, QString name) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    auto check = state.getLocalCheckByTechnicalName(name);
    if (!check || check->closedDateTime) break;
    payment::PaymentPageInputs inputs;
    inputs.check = check;
    inputs.defaultPaymentMethod = QStringLiteral("cash");
    payment::PaymentPageState page(host, std::move(inputs));
    page.ui.showErrorDialog = [](QString text) -> QCoro::Task<void> {
      workerSay(QStringLiteral("dialog ") + text.left(60));
      co_return;
    };
    page.open();
    if (!page.payControlEnabled()) break;
    page.paymentInProgress = true;
    auto copy = check->makeCopy();
    std::shared_ptr<sales::FiscalGroup> group;
    for (const auto& g : copy->fiscalGroups)
      if (g->fiscalGroupNumber == page.activeFiscalGroup->fiscalGroupNumber) group = g;
    if (!group) break;
    co_await page.payCheck(copy, group);
    co_await delay(60);  // the closing step after the frame
    page.dispose();
  }
  auto check = state.getLocalCheckByTechnicalName(name);
  if (check && check->closedDateTime) workerSay(QStringLiteral("paid ") + name);
}

QCoro::Task<int> run(QString folder, quint16 port, int count) {
  QCoro::Task<std::unique_ptr<zelmora::testing::WorkerTerminal>> opening = zelmora::testing::openWorkerTerminal(folder);
  const std::unique_ptr<zelmora::testing::WorkerTerminal> opened = co_await opening;
  AppStateModel& state = *opened->state;
  co_await payment::testing::setUpVenue(state);
  payment::testing::setVenueDevices(state, port);
  // As the terminal starts: the first small pass delivers the queue before the
  // first full pass loads the stored checks.
  co_await state.completePendingOperations();
  co_await state.loadLocalChecksFromStorage();
  StatePaymentHost host(state);
  payment::PaymentPageState::paymentStepHook = [](const QString& point) { workerSay(QStringLiteral("step ") + point); };
  for (int i = 1; i <= count; ++i) co_await payWhatIsLeft(state, host, QStringLiteral("kill-") + QString::number(i));
  payment::PaymentPageState::paymentStepHook = nullptr;
  QCoro::Task<int> finishing = zelmora::testing::finishWorkerRun(state, 200);
  co_return co_await finishing;
}

}  // namespace

int main(int argc, char** argv) {
  return zelmora::testing::runWorkerMain<QCoreApplication>(argc, argv, 5, [](const QStringList& args) {
    // Every cloud address is the stand-in's: nothing leaves the machine.
    const QString& cloudHost = args[3];
    cloud::CloudSettings settings = zelmora::testing::workerCloudSettings(cloudHost, args[4]);
    settings.endpointBrokerUrl = QStringLiteral("https://") + cloudHost + QStringLiteral("/broker");
    cloud::setCloudSettings(settings);
    return run(args[0], quint16(args[1].toUInt()), args[2].toInt());
  });
}
