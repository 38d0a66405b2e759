#pragma once
// The cloud's record of its shifts for the reports: POST /shiftInformation
// (the shift and its current totals at the top, with its checks and
// reservations when report data is asked for) and the latest closed shift of every business unit (GET /shift with
// latestClosed=true), both from the shifts of CloudShifts, the checks kept
// here and the reservations of CloudReservations. Tests change it directly;
// scripted answers (route queue) come first.

#include "cloud/cloud_stand_in.h"

#include <string>
#include <vector>

namespace zelmora::standin {

struct CloudShiftReports {
  using Json = nlohmann::ordered_json;

  // The cloud's checks, each with "_id"; a check belongs to a shift through its fiscal groups.
  std::vector<Json> checks;
  // Each /shiftInformation request body, in order (tests read them).
  std::vector<Json> informationRequests;
};

// The report data of a stand-in whose endpoints were installed (the mobile API).
CloudShiftReports& cloudShiftReports(CloudStandIn& mobileApi);

// The GET /shift?latestClosed=true answer over these shifts: per cloud
// prefix, organization and business unit the closed shift closed last.
HttpAnswer latestClosedShiftsAnswer(const std::vector<nlohmann::ordered_json>& shifts);

}  // namespace zelmora::standin
