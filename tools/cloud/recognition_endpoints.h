#pragma once
// The cloud's recognition operations: GET, POST and DELETE
// /recognitionOperation and GET /recognitionOperationGetUploadKey, which
// hands out a presigned PUT address on the object-storage stand-in (bucket
// "<cloud prefix>-recognition") with, unless a test turns it off, the
// object's `publicUrl`. A POST whose `technicalId` was seen before answers
// as the first one did and stores nothing. A test can make a path answer
// late, with an error status, drop the link, or lose the answer of a request
// it has carried out.
//
// An operation moves on by its plan on the stand-in's clock: from
// "ocr_request_received" through the PDF and recognition steps to "ocr_ok"
// with the recognised supplier, legal entity, organization, category,
// number, date, PDF and rows, or to "ocr_fail". DELETE stops or closes it:
// it is no longer listed. A shipment saved with its `recognitionResultId`
// turns it "ocr_finished".
//
// Tests that drive the program from outside use POST /standIn/recognitionFault
// {"path", "status", "dropConnection", "loseAnswer", "times", "delayMs"}
// ("clear": true drops it), GET /standIn/recognition (the operations and what
// each path was asked) and POST/GET /standIn/recognitionOperations (the
// operations with their plans).

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <optional>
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

// How an operation goes on after it was made: each status from its time on
// (milliseconds after the making), then at `doneAfterMs` its outcome.
struct RecognitionPlan {
  std::vector<std::pair<qint64, std::string>> steps = {
      {0, "ocr_request_received"}, {1000, "ocr_pdf_pending"}, {2000, "ready_for_ocr"}, {3000, "ocr_pending"}};
  qint64 doneAfterMs = 4000;
  bool fails = false;
  // Merged into the operation when it ends "ocr_ok"; null: the demo's recognised document.
  nlohmann::ordered_json result;
};
// The plans of the next new operations in turn; after them the default plan.
void scriptRecognitionPlans(std::vector<RecognitionPlan> plans);
// An operation as the cloud holds it, made `agoMs` before now and moving on by `plan`.
void addRecognitionOperation(nlohmann::ordered_json row, RecognitionPlan plan, qint64 agoMs = 0);
// The stand-in's clock in epoch milliseconds; null: the system clock.
void setRecognitionClock(std::function<qint64()> nowMs);
// The demo's recognised document for an operation of this number made at `madeMs`.
nlohmann::ordered_json demoRecognitionResult(qint64 operationNumber, qint64 madeMs);
// A shipment was stored with this `recognitionResultId`.
void recognitionShipmentSaved(const nlohmann::ordered_json& recognitionResultId);

// `path` is "METHOD /path" ("POST /recognitionOperation").
void setRecognitionFault(const QString& path, RecognitionFault fault);
void setUploadKeyWithPublicUrl(bool withPublicUrl);
void setRecognitionOperations(nlohmann::ordered_json rows);
nlohmann::ordered_json recognitionOperations();
// The bodies (POST, DELETE) or object keys (upload key) asked of `method path`, oldest first.
std::vector<nlohmann::ordered_json> recognitionRequests(const QString& methodAndPath);
// The storage origin of the addresses it hands out (default: ZELMORA_OBJECT_STORAGE_URL).
void setRecognitionStorageOrigin(const QString& origin);
// No operations, no faults, nothing asked, `publicUrl` given, the default plan, the system clock.
void resetRecognition();

}  // namespace zelmora::standin::recognition
