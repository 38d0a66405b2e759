#pragma once
// The cloud's cash shifts as the stand-in keeps them: the shifts it knows
// (with their numbers), the cash transactions, the transaction categories and
// the open staff checklists that gate opening and closing. Tests change it
// directly after the endpoints are installed; scripted answers (route queue)
// come first.

#include "cloud/cloud_stand_in.h"

#include <map>
#include <string>
#include <vector>

namespace zelmora::standin {

struct CloudShifts {
  using Json = nlohmann::ordered_json;

  // The cloud's shifts: the date-range list (by startedDateTime) and, those
  // without closedDateTime, the fallback copy.
  std::vector<Json> shifts;
  // Cash transactions: the date-range list (by createdDateTime) and the
  // fallback copy (by shiftTechnicalName).
  std::vector<Json> transactions;
  // Numbers the cloud has issued, by shift technical name.
  std::map<std::string, Json> numbers;
  // A name asked for without a number gets the next one (the demo venue
  // numbers every shift it is asked about).
  bool issueNumbers = true;
  long long nextNumber = 1;
  // Each numbers request's names, in order, retries included (tests read them).
  std::vector<std::vector<std::string>> numberRequests;
  // From this 1-based numbers request on, every one answers status 500 (0: none).
  int failNumbersRequestsFrom = 0;
  // /transactionCategory's rows (the demo venue's at installation).
  std::vector<Json> categories;
  int openChecklistsBeforeOpening = 0;
  int openChecklistsBeforeClosing = 0;
};

// The shift data of a stand-in whose endpoints were installed (the mobile API).
CloudShifts& cloudShifts(CloudStandIn& mobileApi);

}  // namespace zelmora::standin
