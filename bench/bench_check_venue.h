#pragma once
// The venue the check benchmarks run in: a store in a temporary folder, the
// terminal T1 of org1 on cloud "demo" with the state object read from it,
// business unit bu1 and a signed-in kassaAdmin. Benchmarks add their own
// catalog, shifts and checks.

#include "bench_store.h"
#include "support/signed_in_admin.h"
#include "records/business_unit.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "services/cloud/cloud_key_values.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

namespace zelmora::bench {

struct CheckBenchVenue {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;

  explicit CheckBenchVenue(bool withTerminalToken = false) {
    store = bench::openStoreForState(dir.path());
    bench::putCloudInformation(*store, {{"terminalId", "T1"}, {"terminalOrganization", "org1"}, {"cloudPrefix", "demo"}});
    if (withTerminalToken) bench::putCloudInformation(*store, {{"terminalToken", "token"}});
    state = bench::makeStateInstance();
    state->loadCloudPrefixFromStorage();

    setOneUnitVenue(*state, [](sales::BusinessUnit& unit) {
      unit.inn = QStringLiteral("7700000001");
      unit.taxationType = sales::Number(qint64(0));
      unit.nds = sales::Number(qint64(20));
    });
    zelmora::testing::signInKassaAdmin(*state, Json{{"kassa", true}, {"kassaAdmin", true}});
  }
};

}  // namespace zelmora::bench
