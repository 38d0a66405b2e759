/*
 * Exchanges checklists, task completions and task photos with the cloud, and turns failed requests
 * into returned values. Calls about a task first build their JSON from the caller's records, then
 * pass it by value to a private coroutine, so no reference to a record is held while a request
 * runs. Lists are read all or nothing: one unreadable checklist empties the answer. The repository
 * must outlive the tasks it returns, since they use its client.
 */
#include "services/checklists/checklists_repository.h"

#include "records/record_json.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/cloud/presigned_upload.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QUrl>

namespace zelmora::checklists {

namespace rj = sales::rj;

namespace {

// A host that already names a scheme keeps it; a bare one gets https.
QUrl cloudUrl(const QString& host, QLatin1String path) {
  QString origin = host;
  if (!origin.contains(QStringLiteral("://"))) origin.prepend(QStringLiteral("https://"));
  return QUrl(origin + path);
}

Json connectionError() { return Json{{"error", "CONNECTION_ERROR"}}; }

// Built once and kept for the life of the program, so the reference stays valid while a request is
// suspended.
const cloud::HttpHeaders& jsonHeaders() {
  static const cloud::HttpHeaders headers{{QByteArray("Content-Type"), QByteArray("application/json")}};
  return headers;
}

// Compares addresses, not contents: the item must be the very object held in the list, and an
// equal copy gives -1.
qint64 indexIn(const ChecklistItemList& list, const ChecklistItem* item) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == item) return qint64(i);
  return -1;
}

std::optional<Json> decoded(const QByteArray& body) {
  return tryParseJson(std::string_view(body.constData(), std::size_t(body.size())));
}

}  // namespace

// Positions count from 0. The second sub-task of the third item gives itemIndex 1 and
// parentItemIndex 2; the third item itself gives itemIndex 2 and no parent keys.
Json checklistTaskBody(const Checklist& checklist, const ChecklistItem& task, const ChecklistItem* parent,
                       Json checklistItem) {
  rj::ObjectWriter w(5);
  w.put("checklist", Json{{"_id", rj::text(checklist.id)}});
  w.put("checklistItem", std::move(checklistItem));
  if (parent) {
    w.put("parentItem", Json{{"itemText", u8(parent->itemText)}});
    w.put("itemIndex", indexIn(parent->subItems, &task));
    w.put("parentItemIndex", indexIn(checklist.items, parent));
  } else {
    w.put("itemIndex", indexIn(checklist.items, &task));
  }
  return w.take();
}

// An answer that is not an array reads as no checklists.
ChecklistList checklistsFromRows(const Json& rows) {
  ChecklistList out;
  if (!rows.is_array()) return out;
  try {
    out.reserve(rows.size());
    for (const Json& row : rows) {
      // A row that is not an object has no id to look up and goes to fromJson without one.
      std::optional<QString> id;
      if (row.is_object()) id = rj::optText(row, "_id");
      out.push_back(Checklist::fromJson(row, std::move(id)));
    }
  } catch (...) {
    // A list with a checklist missing would hide work still to do.
    debugLog(u"Could not read the checklists: " + errorText(std::current_exception()));
    // The rows read before the failure are dropped too: if the third fails, the first two do not
    // survive.
    out.clear();
  }
  return out;
}

Json checklistRowsFromAnswer(const QByteArray& body) {
  const std::optional<Json> answer = decoded(body);
  if (!answer || !answer->is_object()) return Json::array();
  const Json* list = json::member(*answer, "checklists");
  if (!list || !list->is_array()) return Json::array();
  // A trial reading: a size difference means some row could not be read. An empty array passes
  // with 0 on both sides. The rows themselves are returned, not the parsed checklists.
  if (checklistsFromRows(*list).size() != list->size()) return Json::array();
  return *list;
}

ChecklistList checklistsFromAnswer(const QByteArray& body) { return checklistsFromRows(checklistRowsFromAnswer(body)); }

ChecklistsRepository::ChecklistsRepository() : _client(std::make_unique<cloud::InterceptorHttpClient>()) {}
// Defined here because the header only declares the HTTP client, and unique_ptr needs the complete
// type to delete it.
ChecklistsRepository::~ChecklistsRepository() = default;

// Hands back the task of _post directly, so its failures arrive as the plain text value, not as an
// error object.
QCoro::Task<Json> ChecklistsRepository::fetchOpenCheklistsForShiftOpeningByOrganizationId(QString host,
                                                                                        QString organizationId) {
  return _post(std::move(host), QStringLiteral("/openChecklistsBeforeShiftOpening"), std::move(organizationId));
}

QCoro::Task<Json> ChecklistsRepository::fetchOpenCheklistsForShiftClosingByOrganizationId(QString host,
                                                                                        QString organizationId) {
  return _post(std::move(host), QStringLiteral("/openChecklistsBeforeShiftClosing"), std::move(organizationId));
}

// The parameters are taken by value, so they live in the coroutine's frame until the reply
// arrives.
QCoro::Task<Json> ChecklistsRepository::_post(QString host, QString path, QString organizationId) {
  const Json failed = Json("CONNECTION_ERROR");
  try {
    Json body = Json::object();
    body["organizationId"] = u8(organizationId);
    // The scheme is added unconditionally here, unlike in cloudUrl, so the host must come without
    // one.
    const QUrl url(QStringLiteral("https://") + host + path);
    const QByteArray bytes = jsonBytes(body);
    const cloud::HttpHeaders headers{{QByteArray("Content-Type"), QByteArray("application/json")}};
    // The address, bytes and headers are named locals, so they stay alive across the wait. This is
    // the call that passes timeoutMs; the others leave the client's default.
    auto posting = _client->post(url, bytes, headers, timeoutMs);
    const cloud::HttpResponse answer = co_await posting;
    if (answer.statusCode != 200) co_return failed;
    // An exception while parsing ends in the handler below and gives the same answer as a lost
    // connection.
    co_return parseJson(answer.body);
  } catch (...) {
    co_return failed;
  }
}

QCoro::Task<Json> ChecklistsRepository::loadChecklistRowsByToken(QString host) {
  try {
    QCoro::Task<cloud::HttpResponse> getting = _client->get(cloudUrl(host, QLatin1String("/checklist")));
    const cloud::HttpResponse answer = co_await std::move(getting);
    // A failed request and a cloud without checklists look alike to the caller: both give an empty
    // array.
    if (answer.statusCode != 200) co_return Json::array();
    co_return checklistRowsFromAnswer(answer.body);
  } catch (...) {
    co_return Json::array();
  }
}

// The rows have already passed a trial reading, so this second conversion works on rows known to
// parse.
QCoro::Task<ChecklistList> ChecklistsRepository::loadChecklistsByToken(QString host) {
  QCoro::Task<Json> loading = loadChecklistRowsByToken(std::move(host));
  const Json rows = co_await std::move(loading);
  co_return checklistsFromRows(rows);
}

// An ordinary function, not a coroutine: the records are read before it returns, and _postTask
// owns the finished bytes. The references need not live until the reply.
QCoro::Task<Json> ChecklistsRepository::updateChecklistItem(QString host, const Checklist& checklist,
                                                            const ChecklistItem& task, const ChecklistItem* parent,
                                                            std::optional<QString> staffId,
                                                            std::optional<QString> staffName) {
  rj::ObjectWriter item(4);
  item.put("itemText", u8(task.itemText));
  // The done status is sent whatever status the task holds at the moment; the task itself is not
  // changed here.
  item.put("status", u8(ChecklistItem::doneStatus()));
  item.put("staffId", rj::text(staffId));
  item.put("staffName", rj::text(staffName));
  const QByteArray body = jsonBytes(checklistTaskBody(checklist, task, parent, item.take()));
  return _postTask(std::move(host), body);
}

// A 200 reply whose body is not JSON counts as a connection error, like any other status.
QCoro::Task<Json> ChecklistsRepository::_postTask(QString host, QByteArray body) {
  try {
    QCoro::Task<cloud::HttpResponse> posting =
        _client->post(cloudUrl(host, QLatin1String("/checklist")), std::move(body), jsonHeaders());
    const cloud::HttpResponse answer = co_await std::move(posting);
    if (answer.statusCode != 200) co_return connectionError();
    std::optional<Json> reply = decoded(answer.body);
    co_return reply ? std::move(*reply) : connectionError();
  } catch (...) {
    co_return connectionError();
  }
}

// Builds the body at once, as updateChecklistItem does, but names the task by its text alone,
// without status or staff.
QCoro::Task<Json> ChecklistsRepository::uploadChecklistPhoto(QString host, const Checklist& checklist,
                                                             const ChecklistItem& task, QString photoPath,
                                                             const ChecklistItem* parent) {
  Json keyBody = checklistTaskBody(checklist, task, parent, Json{{"itemText", u8(task.itemText)}});
  return _upload(std::move(host), std::move(keyBody), std::move(photoPath));
}

// Three requests in strict order, each needing the one before it. The same body serves the first
// and the last, so the photo is recorded for the task as it was named at the start, even if the
// task changes meanwhile.
QCoro::Task<Json> ChecklistsRepository::_upload(QString host, Json keyBody, QString photoPath) {
  try {
    // 1. Where to put the photo.
    QCoro::Task<cloud::HttpResponse> asking = _client->post(
        cloudUrl(host, QLatin1String("/checklistPhotoGetUploadKey")), jsonBytes(keyBody), jsonHeaders());
    const cloud::HttpResponse keyAnswer = co_await std::move(asking);
    if (keyAnswer.statusCode != 200) co_return connectionError();
    std::optional<Json> key = decoded(keyAnswer.body);
    if (!key || !key->is_object()) co_return connectionError();
    const Json* status = json::member(*key, "statusCode");
    // This status is a field of the body, apart from the HTTP status tested above. An HTTP 200
    // carrying statusCode 403 returns the cloud's own object, so the caller can see its reason.
    // Read as a double, 200 and 200.0 both pass.
    if (!status || !status->is_number() || status->get<double>() != 200) co_return std::move(*key);
    const Json* presigned = json::member(*key, "presignedUrl");
    const Json* objectKey = json::member(*key, "objectKey");
    // The address must be a string, while the object key may be any JSON value, because it is only
    // passed back unchanged.
    if (!presigned || !presigned->is_string() || !objectKey) co_return connectionError();

    // 2. The bytes as the camera stored them, bounded by the helper: a
    // stalled storage fails the upload instead of holding it forever.
    auto upload = std::make_shared<cloud::PresignedUpload>();
    // The helper is held by this coroutine's frame, so it stays alive until the transfer ends.
    QCoro::Task<cloud::PresignedUploadResult> putting =
        upload->putFile(QUrl(qs(presigned->get<std::string>())), photoPath);
    const cloud::PresignedUploadResult put = co_await std::move(putting);
    // Without a confirmed store there is no record; otherwise the cloud would list a photo that
    // does not exist.
    if (!put.stored()) co_return connectionError();

    // 3. The photo's record, the object key last.
    keyBody["objectKey"] = *objectKey;
    QCoro::Task<cloud::HttpResponse> recording =
        _client->post(cloudUrl(host, QLatin1String("/checklistPhoto")), jsonBytes(keyBody), jsonHeaders());
    const cloud::HttpResponse recorded = co_await std::move(recording);
    if (recorded.statusCode != 200) co_return connectionError();
    std::optional<Json> reply = decoded(recorded.body);
    co_return reply ? std::move(*reply) : connectionError();
  } catch (...) {
    co_return connectionError();
  }
}

}  // namespace zelmora::checklists
