// The terminal of the kill test: it opens the store in the given folder,
// takes the stored check of the given name and returns both of its teas on the
// return sheet's state, against the relay box and the cloud of the test
// process, until it ends or is killed. It prints "ended" when the return has
// run to its end (or stop), then delivers its queue and prints "done".
//
//   fiscal_return_kill_worker <store folder> <relay-box port> <cloud host> <certificate> <check>

#include "components/navigator.h"
#include "components/overlay_host.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/staff_member.h"
#include "screens/fiscal_return/fiscal_return_sheet_state.h"
#include "services/cloud/cloud_key_values.h"
#include "services/cloud/cloud_settings.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace zelmora;

namespace {

std::shared_ptr<sales::PrinterDevice> killWorkerDevice(const char* id, const char* type) {
  auto d = std::make_shared<sales::PrinterDevice>();
  d->id = QString::fromLatin1(id);
  d->type = QString::fromLatin1(type);
  d->cloudPrefix = QStringLiteral("demo");
  d->organizationId = QStringLiteral("org-1");
  return d;
}

void killWorkerSay(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

QCoro::Task<int> killWorkerRun(QString folder, quint16 port, QString cloudHost, QString certificate,
                               QString checkName) {
  cloud::CloudSettings settings = cloud::CloudSettings::defaults();
  settings.trustedCertificatePath = certificate;
  settings.defaultMobileApiHost = cloudHost;
  settings.defaultPublicApiHost = cloudHost;
  settings.publicSiteHost = cloudHost;
  settings.reachabilityUrls = {QStringLiteral("https://") + cloudHost + QStringLiteral("/")};
  cloud::setCloudSettings(settings);

  store::Store store(folder);
  store::Store::setInstance(&store);
  co_await store::StorageCleanup::openBoxes(store);
  cloud::setDefaultCloudKeyValues(nullptr);
  AppStateModel state;
  AppStateModel::setInstance(&state);
  state.loadCloudPrefixFromStorage();
  co_await state.initializeApiEndpoints();

  auto trellion = killWorkerDevice("box-1", "TRELLION");
  trellion->ipAddress = QStringLiteral("127.0.0.1");
  trellion->port = port;
  auto kkt = killWorkerDevice("kkt-1", "ATOL");
  kkt->macAddress = QStringLiteral("KKT-1");
  kkt->businessUnitId = QStringLiteral("bu-1");
  auto sber = killWorkerDevice("sber-1", "BANK_TERMINAL");
  sber->bankTerminalProtocol = QStringLiteral("sber");
  sber->communicationThroughTrellion = true;
  sber->ipAddress = QStringLiteral("127.0.0.1");
  sber->port = 1;
  sber->businessUnitId = QStringLiteral("bu-1");
  sber->bindedZelmoraTerminals = std::make_shared<Json>(Json::array({Json{{"terminalId", "T-1"}}}));
  state.setDevices({trellion, kkt, sber});
  auto unit = std::make_shared<sales::BusinessUnit>();
  unit->id = QStringLiteral("bu-1");
  unit->name = QStringLiteral("ООО «Ромашка»");
  unit->fiscalization = true;
  state.setBusinessUnits({unit});
  auto staff = std::make_shared<sales::StaffMember>();
  staff->name = QStringLiteral("Анна Кассирова");
  staff->inn = QStringLiteral("771234567890");
  state.setAuthenticatedStaffMember(staff);
  co_await state.loadLocalChecksFromStorage();
  auto check = state.getLocalCheckByTechnicalName(checkName);
  if (!check) co_return 4;

  QWidget window;
  window.resize(800, 600);
  auto* host = new ui::OverlayHost(&window);
  auto* nav = new ui::Navigator(host);
  ui::Navigator::setRootNavigator(nav);
  nav->setRoot(new QWidget);
  window.show();

  auto sheet = std::make_shared<fiscal_return::FiscalReturnSheetState>(state, check);
  bool ended = false;
  sheet->onRunEnded = [&ended] { ended = true; };
  // As the sheet offers them: only lines with something left.
  for (auto& line : fiscal_return::linesOfferedForReturn(*sheet->checkCopyForSelection())) {
    if (line->name != u"Чай") continue;
    fiscal_return::toggleLineSelection(*line);
    fiscal_return::applyTypedQuantity(*line, QStringLiteral("2"));
  }
  // Nothing left to return (a return already recorded) starts no run.
  if (sheet->buildFiscalReturnGroups().empty()) {
    ended = true;
  } else {
    QCoro::Task<void> running = sheet->performFiscalReturn(nav);
    co_await std::move(running);
  }
  for (int i = 0; i < 1200 && !ended; ++i) co_await delay(50);
  if (!ended) co_return 3;
  killWorkerSay("ended");
  for (int i = 0; i < 600 && state.pendingOperationsExist(); ++i) {
    co_await state.completePendingOperations();
    co_await delay(50);
  }
  killWorkerSay("done");
  co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 6) return 2;
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const quint16 port = quint16(QByteArray(argv[2]).toUInt());
  const QString cloudHost = QString::fromLocal8Bit(argv[3]);
  const QString certificate = QString::fromLocal8Bit(argv[4]);
  const QString checkName = QString::fromLocal8Bit(argv[5]);
  int code = 1;
  auto task = [&]() -> QCoro::Task<void> {
    try {
      QCoro::Task<int> running = killWorkerRun(folder, port, cloudHost, certificate, checkName);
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
