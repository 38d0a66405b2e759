#pragma once
// The state object over a fresh store, signed in to the demo venue of the
// cloud stand-in as its terminal, with every endpoint installed and the
// stock area's data as data/stock.json has it.

#include "support/app_state_fixture.h"
#include "support/cloud_stand_ins.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"
#include "cloud/stock_endpoints.h"
#include "records/cloud_information.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {

class StockCloudTest : public AppStateFixture, public CloudStandInsHolder {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    standin::stock::resetStockData();
    // A fatal assertion inside a called function returns only from that function. The macro makes
    // SetUp stop here as well, so the lines below don't run without servers.
    ASSERT_NO_FATAL_FAILURE(startCloudStandIns());
    standin::installRegisteredEndpoints(mobile, publicApi);
    put("cloudPrefix", standin::demo::cloudPrefix);
    put("terminalToken", standin::demo::terminalToken);
    put("terminalId", standin::demo::terminalId);
    put("terminalOrganization", standin::demo::organizationId);
    put("cloudApiUrl", u8(mobile.host()));
    state->_loadCachedApiEndpoints();
    state->loadCloudPrefixFromStorage();
    ASSERT_EQ(state->getCloudApiUrl(), mobile.host());
  }
  void TearDown() override {
    // The stock data is reset through a free function and outlives the fixture object, so a test's
    // changes would otherwise stay behind after it.
    standin::stock::resetStockData();
    AppStateFixture::TearDown();
  }

  void put(const char* key, const Json& value) { box("cloudInformationBox").putJson(store::Key(key), value); }
  // A missing key and a value that is not a string both read as nullopt.
  std::optional<QString> stored(const char* key) {
    const Json v = box("cloudInformationBox").getJson(store::Key(key));
    return v.is_string() ? std::optional<QString>(qs(v.get<std::string>())) : std::nullopt;
  }
  Json dataRows(const char* key) { return box("dataBox").getJson(store::Key(key)); }
  CloudInformation info() { return CloudInformation::fromJson(standin::demo::cloudInformation()); }
  CloudInformation withHash(const char* field, const Json& hash) {
    standin::demo::Json j = standin::demo::cloudInformation();
    j[field] = hash;
    return CloudInformation::fromJson(j);
  }
  int requests(const char* path) { return int(mobile.http().requestsTo(QString::fromLatin1(path)).size()); }
};

}  // namespace zelmora::testing
