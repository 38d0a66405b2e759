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
#include <utility>
#include <vector>

namespace zelmora::standin {

struct CloudJournal {
  using Json = nlohmann::ordered_json;

  std::vector<Json> checks;  // whole check records with "_id"
  // The reply of /statistics while `statisticsFigures` is empty (statusCode
  // 200 and statisticsVersion 2 unless a test replaces it).
  Json statistics = Json{{"statusCode", 200}, {"hasAccess", true}, {"statisticsVersion", 2}, {"revenue", 0}};
  // The figures of /statistics by period ("today", "yesterday", or "range"
  // for a query without `period`) and organization id ("" for all): each the
  // reply's body without its acceptance keys, `statisticsForPeriod` and the
  // comparison objects. The reply adds statusCode, hasAccess,
  // statisticsVersion, the period of the query and, for restrictDetailed
  // "false" only, `productsSales` as statisticsForPeriod.products_sales.
  // A pair without figures answers zeros.
  std::map<std::pair<std::string, std::string>, Json> statisticsFigures;
  Json productsSales = Json::array();
  // How the cloud fails: no access, another version, a body that is no JSON,
  // a slow answer (all of them, or those of one organization id, "" for all).
  bool statisticsHasAccess = true;
  int statisticsVersion = 2;
  bool statisticsBadBody = false;
  int statisticsDelayMs = 0;
  std::map<std::string, int> statisticsDelayByOrganization;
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
  // Every /statisticsDelivery answer waits this long (real time).
  int deliveryDelayMs = 0;
  // checkTechnicalName → its operation records.
  std::map<QString, Json> histories;
};

// The demo venue's figures: today, yesterday and a range, for all
// organizations and for each of the venue's two.
void putDemoStatistics(CloudJournal& journal);

// The journal of a stand-in whose endpoints were installed (the mobile API).
CloudJournal& cloudJournal(CloudStandIn& mobileApi);

}  // namespace zelmora::standin
