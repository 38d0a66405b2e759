#pragma once
// The cloud's loyalty guests as the stand-in keeps them: the guests (with
// their `hardGuest` and `blacklist` marks), the grades and every POST /guest
// body in order. Tests change it directly after the endpoints are installed;
// `refuseNextFlags` makes the next flag requests fail as the cloud fails
// (status 500, nothing changed).

#include "cloud/cloud_stand_in.h"

#include <string>
#include <vector>

namespace zelmora::standin {

struct CloudGuests {
  using Json = nlohmann::ordered_json;

  Json guests = Json::array();
  Json grades = Json::array();
  std::vector<Json> flagPosts;  // every POST /guest body, refused ones included
  int refuseNextFlags = 0;

  // The guest whose `realId` is `clientId` (null when none).
  Json* byRealId(const std::string& clientId);
};

// The guests of a stand-in whose endpoints were installed (the mobile API).
CloudGuests& cloudGuests(CloudStandIn& mobileApi);

}  // namespace zelmora::standin
