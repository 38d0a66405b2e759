/*
 * Turns each taps call into one HTTP request and lets a reply through only after two checks: HTTP
 * status 200, and a `statusCode` of 200 inside the JSON body. The public methods put together a
 * path with a body or a query and give them to _send, which runs the request on the one client and
 * passes the answer through _result. The list loads then take their array out with tapsList and
 * convert it row by row. Failures travel as exceptions through the awaiting coroutines, so an
 * empty list means the server sent an empty array.
 */
#include "services/taps/taps_repository.h"

#include "services/cloud/interceptor_http_client.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QUrl>
#include <QUrlQuery>

namespace zelmora::taps {

namespace {

// The result points into `reply`, so the reply must outlive its use; both callers hold it in a
// local while they loop. An empty array passes, a null or missing key raises.
const Json& tapsList(const Json& reply, const char* key) {
  const auto it = reply.find(key);
  if (it == reply.end() || !it->is_array()) throw TapsReplyError(std::string("the reply has no ") + key);
  return *it;
}

}  // namespace

TapsRepository::TapsRepository() : TapsRepository(nullptr) {}

// A null client is replaced by a default one, which is how the default constructor gets its own;
// _client is therefore set from here on and is used without a check.
TapsRepository::TapsRepository(std::unique_ptr<cloud::InterceptorHttpClient> client)
    : _client(client ? std::move(client) : std::make_unique<cloud::InterceptorHttpClient>()) {}

// Defined here because the header only forward-declares the client, and unique_ptr needs the
// complete type to delete it.
TapsRepository::~TapsRepository() = default;

void TapsRepository::dispose() { _client->close(); }

Json TapsRepository::_result(const cloud::HttpResponse& response) {
  // The client's own failures arrive as 599 with a body of their own: never a server code.
  if (response.statusCode != 200) throw TapsRequestError("REQUEST_FAILED");
  const std::optional<Json> body = tryParseJson(response.body.toStdString());
  if (!body || !body->is_object()) throw TapsReplyError("the reply is no JSON map");
  const auto status = body->find("statusCode");
  // Compared as a double, so 200 and 200.0 both pass. Under HTTP 200, a body of {"statusCode":
  // 403, "error": "X"} raises TapsRequestError("X"); without a text `error` the code is
  // REQUEST_FAILED.
  if (status != body->end() && status->is_number() && status->get<double>() == 200) return *body;
  const auto error = body->find("error");
  throw TapsRequestError(error != body->end() && error->is_string() ? error->get<std::string>()
                                                                     : std::string("REQUEST_FAILED"));
}

QCoro::Task<Json> TapsRepository::_send(QByteArray method, QString host, QString path, std::optional<Json> body,
                                        std::vector<std::pair<QString, QString>> query) {
  QUrl url(QStringLiteral("https://") + host + path);
  if (!query.empty()) {
    QUrlQuery q;
    // Encoded beforehand because QUrlQuery leaves a '+' as it stands, which form decoding reads as
    // a space: "a+b" goes in as "a%2Bb".
    for (const auto& [name, value] : query) q.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(q);
  }
  cloud::HttpHeaders headers;
  cloud::HttpResponse answer;
  // Without a body the request goes out through get() and `method` is not looked at, so a call
  // that passes no body has to be a GET.
  if (body) {
    headers.push_back({"Content-Type", "application/json; charset=UTF-8"});
    cloud::HttpRequest request;
    request.method = method;
    request.url = url;
    request.headers = headers;
    request.body = jsonBytes(*body);
    QCoro::Task<cloud::HttpResponse> sending = _client->fetch(std::move(request));
    answer = co_await std::move(sending);
  } else {
    QCoro::Task<cloud::HttpResponse> getting = _client->get(url);
    answer = co_await std::move(getting);
  }
  co_return _result(answer);
}

QCoro::Task<sales::DraftTapList> TapsRepository::loadTaps(QString host, std::optional<QString> organizationId) {
  std::vector<std::pair<QString, QString>> query;
  if (organizationId) query.emplace_back(QStringLiteral("organizationId"), *organizationId);
  QCoro::Task<Json> sending = _send("GET", std::move(host), QStringLiteral("/tap"), std::nullopt, std::move(query));
  const Json reply = co_await std::move(sending);
  sales::DraftTapList taps;
  for (const Json& row : tapsList(reply, "taps")) taps.push_back(sales::DraftTap::fromJson(row));
  co_return taps;
}

QCoro::Task<Json> TapsRepository::saveTap(QString host, Json tap) {
  Json body = Json::object();
  body["tap"] = std::move(tap);
  QCoro::Task<Json> sending = _send("POST", std::move(host), QStringLiteral("/tap"), std::move(body), {});
  co_return co_await std::move(sending);
}

QCoro::Task<void> TapsRepository::deleteTap(QString host, QString tapId) {
  Json body = Json::object();
  body["tap"] = Json::object();
  body["tap"]["_id"] = u8(tapId);
  QCoro::Task<Json> sending = _send("DELETE", std::move(host), QStringLiteral("/tap"), std::move(body), {});
  // The reply map is dropped, but the await has to stay: it is where a refused delete raises.
  co_await std::move(sending);
}

QCoro::Task<Json> TapsRepository::connectKeg(QString host, Json body) {
  QCoro::Task<Json> sending = _send("POST", std::move(host), QStringLiteral("/tapKegConnect"), std::move(body), {});
  co_return co_await std::move(sending);
}

QCoro::Task<Json> TapsRepository::kegOperation(QString host, Json body) {
  QCoro::Task<Json> sending = _send("POST", std::move(host), QStringLiteral("/tapKegOperation"), std::move(body), {});
  co_return co_await std::move(sending);
}

QCoro::Task<std::vector<sales::ImportedTapKeg>> TapsRepository::loadImportedKegs(QString host, QString tapId,
                                                                                 QString businessUnitId) {
  QCoro::Task<Json> sending = _send("GET", std::move(host), QStringLiteral("/tapKegs"), std::nullopt,
                                    {{QStringLiteral("tapId"), tapId}, {QStringLiteral("businessUnitId"), businessUnitId}});
  const Json reply = co_await std::move(sending);
  std::vector<sales::ImportedTapKeg> kegs;
  for (const Json& row : tapsList(reply, "kegs")) kegs.push_back(sales::ImportedTapKeg::fromJson(row));
  co_return kegs;
}

// Gives back the whole reply map without checking for a list in it, unlike the two list loads.
QCoro::Task<Json> TapsRepository::history(QString host, QString tapId, int page) {
  QCoro::Task<Json> sending =
      _send("GET", std::move(host), QStringLiteral("/tapHistory"), std::nullopt,
            {{QStringLiteral("tapId"), tapId},
             {QStringLiteral("page"), QString::number(page)},
             {QStringLiteral("pageLimit"), QString::number(historyPageLimit)}});
  co_return co_await std::move(sending);
}

}  // namespace zelmora::taps
