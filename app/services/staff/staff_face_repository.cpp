#include "services/staff/staff_face_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/cloud/time_limit.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::staff {

namespace {

cloud::InterceptorHttpClient::Options faceIdentifyOptions() {
  cloud::InterceptorHttpClient::Options options;
  options.connectionTimeoutMs = StaffFaceRepository::connectionTimeoutMs;
  options.attemptTimeoutMs = StaffFaceRepository::attemptTimeoutMs;
  return options;
}

Json faceUnavailable() { return Json{{"status", "unavailable"}}; }

bool faceStatusCode200(const Json& reply) {
  const Json* code = json::member(reply, "statusCode");
  return code && code->is_number() && code->get<double>() == 200;
}

}  // namespace

QString staffFaceStatus(const Json& reply) {
  const Json* status = reply.is_object() ? json::member(reply, "status") : nullptr;
  return status && status->is_string() ? qs(status->get<std::string>()) : QStringLiteral("unavailable");
}

StaffFaceRepository::StaffFaceRepository()
    : _client(std::make_shared<cloud::InterceptorHttpClient>(faceIdentifyOptions())) {}

StaffFaceRepository::~StaffFaceRepository() { close(); }

QCoro::Task<Json> StaffFaceRepository::identify(QString apiHost, QByteArray picture) {
  cancel();
  // Only these are touched after a wait: the repository may be gone by then.
  const std::shared_ptr<InFlight> inFlight = _inFlight;
  const std::shared_ptr<cloud::InterceptorHttpClient> client = _client;
  if (inFlight->closed) co_return faceUnavailable();
  auto trigger = std::make_shared<cloud::AbortTrigger>();
  inFlight->trigger = trigger;
  const Clock::TimerId timer = appClock().callAfter(identifyLimitMs, [trigger] { trigger->fire(); });
  Json answer = faceUnavailable();
  try {
    cloud::HttpRequest request =
        cloud::cloudJsonRequest("POST", apiHost, QStringLiteral("/staffFaceIdentify"),
                                jsonBytes(Json{{"image", picture.toBase64().toStdString()}}));
    request.abortTrigger = trigger;
    QCoro::Task<cloud::HttpResponse> sending = client->fetch(std::move(request), identifyLimitMs);
    const cloud::HttpResponse response = co_await std::move(sending);
    if (response.statusCode == 200) {
      Json reply = parseJson(response.body);
      if (reply.is_object() && faceStatusCode200(reply)) answer = std::move(reply);
    }
  } catch (...) {
    // An abort, a time-out or a body that is not JSON: recognition is unavailable.
  }
  appClock().cancel(timer);
  if (!trigger->isFired()) trigger->fire();
  if (inFlight->trigger == trigger) inFlight->trigger.reset();
  co_return answer;
}

QCoro::Task<void> StaffFaceRepository::enroll(QString apiHost, QString kind, QString attendanceId) {
  auto client = std::make_shared<cloud::InterceptorHttpClient>();
  auto trigger = std::make_shared<cloud::AbortTrigger>();
  const Clock::TimerId timer = appClock().callAfter(enrollLimitMs, [trigger] { trigger->fire(); });
  try {
    cloud::HttpRequest request = cloud::cloudJsonRequest(
        "POST", apiHost, QStringLiteral("/staffFaceEnroll"),
        jsonBytes(Json{{"kind", kind.toStdString()}, {"attendanceId", attendanceId.toStdString()}}));
    request.abortTrigger = trigger;
    QCoro::Task<cloud::StreamedResponse> sending = client->send(std::move(request));
    QCoro::Task<std::optional<cloud::StreamedResponse>> bounded =
        cloud::withinLimit(std::move(sending), enrollLimitMs);
    const std::optional<cloud::StreamedResponse> response = co_await std::move(bounded);
    if (response && response->body) {
      QCoro::Task<QByteArray> reading = response->body->readAll();
      QCoro::Task<std::optional<QByteArray>> boundedRead = cloud::withinLimit(std::move(reading), enrollLimitMs);
      (void)co_await std::move(boundedRead);
    }
  } catch (...) {
    debugLog(QStringLiteral("Could not enrol a staff face: ") + errorText(std::current_exception()));
  }
  appClock().cancel(timer);
  if (!trigger->isFired()) trigger->fire();
  client->close();
}

void StaffFaceRepository::cancel() {
  if (_inFlight->trigger && !_inFlight->trigger->isFired()) _inFlight->trigger->fire();
}

void StaffFaceRepository::close() {
  cancel();
  if (_inFlight->closed) return;
  _inFlight->closed = true;
  _client->close();
}

}  // namespace zelmora::staff
