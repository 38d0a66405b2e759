/*
 * Answers the checklist requests of the demo venue from JSON rows kept in one process-wide object,
 * which also holds the faults set for each path and the bodies posted. The POST handlers for tasks
 * and photos share one course: check the authorization, parse and record the body, let a refusing
 * fault answer, find the task, and only then change anything. A photo takes three steps: a
 * presigned address is handed out, the client uploads to object storage, and the posted object key
 * becomes the task's image link. Only then can a task without sub-tasks be completed in a venue
 * that requires photos. The control routes and the public functions work on the same object, so a
 * change through either shows in the next answer.
 */
#include "cloud/checklist_endpoints.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"
#include "common/presigned_url.h"

#include <QDateTime>

#include <map>

namespace zelmora::standin {

namespace checklists {

namespace {

using demo::Json;

// Added to the current epoch second to give the expiry, so an upload address is made for 900
// seconds.
constexpr qint64 presignedValiditySeconds = 15 * 60;

// The Z in the format is literal text, so the conversion to UTC must come first; otherwise a local
// time would be labelled as UTC.
std::string utcIso(const QDateTime& t) { return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString(); }

// Takes the origin as an argument because it runs while checklistCloud() is still building its
// static object, where calling checklistCloud() again would be undefined behaviour.
Json demoRows(const QString& origin);

struct ChecklistCloud {
  // The live checklists: findTask() returns pointers into this array and the handlers edit it
  // through them.
  Json rows;
  // Keyed by path; the list request uses "GET /checklist" so that its fault stays apart from that
  // of POST /checklist.
  std::map<QString, ChecklistFault> faults;
  // Bodies in order of arrival, by path. Requests refused later are included; unauthorized ones
  // are not.
  std::map<QString, std::vector<Json>> posted;
  QString storageOrigin;
  // Number of the last object key handed out, counted across all checklists.
  int keys = 0;
};

// Built on first use, so the demo times count from that moment until the rows are made again. The
// origin is set before the rows because the finished demo checklist holds photo links built from
// it.
ChecklistCloud& checklistCloud() {
  static ChecklistCloud cloud = [] {
    ChecklistCloud c;
    c.storageOrigin = objectStorageOriginFromEnvironment();
    c.rows = demoRows(c.storageOrigin);
    return c;
  }();
  return cloud;
}

// The prefix "demo" gives "demo-checklists". Upload and public addresses both take the bucket from
// here, so that a recorded link points at the bucket the photo was uploaded to.
QString bucketOf(const std::string& cloudPrefix) { return QString::fromStdString(cloudPrefix) + QStringLiteral("-checklists"); }

HttpAnswer unauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }

// The path's fault in place of the answer; `replaced` tells whether it refuses.
HttpAnswer faulted(const QString& path, HttpAnswer answer, bool* replaced = nullptr) {
  // The handlers call this twice: first with a blank answer, to learn whether the fault refuses
  // the request before any state changes, then around the real answer, to add a delay. Cleared
  // here so that a path without a fault reports false.
  if (replaced) *replaced = false;
  const auto it = checklistCloud().faults.find(path);
  if (it == checklistCloud().faults.end()) return answer;
  const ChecklistFault& fault = it->second;
  // A delay alone does not refuse: the request is carried out and answered late.
  const bool refuses = fault.status != 200 || fault.statusCode != 200 || fault.dropConnection || fault.neverAnswer;
  // The HTTP status wins when both are set: status 503 with statusCode 400 answers 503.
  if (fault.status != 200) {
    answer = jsonAnswer(Json{{"statusCode", fault.status}, {"error", "STAND_IN_FAULT"}}, fault.status);
  } else if (fault.statusCode != 200) {
    answer = jsonAnswer(Json{{"statusCode", fault.statusCode}, {"error", "STAND_IN_REFUSAL"}});
  }
  answer.delayMs = fault.delayMs;
  answer.dropConnection = fault.dropConnection;
  answer.neverAnswer = fault.neverAnswer;
  if (replaced) *replaced = refuses;
  return answer;
}

// An organization not among the demo rows requires no photos.
bool photosRequired(const std::string& organizationId) {
  for (const Json& row : demo::rows("organizations"))
    if (row.is_object() && row.value("_id", std::string()) == organizationId) return row.value("checklistPhotosRequired", false);
  return false;
}

// The name kept for a known id wins over the one sent by the client; the sent name serves only an
// unknown or non-string id, and with neither the result is empty.
std::string staffNameOf(const Json& staffId, const Json& fallback) {
  if (staffId.is_string())
    for (const Json& row : demo::rows("staffMembers"))
      if (row.is_object() && row.value("_id", std::string()) == staffId.get<std::string>()) return row.value("name", std::string());
  return fallback.is_string() ? fallback.get<std::string>() : std::string();
}

// The pointers lead into the rows passed to findTask() and hold only until those rows are replaced
// or resized. Callers test task: checklist may be set even when the task was not found.
struct Found {
  Json* checklist = nullptr;
  Json* task = nullptr;
  Json refusal;  // set when the body names no task of ours
};

// The 400 stands in the body alone; the handlers pass it to jsonAnswer() without an HTTP status.
Json refusal(const char* error) { return Json{{"statusCode", 400}, {"error", error}}; }

// The task the body names: by the checklist's id, the positions, and the texts at those positions.
Found findTask(Json& rows, const Json& body) {
  Found f;
  // A body that failed to parse is a discarded value, not an object, and ends here too. The object
  // checks must come before the value() calls below, which throw on other types.
  if (!body.is_object() || !body.contains("checklist") || !body["checklist"].is_object() || !body.contains("checklistItem") ||
      !body["checklistItem"].is_object() || !body.contains("itemIndex") || !body["itemIndex"].is_number_integer()) {
    f.refusal = refusal("BAD_REQUEST");
    return f;
  }
  // A missing or non-string id matches no row and so ends as CHECKLIST_NOT_FOUND.
  const Json id = body["checklist"].value("_id", Json());
  for (Json& row : rows)
    if (id.is_string() && row.value("_id", Json()) == id) f.checklist = &row;
  if (!f.checklist) {
    f.refusal = Json{{"statusCode", 404}, {"error", "CHECKLIST_NOT_FOUND"}};
    return f;
  }
  // On a checklist without "items" this adds a null under that key; its size is 0 and it is no
  // array, so every position in it is refused below.
  Json* list = &(*f.checklist)["items"];
  if (body.contains("parentItem")) {
    const Json parentIndex = body.value("parentItemIndex", Json());
    // The range is checked before the index is used, since indexing a JSON array past its end is
    // not checked.
    if (!parentIndex.is_number_integer() || parentIndex.get<qint64>() < 0 || parentIndex.get<qint64>() >= qint64(list->size())) {
      f.refusal = refusal("ITEM_NOT_FOUND");
      return f;
    }
    Json& parent = (*list)[std::size_t(parentIndex.get<qint64>())];
    // The text must match as well, so a position from a list that has since changed does not hit
    // another task.
    if (parent.value("itemText", Json()) != body["parentItem"].value("itemText", Json())) {
      f.refusal = refusal("ITEM_NOT_FOUND");
      return f;
    }
    // From here itemIndex counts within the parent's sub-tasks. In demo-cl-bar-open,
    // parentItemIndex 1 with itemIndex 0 names the first sub-task of the second task.
    list = &parent["subItems"];
  }
  const qint64 index = body["itemIndex"].get<qint64>();
  // Neither text nor position is enough alone: the café list has the same text at positions 0 and
  // 2, and only the index tells them apart. The order of the tests keeps the lookup within the
  // array.
  if (!list->is_array() || index < 0 || index >= qint64(list->size()) ||
      (*list)[std::size_t(index)].value("itemText", Json()) != body["checklistItem"].value("itemText", Json())) {
    f.refusal = refusal("ITEM_NOT_FOUND");
    return f;
  }
  f.task = &(*list)[std::size_t(index)];
  return f;
}

bool isDone(const Json& task) { return task.value("status", Json()) == Json("done"); }

// An empty list, or a value that is no array, counts as done, so a task without sub-tasks never
// blocks itself.
bool allDone(const Json& list) {
  if (!list.is_array()) return true;
  for (const Json& task : list) {
    if (!task.is_object()) continue;
    // A done parent does not vouch for its sub-tasks; each level is checked.
    if (!isDone(task) || !allDone(task.value("subItems", Json::array()))) return false;
  }
  return true;
}

// Every check comes before the first write, so a refused request leaves task and checklist
// statuses as they were.
HttpAnswer completeTask(const HttpRequest& r) {
  const QString path = QStringLiteral("/checklist");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  ChecklistCloud& cloud = checklistCloud();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  cloud.posted[path].push_back(body);
  bool replaced = false;
  // Asked before the task is looked up, so that a refusing fault, a dropped connection included,
  // leaves the task untouched.
  HttpAnswer fault = faulted(path, HttpAnswer{}, &replaced);
  if (replaced) return fault;
  Found f = findTask(cloud.rows, body);
  if (!f.task) return faulted(path, jsonAnswer(f.refusal));
  Json& task = *f.task;
  const Json subItems = task.value("subItems", Json::array());
  // Only a task without sub-tasks needs its own photo; a parent is held back by its sub-tasks
  // instead.
  const bool leaf = !subItems.is_array() || subItems.empty();
  const Json link = task.value("imageLink", Json());
  if (leaf && photosRequired(f.checklist->value("organizationId", std::string())) &&
      !(link.is_string() && !link.get<std::string>().empty())) {
    return faulted(path, jsonAnswer(Json{{"statusCode", 400}, {"error", "PHOTO_REQUIRED"}, {"photoRequired", true}}));
  }
  // A parent can be completed only after its sub-tasks: the refrigerator task of the bar needs
  // both of its own first.
  if (!allDone(subItems)) return faulted(path, jsonAnswer(refusal("SUB_ITEMS_NOT_DONE")));
  const Json& sent = body["checklistItem"];
  const Json staffId = sent.value("staffId", Json());
  const std::string staffName = staffNameOf(staffId, sent.value("staffName", Json()));
  // One instant serves the task, the checklist and the reply, so the three agree.
  const std::string now = utcIso(QDateTime::currentDateTimeUtc());
  task["status"] = "done";
  task["staffId"] = staffId;
  task["staffName"] = staffName;
  task["doneDateTime"] = now;
  Json& checklist = *f.checklist;
  // Must follow the task's own update, since the task just completed may be the last one open. The
  // checklist then takes that task's staff and time.
  if (allDone(checklist["items"])) {
    checklist["status"] = "done";
    checklist["staffId"] = staffId;
    checklist["staffName"] = staffName;
    checklist["doneDateTime"] = now;
  } else {
    // The first completed task moves a "created" checklist to "pending" unless it was the only one
    // open.
    checklist["status"] = "pending";
  }
  return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {"staffId", staffId}, {"staffName", staffName}, {"doneDateTime", now}}));
}

// Hands out an address without touching the task; the link is stored only when the client posts
// the object key to /checklistPhoto.
HttpAnswer uploadKey(const HttpRequest& r) {
  const QString path = QStringLiteral("/checklistPhotoGetUploadKey");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  ChecklistCloud& cloud = checklistCloud();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  cloud.posted[path].push_back(body);
  bool replaced = false;
  HttpAnswer fault = faulted(path, HttpAnswer{}, &replaced);
  if (replaced) return fault;
  Found f = findTask(cloud.rows, body);
  if (!f.task) return faulted(path, jsonAnswer(f.refusal));
  const std::string prefix = f.checklist->value("cloudPrefix", std::string(demo::cloudPrefix));
  // After a reset the first key for demo-cl-bar-open is "demo-cl-bar-open-1.jpg", and the next key
  // for whichever checklist ends in "-2.jpg". The counter keeps a second photo of a task from
  // reusing the first one's name.
  const QString objectKey = QString::fromStdString(f.checklist->value("_id", std::string())) + u'-' +
                            QString::number(++cloud.keys) + QStringLiteral(".jpg");
  const QString url = presignedPutUrl(cloud.storageOrigin, bucketOf(prefix), objectKey, "image/jpeg",
                                      QDateTime::currentSecsSinceEpoch() + presignedValiditySeconds);
  return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {"presignedUrl", url.toStdString()}, {"objectKey", objectKey.toStdString()}}));
}

// Builds the link from the key as sent, without asking the storage about the object. Posting again
// replaces the task's earlier link.
HttpAnswer recordPhoto(const HttpRequest& r) {
  const QString path = QStringLiteral("/checklistPhoto");
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
  ChecklistCloud& cloud = checklistCloud();
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  cloud.posted[path].push_back(body);
  bool replaced = false;
  HttpAnswer fault = faulted(path, HttpAnswer{}, &replaced);
  if (replaced) return fault;
  Found f = findTask(cloud.rows, body);
  if (!f.task) return faulted(path, jsonAnswer(f.refusal));
  // Tested after the task lookup, so an unknown task is reported ahead of a missing key.
  if (!body.contains("objectKey") || !body["objectKey"].is_string()) return faulted(path, jsonAnswer(refusal("NO_OBJECT_KEY")));
  const std::string prefix = f.checklist->value("cloudPrefix", std::string(demo::cloudPrefix));
  const std::string link =
      objectPublicUrl(cloud.storageOrigin, bucketOf(prefix), QString::fromStdString(body["objectKey"].get<std::string>())).toStdString();
  (*f.task)["imageLink"] = link;
  return faulted(path, jsonAnswer(Json{{"statusCode", 200}, {"imageLink", link}}));
}

void installChecklistEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  mobileApi.route("GET", QStringLiteral("/checklist"), [](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return unauthorized();
    return faulted(QStringLiteral("GET /checklist"), jsonAnswer(Json{{"statusCode", 200}, {"checklists", checklistCloud().rows}}));
  });
  mobileApi.route("POST", QStringLiteral("/checklist"), HttpHandler(&completeTask));
  mobileApi.route("POST", QStringLiteral("/checklistPhotoGetUploadKey"), HttpHandler(&uploadKey));
  mobileApi.route("POST", QStringLiteral("/checklistPhoto"), HttpHandler(&recordPhoto));
  mobileApi.route("GET", QStringLiteral("/standIn/checklistPosts"), [](const HttpRequest&) {
    Json posts = Json::object();
    // Each path's bodies become a JSON array under that path.
    for (const auto& [path, bodies] : checklistCloud().posted) posts[path.toStdString()] = bodies;
    return jsonAnswer(Json{{"statusCode", 200}, {"posts", std::move(posts)}, {"checklists", checklistCloud().rows}});
  });
  mobileApi.route("POST", QStringLiteral("/standIn/checklistFault"), [](const HttpRequest& r) {
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    // A body without a string "path", an empty or unparsable one included, clears all faults.
    if (!body.is_object() || !body.contains("path") || !body["path"].is_string()) {
      clearChecklistFaults();
    } else {
      // Starts from the defaults and replaces the path's earlier fault as a whole: {"path":
      // "/checklist", "delayMs": 500} leaves only the delay, whatever was set before.
      ChecklistFault fault;
      fault.status = body.value("status", 200);
      fault.statusCode = body.value("statusCode", 200);
      fault.delayMs = body.value("delayMs", 0);
      fault.dropConnection = body.value("dropConnection", false);
      fault.neverAnswer = body.value("neverAnswer", false);
      setChecklistFault(QString::fromStdString(body["path"].get<std::string>()), fault);
    }
    return jsonAnswer(Json{{"statusCode", 200}});
  });
  mobileApi.route("POST", QStringLiteral("/standIn/checklistReset"), [](const HttpRequest&) {
    resetChecklists();
    return jsonAnswer(Json{{"statusCode", 200}});
  });
}

const EndpointRegistration checklistRegistration("checklists", &installChecklistEndpoints);

// Unset fields are written as null rather than left out, so every demo task has the same keys.
Json task(const char* text, Json subItems = Json::array()) {
  return Json{{"_id", nullptr}, {"itemText", text}, {"status", nullptr}, {"staffId", nullptr}, {"staffName", nullptr},
              {"subItems", std::move(subItems)}, {"doneDateTime", nullptr}, {"imageLink", nullptr}};
}

Json doneTask(const char* text, const std::string& at, const std::string& link = {}) {
  Json t = task(text);
  t["status"] = "done";
  t["staffId"] = "demo-staff-manager";
  t["staffName"] = "Мария Управляющая";
  t["doneDateTime"] = at;
  if (!link.empty()) t["imageLink"] = link;
  return t;
}

// An invalid created time leaves createdDateTime null, as the archived checklist has it.
Json checklist(const char* id, const char* name, const char* organizationId, const char* status, Json items,
               const QDateTime& created) {
  Json c{{"_id", id}, {"name", name}, {"cloudPrefix", demo::cloudPrefix}, {"organizationId", organizationId},
         {"cookingPlaceId", "cp-bar"}, {"status", status}, {"staffId", nullptr}, {"staffName", nullptr},
         {"items", std::move(items)}, {"createdDateTime", nullptr}, {"doneDateTime", nullptr}};
  if (created.isValid()) c["createdDateTime"] = utcIso(created);
  return c;
}

// Times are taken relative to the call, so the rows keep the same ages whenever they are made.
Json demoRows(const QString& origin) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  Json rows = Json::array();
  // The bar requires photos: three tasks, the second with two sub-tasks.
  rows.push_back(checklist("demo-cl-bar-open", "Открытие бара", demo::secondOrganizationId, "created",
                           Json::array({task("Протереть барную стойку"),
                                        task("Проверить холодильник", Json::array({task("Температура не выше +5 °C"),
                                                                                   task("Сроки годности молока")})),
                                        task("Выставить меню на столы")}),
                           now.addSecs(-2 * 3600)));
  // The café does not: one task done, two tasks of the same text.
  const std::string earlier = utcIso(now.addSecs(-40 * 60));
  rows.push_back(checklist("demo-cl-cafe-close", "Закрытие кафе", demo::organizationId, "pending",
                           Json::array({doneTask("Вынести мусор", earlier), task("Вымыть пол"), task("Вынести мусор"),
                                        task("Выключить свет")}),
                           now.addSecs(-5 * 3600)));
  // A checklist with no "items" key at all, as distinct from an empty array.
  Json empty = checklist("demo-cl-empty", "Санитарный день", demo::organizationId, "created", Json::array(), now.addSecs(-3600));
  empty.erase("items");
  rows.push_back(std::move(empty));
  const std::string morning = utcIso(now.addSecs(-3 * 3600));
  const std::string photo =
      objectPublicUrl(origin, bucketOf(demo::cloudPrefix), QStringLiteral("demo-photo-1.jpg")).toStdString();
  Json done = checklist("demo-cl-bar-morning", "Утренняя проверка бара", demo::secondOrganizationId, "done",
                        Json::array({doneTask("Проверить кофемашину", morning, photo), doneTask("Пополнить лёд", morning, photo)}),
                        now.addSecs(-4 * 3600));
  done["staffId"] = "demo-staff-manager";
  done["staffName"] = "Мария Управляющая";
  done["doneDateTime"] = morning;
  rows.push_back(std::move(done));
  // 26 hours back is an earlier calendar day at whatever hour this runs.
  rows.push_back(checklist("demo-cl-yesterday", "Вечерняя уборка (вчера)", demo::organizationId, "obsolete",
                           Json::array({task("Вымыть посуду")}), now.addSecs(-26 * 3600)));
  rows.push_back(checklist("demo-cl-archived", "Сверка кассы", demo::organizationId, "archived",
                           Json::array({task("Пересчитать наличные")}), QDateTime()));
  return rows;
}

}  // namespace

// Freshly made rows, not the kept ones: completed tasks and photos do not show here.
Json demoChecklists() { return demoRows(checklistCloud().storageOrigin); }

void setChecklistFault(const QString& path, ChecklistFault fault) { checklistCloud().faults[path] = fault; }
void clearChecklistFaults() { checklistCloud().faults.clear(); }
// Making the rows again drops completed tasks and recorded photos; faults and posted bodies stay.
void setChecklistStorageOrigin(const QString& origin) {
  checklistCloud().storageOrigin = origin;
  checklistCloud().rows = demoRows(origin);
}
void setChecklists(nlohmann::ordered_json rows) { checklistCloud().rows = std::move(rows); }
nlohmann::ordered_json checklists() { return checklistCloud().rows; }
// Uses find() so that asking about a path nobody posted to does not add an empty entry to
// /standIn/checklistPosts.
std::vector<nlohmann::ordered_json> postedChecklistBodies(const QString& path) {
  const auto it = checklistCloud().posted.find(path);
  return it == checklistCloud().posted.end() ? std::vector<Json>{} : it->second;
}

void resetChecklists() {
  ChecklistCloud& cloud = checklistCloud();
  cloud.storageOrigin = objectStorageOriginFromEnvironment();
  cloud.rows = demoRows(cloud.storageOrigin);
  cloud.faults.clear();
  cloud.posted.clear();
  // Object keys start again at 1, so the names handed out after a reset are predictable.
  cloud.keys = 0;
}

}  // namespace checklists

}  // namespace zelmora::standin
