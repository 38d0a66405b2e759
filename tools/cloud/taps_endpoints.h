#pragma once
// The taps of the demo venue beyond their list: POST /tap (a new tap keyed by
// its `creationId`, so a repeat is the same tap, or a new name for an
// existing one), DELETE /tap (refused for a tap with keg history), GET
// /tapHistory in pages, the marking system's kegs of a legal entity (GET
// /tapKegs), connecting one (POST /tapKegConnect) and keg operations (POST
// /tapKegOperation), both keyed by `operationId`: a repeat answers the first
// result. Every change moves `latestTapsHash` in the cloud information. The
// list itself is the stock stand-in's (GET /tap; "zm2Taps" for the demo
// cloud). A test can make a path answer an error status, or a refusal code,
// a number of times; every body sent is kept.
//
// Control routes for tests in another process:
//   POST /standIn/tapsFault {"path": "POST /tap" | "DELETE /tap" | "/tapHistory" | "/tapKegs" |
//                            "/tapKegConnect" | "/tapKegOperation", "status", "times", "error"}
//   GET  /standIn/tapsPosted?path=POST%20/tap → {"bodies": [...]}
//   POST /standIn/tapsReset

#include <nlohmann/json.hpp>

#include <QString>

#include <vector>

namespace zelmora::standin::taps {

struct TapsFault {
  int status = 500;   // the HTTP status answered
  int times = -1;     // how many answers it spoils; -1: until cleared
  std::string error;  // when set: HTTP 200 with {"statusCode": 400, "error"} instead
};

// The kegs GET /tapKegs offers for "demo-bu-1" (none for other legal
// entities, nor those already connected): codes stored without and with the
// crypto tail, one expired, one without capacity, two under one code.
nlohmann::ordered_json markingSystemKegs();

void setTapsFault(const QString& path, TapsFault fault);
std::vector<nlohmann::ordered_json> postedTapBodies(const QString& path);
// The operations of a tap's history, newest first.
void setTapHistory(const QString& tapId, nlohmann::ordered_json operations, nlohmann::ordered_json kegs);
void resetTaps();

}  // namespace zelmora::standin::taps
