#include "services/staff/schedule_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QUrl>

namespace zelmora::staff {

namespace {

QUrl scheduleUrl(const QString& host) {
  QString origin = host;
  if (!origin.contains(QStringLiteral("://"))) origin.prepend(QStringLiteral("https://"));
  return QUrl(origin + QStringLiteral("/schedule"));
}

}  // namespace

ScheduleRepository::ScheduleRepository() : _client(std::make_unique<cloud::InterceptorHttpClient>()) {}

ScheduleRepository::ScheduleRepository(std::unique_ptr<cloud::InterceptorHttpClient> client)
    : _client(std::move(client)) {}

ScheduleRepository::~ScheduleRepository() = default;

QCoro::Task<ScheduleList> ScheduleRepository::loadScheduleByToken(QString host) {
  ScheduleList out;
  try {
    QCoro::Task<cloud::HttpResponse> getting = _client->get(scheduleUrl(host));
    const cloud::HttpResponse answer = co_await std::move(getting);
    if (answer.statusCode != 200) co_return out;
    const Json reply = parseJson(answer.body);
    if (!reply.is_object()) json::fail("schedule answer", "a map");
    const Json& days = json::reqArray(reply, "schedules");
    out.reserve(days.size());
    for (const Json& day : days) {
      if (!day.is_object()) json::fail("schedules", "a list of maps");
      out.push_back(ScheduleItem::fromJson(day, json::reqString(day, "_id")));
    }
  } catch (...) {
    // One day that does not read fails the load: the grid shows what a failed load shows.
    debugLog(u"Could not read the schedule: " + errorText(std::current_exception()));
    out.clear();
  }
  co_return out;
}

QCoro::Task<std::optional<Json>> ScheduleRepository::saveChangedScheduleByToken(
    QString host, std::vector<ScheduleChangedCell> changedData) {
  Json cells = Json::array();
  for (const ScheduleChangedCell& cell : changedData) cells.push_back(cell.toJson());
  Json body = Json::object();
  body["changedData"] = std::move(cells);
  try {
    cloud::HttpHeaders headers;
    headers.push_back({"Content-Type", "application/json; charset=UTF-8"});
    QCoro::Task<cloud::HttpResponse> posting = _client->post(scheduleUrl(host), jsonBytes(body), headers);
    const cloud::HttpResponse answer = co_await std::move(posting);
    if (answer.statusCode != 200) co_return std::nullopt;
    co_return parseJson(answer.body);
  } catch (...) {
    debugLog(u"Could not save the schedule: " + errorText(std::current_exception()));
    co_return std::nullopt;
  }
}

bool ScheduleRepository::saveSucceeded(const std::optional<Json>& answer) {
  if (!answer) return false;
  if (!answer->is_object()) return true;
  const auto it = answer->find("statusCode");
  if (it == answer->end()) return true;
  return it->is_number() && it->get<double>() == 200;
}

}  // namespace zelmora::staff
