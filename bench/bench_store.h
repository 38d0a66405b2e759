#pragma once
// The store and state object a benchmark's venue starts from, the
// cloud-information texts it is signed in with, and its organization.

#include "records/business_unit.h"
#include "records/organization.h"
#include "support/store_and_state.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace zelmora::bench {

using testing::makeStateInstance;
using testing::openStoreForState;

// Puts the texts into the cloud-information box, in this order.
inline void putCloudInformation(store::Store& store, std::initializer_list<std::pair<const char*, const char*>> texts) {
  store::Box& info = *store.box(QString::fromLatin1(store::boxes::cloudInformationBox));
  for (const auto& [key, value] : texts)
    zelmora::testing::runVoidTask(info.safePut(QString::fromLatin1(key), store::Value(value)));
}

// Organization org1 of cloud "demo" with its one business unit bu1, which
// `fillUnit` completes, in the state object.
inline void setOneUnitVenue(AppStateModel& state, const std::function<void(sales::BusinessUnit&)>& fillUnit) {
  auto org = std::make_shared<sales::Organization>();
  org->id = QStringLiteral("org1");
  org->cloudPrefix = QStringLiteral("demo");
  org->businessUnits = {QStringLiteral("bu1")};
  state.setOrganizations({org});
  auto unit = std::make_shared<sales::BusinessUnit>();
  unit->id = QStringLiteral("bu1");
  unit->cloudPrefix = QStringLiteral("demo");
  fillUnit(*unit);
  state.setBusinessUnits({unit});
}

}  // namespace zelmora::bench
