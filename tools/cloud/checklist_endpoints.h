#pragma once
// The demo venue's staff checklists: GET /checklist; POST /checklist, which
// finds the task by its checklist, positions and texts, marks it done and
// answers with the cloud's staff and time (a task of a venue that requires
// photos is refused with `photoRequired` until it has one);
// POST /checklistPhotoGetUploadKey, which hands out a presigned PUT address
// on the object-storage stand-in; POST /checklistPhoto, which gives the task
// the object's public address as `imageLink`. A path can be made to answer
// late, with an error status, with a refusing `statusCode`, or to drop the link
// (the list's fault is under "GET /checklist").
//
// Control routes: GET /standIn/checklistPosts (the bodies posted, by path,
// and the checklists as kept), POST /standIn/checklistFault {"path", "status",
// "statusCode", "delayMs", "dropConnection", "neverAnswer"} (no "path": every
// fault cleared), POST /standIn/checklistReset.

#include <nlohmann/json.hpp>

#include <QString>

#include <vector>

namespace zelmora::standin::checklists {

struct ChecklistFault {
  int delayMs = 0;
  int status = 200;      // the HTTP status
  int statusCode = 200;  // the reply's `statusCode` under an HTTP 200
  bool dropConnection = false;
  bool neverAnswer = false;
};

// The demo checklists, their instants relative to now.
nlohmann::ordered_json demoChecklists();
void setChecklistFault(const QString& path, ChecklistFault fault);
void clearChecklistFaults();
// The storage origin of presigned and public addresses (default:
// ZELMORA_OBJECT_STORAGE_URL); the demo checklists are made again with it.
void setChecklistStorageOrigin(const QString& origin);
void setChecklists(nlohmann::ordered_json rows);
nlohmann::ordered_json checklists();
std::vector<nlohmann::ordered_json> postedChecklistBodies(const QString& path);
// The demo checklists again, no faults, nothing posted, the default origin.
void resetChecklists();

}  // namespace zelmora::standin::checklists
