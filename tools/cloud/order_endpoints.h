#pragma once
// The cloud's online orders as the stand-in keeps them: the current list of
// GET /order, the archive of GET /archiveOrder and every POST /order body
// (tests read them). The demo venue's orders are in the hall, takeaway and
// delivery, due yesterday, today, tomorrow and later, one in each state.
// Tests change it directly after the endpoints are installed; scripted
// answers (route queue) come first.

#include "cloud/cloud_stand_in.h"

#include <QDate>

#include <vector>

namespace zelmora::standin {

struct CloudOrders {
  using Json = nlohmann::ordered_json;

  std::vector<Json> orders;   // GET /order's "orders"
  std::vector<Json> archive;  // GET /archiveOrder picks those due within the range
  std::vector<Json> posts;    // every POST /order body, in order
  // The next this many posts answer status 500 (the update is not taken).
  int failNextPosts = 0;

  // The demo venue's orders around the local day `today`.
  void resetDemoOrders(const QDate& today);
};

// The demo venue's orders, due relative to `today` (UTC texts with "Z").
std::vector<CloudOrders::Json> demoOnlineOrders(const QDate& today);

// The order data of a stand-in whose endpoints were installed (the mobile API).
CloudOrders& cloudOrders(CloudStandIn& mobileApi);

}  // namespace zelmora::standin
