#pragma once
// The state object over a fresh store, signed in to the demo venue of the
// cloud stand-in (terminal session), with the reference endpoints installed.

#include "support/app_state_fixture.h"
#include "support/cloud_stand_ins.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"
#include "records/cloud_information.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {

class ReferencesCloudTest : public AppStateFixture, public CloudStandInsHolder {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(startCloudStandIns());
    standin::installRegisteredEndpoints(mobile, publicApi);
    signInTerminal(standin::demo::terminalToken);
    put("cloudApiUrl", u8(mobile.host()));
    state->_loadCachedApiEndpoints();
    ASSERT_EQ(state->getCloudApiUrl(), mobile.host());
  }

  void put(const char* key, const Json& value) { box("cloudInformationBox").putJson(store::Key(key), value); }
  // Anything that is not a string gives no value, so a test can check for a cleared hash without
  // caring whether the entry holds null.
  std::optional<QString> stored(const char* key) {
    const Json v = box("cloudInformationBox").getJson(store::Key(key));
    return v.is_string() ? std::optional<QString>(qs(v.get<std::string>())) : std::nullopt;
  }
  void signInTerminal(const char* token) {
    put("cloudPrefix", standin::demo::cloudPrefix);
    put("terminalToken", token);
    put("terminalId", standin::demo::terminalId);
    put("terminalOrganization", standin::demo::organizationId);
  }
  CloudInformation info() { return CloudInformation::fromJson(standin::demo::cloudInformation()); }
  // This is a running total for the path and nothing here resets it, which is why tests expect
  // growing numbers within one run.
  int requests(const char* path) { return int(mobile.http().requestsTo(QString::fromLatin1(path)).size()); }
  // Starts from the complete demo information and replaces one field, so the hashes of the other
  // lists stay equal and only the chosen one looks changed.
  static CloudInformation withHash(const char* field, const char* hash) {
    standin::demo::Json j = standin::demo::cloudInformation();
    j[field] = hash;
    return CloudInformation::fromJson(j);
  }
  static CloudInformation withNewStaffHash() { return withHash("latestStaffHash", "staff-v2"); }

  // Every list of the area, as a full pass of a terminal loads them.
  bool loadAll(const CloudInformation& i) {
    // The loaders run one after another, and the first one that reports false ends the chain,
    // leaving the later lists unloaded.
    return runVoidTask(state->_loadDeviceSettings(i)) && runVoidTask(state->loadOrganizations(i)) &&
           runVoidTask(state->loadBusinessUnits(i)) && runVoidTask(state->loadStaffMembers(i)) &&
           runVoidTask(state->loadPaymentMethods(i)) && runVoidTask(state->loadStaffData(i)) &&
           runVoidTask(state->loadTranslations(i));
  }
  // Staff data is raw JSON, so it is checked to be an array first: empty() is false for a JSON
  // number or string, which would otherwise pass as filled.
  bool allFilled() {
    return !state->organizations().empty() && !state->businessUnits().empty() && !state->devices().empty() &&
           !state->staffMembers().empty() && !state->paymentMethods().empty() && !state->translations().empty() &&
           state->getStaffDataForTerminal().is_array() && !state->getStaffDataForTerminal().empty();
  }
};

}  // namespace zelmora::testing
