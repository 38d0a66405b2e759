/*
 * Turns each guest operation into one JSON request on the repository's own cloud client. The
 * public methods only build a body and pass it to _postForReply, which gives back the decoded
 * reply, or to _postFlag, which gives back success alone. Both rely on sendGuestCall to turn
 * transport failures into an empty answer. The client is used by reference while a call runs, so
 * the repository must outlive its calls.
 */
#include "services/guests/guests_repository.h"

#include "records/guest.h"
#include "services/cloud/interceptor_http_client.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QUrl>

namespace zelmora::guests {

namespace {

// The answer of a call that did not get a 200; callers read it as nothing found.
struct GuestCallAnswer {
  bool ok = false;
  QByteArray body;
};

QCoro::Task<GuestCallAnswer> sendGuestCall(cloud::InterceptorHttpClient& client, QByteArray method, QString host,
                                           QString path, Json body) {
  try {
    QCoro::Task<cloud::HttpResponse> sending =
        client.fetch(cloud::cloudJsonRequest(std::move(method), host, path, jsonBytes(body)));
    const cloud::HttpResponse answer = co_await sending;
    // The body of any other status is dropped here, so callers cannot tell a refusal from a lost
    // connection.
    if (answer.statusCode != 200) co_return GuestCallAnswer{};
    co_return GuestCallAnswer{true, answer.body};
  } catch (...) {
    // A closed client or a broken transfer: the same as no answer.
    co_return GuestCallAnswer{};
  }
}

// Keeps the key in the body with a null value, where leaving it out would change what is sent.
Json optionalText(const std::optional<QString>& text) { return text ? Json(u8(*text)) : Json(nullptr); }

}  // namespace

GuestsRepository::GuestsRepository() : _client(std::make_unique<cloud::InterceptorHttpClient>()) {}
// The client must not be null: unlike the default constructor, this one takes what it is given,
// and later calls dereference it unchecked.
GuestsRepository::GuestsRepository(std::unique_ptr<cloud::InterceptorHttpClient> client)
    : _client(std::move(client)) {}
// Defined here, where the client's type is complete, because the header only declares it.
GuestsRepository::~GuestsRepository() = default;

void GuestsRepository::close() { _client->close(); }

QCoro::Task<Json> GuestsRepository::_postForReply(QByteArray method, QString host, QString path, Json body) {
  QCoro::Task<GuestCallAnswer> sending =
      sendGuestCall(*_client, std::move(method), std::move(host), std::move(path), std::move(body));
  const GuestCallAnswer answer = co_await sending;
  // Null can also be the decoded body of a 200 reply, so it does not by itself mean that the call
  // failed.
  if (!answer.ok) co_return Json();
  // Decoded after the status check: a 200 whose body is not JSON raises.
  co_return parseJson(answer.body);
}

// Judges by status alone and never parses the body, so unlike _postForReply it cannot raise over
// an unreadable reply.
QCoro::Task<bool> GuestsRepository::_postFlag(QString host, Json body) {
  QCoro::Task<GuestCallAnswer> sending =
      sendGuestCall(*_client, "POST", std::move(host), QStringLiteral("/guest"), std::move(body));
  const GuestCallAnswer answer = co_await sending;
  co_return answer.ok;
}

QCoro::Task<Json> GuestsRepository::fetchGuestSuggestions(QString host, QString searchText) {
  Json body = Json::object();
  body["searchText"] = u8(searchText);
  return _postForReply("POST", std::move(host), QStringLiteral("/guestFindSuggestions"), std::move(body));
}

QCoro::Task<Json> GuestsRepository::findGuestByBarcodeOrPhoneNumber(QString host, std::optional<QString> barcode,
                                                                    std::optional<QString> phone) {
  Json body = Json::object();
  body["barcode"] = optionalText(barcode);
  body["phone"] = optionalText(phone);
  return _postForReply("POST", std::move(host), QStringLiteral("/guestFind"), std::move(body));
}

// The guest is serialized before sendGuestCall starts, so an exception from toJson reaches the
// caller instead of becoming null. PUT is what separates this from the flag calls, which use POST
// on the same path.
QCoro::Task<Json> GuestsRepository::createGuest(QString host, sales::Guest guest) {
  Json body = Json::object();
  body["guest"] = guest.toJson();
  return _postForReply("PUT", std::move(host), QStringLiteral("/guest"), std::move(body));
}

// Only the named flag is in the body; the blacklist flag has its own call.
QCoro::Task<bool> GuestsRepository::markAsHardGuest(QString host, QString clientId, bool flag) {
  Json body = Json::object();
  body["clientId"] = u8(clientId);
  body["hardGuest"] = flag;
  return _postFlag(std::move(host), std::move(body));
}

// The flag comes before the client id here, the reverse of markAsHardGuest.
QCoro::Task<bool> GuestsRepository::addToBlacklist(QString host, bool flag, QString clientId) {
  Json body = Json::object();
  body["clientId"] = u8(clientId);
  body["blacklist"] = flag;
  return _postFlag(std::move(host), std::move(body));
}

// Takes `realId`, sent under that key, where the flag calls send `clientId`.
QCoro::Task<Json> GuestsRepository::generateLoyaltyQrCodes(QString host, QString realId) {
  Json body = Json::object();
  body["realId"] = u8(realId);
  return _postForReply("POST", std::move(host), QStringLiteral("/guestGenerateQrCodes"), std::move(body));
}

}  // namespace zelmora::guests
