// The terminal of the kill test: it opens the store in the given folder,
// takes the stored check of the given name and returns both of its teas on the
// return sheet's state, against the relay box and the cloud of the test
// process, until it ends or is killed. It prints "ended" when the return has
// run to its end (or stop), then delivers its queue and prints "done".
//
//   fiscal_return_kill_worker <store folder> <relay-box port> <cloud host> <certificate> <check>

#include "fiscal_return/fiscal_return_venue.h"

#include "components/navigator.h"
#include "records/check.h"
#include "records/product.h"
#include "screens/fiscal_return/fiscal_return_sheet_state.h"
#include "services/cloud/cloud_key_values.h"
#include "services/cloud/cloud_settings.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "support/navigator_window.h"
#include "support/worker_process_main.h"
#include "support/worker_terminal.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QWidget>

#include <qcoro/qcorotask.h>

using namespace zelmora;

namespace {

QCoro::Task<int> killWorkerRun(QString folder, quint16 port, QString cloudHost, QString certificate,
                               QString checkName) {
  cloud::setCloudSettings(zelmora::testing::workerCloudSettings(cloudHost, certificate));

  QCoro::Task<std::unique_ptr<zelmora::testing::WorkerTerminal>> opening = zelmora::testing::openWorkerTerminal(folder);
  const std::unique_ptr<zelmora::testing::WorkerTerminal> opened = co_await opening;
  AppStateModel& state = *opened->state;
  state.loadCloudPrefixFromStorage();
  co_await state.initializeApiEndpoints();

  fiscal_return::testing::setUpReturnVenue(state, port);
  co_await state.loadLocalChecksFromStorage();
  auto check = state.getLocalCheckByTechnicalName(checkName);
  if (!check) co_return 4;

  QWidget window;
  ui::Navigator* nav = zelmora::testing::showNavigatorWindow(window).second;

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
  zelmora::testing::workerSay(QStringLiteral("ended"));
  QCoro::Task<bool> delivering = zelmora::testing::deliverWorkerQueue(state, 600);
  co_await delivering;
  zelmora::testing::workerSay(QStringLiteral("done"));
  co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zelmora::testing::runWorkerMain<QApplication>(argc, argv, 5, [](const QStringList& args) {
    return killWorkerRun(args[0], quint16(args[1].toUInt()), args[2], args[3], args[4]);
  });
}
