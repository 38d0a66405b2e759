#pragma once
// The cloud's face recognition of staff: "/staffFaceIdentify" names the
// member a picture shows, "/staffFaceEnroll" learns the face of a finished
// attendance record. One identify request is in flight at a time; a new one
// aborts the one before.

#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace zelmora::cloud {
class AbortTrigger;
class InterceptorHttpClient;
}  // namespace zelmora::cloud

namespace zelmora::staff {

class StaffFaceRepository final {
 public:
  static constexpr qint64 connectionTimeoutMs = 2000;
  static constexpr qint64 attemptTimeoutMs = 4000;
  static constexpr qint64 identifyLimitMs = 5000;
  static constexpr qint64 enrollLimitMs = 15000;

  StaffFaceRepository();
  ~StaffFaceRepository();
  StaffFaceRepository(const StaffFaceRepository&) = delete;
  StaffFaceRepository& operator=(const StaffFaceRepository&) = delete;

  // The decoded reply when it came with HTTP 200 and `statusCode` 200;
  // anything else (a failure, an abort, 5 s passing) is {"status": "unavailable"}.
  QCoro::Task<Json> identify(QString apiHost, QByteArray picture);
  // Fire and forget: its own client, every failure swallowed.
  static QCoro::Task<void> enroll(QString apiHost, QString kind, QString attendanceId);
  // Aborts the identify request in flight.
  void cancel();
  void close();

  cloud::InterceptorHttpClient& client() { return *_client; }

 private:
  // Shared with the calls in flight: a selector may be disposed of while
  // its identify request still winds down.
  struct InFlight {
    std::shared_ptr<cloud::AbortTrigger> trigger;
    bool closed = false;
  };
  std::shared_ptr<cloud::InterceptorHttpClient> _client;
  std::shared_ptr<InFlight> _inFlight = std::make_shared<InFlight>();
};

// The status of an identify reply, "unavailable" without one.
QString staffFaceStatus(const Json& reply);

}  // namespace zelmora::staff
