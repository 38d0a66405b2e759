#pragma once
// The cloud's reservations as the stand-in keeps them: the rows GET
// /reservation pages through, the checks guests were seated with, and the
// preorders saved. Tests change it directly after the endpoints are
// installed; scripted answers (route queue) come first.

#include "cloud/cloud_stand_in.h"

#include <map>
#include <string>
#include <vector>

namespace zelmora::standin {

struct CloudReservations {
  using Json = nlohmann::ordered_json;

  // The reservation rows in list order (the demo venue's today at installation).
  std::vector<Json> reservations;
  // Rows per page of GET /reservation; the cursor is the next row's index.
  int pageSize = 2;
  // "today" keeps the rows that start today in their venue's zone by the real
  // clock; tests on a fake clock turn it off and get every row.
  bool filterByRealToday = true;
  // The checks guests were seated with, by check technical name.
  std::map<std::string, Json> seatedChecks;
};

// The reservation data of a stand-in whose endpoints were installed (the mobile API).
CloudReservations& cloudReservations(CloudStandIn& mobileApi);

}  // namespace zelmora::standin
