// The HTTP side of BankTerminalService: PBF terminals and the kiosk.

#include "services/bank/bank_terminal_service.h"

#include "services/cloud/local_http_once.h"
#include "records/fiscal_group.h"
#include "records/printer_device.h"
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

const QByteArray bankJsonContentType = QByteArrayLiteral("application/json; charset=UTF-8");

QUrl bankDeviceUrl(const sales::PrinterDevice& device, const QString& path) {
  return cloud::local_http::deviceUrl(device.ipAddress.value_or(QString()), int(device.port.value_or(0)), path);
}

std::optional<Json> bankDecodedBody(const cloud::HttpResponse& response) {
  if (response.statusCode != 200) return std::nullopt;
  return tryParseJson(std::string_view(response.body.constData(), size_t(response.body.size())));
}

QCoro::Task<std::optional<Json>> bankKioskGet(QUrl url, qint64 deadlineMs) {
  try {
    cloud::HttpResponse response = co_await cloud::local_http::get(url, deadlineMs);
    co_return bankDecodedBody(response);
  } catch (const std::exception&) {
    debugLog(QStringLiteral("Could not reach the kiosk at ") + cloud::urlForLog(url));
    co_return std::nullopt;
  }
}

}  // namespace

Json BankTerminalService::pbfRequestBody(const QString& operation, const QString& uid,
                                         const PbfRequestValues& values) {
  Json request = Json::object();
  request["operation"] = u8(operation);
  request["uid"] = u8(uid);
  Json ecr = Json::object();
  ecr["name"] = "Zelmora";
  ecr["version"] = "17.7.2";
  ecr["OS"] = "Windows";
  ecr["protocolVersion"] = "1.1.6";
  request["ecrInfo"] = std::move(ecr);
  request["receiptFormat"] = "utf8";
  if (values.toPayWithBankTerminal) {
    request["currency"] = textOrNull(values.currencyCode);
    request["amount"] = u8(*values.toPayWithBankTerminal);
  }
  if (operation == u"refund") {
    request["referenceNumber"] = textOrNull(values.rrn);
    request["authorizationCode"] = textOrNull(values.authCode);
  }
  Json body = Json::object();
  body["request"] = std::move(request);
  return body;
}

PbfReading BankTerminalService::readPbfReply(const Json& body) {
  PbfReading out;
  if (!body.is_object()) return out;
  const auto response = body.find("response");
  if (response == body.end() || !response->is_object()) return out;
  auto text = [&response](const char* key) -> std::optional<QString> {
    const auto it = response->find(key);
    if (it == response->end()) return std::nullopt;
    if (it->is_string()) return qs(it->get<std::string>());
    if (it->is_number_integer()) return QString::number(it->get<qint64>());
    return std::nullopt;
  };
  out.referenceNumber = text("referenceNumber");
  out.authorizationCode = text("authorizationCode");
  const auto code = response->find("responseCode");
  if (code == response->end() || !code->is_string()) return out;  // a number is no answer of this protocol
  out.responseCode = qs(code->get<std::string>());
  if (out.responseCode->isEmpty()) return out;
  out.kind = *out.responseCode == u"0" ? PbfReading::Kind::approved : PbfReading::Kind::declined;
  return out;
}

QCoro::Task<PbfReply> BankTerminalService::sendPbfExchange(const sales::PrinterDevice& device, QString operation,
                                                           QString uid, PbfRequestValues values) const {
  PbfReply reply;
  const QUrl url = bankDeviceUrl(device, QStringLiteral("/api/1/ecr/transaction"));
  if (!device.ipAddress || device.ipAddress->isEmpty() || !device.port || *device.port <= 0 || *device.port > 65535) {
    reply.kind = PbfReply::Kind::refused;
    co_return reply;
  }
  if (loopbackRefusal(url.host())) {
    reply.kind = PbfReply::Kind::refused;
    co_return reply;
  }
  const QByteArray body = jsonBytes(pbfRequestBody(operation, uid, values));
  // The purchase window bounds the wait: a customer may still be at the PIN pad well after two minutes.
  QCoro::Task<OnceHttpResult> exchange =
      postOnce(url.host(), quint16(url.port()), url.path(), body, bankJsonContentType, pbfDeadlineMs);
  const OnceHttpResult answer = co_await std::move(exchange);
  switch (answer.kind) {
    case OnceHttpResult::Kind::refused:
      reply.kind = PbfReply::Kind::refused;
      debugLog(QStringLiteral("Could not connect to the PBF terminal"));
      break;
    case OnceHttpResult::Kind::broken:
      reply.kind = PbfReply::Kind::unknown;
      debugLog(QStringLiteral("The PBF terminal gave no whole answer"));
      break;
    case OnceHttpResult::Kind::answered:
      reply.statusCode = answer.statusCode;
      if (answer.statusCode == 200) {
        reply.body = tryParseJson(std::string_view(answer.body.constData(), size_t(answer.body.size())));
      }
      reply.kind = reply.body ? PbfReply::Kind::answered : PbfReply::Kind::unknown;
      if (!reply.body) debugLog(QStringLiteral("PBF terminal answered %1 without a readable reply").arg(answer.statusCode));
      break;
  }
  co_return reply;
}

QCoro::Task<std::optional<Json>> BankTerminalService::sendPbfMessage(const sales::PrinterDevice& device,
                                                                     QString operation, QString uid,
                                                                     PbfRequestValues values) const {
  PbfReply reply = co_await sendPbfExchange(device, std::move(operation), std::move(uid), std::move(values));
  co_return std::move(reply.body);
}

QCoro::Task<std::optional<Json>> BankTerminalService::startSberPaymentReturnThroughKiosk(
    qint64 amountKopecks, const sales::FiscalGroup& fiscalGroup, const sales::PrinterDevice& kiosk) const {
  const QUrl url = bankDeviceUrl(kiosk, QStringLiteral("/startPaymentReturn"));
  Json body = Json::object();
  body["rrn"] = textOrNull(fiscalGroup.bankPaymentRRN);
  body["amountKopecks"] = amountKopecks;
  if (loopbackRefusal(url.host())) co_return std::nullopt;
  // Sent once: a refund started twice would pay the customer back twice.
  QCoro::Task<OnceHttpResult> start = postOnce(url.host(), quint16(url.port()), url.path(), jsonBytes(body),
                                               bankJsonContentType, cloud::local_http::defaultPostDeadlineMs);
  const OnceHttpResult answer = co_await std::move(start);
  if (answer.kind != OnceHttpResult::Kind::answered || answer.statusCode != 200) {
    debugLog(QStringLiteral("Could not start the refund on the kiosk at ") + cloud::urlForLog(url));
    co_return std::nullopt;
  }
  co_return tryParseJson(std::string_view(answer.body.constData(), size_t(answer.body.size())));
}

QCoro::Task<std::optional<Json>> BankTerminalService::getSberPaymentReturnStatusThroughKiosk(
    const sales::PrinterDevice& kiosk, QString sessionId) const {
  QUrl url = bankDeviceUrl(kiosk, QStringLiteral("/paymentStatus"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("sessionId"), sessionId);
  url.setQuery(query);
  co_return co_await bankKioskGet(url, kioskStatusDeadlineMs);
}

QCoro::Task<std::optional<Json>> BankTerminalService::sberCheckTotalsThroughKiosk(
    const sales::PrinterDevice& kiosk) const {
  const QUrl url = bankDeviceUrl(kiosk, QStringLiteral("/sberTotals"));
  std::optional<Json> reply = co_await bankKioskGet(url, kioskTotalsDeadlineMs);
  if (reply && !reply->is_object()) co_return std::nullopt;
  co_return reply;
}

}  // namespace zelmora::bank
