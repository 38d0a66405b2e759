/*
 * Turns one register command into a single HTTP exchange with a relay box, and the box's answer
 * into a reply text. The command's entry in the operation table decides the path, query items,
 * body shape, method, deadline and what a failed connection yields. sendRelayCommand builds the
 * URL and body from that entry, checks the address, sends, then sorts the outcome. A broken link,
 * a status other than 200 or an unreadable body gives no reply; a request that never went out
 * gives a failure text, no reply or an exception.
 */
#include "services/fiscal_registers/relay_box_commands.h"

#include "services/cloud/http_types.h"
#include "services/cloud/local_http_once.h"
#include "utils/debug_log.h"
#include "utils/loopback_only.h"

#include <QStringDecoder>
#include <QUrl>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>


namespace zelmora::fiscal_registers {

namespace {

QString relayQueryItem(const char* name, const std::optional<QString>& value) {
  QString item = QString::fromLatin1(name);
  if (!value || value->isEmpty()) return item;
  // A query component: blanks as "+", everything outside the unreserved set escaped.
  QByteArray encoded = QUrl::toPercentEncoding(*value);
  // A plus sign in the value is already %2B at this point, so it stays distinct from a blank: "A
  // B+C" becomes "A+B%2BC".
  encoded.replace("%20", "+");
  return item + u'=' + QString::fromLatin1(encoded);
}

Json relayBody(const RelayOperation& op, const std::optional<QString>& serialNumber, const Json& payload) {
  // A key the payload lacks, or a payload that is no object, goes out as JSON null instead of
  // failing the command.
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

bool isValidUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  // decode() is lazy: the conversion to QString does the work, so hasError() tells something only
  // after it. Stateless makes a sequence cut off at the end an error as well.
  const QString text = decoder.decode(bytes);
  return !decoder.hasError();
}

// Shaped like a register's own error, so callers that look for `errorString` need no separate path
// for an unreachable box.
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
  using cloud::local_http::OnceHttpResult;
  const RelayOperation& op = relayOperation(command);
  const QString path = QLatin1String(op.path);
  const QUrl url(relayCommandUrl(command, deviceType, port, ipAddress, serialNumber), QUrl::StrictMode);
  const QByteArray method(op.method);
  const QByteArray body = method == "GET" ? QByteArray() : jsonBytes(relayBody(op, serialNumber, payload));

  // The optionals are tested themselves because relayCommandUrl writes "null" for a missing one,
  // and that would pass as a host name. QUrl takes no port above 65535 and reports -1 for none, so
  // the quint16 cast below loses nothing.
  const bool addressValid = ipAddress && !ipAddress->isEmpty() && port && url.isValid() && !url.host().isEmpty() &&
                            url.port() > 0;
  const std::optional<QString> refusal = addressValid ? loopbackRefusal(url.host()) : std::nullopt;
  // Stays default-constructed when the request is held back; the refused branch below counts on
  // that default kind to cover a bad or forbidden address.
  OnceHttpResult result;
  if (addressValid && !refusal) {
    QString target = url.path(QUrl::FullyEncoded);
    if (url.hasQuery()) target += u'?' + url.query(QUrl::FullyEncoded);
    QCoro::Task<OnceHttpResult> exchange =
        cloud::local_http::sendOnce(method, url.host(), quint16(url.port()), target, body,
                                    QByteArrayLiteral("application/json; charset=UTF-8"), op.deadlineMs);
    result = co_await std::move(exchange);
  }

  if (result.kind == OnceHttpResult::Kind::broken) {
    // The box may have the request: the register may have printed.
    debugLog(u"Could not complete the relay box's " + path + u": the link ended without a whole answer");
    co_return std::nullopt;
  }
  if (result.kind == OnceHttpResult::Kind::refused) {
    // Nothing was sent: no address, one beyond loopback, or no connection.
    const QString why = refusal.value_or(addressValid ? QStringLiteral("Connection failed")
                                                      : QStringLiteral("Invalid relay box address"));
    debugLog(u"Could not reach the relay box for " + path + u": " + why);
    // Marks other than these two share the default case, so a new mark needs its text in
    // relayBoxFailureText.
    switch (op.onConnectionFailure) {
      case OnConnectionFailure::raised:
        throw cloud::ClientException(why, url);
      case OnConnectionFailure::none:
        co_return std::nullopt;
      default:
        co_return replacementReply(op.onConnectionFailure);
    }
  }
  if (result.statusCode != 200) {
    debugLog(u"The relay box answered " + path + u" with status " + QString::number(result.statusCode));
    co_return std::nullopt;
  }
  // An answer that cannot be read leaves the outcome unknown: no reply, and never "no connection".
  const QByteArray& answer = result.body;
  // The bytes are checked before parsing because fromUtf8 below would silently put replacement
  // characters for bad ones. The parsed value is only a test; the caller gets the box's text
  // unchanged.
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

}  // namespace zelmora::fiscal_registers
