#pragma once
// The cloud's checks journal as the stand-in keeps it: /checksV2 pages (open
// checks first, then newest closing or creation time, then the greater
// technical name) with cursor and search paging, /statistics,
// /statisticsDelivery and /checkHistory. Tests change it directly after the
// endpoints are installed; scripted answers (route queue) come first.

#include "cloud/cloud_stand_in.h"

#include <QUrlQuery>

#include <map>
#include <string>
#include <vector>

namespace zelmora::standin {

struct CloudJournal {
  using Json = nlohmann::ordered_json;

  std::vector<Json> checks;  // whole check records with "_id"
  // The reply of /statistics and /statisticsDelivery (statusCode 200 and
  // statisticsVersion 2 unless a test replaces it).
  Json statistics = Json{{"statusCode", 200}, {"hasAccess", true}, {"statisticsVersion", 2}, {"revenue", 0}};
  Json deliveryStatistics = Json{{"statusCode", 200}, {"orders", Json::array()}};
  // /statisticsDelivery by period and organization: the first entry whose
  // start day ("yyyy-MM-dd", the request's startDate) and organization id
  // (empty: the request names none, all organizations) match answers
  // {"statusCode": 200} with its figures; no match answers `deliveryStatistics`.
  struct DeliveryFigures {
    std::string startDay;
    std::string organizationId;
    Json figures;
  };
  std::vector<DeliveryFigures> deliveryFigures;
  // Every /statisticsDelivery query, in order.
  std::vector<QUrlQuery> deliveryRequests;
  // The next this many /statisticsDelivery requests answer status 500.
  int failNextDelivery = 0;
  // checkTechnicalName → its operation records.
  std::map<QString, Json> histories;
};

// The journal of a stand-in whose endpoints were installed (the mobile API).
CloudJournal& cloudJournal(CloudStandIn& mobileApi);

}  // namespace zelmora::standin
