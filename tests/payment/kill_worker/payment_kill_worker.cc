// Pays the checks "kill-1" … "kill-<n>" of the payment venue one after the
// other, group by group, as the payment screen would, against the relay box
// at the given port and the cloud at the given host (its gift payments; the
// certificate is the one to trust), until it is killed. It prints "step <point>" at each
// named point of a payment and "paid <check>" once a check is closed. Run
// again after a kill it is the terminal after a restart: it pays what is left
// (nothing that is paid), delivers the queue and prints "done".
//
//   payment_kill_worker <store folder> <relay-box port> <check count> <cloud host> <certificate>

#include "payment/payment_venue.h"

#include "services/cloud/cloud_key_values.h"
#include "services/cloud/cloud_settings.h"
#include "services/payment/payment_page_state.h"
#include "services/store/storage_cleanup.h"
#include "state/payment/state_payment_host.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace zelmora;

namespace {

void say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

QCoro::Task<void> payWhatIsLeft(AppStateModel& state, StatePaymentHost& host, QString name) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    auto check = state.getLocalCheckByTechnicalName(name);
    if (!check || check->closedDateTime) break;
    payment::PaymentPageInputs inputs;
    inputs.check = check;
    inputs.defaultPaymentMethod = QStringLiteral("cash");
    payment::PaymentPageState page(host, std::move(inputs));
    page.ui.showErrorDialog = [](QString text) -> QCoro::Task<void> {
      say(QStringLiteral("dialog ") + text.left(60));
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
  if (check && check->closedDateTime) say(QStringLiteral("paid ") + name);
}

QCoro::Task<int> run(QString folder, quint16 port, int count) {
  store::Store store(folder);
  store::Store::setInstance(&store);
  co_await store::StorageCleanup::openBoxes(store);
  cloud::setDefaultCloudKeyValues(nullptr);
  AppStateModel state;
  AppStateModel::setInstance(&state);
  co_await payment::testing::setUpVenue(state);
  payment::testing::setVenueDevices(state, port);
  co_await state.loadLocalChecksFromStorage();
  StatePaymentHost host(state);
  payment::PaymentPageState::paymentStepHook = [](const QString& point) { say(QStringLiteral("step ") + point); };
  for (int i = 1; i <= count; ++i) co_await payWhatIsLeft(state, host, QStringLiteral("kill-") + QString::number(i));
  payment::PaymentPageState::paymentStepHook = nullptr;
  for (int i = 0; i < 200 && state.pendingOperationsExist(); ++i) {
    co_await state.completePendingOperations();
    co_await delay(50);
  }
  if (state.pendingOperationsExist()) co_return 7;
  say(QStringLiteral("done"));
  co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 6) return 2;
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const quint16 port = quint16(QByteArray(argv[2]).toUInt());
  const int count = QByteArray(argv[3]).toInt();
  // Every cloud address is the stand-in's: nothing leaves the machine.
  const QString cloudHost = QString::fromLocal8Bit(argv[4]);
  cloud::CloudSettings settings = cloud::CloudSettings::defaults();
  settings.endpointBrokerUrl = QStringLiteral("https://") + cloudHost + QStringLiteral("/broker");
  settings.defaultPublicApiHost = cloudHost;
  settings.defaultMobileApiHost = cloudHost;
  settings.publicSiteHost = cloudHost;
  settings.reachabilityUrls = {QStringLiteral("https://") + cloudHost + u'/'};
  settings.trustedCertificatePath = QString::fromLocal8Bit(argv[5]);
  cloud::setCloudSettings(settings);
  int code = 1;
  auto task = [&]() -> QCoro::Task<void> {
    try {
      QCoro::Task<int> running = run(folder, port, count);
      code = co_await running;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      code = 1;
    }
    QCoreApplication::exit(code);
  };
  QTimer::singleShot(0, &app, [&]() { static auto t = task(); });
  app.exec();
  return code;
}
