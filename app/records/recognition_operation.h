#pragma once
// A recognition operation: the cloud's job that turns photos of a supplier's
// document (type "DOCUMENT") or the QR text of a fiscal receipt ("CHECK")
// into a shipment to check. The terminal fills only the identity, the photo
// links, the staff member, the QR text and the type; the rest comes from the
// cloud. Object, list and any-JSON fields are carried exactly as read.

#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {

class RecognitionOperation {
 public:
  std::optional<QString> id;  // "_id", handed in separately
  std::optional<QString> technicalId;
  QString cloudPrefix;
  Json operationNumber;  // a number or null, as sent
  std::optional<QString> status;
  Json imageStrings;      // a list or null
  Json sourceImageLinks;  // a list of texts or null
  std::optional<QString> preprocessedPdfLink;
  Json ocrResult;
  std::optional<QString> staffId;
  std::optional<QString> staffName;
  std::optional<DateTime> createdDateTime;
  Json ingredients;         // a list of maps or null
  Json ingredientsObjects;  // a list of maps or null
  Json counteragent;
  Json businessUnit;
  Json organization;
  Json category;
  std::optional<QString> documentNumber;
  std::optional<DateTime> shipmentDate;
  std::optional<QString> fnsCheckString;
  std::optional<QString> type;

  // Fails with JsonReadError on a map of a wrong kind: a missing or non-text
  // "cloudPrefix", a non-number "operationNumber", a list field that is not a
  // list, a text field that is not text, a date-time that does not parse.
  // "technicalId" is never read.
  static std::shared_ptr<RecognitionOperation> fromJson(const Json& json, std::optional<QString> id);
  // All 22 keys in reading order, nulls included; `createdDateTime` as plain
  // text without "Z", `shipmentDate` as its text form unchanged.
  Json toJson() const;
  std::shared_ptr<RecognitionOperation> makeCopy() const { return std::make_shared<RecognitionOperation>(*this); }

  // The `_id` inside one of the object fields, none when it has no text one.
  static std::optional<QString> objectId(const Json& object);
  // The operation number as text ("17"), none when absent.
  std::optional<QString> operationNumberText() const;
  // For logs only.
  QString toString() const;
};

using RecognitionOperationList = std::vector<std::shared_ptr<RecognitionOperation>>;

// The list reply {"recognitionOperations": [...]}: fails as a whole with
// JsonReadError when the body is not JSON, lacks the list, or holds an
// element that is not a map or cannot be read.
RecognitionOperationList readRecognitionOperations(const QByteArray& body);

}  // namespace zelmora::stock
