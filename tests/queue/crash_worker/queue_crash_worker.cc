// Adds operations to the durable queue and delivers them to the cloud until
// it is killed, printing "ack <operationTechnicalName>" for every operation
// whose durable add completed. In drain mode it only delivers, prints
// "drained" once this terminal's queue is empty and exits.
// In shifts mode it opens and closes the shifts of three business units until
// it is killed (nothing is delivered); shift-state finishes what a start-up
// finishes, prints "open <name>" for every stored shift and "op <type> <name>"
// for every queued shift operation, and exits.
//
// In order-check mode it asks the cloud once for an online order's check
// with a request id and tag of its own, prints "answer <reply or error>" and
// "pending true|false" (whether the order's check-creation record is left)
// and exits.
//
//   queue_crash_worker <store folder> <cloud host> <certificate> add|drain|shifts|shift-state|order-check

#include "state/app_state_model.h"
#include "records/business_unit.h"
#include "records/organization.h"
#include "records/payment_method.h"
#include "records/pending_operation.h"
#include "records/shift.h"
#include "records/staff_member.h"
#include "services/cloud/cloud_key_values.h"
#include "services/cloud/cloud_settings.h"
#include "services/orders/orders_repository.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/worker_process_main.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QRandomGenerator>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace zelmora;

namespace {

QCoro::Task<void> putText(store::Box* box, const char* key, const char* value) {
  co_await box->safePut(QString::fromLatin1(key), store::Value(value));
}

// The venue of the shifts modes: one organization with three business units,
// cash and card, a signed-in cashier.
void loadShiftVenue(AppStateModel& state) {
  state.loadCloudPrefixFromStorage();
  auto org = std::make_shared<sales::Organization>();
  org->id = QStringLiteral("org-crash");
  org->cloudPrefix = QStringLiteral("demo");
  BusinessUnitList units;
  for (const char* id : {"bu1", "bu2", "bu3"}) {
    org->businessUnits.push_back(QString::fromLatin1(id));
    auto unit = std::make_shared<sales::BusinessUnit>();
    unit->id = QString::fromLatin1(id);
    unit->cloudPrefix = QStringLiteral("demo");
    unit->name = unit->id;
    units.push_back(unit);
  }
  state.setOrganizations({org});
  state.setBusinessUnits(units);
  auto cash = std::make_shared<sales::PaymentMethod>();
  cash->name = QStringLiteral("cash");
  cash->technicalName = QStringLiteral("cash");
  state.setPaymentMethods({cash});
  auto staff = std::make_shared<sales::StaffMember>();
  staff->id = QStringLiteral("staff-crash");
  staff->name = QStringLiteral("Cashier");
  state.setAuthenticatedStaffMember(staff);
}

QCoro::Task<int> runShifts(AppStateModel& state, bool report) {
  loadShiftVenue(state);
  // What the app's start-up does before anything reads the shifts.
  co_await state.finishInterruptedShiftClosings();
  if (report) {
    for (const auto& shift : state.getCurrentShifts())
      std::printf("open %s\n", shift->shiftTechnicalName.toUtf8().constData());
    for (const PendingOperation& op : state.getPendingOperations())
      std::printf("op %s %s\n", op.type.toUtf8().constData(), op.shiftTechnicalName.value_or(QString()).toUtf8().constData());
    std::fflush(stdout);
    co_return 0;
  }
  for (;;) {
    const auto unit = state.getBusinessUnitsForTerminal()[QRandomGenerator::global()->bounded(3)];
    if (auto shift = state.getCurrentShift(unit->id)) {
      QCoro::Task<AppStateShifts::ClosedShift> closing = state.closeShift(shift);
      co_await closing;
      std::printf("closed %s\n", shift->shiftTechnicalName.toUtf8().constData());
    } else {
      QCoro::Task<AppStateShifts::ShiftPtr> opening = state.openShift(unit);
      const auto opened = co_await opening;
      std::printf("opened %s\n", opened->shiftTechnicalName.toUtf8().constData());
    }
    std::fflush(stdout);
    co_await delay(QRandomGenerator::global()->bounded(0, 3));
  }
}

QCoro::Task<int> runOrderCheck(QString host) {
  const Json json{{"_id", "order-crash-id"}, {"cloudPrefix", "demo"}, {"orderTechnicalName", "order-crash"},
                  {"clientPhone", "+79990000000"}, {"clientName", "Guest"}, {"takeaway", 1},
                  {"orderNumber", 7}, {"orderState", "Создан"}, {"totalCost", 390},
                  {"makeUntilDateTime", "2024-05-01T10:00:00Z"}};
  const sales::Order order = *sales::Order::fromJson(json);
  orders::OrdersRepository repository;
  const QString tag = QStringLiteral("tag") + QString::number(QRandomGenerator::global()->generate());
  QCoro::Task<orders::OrderUpdateAnswer> asking =
      repository.updateOrder(host, order, tag, QString::number(QRandomGenerator::global()->generate()), true, std::nullopt);
  const orders::OrderUpdateAnswer answer = co_await std::move(asking);
  const std::string text = std::holds_alternative<Json>(answer) ? jsonText(std::get<Json>(answer))
                                                                  : std::get<QString>(answer).toStdString();
  std::printf("answer %s\npending %s\n", text.c_str(), repository.hasPendingCheckCreation(order) ? "true" : "false");
  std::fflush(stdout);
  co_return 0;
}

QCoro::Task<int> run(QString folder, QByteArray mode, QString host) {
  const bool drain = mode == "drain";
  store::Store store(folder);
  store::Store::setInstance(&store);
  co_await store::StorageCleanup::openBoxes(store);
  cloud::setDefaultCloudKeyValues(nullptr);
  store::Box* info = store.box(QString::fromLatin1(store::boxes::cloudInformationBox));
  co_await putText(info, "terminalId", "T-crash");
  co_await putText(info, "cloudPrefix", "demo");
  co_await putText(info, "terminalToken", "terminal-token");
  if (mode == "shifts" || mode == "shift-state") co_await putText(info, "terminalOrganization", "org-crash");
  if (mode == "order-check") {
    QCoro::Task<int> asking = runOrderCheck(host);
    co_return co_await asking;
  }
  AppStateModel state;
  AppStateModel::setInstance(&state);
  if (mode == "shifts" || mode == "shift-state") {
    QCoro::Task<int> shifts = runShifts(state, mode == "shift-state");
    co_return co_await shifts;
  }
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
  return zelmora::testing::runWorkerMain<QCoreApplication>(argc, argv, 4, [](const QStringList& args) {
    cloud::setCloudSettings(zelmora::testing::workerCloudSettings(args[1], args[2]));
    return run(args[0], args[3].toLocal8Bit(), args[1]);
  });
}
