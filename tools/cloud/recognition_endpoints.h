#pragma once
// The cloud's recognition operations: GET, POST and DELETE
// /recognitionOperation and GET /recognitionOperationGetUploadKey, which
// hands out a presigned PUT address on the object-storage stand-in (bucket
// "<cloud prefix>-recognition") with, unless a test turns it off, the
// object's `publicUrl`. A POST whose `technicalId` was seen before answers
// as the first one did and stores nothing. A new operation starts
// "ocr_request_received"; DELETE marks the operation "ocr_finished". A test
// can make a path answer late, with an error status, drop the link, or lose
// the answer of a request it has carried out. Tests that drive the program
// from outside use POST /standIn/recognitionFault {"path", "status",
// "dropConnection", "loseAnswer", "times", "delayMs"} ("clear": true drops it)
// and GET /standIn/recognition (the operations and what each path was asked).

#include <nlohmann/json.hpp>

#include <QString>

#include <vector>

namespace zelmora::standin::recognition {

inline constexpr const char* bucketSuffix = "-recognition";

struct RecognitionFault {
  int delayMs = 0;
  int status = 200;             // the HTTP status
  bool dropConnection = false;  // nothing is done, the link drops
  bool loseAnswer = false;      // the request is carried out, then the link drops
  int times = -1;               // answers it applies to; -1 for all
};

// `path` is "METHOD /path" ("POST /recognitionOperation").
void setRecognitionFault(const QString& path, RecognitionFault fault);
void setUploadKeyWithPublicUrl(bool withPublicUrl);
void setRecognitionOperations(nlohmann::ordered_json rows);
nlohmann::ordered_json recognitionOperations();
// The bodies (POST, DELETE) or object keys (upload key) asked of `method path`, oldest first.
std::vector<nlohmann::ordered_json> recognitionRequests(const QString& methodAndPath);
// The storage origin of the addresses it hands out (default: ZELMORA_OBJECT_STORAGE_URL).
void setRecognitionStorageOrigin(const QString& origin);
// No operations, no faults, nothing asked, `publicUrl` given.
void resetRecognition();

}  // namespace zelmora::standin::recognition
