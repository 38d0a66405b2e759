#include "services/fiscal_registers/relay_box_commands.h"

#include "services/cloud/http_types.h"
#include "services/cloud/local_http.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"
#include "utils/loopback_only.h"

#include <QStringDecoder>
#include <QUrl>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <exception>

namespace zelmora::fiscal_registers {

namespace {

QString relayQueryItem(const char* name, const std::optional<QString>& value) {
  QString item = QString::fromLatin1(name);
  if (!value || value->isEmpty()) return item;
  // A query component: blanks as "+", everything outside the unreserved set escaped.
  QByteArray encoded = QUrl::toPercentEncoding(*value);
  encoded.replace("%20", "+");
  return item + u'=' + QString::fromLatin1(encoded);
}

Json relayBody(const RelayOperation& op, const std::optional<QString>& serialNumber, const Json& payload) {
  auto value = [&payload](const char* key) {
    const Json* found = payload.is_object() ? json::member(payload, key) : nullptr;
    return found ? *found : Json();
  };
  switch (op.body) {
    case RelayBody::payload:
      return payload;
    case RelayBody::income:
      return Json{{"incomeAmount", value("amount")}, {"serialNumber", textOrNull(serialNumber)}};
    case RelayBody::payout:
      return Json{{"payoutAmount", value("amount")}, {"serialNumber", textOrNull(serialNumber)}};
    case RelayBody::kmCode:
      return Json{{"kmCode", value("kmCode")}, {"serialNumber", textOrNull(serialNumber)}};
    case RelayBody::empty:
      return Json::object();
    case RelayBody::none:
      break;
  }
  return Json();
}

// Refused, no host of that name, no route: the box never saw the request.
// A link that broke after the request went out is not one of these: the
// register may have printed.
bool isConnectionFailure(const cloud::ClientException& e) {
  static const QString refused = QStringLiteral("Connection failed (1)");
  static const QString hostNotFound = QStringLiteral("Connection failed (3)");
  static const QString unreachable = QStringLiteral("Connection failed (99)");
  const QString message = e.message();
  return message == refused || message == hostNotFound || message == unreachable ||
         message == QLatin1String("Connection timed out");
}

bool isValidUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  return !decoder.hasError();
}

cloud::HttpResponse relayTimeoutAnswer() {
  cloud::HttpResponse response;
  response.statusCode = 408;
  response.body = QByteArrayLiteral(R"({"error":"Request timed out"})");
  return response;
}

QString replacementReply(OnConnectionFailure mark) {
  return QString::fromStdString(jsonText(Json{{"errorString", u8(relayBoxFailureText(mark))}}));
}

}  // namespace

QString relayCommandUrl(RegisterCommand command, const std::optional<QString>& deviceType,
                        const std::optional<qint64>& port, const std::optional<QString>& ipAddress,
                        const std::optional<QString>& serialNumber) {
  const RelayOperation& op = relayOperation(command);
  QString url = QStringLiteral("http://") + ipAddress.value_or(QStringLiteral("null")) + u':' +
                (port ? QString::number(*port) : QStringLiteral("null")) + QLatin1String(op.path);
  QStringList query;
  if (op.deviceTypeInQuery) query << relayQueryItem("deviceType", deviceType);
  if (op.serialNumberInQuery) query << relayQueryItem("serialNumber", serialNumber);
  if (!query.isEmpty()) url += u'?' + query.join(u'&');
  return url;
}

QCoro::Task<RegisterReply> sendRelayCommand(RegisterCommand command, std::optional<QString> deviceType,
                                            std::optional<qint64> port, std::optional<QString> ipAddress,
                                            std::optional<QString> serialNumber, Json payload) {
  const RelayOperation& op = relayOperation(command);
  const QString path = QLatin1String(op.path);
  const QUrl url(relayCommandUrl(command, deviceType, port, ipAddress, serialNumber), QUrl::StrictMode);
  const cloud::HttpHeaders headers{{"Content-Type", "application/json; charset=UTF-8"}};
  const bool isGet = QByteArrayView(op.method) == "GET";
  const QByteArray body = isGet ? QByteArray() : jsonBytes(relayBody(op, serialNumber, payload));

  std::exception_ptr failure;
  bool connectionFailed = false;
  std::optional<cloud::HttpResponse> response;
  const bool addressValid = ipAddress && !ipAddress->isEmpty() && port && url.isValid() && !url.host().isEmpty();
  const std::optional<QString> refusal = addressValid ? loopbackRefusal(url.host()) : std::nullopt;
  if (!addressValid || refusal) {
    // Nothing was sent: the same as a box that cannot be reached.
    connectionFailed = true;
    failure = std::make_exception_ptr(
        cloud::ClientException(refusal.value_or(QStringLiteral("Invalid relay box address")), url));
  } else {
    try {
      if (isGet) {
        QCoro::Task<cloud::HttpResponse> request =
            cloud::local_http::get(url, op.deadlineMs, headers, &relayTimeoutAnswer);
        response = co_await std::move(request);
      } else {
        QCoro::Task<cloud::HttpResponse> request =
            cloud::local_http::post(url, body, headers, qint64(op.deadlineMs), &relayTimeoutAnswer);
        response = co_await std::move(request);
      }
    } catch (const cloud::ClientException& e) {
      connectionFailed = isConnectionFailure(e);
      failure = std::current_exception();
    } catch (...) {
      failure = std::current_exception();
    }
  }

  if (failure) {
    if (!connectionFailed) {
      debugLog(u"Could not complete the relay box's " + path + u": " + errorText(failure));
      co_return std::nullopt;
    }
    debugLog(u"Could not reach the relay box for " + path + u": " + errorText(failure));
    switch (op.onConnectionFailure) {
      case OnConnectionFailure::raised:
        std::rethrow_exception(failure);
      case OnConnectionFailure::none:
        co_return std::nullopt;
      default:
        co_return replacementReply(op.onConnectionFailure);
    }
  }
  if (response->statusCode != 200) {
    debugLog(u"The relay box answered " + path + u" with status " + QString::number(response->statusCode));
    co_return std::nullopt;
  }
  // An answer that cannot be read leaves the outcome unknown: no reply, and never "no connection".
  const QByteArray& answer = response->body;
  const bool readable = isValidUtf8(answer) && [&answer] {
    const std::optional<Json> parsed = tryParseJson(std::string_view(answer.constData(), size_t(answer.size())));
    return parsed && parsed->is_object();
  }();
  if (!readable) {
    debugLog(u"Could not read the relay box's answer to " + path + u" (" + QString::number(answer.size()) +
             u" bytes, not a JSON object in UTF-8)");
    co_return std::nullopt;
  }
  co_return QString::fromUtf8(answer);
}

QCoro::Task<RegisterReply> RelayPayloadCommand::operator()(QString deviceType, std::optional<qint64> port,
                                                           std::optional<QString> ipAddress, Json payload) const {
  return sendRelayCommand(command, std::move(deviceType), port, std::move(ipAddress), std::nullopt,
                          std::move(payload));
}
QCoro::Task<RegisterReply> RelayAmountCommand::operator()(QString deviceType, std::optional<qint64> port,
                                                          std::optional<QString> ipAddress, double amount,
                                                          std::optional<QString> serialNumber) const {
  return sendRelayCommand(command, std::move(deviceType), port, std::move(ipAddress), std::move(serialNumber),
                          Json{{"amount", amount}});
}
QCoro::Task<RegisterReply> RelayRegisterQuery::operator()(QString deviceType, std::optional<qint64> port,
                                                          std::optional<QString> ipAddress,
                                                          std::optional<QString> serialNumber) const {
  return sendRelayCommand(command, std::move(deviceType), port, std::move(ipAddress), std::move(serialNumber),
                          Json());
}
QCoro::Task<RegisterReply> RelayBoxQuery::operator()(std::optional<qint64> port, std::optional<QString> ipAddress,
                                                     std::optional<QString> serialNumber) const {
  return sendRelayCommand(command, std::nullopt, port, std::move(ipAddress), std::move(serialNumber), Json());
}
QCoro::Task<RegisterReply> checkKmCodeUSB(QString deviceType, std::optional<qint64> port,
                                          std::optional<QString> ipAddress, QString kmCode,
                                          std::optional<QString> serialNumber) {
  return sendRelayCommand(RegisterCommand::checkKmCode, std::move(deviceType), port, std::move(ipAddress),
                          std::move(serialNumber), Json{{"kmCode", u8(kmCode)}});
}
QCoro::Task<RegisterReply> connectRegistratorAndGetInformationUSB(QString deviceType, std::optional<qint64> port,
                                                                  std::optional<QString> ipAddress) {
  return sendRelayCommand(RegisterCommand::connectRegistratorAndGetInformation, std::move(deviceType), port,
                          std::move(ipAddress), std::nullopt, Json());
}

}  // namespace zelmora::fiscal_registers
