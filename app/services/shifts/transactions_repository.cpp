/*
 * Loads cash transactions from the relay box or the cloud into an answer that holds either rows or
 * an error. The two cloud loads differ in path and body and share _postForTransactions, while the
 * box load posts through local_http with its own time limit. All three replies go through
 * readTransactionsReply, which accepts a list completely or refuses it. The time zone name and the
 * scope check are those of the shifts client, so both clients judge a box by the same rule.
 */
#include "services/shifts/transactions_repository.h"

#include "records/transaction.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/cloud/local_http.h"
#include "services/shifts/shifts_repository.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::shifts {

namespace {

QString transactionsApiOrigin(QString host) {
  if (!host.contains(QStringLiteral("://"))) host.prepend(QStringLiteral("https://"));
  return host;
}

cloud::HttpHeaders transactionsJsonHeaders() {
  cloud::HttpHeaders h;
  h.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
  return h;
}

// No names give an empty JSON list, not null; loadTransactionsByToken is the one that sends null.
Json namesJson(const std::vector<QString>& names) {
  Json list = Json::array();
  for (const QString& n : names) list.push_back(u8(n));
  return list;
}

// A 200 reply's `transactions`, each read with its `_id`; a connection error
// for anything else. `box`: every element must be of the box's scope.
TransactionsAnswer readTransactionsReply(const cloud::HttpResponse& r, const checks::RelayBoxAddress* box) {
  if (r.statusCode != 200) return TransactionsAnswer::connectionError();
  try {
    const Json reply = parseJson(r.body);
    if (!reply.is_object()) return TransactionsAnswer::connectionError();
    const Json* list = json::member(reply, "transactions");
    if (!list || !list->is_array()) return TransactionsAnswer::connectionError();
    // Cloud replies come with a null `box` and skip this test. It runs before any row is read, so
    // a foreign row refuses the list without a record being made of it.
    if (box && !allOfRelayBoxScope(*list, *box)) {
      debugLog(QStringLiteral("Could not take the relay box's transactions: one of another cloud or organization"));
      return TransactionsAnswer::connectionError();
    }
    TransactionsAnswer answer;
    answer.transactions.reserve(list->size());
    for (const Json& element : *list) {
      // The rows read so far are dropped with `answer`: if the third of five is not a map, the
      // caller gets an error and not two transactions that look like the full list.
      if (!element.is_object()) return TransactionsAnswer::connectionError();
      std::optional<QString> id;
      if (const Json* idJson = json::member(element, "_id"); idJson && idJson->is_string()) {
        id = qs(idJson->get<std::string>());
      }
      answer.transactions.push_back(sales::Transaction::fromJson(element, id));
    }
    return answer;
  } catch (...) {
    debugLog(u"Could not read transactions: " + errorText(std::current_exception()));
    return TransactionsAnswer::connectionError();
  }
}

}  // namespace

TransactionsRepository::TransactionsRepository(ClientFactory clientFactory) : _client(std::move(clientFactory)) {}

TransactionsRepository::~TransactionsRepository() = default;  // the client closes with it

cloud::HttpClient& TransactionsRepository::client() { return _client.get(); }

// Sets no time limit on the post. Whatever is thrown while sending becomes the connection error,
// so callers have one failure to handle.
QCoro::Task<TransactionsAnswer> TransactionsRepository::_postForTransactions(QString host, QString path,
                                                                           QByteArray body) {
  try {
    const cloud::HttpResponse r =
        co_await client().post(QUrl(transactionsApiOrigin(host) + path), body, transactionsJsonHeaders());
    co_return readTransactionsReply(r, nullptr);
  } catch (...) {
    co_return TransactionsAnswer::connectionError();
  }
}

QCoro::Task<TransactionsAnswer> TransactionsRepository::loadTransactionsByToken(QString host, DateTime begin,
                                                                              DateTime end) {
  Json body = Json::object();
  // This load selects by dates, so the names are sent as null; an empty list would be a different
  // value in the request.
  body["shiftTechnicalNames"] = nullptr;
  body["startDate"] = u8(begin.toText());
  body["endDate"] = u8(end.toText());
  body["deviceTimezone"] = u8(deviceTimezoneName());
  QCoro::Task<TransactionsAnswer> post =
      _postForTransactions(std::move(host), QStringLiteral("/transaction"), jsonBytes(body));
  co_return co_await std::move(post);
}

QCoro::Task<TransactionsAnswer> TransactionsRepository::loadTransactionsFallback(
    QString host, std::vector<QString> shiftTechnicalNames) {
  Json body = Json::object();
  body["shiftTechnicalNames"] = namesJson(shiftTechnicalNames);
  QCoro::Task<TransactionsAnswer> post =
      _postForTransactions(std::move(host), QStringLiteral("/transactionFallback"), jsonBytes(body));
  co_return co_await std::move(post);
}

QCoro::Task<TransactionsAnswer> TransactionsRepository::loadTransactionsFromBox(
    checks::RelayBoxAddress box, std::vector<QString> shiftTechnicalNames) {
  try {
    Json body = Json::object();
    body["shiftTechnicalNames"] = namesJson(shiftTechnicalNames);
    body["deviceTimezone"] = u8(deviceTimezoneName());
    body["cloudPrefix"] = u8(box.cloudPrefix);
    body["organizationId"] = u8(box.organizationId);
    // A time-out yields the 408 reply, which readTransactionsReply turns into the connection error
    // at its status check.
    const cloud::HttpResponse r = co_await cloud::local_http::post(
        QUrl(box.baseUrl() + QStringLiteral("/transaction")), jsonBytes(body), {}, boxTimeoutMs,
        [] { return cloud::HttpResponse{408, "Request Timeout", {}, {}}; });
    // The pointer refers to this coroutine's own copy of the address and is used only during the
    // call, so it does not outlive it.
    co_return readTransactionsReply(r, &box);
  } catch (...) {
    co_return TransactionsAnswer::connectionError();
  }
}

}  // namespace zelmora::shifts
