#include "services/checklists/checklists_repository.h"

#include "services/cloud/interceptor_http_client.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QUrl>

namespace zelmora::checklists {

ChecklistsRepository::ChecklistsRepository() : _client(std::make_unique<cloud::InterceptorHttpClient>()) {}
ChecklistsRepository::~ChecklistsRepository() = default;

QCoro::Task<Json> ChecklistsRepository::fetchOpenCheklistsForShiftOpeningByOrganizationId(QString host,
                                                                                        QString organizationId) {
  return _post(std::move(host), QStringLiteral("/openChecklistsBeforeShiftOpening"), std::move(organizationId));
}

QCoro::Task<Json> ChecklistsRepository::fetchOpenCheklistsForShiftClosingByOrganizationId(QString host,
                                                                                        QString organizationId) {
  return _post(std::move(host), QStringLiteral("/openChecklistsBeforeShiftClosing"), std::move(organizationId));
}

QCoro::Task<Json> ChecklistsRepository::_post(QString host, QString path, QString organizationId) {
  const Json failed = Json("CONNECTION_ERROR");
  try {
    Json body = Json::object();
    body["organizationId"] = u8(organizationId);
    const QUrl url(QStringLiteral("https://") + host + path);
    const QByteArray bytes = jsonBytes(body);
    const cloud::HttpHeaders headers{{QByteArray("Content-Type"), QByteArray("application/json")}};
    auto posting = _client->post(url, bytes, headers, timeoutMs);
    const cloud::HttpResponse answer = co_await posting;
    if (answer.statusCode != 200) co_return failed;
    co_return parseJson(answer.body);
  } catch (...) {
    co_return failed;
  }
}

}  // namespace zelmora::checklists
