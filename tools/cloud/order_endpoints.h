#pragma once
// The cloud's online orders as the stand-in keeps them: the current list of
// GET /order, the archive of GET /archiveOrder and every POST /order body
// (tests read them). The demo venue's orders are in the hall, takeaway and
// delivery, due yesterday, today, tomorrow and later, one in each state;
// the archive also holds today's finished orders of both organizations.
// Tests change it directly after the endpoints are installed; scripted
// answers (route queue) come first.
//
// The peers that place orders (the guest app, the web page, a kiosk, ...:
// tools/order_sources) reach the list in process through place() and
// cancelByGuest(), or from another process through the control path under
// /standIn/ on the mobile API, which the terminal never calls:
//   POST /standIn/placeOrder  {"order": {...}, "requestId"?}  -> {"statusCode": 200, "order"}
//   POST /standIn/cancelOrder {"orderTechnicalName", "requestId"?} -> {"statusCode": 200, "order"} or 404
//   GET  /standIn/orders                                       -> {"statusCode": 200, "orders": [...]}
// A request id seen before gets the first answer again and changes nothing.

#include "cloud/cloud_stand_in.h"

#include <QDate>
#include <QDateTime>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zelmora::standin {

struct CloudOrders {
  using Json = nlohmann::ordered_json;

  std::vector<Json> orders;   // every order the cloud knows; GET /order picks the recent ones
  std::vector<Json> archive;  // GET /archiveOrder picks those due within the range
  std::vector<Json> posts;    // every POST /order body, in order
  // The next this many posts answer status 500 (the update is not taken).
  int failNextPosts = 0;
  // The cloud's clock: the day GET /order counts from and the stamp of each
  // update. Empty: the system clock (tests give it the fake clock's time).
  std::function<QDateTime()> now;
  // `updatedDate` with a trailing "Z" (true) or, as some of the cloud's
  // replies are, the same UTC text without a zone letter.
  bool updatedDateWithZone = true;
  // Orders (technical names) whose acceptance another terminal holds:
  // an update of one answers `acceptanceLock` true and changes nothing.
  std::map<std::string, std::string> acceptanceHolders;  // name → terminal
  // POST /orderReturnOnlinePayment: every body in order, the refunds made
  // and how many of the next requests are refused (statusCode 400).
  std::vector<Json> refundRequests;
  std::vector<Json> refunds;
  int refuseNextRefunds = 0;
  // POST /order answers by `orderRequestId`: a repeated id gets its first
  // answer again, as the cloud gives it. A cloud that has forgotten the id
  // (`forgetsRequestIds`) answers afresh.
  std::map<std::string, Json> updateAnswers;
  bool forgetsRequestIds = false;
  // Answers of the control path by request id.
  std::map<std::string, std::pair<int, Json>> controlAnswers;
  // The next GET /archiveOrder answers this late (POST /standIn/ordersFault
  // {"path": "/archiveOrder", "delayMs"}); used once.
  int delayNextArchiveMs = 0;

  // The demo venue's orders around the local day `today`.
  void resetDemoOrders(const QDate& today);

  QDateTime currentTime() const;
  // What GET /order lists: every order not finished before the cloud's
  // local today, in the stored order.
  std::vector<Json> recentOrders() const;
  // An order a peer placed: a new one is added (given an `_id`, the next
  // order number and version 1 where it has none); one with a known
  // technical name replaces the stored one with its version raised. Answers
  // the stored order.
  const Json& place(Json order);
  // The guest cancels the order: `canceledByClient` set, version raised.
  // Null when the cloud has no order of that name.
  const Json* cancelByGuest(const std::string& orderTechnicalName);
  Json* find(const std::string& orderTechnicalName);
};

// The demo venue's orders, due relative to `today` (UTC texts with "Z").
std::vector<CloudOrders::Json> demoOnlineOrders(const QDate& today);
// Finished orders of today in the archive only: both organizations, the
// courier's deliveries and several states.
std::vector<CloudOrders::Json> demoArchivedOrders(const QDate& today);

// A date-time as the cloud writes it: ISO-8601 in UTC with milliseconds and "Z".
std::string cloudOrderTimeText(const QDateTime& at);

// The order data of a stand-in whose endpoints were installed (the mobile API).
CloudOrders& cloudOrders(CloudStandIn& mobileApi);
// POST /order as a peer in this process sends it, with its authorization:
// the HTTP status and the decoded answer.
std::pair<int, nlohmann::ordered_json> postOrderUpdate(CloudStandIn& mobileApi, const nlohmann::ordered_json& body,
                                                       const QByteArray& authorization);

}  // namespace zelmora::standin
