#pragma once
// The cloud's write-offs: the list of a period with its losses grouped by
// name, and the recording of a new write-off with its optional photo, which
// travels to object storage through a presigned URL between the two cloud
// calls. Each owner (the state object for the list, a form for sending) has
// its own repository.

#include "records/writeoff.h"
#include "services/cloud/presigned_upload.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::cloud {
class InterceptorHttpClient;
}

namespace zelmora::stock {

// What GET /writeoff gives: the write-offs in reply order and the statistics
// map (name → {count, measurementItemName, losses, retailLosses}) in its order.
struct WriteoffsAnswer {
  WriteoffList writeoffs;
  Json writeoffsGrouped = Json::object();
};

// The body of a GET /writeoff answer of status 200, read strictly: fails with
// JsonReadError when it is not JSON, a key is missing or of another kind, or a
// write-off cannot be read.
WriteoffsAnswer decodeWriteoffsReply(const QByteArray& body);

class WriteoffsRepository final {
 public:
  static constexpr auto connectionError = "CONNECTION_ERROR";
  static constexpr auto invalidCheckinError = "ERROR_INVALID_CHECKIN";

  // `uploadTimeoutMs`: the photo upload's bound; none takes the setting.
  explicit WriteoffsRepository(std::optional<qint64> uploadTimeoutMs = std::nullopt);
  ~WriteoffsRepository();
  WriteoffsRepository(const WriteoffsRepository&) = delete;
  WriteoffsRepository& operator=(const WriteoffsRepository&) = delete;

  // GET /writeoff with startDate, endDate (plain local text), organizationId
  // (without a value for all) and deviceTimezone. Any failure (a status but
  // 200, no connection, a body that is not JSON, a write-off that cannot be
  // read or has no text `_id`, either key missing) answers both empty.
  QCoro::Task<WriteoffsAnswer> loadWriteoffsByToken(QString host, DateTime start, DateTime end,
                                                    std::optional<QString> organizationId);

  // Records the write-off: {"result": "OK"} or {"error": code}; never raises.
  // With a photo: POST /writeoffPhotoGetUploadKey, the file's bytes PUT to
  // the answer's `presignedUrl`, then POST /writeoffMake with its
  // `objectKey`; without one only POST /writeoffMake. Both cloud calls go out
  // once each: a repeat is the form's, with the same technical name. The
  // photo file stays where it is.
  QCoro::Task<Json> makeWriteoff(QString host, Writeoff writeoff, std::optional<QString> photoPath);

  cloud::InterceptorHttpClient& listClient() { return *_listClient; }
  cloud::InterceptorHttpClient& sendClient() { return *_sendClient; }

 private:
  std::unique_ptr<cloud::InterceptorHttpClient> _listClient;
  std::unique_ptr<cloud::InterceptorHttpClient> _sendClient;  // one attempt per request
  cloud::PresignedUpload _upload;
};

}  // namespace zelmora::stock
