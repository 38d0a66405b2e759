/*
 * Talks to the cloud about write-offs and turns failures into plain answers: empty lists when
 * loading, an error code when recording. Loading is one GET whose body is decoded strictly;
 * recording is one POST, or two with the photo upload between them, built on the same request
 * body. The sending client is held to a single attempt, while the listing one keeps the default
 * options. The tasks go on using the repository after their waits, so it has to outlive them.
 */
#include "services/stock/writeoffs_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/shifts/shifts_repository.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>


namespace zelmora::stock {

namespace {

QUrl writeoffsCloudUrl(const QString& host, const QString& path) {
  QString origin = host;
  // A host that names its own scheme keeps it; the rest get https.
  if (!origin.contains(QStringLiteral("://"))) origin.prepend(QStringLiteral("https://"));
  return QUrl(origin + path);
}

bool writeoffReplyStatus200(const Json& reply) {
  const Json* code = reply.is_object() ? json::member(reply, "statusCode") : nullptr;
  // This is the status inside the body, apart from the HTTP one: the number 200 passes, the text
  // "200" does not.
  return code && code->is_number() && code->get<double>() == 200;
}

Json writeoffError(const char* code) { return Json{{"error", code}}; }

// A sent request must not be repeated by the client: the cloud might record it twice.
cloud::InterceptorHttpClient::Options writeoffSendAttempts() {
  cloud::InterceptorHttpClient::Options options;
  options.attempts = 1;
  return options;
}

}  // namespace

WriteoffsAnswer decodeWriteoffsReply(const QByteArray& body) {
  const Json reply = parseJson(body);
  WriteoffsAnswer out;
  const Json& rows = json::reqArray(reply, "writeoffs");
  out.writeoffs.reserve(rows.size());
  // One row that cannot be read throws, so the answer holds all rows or none.
  for (const Json& row : rows) out.writeoffs.push_back(Writeoff::fromRow(row));
  out.writeoffsGrouped = json::reqObject(reply, "writeoffsGrouped");
  return out;
}

WriteoffsRepository::WriteoffsRepository(std::optional<qint64> uploadTimeoutMs)
    : _listClient(std::make_unique<cloud::InterceptorHttpClient>()),
      _sendClient(std::make_unique<cloud::InterceptorHttpClient>(writeoffSendAttempts())),
      _upload(uploadTimeoutMs) {}

WriteoffsRepository::~WriteoffsRepository() {
  _listClient->close();
  _sendClient->close();
  _upload.close();
}

QCoro::Task<WriteoffsAnswer> WriteoffsRepository::loadWriteoffsByToken(QString host, DateTime start, DateTime end,
                                                                       std::optional<QString> organizationId) {
  // Plain local text without a zone: the cloud reads it in deviceTimezone.
  // Without an organization the key goes alone, without "=": all organizations.
  const auto value = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
  QString query = QStringLiteral("startDate=") + value(start.toLocal().toText()) + QStringLiteral("&endDate=") +
                  value(end.toLocal().toText()) + QStringLiteral("&organizationId");
  if (organizationId) query += u'=' + value(*organizationId);
  query += QStringLiteral("&deviceTimezone=") + value(shifts::deviceTimezoneName());
  QUrl url = writeoffsCloudUrl(host, QStringLiteral("/writeoff"));
  // The values are percent-encoded by now, so the query is set as encoded text.
  url.setQuery(query, QUrl::StrictMode);
  try {
    QCoro::Task<cloud::HttpResponse> getting = _listClient->get(url);
    const cloud::HttpResponse answer = co_await std::move(getting);
    // The caller cannot tell a refused request from a period without write-offs: both come back
    // empty.
    if (answer.statusCode != 200) co_return WriteoffsAnswer{};
    co_return decodeWriteoffsReply(answer.body);
  } catch (...) {
    debugLog(QStringLiteral("Could not load write-offs: ") + errorText(std::current_exception()));
    co_return WriteoffsAnswer{};
  }
}

QCoro::Task<Json> WriteoffsRepository::makeWriteoff(QString host, Writeoff writeoff, std::optional<QString> photoPath) {
  try {
    // The write-off travels as JSON text inside the body, not as an object.
    Json request{{"writeoff", jsonText(writeoff.toJson())}};
    if (photoPath) {
      QCoro::Task<cloud::HttpResponse> asking =
          _sendClient->post(writeoffsCloudUrl(host, QStringLiteral("/writeoffPhotoGetUploadKey")), jsonBytes(request));
      const cloud::HttpResponse key = co_await std::move(asking);
      // An HTTP status other than 200 counts as a connection error here, but as an invalid
      // write-off at /writeoffMake below; a refusal inside the key reply's body is invalid too.
      if (key.statusCode != 200) co_return writeoffError(connectionError);
      const Json keyReply = parseJson(key.body);
      if (!writeoffReplyStatus200(keyReply)) co_return writeoffError(invalidCheckinError);
      const QString presignedUrl = json::reqString(keyReply, "presignedUrl");
      const QString objectKey = json::reqString(keyReply, "objectKey");
      QCoro::Task<cloud::PresignedUploadResult> uploading = _upload.putFile(QUrl(presignedUrl), *photoPath);
      const cloud::PresignedUploadResult uploaded = co_await std::move(uploading);
      if (!uploaded.stored()) co_return writeoffError(connectionError);
      // Added only once the file is stored, so /writeoffMake never names a photo that was not
      // uploaded.
      request["objectKey"] = u8(objectKey);
    }
    QCoro::Task<cloud::HttpResponse> making =
        _sendClient->post(writeoffsCloudUrl(host, QStringLiteral("/writeoffMake")), jsonBytes(request));
    const cloud::HttpResponse made = co_await std::move(making);
    if (made.statusCode != 200) co_return writeoffError(invalidCheckinError);
    const Json reply = parseJson(made.body);
    const Json* error = reply.is_object() ? json::member(reply, "error") : nullptr;
    // Both must hold: a reply with statusCode 200 and a non-null error still counts as refused.
    if (writeoffReplyStatus200(reply) && (!error || error->is_null())) co_return Json{{"result", "OK"}};
    co_return writeoffError(invalidCheckinError);
  } catch (...) {
    debugLog(QStringLiteral("Could not record a write-off: ") + errorText(std::current_exception()));
    // A body that cannot be parsed after /writeoffMake ends here as well, so this code does not
    // prove that nothing was recorded.
    co_return writeoffError(connectionError);
  }
}

}  // namespace zelmora::stock
