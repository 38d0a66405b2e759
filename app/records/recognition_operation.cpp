#include "records/recognition_operation.h"

#include "records/record_json.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>

namespace zelmora::stock {

namespace rj = sales::rj;

namespace {

Json rxAnyValue(const Json& o, const char* key) {
  const Json* v = json::member(o, key);
  return v ? *v : Json();
}

Json rxListOrNull(const Json& o, const char* key) {
  const Json* v = json::member(o, key);
  if (!v || v->is_null()) return Json();
  if (!v->is_array()) json::fail(key, "a list");
  return *v;
}

Json rxNumberOrNull(const Json& o, const char* key) {
  const Json* v = json::member(o, key);
  if (!v || v->is_null()) return Json();
  if (!v->is_number()) json::fail(key, "a number");
  return *v;
}

}  // namespace

std::shared_ptr<RecognitionOperation> RecognitionOperation::fromJson(const Json& json, std::optional<QString> id) {
  if (!json.is_object()) json::fail("recognitionOperation", "a map");
  auto out = std::make_shared<RecognitionOperation>();
  out->id = std::move(id);
  out->cloudPrefix = rj::reqText(json, "cloudPrefix");
  out->operationNumber = rxNumberOrNull(json, "operationNumber");
  out->status = rj::optText(json, "status");
  out->imageStrings = rxListOrNull(json, "imageStrings");
  out->sourceImageLinks = rxListOrNull(json, "sourceImageLinks");
  out->preprocessedPdfLink = rj::optText(json, "preprocessedPdfLink");
  out->ocrResult = rxAnyValue(json, "ocrResult");
  out->staffId = rj::optText(json, "staffId");
  out->staffName = rj::optText(json, "staffName");
  out->createdDateTime = rj::optDateTime(json, "createdDateTime");
  out->ingredients = rxListOrNull(json, "ingredients");
  out->ingredientsObjects = rxListOrNull(json, "ingredientsObjects");
  out->counteragent = rxAnyValue(json, "counteragent");
  out->businessUnit = rxAnyValue(json, "businessUnit");
  out->organization = rxAnyValue(json, "organization");
  out->category = rxAnyValue(json, "category");
  out->documentNumber = rj::optText(json, "documentNumber");
  out->shipmentDate = rj::optDateTime(json, "shipmentDate");
  out->fnsCheckString = rj::optText(json, "fnsCheckString");
  out->type = rj::optText(json, "type");
  return out;
}

Json RecognitionOperation::toJson() const {
  rj::ObjectWriter w(22);
  w.put("_id", rj::text(id));
  w.put("technicalId", rj::text(technicalId));
  w.put("cloudPrefix", Json(u8(cloudPrefix)));
  w.put("operationNumber", operationNumber);
  w.put("status", rj::text(status));
  w.put("imageStrings", imageStrings);
  w.put("sourceImageLinks", sourceImageLinks);
  w.put("preprocessedPdfLink", rj::text(preprocessedPdfLink));
  w.put("ocrResult", ocrResult);
  w.put("staffId", rj::text(staffId));
  w.put("staffName", rj::text(staffName));
  // The cloud reads this one as plain text: its zone mark is dropped.
  Json created;
  if (createdDateTime) created = u8(createdDateTime->toText().remove(QLatin1Char('Z')));
  w.put("createdDateTime", std::move(created));
  w.put("ingredients", ingredients);
  w.put("ingredientsObjects", ingredientsObjects);
  w.put("counteragent", counteragent);
  w.put("businessUnit", businessUnit);
  w.put("organization", organization);
  w.put("category", category);
  w.put("documentNumber", rj::text(documentNumber));
  w.put("shipmentDate", rj::dateText(shipmentDate));
  w.put("fnsCheckString", rj::text(fnsCheckString));
  w.put("type", rj::text(type));
  return w.take();
}

std::optional<QString> RecognitionOperation::objectId(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find("_id");
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return qs(it->get<std::string>());
}

std::optional<QString> RecognitionOperation::operationNumberText() const {
  if (operationNumber.is_number_integer()) return numberText(operationNumber.get<qint64>());
  if (operationNumber.is_number()) {
    const double v = operationNumber.get<double>();
    // A whole number the cloud sent as a real still reads "17".
    if (v == double(qint64(v))) return numberText(qint64(v));
    return numberText(v);
  }
  return std::nullopt;
}

QString RecognitionOperation::toString() const {
  return operationNumberText().value_or(QStringLiteral("null")) + QStringLiteral(" (status: ") + rj::show(status) +
         QStringLiteral(", documentNumber: ") + rj::show(documentNumber) + QStringLiteral(", shipmentDate: ") +
         rj::show(shipmentDate) + u')';
}

RecognitionOperationList readRecognitionOperations(const QByteArray& body) {
  const Json reply = parseJson(body);
  if (!reply.is_object()) json::fail("reply", "a map");
  const Json* rows = json::member(reply, "recognitionOperations");
  if (!rows || !rows->is_array()) json::fail("recognitionOperations", "a list");
  RecognitionOperationList out;
  out.reserve(rows->size());
  for (const Json& row : *rows) {
    if (!row.is_object()) json::fail("recognitionOperations", "a list of maps");
    std::optional<QString> id;
    if (const Json* v = json::member(row, "_id"); v && !v->is_null()) {
      if (!v->is_string()) json::fail("_id", "a text");
      id = qs(v->get<std::string>());
    }
    out.push_back(RecognitionOperation::fromJson(row, std::move(id)));
  }
  return out;
}

}  // namespace zelmora::stock
