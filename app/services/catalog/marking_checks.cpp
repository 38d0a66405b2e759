// Marking-code checks: the national marking service and the relay box's local module.
#include "services/catalog/products_repository.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/cloud/local_http.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::catalog {

// A malformed host, a status other than 200 and a thrown error all end as null, so the caller
// can't tell a refusal from an unreachable service.
QCoro::Task<std::shared_ptr<Json>> ProductsRepository::checkKmCodeAllowance(QString host, QString code,
                                                                             QString apiKey) {
  try {
    Json codes = Json::array();
    codes.push_back(u8(code));
    Json body = Json::object();
    body["codes"] = std::move(codes);
    // The host may come with or without its scheme; both forms give the same URL.
    host.remove(QStringLiteral("https://"));
    // StrictMode rejects malformed text instead of correcting it, so no request leaves for a host
    // that doesn't parse.
    const QUrl url(u"https://" + host + u"/api/v4/true-api/codes/check", QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) co_return std::shared_ptr<Json>();
    cloud::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = jsonBytes(body);
    request.outsideService = true;  // no sign-in headers, no cloud prefix
    request.headers = {{"Content-Type", "application/json"}, {"X-API-KEY", apiKey.toUtf8()}};
    auto _aw31 = client().fetch(std::move(request));
    cloud::HttpResponse r = co_await std::move(_aw31);
    if (r.statusCode != 200) co_return std::shared_ptr<Json>();
    co_return std::make_shared<Json>(parseJson(r.body));
  } catch (...) {
    co_return std::shared_ptr<Json>();
  }
}

QCoro::Task<std::shared_ptr<Json>> ProductsRepository::checkKmCodeAllowanceTspiot(QString code, QString ipAddress,
                                                                                   QString port) {
  try {
    Json body = Json::object();
    // The code travels as Base64 of its UTF-8 bytes, so "AB" is sent as "QUI=".
    body["code"] = code.toUtf8().toBase64().toStdString();
    const QUrl url(u"http://" + ipAddress + u":" + port + u"/checkProductMarkWithTspiot", QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) co_return std::shared_ptr<Json>();
    auto _aw32 = cloud::local_http::post(url, jsonBytes(body), {}, tspiotDeadlineMs);
    cloud::HttpResponse r = co_await std::move(_aw32);
    // The body is parsed before the status is looked at; if parsing throws, the catch below gives
    // the same null as a bad status.
    const Json answer = parseJson(r.body);
    if (r.statusCode != 200 || !answer.is_object()) co_return std::shared_ptr<Json>();
    const Json* list = json::member(answer, "codesResponse");
    if (!list || !list->is_array() || list->empty()) co_return std::shared_ptr<Json>();
    // One code was sent, so just the first entry is answered; it is copied out because the parsed
    // answer ends with this coroutine.
    co_return std::make_shared<Json>((*list)[0]);
  } catch (...) {
    co_return std::shared_ptr<Json>();
  }
}

}  // namespace zelmora::catalog
