#pragma once
// The cloud's checks as the stand-in keeps them: the kitchen pages of
// /checksForKitchenV2 (newest first by kitchen sort time, then id) and the
// prepared fallback file named by /checkFallback. Tests change it directly
// after the endpoints are installed; scripted answers (route queue) come first.

#include "cloud/cloud_stand_in.h"

#include <vector>

namespace zelmora::standin {

struct CloudChecks {
  using Json = nlohmann::ordered_json;

  std::vector<Json> kitchenChecks;   // each with "_id" and "kitchenSortDateTime"
  std::vector<Json> fallbackChecks;  // the prepared file's "checks"
  bool fallbackHasFile = true;       // false: /checkFallback answers without checksResultsUrl
};

// The check data of a stand-in whose endpoints were installed (the mobile API).
CloudChecks& cloudChecks(CloudStandIn& mobileApi);

}  // namespace zelmora::standin
