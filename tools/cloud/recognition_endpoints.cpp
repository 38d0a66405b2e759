/*
 * Answers the mobile API's recognition calls from one in-memory state that the route handlers, the
 * `/standIn/` control routes and the test functions share. A request passes the authorization
 * check, is recorded under its method and path, may meet a scripted fault, and only then reads or
 * changes the operations. No timer moves an operation on: its status is worked out from its plan
 * and the clock when `advanceOperations` runs, mostly just before the list is read. The static
 * registration at the end of the unnamed namespace hands the installer over at program start, and
 * `resetRecognition` returns the shared state to its defaults.
 */
#include "cloud/recognition_endpoints.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"
#include "common/presigned_url.h"

#include <QDateTime>
#include <QTimeZone>

#include <map>

namespace zelmora::standin {

namespace recognition {

namespace {

using demo::Json;

// The whole mutable state, so that assigning a fresh value resets it. `faults` and `asked` share
// their keys, the method and path as one text, such as "POST /recognitionOperation".
struct RecognitionCloud {
  Json operations = Json::array();
  std::map<QString, RecognitionFault> faults;
  std::map<QString, std::vector<Json>> asked;
  std::map<std::string, Json> answered;  // by technical id: the first answer
  // Read from the environment when the state is first used, and again at each reset, which also
  // drops an origin set by `setRecognitionStorageOrigin`.
  QString storageOrigin = objectStorageOriginFromEnvironment();
  bool withPublicUrl = true;
  // Counts the ids handed out ("ro-new-1", "ro-new-2", ...). It isn't lowered when an operation is
  // deleted, so an id doesn't come back before a reset.
  int made = 0;
  // A plan with the moment its times count from; the due status depends on the time elapsed since
  // `madeMs`.
  struct Planned {
    RecognitionPlan plan;
    qint64 madeMs = 0;
  };
  std::map<std::string, Planned> planned;  // by `_id`, until the outcome
  // Plans for operations still to be started, taken from the front.
  std::vector<RecognitionPlan> script;
  std::function<qint64()> now;
};

// Built on first call, so it doesn't depend on the order in which static objects of different
// source files are set up.
RecognitionCloud& recognitionCloud() {
  static RecognitionCloud cloud;
  return cloud;
}

// An empty `now` means the system clock; a test's clock set through `setRecognitionClock` moves
// the plans without waiting.
qint64 cloudNowMs() {
  const auto& now = recognitionCloud().now;
  return now ? now() : QDateTime::currentMSecsSinceEpoch();
}

QString utcText(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// Every planned operation at the status its plan gives it now.
void advanceOperations() {
  RecognitionCloud& cloud = recognitionCloud();
  const qint64 now = cloudNowMs();
  for (Json& o : cloud.operations) {
    const Json id = o.value("_id", Json());
    if (!id.is_string()) continue;
    const auto it = cloud.planned.find(id.get<std::string>());
    if (it == cloud.planned.end()) continue;
    const RecognitionPlan& plan = it->second.plan;
    // With `doneAfterMs` 4000, an operation made at 10000 still follows its steps at 13999 and
    // gets its outcome at 14000.
    const qint64 elapsed = now - it->second.madeMs;
    if (elapsed >= plan.doneAfterMs) {
      if (plan.fails) {
        // A failed operation gets the status alone; no result fields are added to its row.
        o["status"] = "ocr_fail";
      } else {
        const qint64 number = o.value("operationNumber", Json()).is_number_integer() ? o["operationNumber"].get<qint64>() : 0;
        // A plan without a result object of its own gets the demo document, numbered after the
        // operation, or 0 when the row has no whole `operationNumber`.
        const Json result = plan.result.is_object() ? plan.result : demoRecognitionResult(number, it->second.madeMs);
        // The result's fields are merged into the row and replace those of the same name. The
        // status is written after them, so one within the result can't win.
        for (const auto& [key, value] : result.items()) o[key] = value;
        o["status"] = "ocr_ok";
      }
      // The outcome is given once: without its plan the row keeps its status on later calls.
      // `plan` refers into the erased entry, so nothing below may run for this operation.
      cloud.planned.erase(it);
      continue;
    }
    // The last step in the list that is due wins, so steps must be listed by rising time. With
    // steps at 0 and 2000, an elapsed 2500 passes both and leaves the second one's status.
    for (const auto& [at, status] : plan.steps)
      if (at <= elapsed) o["status"] = status;
  }
}

// Takes the next scripted plan; once the script is used up, operations get the default
// `RecognitionPlan`.
RecognitionPlan nextPlan() {
  RecognitionCloud& cloud = recognitionCloud();
  if (cloud.script.empty()) return {};
  RecognitionPlan plan = cloud.script.front();
  cloud.script.erase(cloud.script.begin());
  return plan;
}

// Reads a plan from a control request, with steps as pairs like [2000, "status"]. Fields left out
// keep the plan's defaults, and a `j` that is no object gives the default plan.
RecognitionPlan planOf(const Json& j) {
  RecognitionPlan plan;
  if (!j.is_object()) return plan;
  if (j.contains("steps")) {
    // Given steps replace the default ones instead of following them.
    plan.steps.clear();
    for (const Json& step : j["steps"]) plan.steps.emplace_back(step.at(0).get<qint64>(), step.at(1).get<std::string>());
  }
  plan.doneAfterMs = j.value("doneAfterMs", plan.doneAfterMs);
  plan.fails = j.value("fails", false);
  plan.result = j.value("result", Json());
  return plan;
}

HttpAnswer recognitionUnauthorized() {
  return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401);
}

// The fault of `key` for this answer, spent once when it counts answers.
std::optional<RecognitionFault> takeFault(const QString& key) {
  auto& faults = recognitionCloud().faults;
  const auto it = faults.find(key);
  if (it == faults.end()) return std::nullopt;
  // Copied before the entry may be erased, as the iterator is no longer valid after that.
  RecognitionFault fault = it->second;
  // With `times` 2 the first answer leaves 1 and the second removes the fault. Zero or a negative
  // count is never lowered, so such a fault stays until it is cleared, replaced or reset.
  if (it->second.times > 0 && --it->second.times == 0) faults.erase(it);
  return fault;
}

// Refusals before anything is done; a lost answer is applied afterwards.
std::optional<HttpAnswer> refusal(const std::optional<RecognitionFault>& fault) {
  // `loseAnswer` goes before the status: the handler does its work, and `finish` drops the
  // connection afterwards.
  if (!fault || fault->loseAnswer) return std::nullopt;
  // A fault with status 200 and no dropped connection is only a delay, which `finish` puts on the
  // normal answer.
  if (fault->status == 200 && !fault->dropConnection) return std::nullopt;
  HttpAnswer answer = jsonAnswer(Json{{"statusCode", fault->status}, {"error", "STAND_IN_FAULT"}}, fault->status);
  answer.dropConnection = fault->dropConnection;
  answer.delayMs = fault->delayMs;
  return answer;
}

// Applies the fault to an answer whose work is already done. With `loseAnswer` the client sees a
// broken connection although the state has changed, which is how a repeated request can be tried
// out.
HttpAnswer finish(HttpAnswer answer, const std::optional<RecognitionFault>& fault) {
  if (!fault) return answer;
  answer.delayMs = fault->delayMs;
  if (fault->loseAnswer) answer.dropConnection = true;
  return answer;
}

// The type comes from the text after the last dot, in any letter case: "scan.JPG" gives
// "image/jpeg". Unknown endings count as plain bytes.
QByteArray typeOfKey(const QString& key) {
  const QString ext = key.section(u'.', -1).toLower();
  if (ext == u"jpg" || ext == u"jpeg") return "image/jpeg";
  if (ext == u"png") return "image/png";
  if (ext == u"heic" || ext == u"heif") return "image/heic";
  if (ext == u"webp") return "image/webp";
  return "application/octet-stream";
}

// Null for a body that isn't JSON or has no `recognitionOperation` object. Parsing is told not to
// throw, so a broken body reaches the handler's own error answer.
Json operationOf(const HttpRequest& r) {
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  if (!body.is_object() || !body.contains("recognitionOperation")) return Json();
  const Json& op = body["recognitionOperation"];
  return op.is_object() ? op : Json();
}

HttpAnswer listOperations(const HttpRequest& r) {
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return recognitionUnauthorized();
  const QString key = QStringLiteral("GET /recognitionOperation");
  // Recorded before the fault is looked up, so refused requests are listed too. One without
  // authorization has already been turned away: it is neither recorded nor spends a fault.
  recognitionCloud().asked[key].push_back(Json::object());
  const auto fault = takeFault(key);
  if (auto refused = refusal(fault)) return *refused;
  advanceOperations();
  return finish(jsonAnswer(Json{{"statusCode", 200}, {"recognitionOperations", recognitionCloud().operations}}),
                fault);
}

// Starts an operation once per `technicalId`. The first successful answer is kept, so a client
// that lost it can send the request again and get the same `_id` without a second row.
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
  // Looked up before anything is made: a repeat takes no plan from the script and uses up no
  // number.
  if (const auto it = cloud.answered.find(technicalId); it != cloud.answered.end()) {
    return finish(jsonAnswer(it->second), fault);
  }
  Json row = op;
  row["_id"] = "ro-new-" + std::to_string(++cloud.made);
  // The technical id serves only to recognise repeats; the listed row doesn't show it.
  row.erase("technicalId");
  // The new number is one above the highest listed, and at least 1001: an empty list gives 1001, a
  // list holding 1204 gives 1205.
  qint64 number = 1000;
  for (const Json& o : cloud.operations)
    if (o.value("operationNumber", Json()).is_number_integer()) number = std::max(number, o["operationNumber"].get<qint64>());
  row["operationNumber"] = number + 1;
  const qint64 madeMs = cloudNowMs();
  row["status"] = "ocr_request_received";
  row["createdDateTime"] = utcText(madeMs).toStdString();
  cloud.operations.push_back(row);
  // Plan and row are tied by `_id` alone. The time is the one written as `createdDateTime`, so the
  // plan counts from the moment the row shows.
  cloud.planned[row["_id"].get<std::string>()] = {nextPlan(), madeMs};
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
  // `value` throws on anything but an object, and `op` is null for an unusable body; such a
  // request ends in the 404 below.
  const Json id = op.is_object() ? op.value("_id", Json()) : Json();
  for (auto it = cloud.operations.begin(); it != cloud.operations.end(); ++it) {
    if (id.is_string() && it->value("_id", Json()) == id) {
      // Stopped or closed: no longer listed.
      cloud.planned.erase(id.get<std::string>());
      // The iterator is invalid after this, so the answer is returned at once. If that answer is
      // lost, the operation is gone all the same and a repeat gets 404.
      cloud.operations.erase(it);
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
  // What is recorded here is the bare object key as a string, not an object as for the other
  // paths.
  cloud.asked[path].push_back(objectKey.toStdString());
  const auto fault = takeFault(path);
  if (auto refused = refusal(fault)) return *refused;
  if (objectKey.isEmpty()) return jsonAnswer(Json{{"statusCode", 400}, {"error", "NO_OBJECT_KEY"}}, 400);
  const QString bucket = QString::fromLatin1(demo::cloudPrefix) + QString::fromLatin1(bucketSuffix);
  // The link runs out 15 minutes (900 seconds) from the system clock, even when a test clock
  // drives the plans.
  const QString url = presignedPutUrl(cloud.storageOrigin, bucket, objectKey, typeOfKey(objectKey),
                                      QDateTime::currentSecsSinceEpoch() + 15 * 60);
  Json answer{{"statusCode", 200}, {"presignedUrl", url.toStdString()}};
  // The field is left out altogether when switched off, not sent empty.
  if (cloud.withPublicUrl) answer["publicUrl"] = objectPublicUrl(cloud.storageOrigin, bucket, objectKey).toStdString();
  return finish(jsonAnswer(answer), fault);
}

void installRecognitionEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  mobileApi.route("GET", QStringLiteral("/recognitionOperation"), &listOperations);
  mobileApi.route("POST", QStringLiteral("/recognitionOperation"), &startOperation);
  mobileApi.route("DELETE", QStringLiteral("/recognitionOperation"), &finishOperation);
  mobileApi.route("GET", QStringLiteral("/recognitionOperationGetUploadKey"), &uploadKey);
  // For the assembled runs: the operations with their plans, and what was asked.
  mobileApi.route("POST", QStringLiteral("/standIn/recognitionOperations"), [](const HttpRequest& r) {
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    RecognitionCloud& cloud = recognitionCloud();
    cloud.operations = Json::array();
    cloud.planned.clear();
    for (const Json& e : body.value("operations", Json::array())) {
      // A row with a plan goes through the same function the tests use and may be backdated by
      // `agoMs`; one without keeps the status it was sent with.
      if (e.contains("plan")) addRecognitionOperation(e.value("row", Json::object()), planOf(e["plan"]), e.value("agoMs", 0));
      else cloud.operations.push_back(e.value("row", Json::object()));
    }
    return jsonAnswer(Json{{"statusCode", 200}});
  });
  mobileApi.route("GET", QStringLiteral("/standIn/recognitionOperations"), [](const HttpRequest&) {
    advanceOperations();
    RecognitionCloud& cloud = recognitionCloud();
    Json deleted = Json::array();
    // Taken from the recorded requests, so deletes that were refused or found nothing are
    // included.
    for (const Json& b : cloud.asked[QStringLiteral("DELETE /recognitionOperation")]) deleted.push_back(b);
    return jsonAnswer(Json{{"statusCode", 200}, {"operations", cloud.operations}, {"deleted", deleted}});
  });
  // Control of the tests that drive the stand-in program from outside.
  mobileApi.route("POST", QStringLiteral("/standIn/recognitionFault"), [](const HttpRequest& r) {
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.value("path", Json()).is_string()) {
      return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
    }
    // Despite its name the field needs the method too, as in "GET /recognitionOperation", since
    // `takeFault` looks up that text.
    const QString path = QString::fromStdString(body["path"].get<std::string>());
    if (body.value("clear", false)) {
      recognitionCloud().faults.erase(path);
    } else {
      // Replaces the earlier fault of this path as a whole; fields left out fall back to the
      // values here, not to the earlier ones. Without `times` it lasts until cleared.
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
    // Unlike GET `/standIn/recognitionOperations`, this answer doesn't advance the plans first:
    // statuses are as the last advance left them.
    Json asked = Json::object();
    for (const auto& [path, bodies] : recognitionCloud().asked) asked[path.toStdString()] = bodies;
    return jsonAnswer(Json{{"statusCode", 200}, {"operations", recognitionCloud().operations}, {"asked", asked}});
  });
}

const EndpointRegistration recognitionRegistration("recognition", &installRecognitionEndpoints);

}  // namespace

// The result of a demo document, built from the number and the time made, so both show in it:
// number 1001 gives "УПД-1001" and "pdf_1001.pdf".
Json demoRecognitionResult(qint64 operationNumber, qint64 madeMs) {
  RecognitionCloud& cloud = recognitionCloud();
  const QString bucket = QString::fromLatin1(demo::cloudPrefix) + QString::fromLatin1(bucketSuffix);
  const QString pdf = QStringLiteral("recognitionOperations/pdf_%1.pdf").arg(operationNumber);
  // Two rows mapped to the demo's ingredients, found among the document's
  // rows; the total line is no goods.
  const Json mapped = Json::array({
      Json{{"ingredientId", "ing-potato"}, {"ingredientName", "Картофель"}, {"originalName", "Картофель мытый"},
           {"matchingName", " картофель "}, {"recognitionSourceIndex", 0}, {"quantity", 10}, {"taxType", 0.2},
           {"measurementItemId", "mi-kg"}, {"previousCost", 0.045}, {"totalItemCost", 540}, {"cost", nullptr}},
      Json{{"ingredientId", "ing-tomato"}, {"ingredientName", "Томаты"}, {"originalName", "Томаты черри"},
           {"matchingName", "томаты"}, {"recognitionSourceIndex", 2}, {"quantity", 2}, {"taxType", 0.1},
           {"measurementItemId", "mi-kg"}, {"previousCost", nullptr}, {"totalItemCost", 330}, {"cost", nullptr}}});
  // The document's rows as read, with numbers as text, decimal commas and missing fields.
  // `recognitionSourceIndex` above counts in this array: 0 is the potatoes, 2 the tomatoes, and 1,
  // the total of 540 + 330 = 870, is pointed to by neither. Reordering these rows means changing
  // the indexes.
  const Json raw = Json::array({
      Json{{"name", "Картофель мытый"}, {"matchingName", "картофель"}, {"quantity", "10"}, {"cost", "54"},
           {"totalItemCost", "540,00"}, {"taxType", "0,2"}, {"measurementItem", "кг"}},
      Json{{"name", "Итого к оплате"}, {"totalItemCost", "870"}},
      Json{{"name", "Томаты черри"}, {"quantity", "2"}, {"totalItemCost", "330"}, {"measurementItem", "кг."}}});
  // A date sent in UTC, an hour before the operation was made.
  return Json{{"counteragent", Json{{"_id", "demo-ca-farm"}, {"name", "ООО «Фермер»"}}},
              {"businessUnit", Json{{"_id", "demo-bu-1"}}},
              {"organization", Json{{"_id", "demo-org-1"}}},
              {"category", Json{{"_id", "demo-sc-food"}}},
              {"documentNumber", "УПД-" + std::to_string(operationNumber)},
              {"shipmentDate", utcText(madeMs - 3600 * 1000).toStdString()},
              {"preprocessedPdfLink", objectPublicUrl(cloud.storageOrigin, bucket, pdf).toStdString()},
              {"ingredients", mapped},
              {"ingredientsObjects", raw}};
}

// Replaces the plans not yet used; operations already started keep theirs.
void scriptRecognitionPlans(std::vector<RecognitionPlan> plans) { recognitionCloud().script = std::move(plans); }

void addRecognitionOperation(Json row, RecognitionPlan plan, qint64 agoMs) {
  RecognitionCloud& cloud = recognitionCloud();
  // Backdating puts the operation partway through its plan: with `agoMs` 5000 and `doneAfterMs`
  // 4000 it has its outcome as soon as it is added.
  const qint64 madeMs = cloudNowMs() - agoMs;
  if (!row.value("_id", Json()).is_string()) row["_id"] = "ro-new-" + std::to_string(++cloud.made);
  if (!row.contains("createdDateTime")) row["createdDateTime"] = utcText(madeMs).toStdString();
  // Needs the `_id` set above, and must come before the row is moved into the list.
  cloud.planned[row["_id"].get<std::string>()] = {std::move(plan), madeMs};
  cloud.operations.push_back(std::move(row));
  advanceOperations();
}

void setRecognitionClock(std::function<qint64()> nowMs) { recognitionCloud().now = std::move(nowMs); }

void recognitionShipmentSaved(const Json& recognitionResultId) {
  if (!recognitionResultId.is_string()) return;
  // Settles an outcome that is already due and so removes its plan; otherwise the next advance
  // would write it over "ocr_finished".
  advanceOperations();
  for (Json& o : recognitionCloud().operations)
    if (o.value("_id", Json()) == recognitionResultId) o["status"] = "ocr_finished";
}

void setRecognitionFault(const QString& path, RecognitionFault fault) { recognitionCloud().faults[path] = fault; }
void setUploadKeyWithPublicUrl(bool withPublicUrl) { recognitionCloud().withPublicUrl = withPublicUrl; }
void setRecognitionOperations(nlohmann::ordered_json rows) {
  recognitionCloud().operations = std::move(rows);
  // The rows stand as given: a plan left from before could otherwise change a new row with the
  // same `_id`.
  recognitionCloud().planned.clear();
}
nlohmann::ordered_json recognitionOperations() {
  advanceOperations();
  return recognitionCloud().operations;
}
// A copy of the requests recorded under the key, in order of arrival; empty for a path not yet
// asked.
std::vector<nlohmann::ordered_json> recognitionRequests(const QString& methodAndPath) {
  const auto it = recognitionCloud().asked.find(methodAndPath);
  return it == recognitionCloud().asked.end() ? std::vector<Json>{} : it->second;
}
void setRecognitionStorageOrigin(const QString& origin) { recognitionCloud().storageOrigin = origin; }

void resetRecognition() {
  RecognitionCloud& cloud = recognitionCloud();
  // Also drops the test clock, faults, scripted plans and remembered answers, and numbering starts
  // again at "ro-new-1".
  cloud = RecognitionCloud{};
}

}  // namespace recognition

}  // namespace zelmora::standin
