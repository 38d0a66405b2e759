#pragma once
// The cloud's checks journal as the stand-in keeps it: /checksV2 pages (open
// checks first, then newest closing or creation time, then the greater
// technical name) with cursor and search paging, /statistics,
// /statisticsDelivery and /checkHistory. Tests change it directly after the
// endpoints are installed; scripted answers (route queue) come first.

#include "cloud/cloud_stand_in.h"

#include <map>
#include <vector>

namespace zelmora::standin {

struct CloudJournal {
  using Json = nlohmann::ordered_json;

  std::vector<Json> checks;  // whole check records with "_id"
  // The reply of /statistics and /statisticsDelivery (statusCode 200 and
  // statisticsVersion 2 unless a test replaces it).
  Json statistics = Json{{"statusCode", 200}, {"hasAccess", true}, {"statisticsVersion", 2}, {"revenue", 0}};
  Json deliveryStatistics = Json{{"statusCode", 200}, {"orders", Json::array()}};
  // checkTechnicalName → its operation records.
  std::map<QString, Json> histories;
};

// The journal of a stand-in whose endpoints were installed (the mobile API).
CloudJournal& cloudJournal(CloudStandIn& mobileApi);

}  // namespace zelmora::standin
