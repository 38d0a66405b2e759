/*
 * Uploads bytes with one HTTPS PUT through a SingleShotHttpClient and turns failures of the
 * exchange into a PresignedUploadResult, so they reach the caller as a value, not as an exception.
 * putFile() reads the file and goes on into put(), where the URL check, the time bound and the
 * mapping of exceptions sit.
 */
#include "services/cloud/presigned_upload.h"

#include "services/cloud/cloud_settings.h"
#include "services/cloud/single_shot_http_client.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

#include <QFile>

#include <algorithm>

namespace zelmora::cloud {

namespace {
using UploadFailure = PresignedUploadResult::Failure;

PresignedUploadResult uploadFailed(UploadFailure failure, int status = 0) {
  PresignedUploadResult r;
  r.failure = failure;
  r.statusCode = status;
  return r;
}
}  // namespace

PresignedUpload::PresignedUpload(std::optional<qint64> timeoutMs)
    : _timeoutMs(timeoutMs),
      _client(new SingleShotHttpClient(), [](SingleShotHttpClient* c) {
        // Runs when the last holder lets go, which can be a put() finishing after its owner is
        // gone; the client is closed at once but deleted later, from the event loop.
        c->close();
        c->deleteLater();
      }) {}

PresignedUpload::~PresignedUpload() = default;

qint64 PresignedUpload::timeoutMs() const {
  // A bound of 0 or less becomes 1 ms.
  return std::max<qint64>(1, _timeoutMs.value_or(cloudSettings().presignedUploadTimeoutMs));
}

void PresignedUpload::close() { _client->close(); }

QCoro::Task<PresignedUploadResult> PresignedUpload::put(QUrl url, QByteArray bytes, QByteArray contentType) {
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) co_return uploadFailed(UploadFailure::badUrl);
  // The client stays alive for the exchange even when its owner goes.
  std::shared_ptr<SingleShotHttpClient> client = _client;
  const qint64 bound = timeoutMs();
  // Fixed before sending, so head and body share one bound: with 60000 ms and a head after 45000,
  // readAll() has 15000 left.
  const qint64 deadline = appClock().monotonicMs() + bound;
  // Content-Length is the client's own: the byte count, as decimal text.
  HttpHeaders headers{{QByteArray("Content-Type"), contentType}};
  try {
    QCoro::Task<std::shared_ptr<SingleShotReply>> sending =
        client->send("PUT", url, std::move(headers), std::move(bytes), bound);
    std::shared_ptr<SingleShotReply> reply = co_await std::move(sending);
    QCoro::Task<QByteArray> reading = reply->readAll(deadline);
    // The body's content is not used, but a link that breaks inside it throws here, so a 200 with
    // a cut answer is not reported as stored.
    co_await std::move(reading);
    const int status = reply->statusCode();
    if (status != 200) co_return uploadFailed(UploadFailure::status, status);
    PresignedUploadResult ok;
    ok.statusCode = status;
    co_return ok;
  } catch (const TimeoutException&) {
    debugLog(QStringLiteral("Could not upload to object storage: no answer within ") + QString::number(bound) +
             QStringLiteral(" ms"));
    co_return uploadFailed(UploadFailure::timeout);
  } catch (...) {
    debugLog(QStringLiteral("Could not upload to object storage: ") + errorText(std::current_exception()));
    co_return uploadFailed(UploadFailure::connection);
  }
}

QCoro::Task<PresignedUploadResult> PresignedUpload::putFile(QUrl url, QString path, QByteArray contentType) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) co_return uploadFailed(UploadFailure::file);
  QByteArray bytes = file.readAll();
  // readAll() cannot report a failure itself and may return just a part; without this check a cut
  // file would be uploaded as if whole.
  if (file.error() != QFileDevice::NoError) co_return uploadFailed(UploadFailure::file);
  file.close();
  QCoro::Task<PresignedUploadResult> putting = put(std::move(url), std::move(bytes), std::move(contentType));
  co_return co_await std::move(putting);
}

}  // namespace zelmora::cloud
