// The relay box's Sber card payments: the start of a session and its status.
// The start is a card purchase, so it goes out once over a socket of its
// own; a lost answer is asked about by status, never by sending blindly.

#include "services/bank/bank_terminal_service.h"

#include "records/printer_device.h"
#include "services/cloud/local_http_once.h"
#include "services/cloud/http_types.h"
#include "services/cloud/local_http.h"
#include "utils/debug_log.h"
#include "utils/loopback_only.h"

#include <QUrlQuery>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::bank {

using cloud::local_http::OnceHttpResult;
using cloud::local_http::postOnce;

namespace {

// Both requests call this before they touch the network. They dereference trellion.port only after
// a host came back, so the port test must stay here.
std::optional<QString> trellionPayHost(const sales::PrinterDevice& trellion) {
  const QString host = trellion.ipAddress.value_or(QString());
  if (host.isEmpty() || !trellion.port || loopbackRefusal(host)) return std::nullopt;
  return host;
}

// With a status other than 200 the body is not read at all, so an error page or a JSON error text
// never passes for a payment answer.
std::optional<Json> trellionPayDecode(int statusCode, const QByteArray& body) {
  if (statusCode != 200) return std::nullopt;
  return tryParseJson(std::string_view(body.constData(), size_t(body.size())));
}

}  // namespace

Json BankTerminalService::trellionStartBody(double operationAmount, const Json& bankTerminal, const Json& check,
                                            const QString& sessionId, const QString& tag,
                                            const std::optional<QString>& originalRrn) {
  // Outside a refund with a known RRN the check goes out as it came, along with whatever
  // bankPaymentRRN it already holds.
  Json checkCopy = check;
  if (tag == QStringLiteral("REF") && originalRrn && check.is_object()) {
    // The refunded payment's RRN leads the copy.
    checkCopy = Json::object();
    checkCopy["bankPaymentRRN"] = u8(*originalRrn);
    for (auto it = check.begin(); it != check.end(); ++it) {
      // The check's own bankPaymentRRN is skipped, or it would overwrite the one just set. With
      // originalRrn "A", a check {"bankPaymentRRN": "B", "sum": 5} becomes {"bankPaymentRRN": "A",
      // "sum": 5}.
      if (it.key() != "bankPaymentRRN") checkCopy[it.key()] = it.value();
    }
  }
  Json body = Json::object();
  body["bankTerminal"] = bankTerminal;
  body["check"] = std::move(checkCopy);
  body["operationAmount"] = operationAmount;
  body["tag"] = u8(tag);
  body["sessionId"] = u8(sessionId);
  body["asyncStateMachine"] = true;
  return body;
}

// The parameters are taken by value because the coroutine may outlive the caller's variables once
// it suspends in co_await.
QCoro::Task<std::optional<Json>> BankTerminalService::startSberPaymentThroughTrellion(
    double operationAmount, Json bankTerminal, Json check, sales::PrinterDevice trellion, QString sessionId,
    QString tag, std::optional<QString> originalRrn) const {
  const auto host = trellionPayHost(trellion);
  if (!host) co_return std::nullopt;
  try {
    const Json body = trellionStartBody(operationAmount, bankTerminal, check, sessionId, tag, originalRrn);
    QCoro::Task<OnceHttpResult> posting =
        postOnce(*host, quint16(*trellion.port), QStringLiteral("/payWithSberTerminal"), jsonBytes(body),
                 QByteArrayLiteral("application/json; charset=UTF-8"), trellionStartDeadlineMs);
    const OnceHttpResult result = co_await std::move(posting);
    // No host, no answer and a status other than 200 all come back as nullopt. An empty result is
    // therefore no proof that the card was not charged, and the caller has to ask for the status
    // before starting again.
    if (result.kind != OnceHttpResult::Kind::answered) co_return std::nullopt;
    co_return trellionPayDecode(result.statusCode, result.body);
  } catch (const std::exception&) {
    debugLog(QStringLiteral("Could not reach the relay box at /payWithSberTerminal"));
    co_return std::nullopt;
  }
}

// The question carries the sessionId that the start put in its body, so the caller must keep that
// id even when the start returned nothing.
QCoro::Task<std::optional<Json>> BankTerminalService::getSberPaymentStatusThroughTrellion(
    sales::PrinterDevice trellion, QString sessionId) const {
  const auto host = trellionPayHost(trellion);
  if (!host) co_return std::nullopt;
  QUrl url = cloud::local_http::deviceUrl(*host, int(*trellion.port), QStringLiteral("/sberPaymentStatus"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("sessionId"), sessionId);
  url.setQuery(query);
  try {
    QCoro::Task<cloud::HttpResponse> getting = cloud::local_http::get(url, trellionStatusDeadlineMs);
    const cloud::HttpResponse response = co_await std::move(getting);
    // A nullopt here says that the status is unknown, not that the payment failed.
    co_return trellionPayDecode(response.statusCode, response.body);
  } catch (const std::exception&) {
    debugLog(QStringLiteral("Could not reach the relay box at /sberPaymentStatus"));
    co_return std::nullopt;
  }
}

}  // namespace zelmora::bank
