#pragma once
// The taps of the demo venue beyond their list: POST /tap (a new tap keyed by
// its `creationId`, so a repeat is the same tap, or a new name for an
// existing one), DELETE /tap (refused for a tap with keg history), GET
// /tapHistory in pages. Every change moves `latestTapsHash` in the cloud
// information. The list itself is the stock stand-in's (GET /tap). A test can
// make a path answer an error status a number of times; every body sent is kept.
//
// Control routes for tests in another process:
//   POST /standIn/tapsFault {"path": "POST /tap" | "DELETE /tap" | "/tapHistory", "status", "times"}
//   GET  /standIn/tapsPosted?path=POST%20/tap → {"bodies": [...]}
//   POST /standIn/tapsReset

#include <nlohmann/json.hpp>

#include <QString>

#include <vector>

namespace zelmora::standin::taps {

struct TapsFault {
  int status = 500;  // the HTTP status answered
  int times = -1;    // how many answers it spoils; -1: until cleared
};

void setTapsFault(const QString& path, TapsFault fault);
std::vector<nlohmann::ordered_json> postedTapBodies(const QString& path);
// The operations of a tap's history, newest first.
void setTapHistory(const QString& tapId, nlohmann::ordered_json operations, nlohmann::ordered_json kegs);
void resetTaps();

}  // namespace zelmora::standin::taps
