#pragma once
// The venue the check benchmarks run in: a store in a temporary folder, the
// terminal T1 of org1 on cloud "demo" with the state object read from it,
// business unit bu1 and a signed-in kassaAdmin. Benchmarks add their own
// catalog, shifts and checks.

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
    store = std::make_unique<store::Store>(dir.path());
    store::Store::setInstance(store.get());
    cloud::setDefaultCloudKeyValues(nullptr);
    zelmora::testing::runVoidTask(store::StorageCleanup::openBoxes(*store));
    store::Box& info = *store->box(QString::fromLatin1(store::boxes::cloudInformationBox));
    for (const auto& [key, value] : {std::pair{"terminalId", "T1"}, std::pair{"terminalOrganization", "org1"},
                                     std::pair{"cloudPrefix", "demo"}})
      zelmora::testing::runVoidTask(info.safePut(QString::fromLatin1(key), store::Value(value)));
    if (withTerminalToken)
      zelmora::testing::runVoidTask(info.safePut(QStringLiteral("terminalToken"), store::Value("token")));
    state = std::make_unique<AppStateModel>();
    AppStateModel::setInstance(state.get());
    state->loadCloudPrefixFromStorage();

    auto org = std::make_shared<sales::Organization>();
    org->id = QStringLiteral("org1");
    org->cloudPrefix = QStringLiteral("demo");
    org->businessUnits = {QStringLiteral("bu1")};
    state->setOrganizations({org});
    auto unit = std::make_shared<sales::BusinessUnit>();
    unit->id = QStringLiteral("bu1");
    unit->cloudPrefix = QStringLiteral("demo");
    unit->inn = QStringLiteral("7700000001");
    unit->taxationType = sales::Number(qint64(0));
    unit->nds = sales::Number(qint64(20));
    state->setBusinessUnits({unit});
    auto admin = std::make_shared<sales::StaffMember>();
    admin->id = QStringLiteral("admin");
    admin->name = QStringLiteral("Админ");
    admin->kassaAdmin = true;
    admin->accessModules = std::make_shared<nlohmann::ordered_json>(
        nlohmann::ordered_json{{"kassa", true}, {"kassaAdmin", true}});
    state->setAuthenticatedStaffMember(admin);
  }
};

}  // namespace zelmora::bench
