// Adds operations to the durable queue and delivers them to the cloud until
// it is killed, printing "ack <operationTechnicalName>" for every operation
// whose durable add completed. In drain mode it only delivers, prints
// "drained" once this terminal's queue is empty and exits.
//
//   queue_crash_worker <store folder> <cloud host> <certificate> add|drain

#include "state/app_state_model.h"
#include "records/pending_operation.h"
#include "services/cloud/cloud_key_values.h"
#include "services/cloud/cloud_settings.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace zelmora;

namespace {

QCoro::Task<void> putText(store::Box* box, const char* key, const char* value) {
  co_await box->safePut(QString::fromLatin1(key), store::Value(value));
}

QCoro::Task<int> run(QString folder, bool drain) {
  store::Store store(folder);
  store::Store::setInstance(&store);
  co_await store::StorageCleanup::openBoxes(store);
  cloud::setDefaultCloudKeyValues(nullptr);
  store::Box* info = store.box(QString::fromLatin1(store::boxes::cloudInformationBox));
  co_await putText(info, "terminalId", "T-crash");
  co_await putText(info, "cloudPrefix", "demo");
  co_await putText(info, "terminalToken", "terminal-token");
  AppStateModel state;
  AppStateModel::setInstance(&state);
  if (drain) {
    for (int i = 0; i < 600; ++i) {
      co_await state.completePendingOperations();
      if (!state.pendingOperationsExist()) {
        std::printf("drained\n");
        std::fflush(stdout);
        co_return 0;
      }
      co_await delay(100);
    }
    co_return 3;
  }
  for (qint64 n = 0;; ++n) {
    Json data = Json::object();
    data["n"] = n;
    data["note"] = std::string(std::size_t(n % 7 == 0 ? 20000 : 100), 'x');
    PendingOperation op = PendingOperation::generateNewPendingOperation(
        data, QStringLiteral("shift-1"), state.storedTerminalId(), QStringLiteral("EXECUTE_TRANSACTION"));
    co_await state.addToPendingOperationsDurable(op);
    std::printf("ack %s\n", op.operationTechnicalName.toUtf8().constData());
    std::fflush(stdout);
    state.completePendingOperations();
    co_await delay(QRandomGenerator::global()->bounded(40, 120));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 5) return 2;
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString host = QString::fromLocal8Bit(argv[2]);
  cloud::CloudSettings settings = cloud::CloudSettings::defaults();
  settings.reachabilityUrls = {QStringLiteral("https://") + host + u'/'};
  settings.trustedCertificatePath = QString::fromLocal8Bit(argv[3]);
  settings.defaultMobileApiHost = host;
  settings.publicSiteHost = host;
  cloud::setCloudSettings(settings);
  const bool drain = QByteArray(argv[4]) == "drain";
  int code = 1;
  auto task = [&]() -> QCoro::Task<void> {
    try {
      QCoro::Task<int> running = run(folder, drain);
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
