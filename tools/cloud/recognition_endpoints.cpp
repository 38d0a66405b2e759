#include "cloud/recognition_endpoints.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"
#include "common/presigned_url.h"

#include <QDateTime>

#include <map>

namespace zelmora::standin {

namespace recognition {

namespace {

using demo::Json;

struct RecognitionCloud {
  Json operations = Json::array();
  std::map<QString, RecognitionFault> faults;
  std::map<QString, std::vector<Json>> asked;
  std::map<std::string, Json> answered;  // by technical id: the first answer
  QString storageOrigin = objectStorageOriginFromEnvironment();
  bool withPublicUrl = true;
  int made = 0;
};

RecognitionCloud& recognitionCloud() {
  static RecognitionCloud cloud;
  return cloud;
}

HttpAnswer recognitionUnauthorized() {
  return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401);
}

// The fault of `key` for this answer, spent once when it counts answers.
std::optional<RecognitionFault> takeFault(const QString& key) {
  auto& faults = recognitionCloud().faults;
  const auto it = faults.find(key);
  if (it == faults.end()) return std::nullopt;
  RecognitionFault fault = it->second;
  if (it->second.times > 0 && --it->second.times == 0) faults.erase(it);
  return fault;
}

// Refusals before anything is done; a lost answer is applied afterwards.
std::optional<HttpAnswer> refusal(const std::optional<RecognitionFault>& fault) {
  if (!fault || fault->loseAnswer) return std::nullopt;
  if (fault->status == 200 && !fault->dropConnection) return std::nullopt;
  HttpAnswer answer = jsonAnswer(Json{{"statusCode", fault->status}, {"error", "STAND_IN_FAULT"}}, fault->status);
  answer.dropConnection = fault->dropConnection;
  answer.delayMs = fault->delayMs;
  return answer;
}

HttpAnswer finish(HttpAnswer answer, const std::optional<RecognitionFault>& fault) {
  if (!fault) return answer;
  answer.delayMs = fault->delayMs;
  if (fault->loseAnswer) answer.dropConnection = true;
  return answer;
}

QByteArray typeOfKey(const QString& key) {
  const QString ext = key.section(u'.', -1).toLower();
  if (ext == u"jpg" || ext == u"jpeg") return "image/jpeg";
  if (ext == u"png") return "image/png";
  if (ext == u"heic" || ext == u"heif") return "image/heic";
  if (ext == u"webp") return "image/webp";
  return "application/octet-stream";
}

Json operationOf(const HttpRequest& r) {
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  if (!body.is_object() || !body.contains("recognitionOperation")) return Json();
  const Json& op = body["recognitionOperation"];
  return op.is_object() ? op : Json();
}

HttpAnswer listOperations(const HttpRequest& r) {
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return recognitionUnauthorized();
  const QString key = QStringLiteral("GET /recognitionOperation");
  recognitionCloud().asked[key].push_back(Json::object());
  const auto fault = takeFault(key);
  if (auto refused = refusal(fault)) return *refused;
  return finish(jsonAnswer(Json{{"statusCode", 200}, {"recognitionOperations", recognitionCloud().operations}}),
                fault);
}

HttpAnswer startOperation(const HttpRequest& r) {
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return recognitionUnauthorized();
  const QString key = QStringLiteral("POST /recognitionOperation");
  RecognitionCloud& cloud = recognitionCloud();
  const Json op = operationOf(r);
  cloud.asked[key].push_back(op);
  const auto fault = takeFault(key);
  if (auto refused = refusal(fault)) return *refused;
  if (op.is_null() || !op.value("technicalId", Json()).is_string() || !op.value("cloudPrefix", Json()).is_string()) {
    return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
  }
  const std::string technicalId = op["technicalId"].get<std::string>();
  if (const auto it = cloud.answered.find(technicalId); it != cloud.answered.end()) {
    return finish(jsonAnswer(it->second), fault);
  }
  Json row = op;
  row["_id"] = "ro-new-" + std::to_string(++cloud.made);
  row.erase("technicalId");
  qint64 number = 1000;
  for (const Json& o : cloud.operations)
    if (o.value("operationNumber", Json()).is_number_integer()) number = std::max(number, o["operationNumber"].get<qint64>());
  row["operationNumber"] = number + 1;
  row["status"] = "ocr_request_received";
  row["createdDateTime"] =
      QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
  cloud.operations.push_back(row);
  const Json answer{{"statusCode", 200}, {"error", nullptr}, {"_id", row["_id"]}};
  cloud.answered[technicalId] = answer;
  return finish(jsonAnswer(answer), fault);
}

HttpAnswer finishOperation(const HttpRequest& r) {
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return recognitionUnauthorized();
  const QString key = QStringLiteral("DELETE /recognitionOperation");
  RecognitionCloud& cloud = recognitionCloud();
  const Json op = operationOf(r);
  cloud.asked[key].push_back(op);
  const auto fault = takeFault(key);
  if (auto refused = refusal(fault)) return *refused;
  const Json id = op.is_object() ? op.value("_id", Json()) : Json();
  for (Json& o : cloud.operations) {
    if (id.is_string() && o.value("_id", Json()) == id) {
      o["status"] = "ocr_finished";
      return finish(jsonAnswer(Json{{"statusCode", 200}, {"error", nullptr}}), fault);
    }
  }
  return finish(jsonAnswer(Json{{"statusCode", 404}, {"error", "NOT_FOUND"}}, 404), fault);
}

HttpAnswer uploadKey(const HttpRequest& r) {
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return recognitionUnauthorized();
  const QString path = QStringLiteral("GET /recognitionOperationGetUploadKey");
  RecognitionCloud& cloud = recognitionCloud();
  const QString objectKey = r.query.queryItemValue(QStringLiteral("objectKey"), QUrl::FullyDecoded);
  cloud.asked[path].push_back(objectKey.toStdString());
  const auto fault = takeFault(path);
  if (auto refused = refusal(fault)) return *refused;
  if (objectKey.isEmpty()) return jsonAnswer(Json{{"statusCode", 400}, {"error", "NO_OBJECT_KEY"}}, 400);
  const QString bucket = QString::fromLatin1(demo::cloudPrefix) + QString::fromLatin1(bucketSuffix);
  const QString url = presignedPutUrl(cloud.storageOrigin, bucket, objectKey, typeOfKey(objectKey),
                                      QDateTime::currentSecsSinceEpoch() + 15 * 60);
  Json answer{{"statusCode", 200}, {"presignedUrl", url.toStdString()}};
  if (cloud.withPublicUrl) answer["publicUrl"] = objectPublicUrl(cloud.storageOrigin, bucket, objectKey).toStdString();
  return finish(jsonAnswer(answer), fault);
}

void installRecognitionEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  mobileApi.route("GET", QStringLiteral("/recognitionOperation"), &listOperations);
  mobileApi.route("POST", QStringLiteral("/recognitionOperation"), &startOperation);
  mobileApi.route("DELETE", QStringLiteral("/recognitionOperation"), &finishOperation);
  mobileApi.route("GET", QStringLiteral("/recognitionOperationGetUploadKey"), &uploadKey);
  // Control of the tests that drive the stand-in program from outside.
  mobileApi.route("POST", QStringLiteral("/standIn/recognitionFault"), [](const HttpRequest& r) {
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.value("path", Json()).is_string()) {
      return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
    }
    const QString path = QString::fromStdString(body["path"].get<std::string>());
    if (body.value("clear", false)) {
      recognitionCloud().faults.erase(path);
    } else {
      RecognitionFault fault;
      fault.delayMs = body.value("delayMs", 0);
      fault.status = body.value("status", 200);
      fault.dropConnection = body.value("dropConnection", false);
      fault.loseAnswer = body.value("loseAnswer", false);
      fault.times = body.value("times", -1);
      recognitionCloud().faults[path] = fault;
    }
    return jsonAnswer(Json{{"statusCode", 200}});
  });
  // The operations and what was asked of each path ("POST /recognitionOperation", …).
  mobileApi.route("GET", QStringLiteral("/standIn/recognition"), [](const HttpRequest&) {
    Json asked = Json::object();
    for (const auto& [path, bodies] : recognitionCloud().asked) asked[path.toStdString()] = bodies;
    return jsonAnswer(Json{{"statusCode", 200}, {"operations", recognitionCloud().operations}, {"asked", asked}});
  });
}

const EndpointRegistration recognitionRegistration("recognition", &installRecognitionEndpoints);

}  // namespace

void setRecognitionFault(const QString& path, RecognitionFault fault) { recognitionCloud().faults[path] = fault; }
void setUploadKeyWithPublicUrl(bool withPublicUrl) { recognitionCloud().withPublicUrl = withPublicUrl; }
void setRecognitionOperations(nlohmann::ordered_json rows) { recognitionCloud().operations = std::move(rows); }
nlohmann::ordered_json recognitionOperations() { return recognitionCloud().operations; }
std::vector<nlohmann::ordered_json> recognitionRequests(const QString& methodAndPath) {
  const auto it = recognitionCloud().asked.find(methodAndPath);
  return it == recognitionCloud().asked.end() ? std::vector<Json>{} : it->second;
}
void setRecognitionStorageOrigin(const QString& origin) { recognitionCloud().storageOrigin = origin; }

void resetRecognition() {
  RecognitionCloud& cloud = recognitionCloud();
  cloud = RecognitionCloud{};
}

}  // namespace recognition

}  // namespace zelmora::standin
