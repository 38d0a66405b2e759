#pragma once
// The demo venue's write-offs (data/writeoffs.json): GET /writeoff for a
// period and an organization (none: all), with `writeoffsGrouped` computed
// from the write-offs it answers; POST /writeoffPhotoGetUploadKey, which
// hands out a presigned PUT address on the object-storage stand-in and its
// object key; POST /writeoffMake, which records one write-off per
// `writeoffTechnicalName` (a repeat answers as the first did and stores
// nothing) with the photo's public address as `imageLink`. Stored
// write-offs carry `createdMinutesAgo` and `photo` (a demo object's name) in
// the data file; they become `createdDateTime` and `imageLink` when read.
// A test can make a path answer late, with an error status, with a 200 whose
// `statusCode` refuses or whose `error` is set, or drop the link.

#include <nlohmann/json.hpp>

#include <QString>

#include <vector>

namespace zelmora::standin::writeoffs {

struct WriteoffFault {
  int delayMs = 0;
  int status = 200;      // the HTTP status
  int statusCode = 200;  // the reply's `statusCode` under an HTTP 200
  bool withError = false;  // a 200 / 200 reply with a non-null `error`
  bool dropConnection = false;
  int passFirst = 0;  // the first this many bodies posted to the path are answered as without the fault
};

// Every answer of `path` until reset.
void setWriteoffFault(const QString& path, WriteoffFault fault);
// The storage origin of presigned and public addresses (default: ZELMORA_OBJECT_STORAGE_URL).
void setObjectStorageOrigin(const QString& origin);
// Replaces the stored write-offs (rows as the cloud keeps them).
void setWriteoffs(nlohmann::ordered_json rows);
nlohmann::ordered_json writeoffs();
// The bodies posted to `path`, oldest first.
std::vector<nlohmann::ordered_json> postedWriteoffBodies(const QString& path);
// The file's write-offs again, no faults, nothing posted, the default origin.
void resetWriteoffs();

}  // namespace zelmora::standin::writeoffs
