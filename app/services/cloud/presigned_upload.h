#pragma once
// Object storage uploads through presigned URLs (write-off photos, document
// photos of shipments, staff photos): the bytes go unchanged in one HTTPS PUT
// outside the cloud client, with only `Content-Type` and `Content-Length` of
// our own (besides Host and "Connection: close"), no sign-in headers and no
// retry. The whole exchange is bounded (cloudSettings().presignedUploadTimeoutMs,
// 60 s by default): a stalled storage would otherwise keep a form busy
// forever. Only status 200 counts as stored.
//
//   PresignedUpload upload;
//   const PresignedUploadResult r = co_await upload.putFile(url, photoPath);
//   if (!r.stored()) ... the caller's connection error ...

#include "utils/task_fwd.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace zelmora::cloud {

class SingleShotHttpClient;

struct PresignedUploadResult {
  enum class Failure {
    none,
    status,      // the storage answered, with another status than 200
    timeout,     // the bound passed before the answer's end
    connection,  // refused, dropped, TLS
    badUrl,      // not an https URL with a host
    file,        // the file could not be read
  };
  Failure failure = Failure::none;
  int statusCode = 0;  // the storage's answer, 0 when none came
  bool stored() const { return failure == Failure::none && statusCode == 200; }
};

class PresignedUpload final {
 public:
  static constexpr auto jpeg = "image/jpeg";

  // `timeoutMs`: the bound of one upload; none takes the setting.
  explicit PresignedUpload(std::optional<qint64> timeoutMs = std::nullopt);
  ~PresignedUpload();
  PresignedUpload(const PresignedUpload&) = delete;
  PresignedUpload& operator=(const PresignedUpload&) = delete;

  // PUT `bytes` to `url`; the answer's body is read to its end and dropped.
  QCoro::Task<PresignedUploadResult> put(QUrl url, QByteArray bytes, QByteArray contentType = jpeg);
  // The whole file at `path`, as stored.
  QCoro::Task<PresignedUploadResult> putFile(QUrl url, QString path, QByteArray contentType = jpeg);
  // Breaks an upload under way (it ends as a connection failure).
  void close();

  qint64 timeoutMs() const;

 private:
  std::optional<qint64> _timeoutMs;
  std::shared_ptr<SingleShotHttpClient> _client;
};

}  // namespace zelmora::cloud
