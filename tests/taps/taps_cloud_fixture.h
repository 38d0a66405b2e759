#pragma once
// The stock cloud fixture with the stand-in's taps, a manager with the EGAIS
// right signed in and the venue's organizations loaded (the bar,
// "demo-org-2", has draught drinks).

#include "stock/stock_cloud_fixture.h"

#include "cloud/taps_endpoints.h"
#include "records/organization.h"
#include "support/signed_in_admin.h"

namespace zelmora::testing {

class TapsCloudTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    standin::taps::resetTaps();
    signInKassaAdmin(*state, Json{{"egais", true}}, "demo-staff-manager", "Мария Управляющая");
    OrganizationList organizations;
    const Json references = standin::demo::readDataFile("references.json");
    for (const Json& row : references["organizations"])
      organizations.push_back(sales::Organization::fromJson(row));
    state->setOrganizations(std::move(organizations));
  }
  void TearDown() override {
    standin::taps::resetTaps();
    StockCloudTest::TearDown();
  }
  std::shared_ptr<sales::Organization> bar() { return state->getOrganizationById(QStringLiteral("demo-org-2")); }
  static std::vector<Json> sent(const char* path) { return standin::taps::postedTapBodies(QString::fromLatin1(path)); }
};

}  // namespace zelmora::testing
