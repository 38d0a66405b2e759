// The search for the relay box on the terminal's own /24.

#include "services/references/devices_repository.h"

#include "services/cloud/local_http.h"
#include "services/discovery/network_analyzer.h"
#include "services/fiscal_registers/relay_box_commands.h"
#include "utils/debug_log.h"
#include "utils/loopback_only.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::references {

QCoro::Task<std::optional<QString>> DevicesRepository::scanForTrellionIpAddress(
    std::shared_ptr<discovery::TcpConnector> connector) {
  QCoro::Task<std::optional<QString>> ask = discovery::NetworkAnalyzer::getLocalIp();
  const std::optional<QString> localIp = co_await ask;
  if (!localIp) co_return std::nullopt;
  const qsizetype dot = localIp->lastIndexOf(u'.');
  if (dot < 0) {
    debugLog(QStringLiteral("Could not search for the relay box: the local address is not dotted"));
    co_return std::nullopt;
  }
  discovery::NetworkAddressStream stream =
      discovery::NetworkAnalyzer::discover(localIp->left(dot), relayBoxDiscoveryPort, std::move(connector));
  QStringList found;
  for (;;) {
    QCoro::Task<std::optional<discovery::NetworkAddress>> next = stream.next();
    const std::optional<discovery::NetworkAddress> address = co_await next;
    if (!address) break;
    if (address->exists) found.push_back(address->ip);
  }
  // Any host may have taken port 5001; the first one found is not always the relay box.
  for (const QString& ip : found) {
    QCoro::Task<bool> ping = answersPong(ip);
    const bool pong = co_await ping;
    if (pong) co_return ip;
  }
  co_return std::nullopt;
}

QCoro::Task<bool> DevicesRepository::answersPong(QString ip) {
  if (const auto refusal = loopbackRefusal(ip)) {
    debugLog(*refusal);
    co_return false;
  }
  const QUrl url = cloud::local_http::deviceUrl(ip, relayBoxDiscoveryPort, QStringLiteral("/ping"));
  const cloud::HttpHeaders headers = cloud::local_http::jsonHeaders();
  try {
    QCoro::Task<cloud::HttpResponse> get = cloud::local_http::get(url, relayBoxPingDeadlineMs, headers);
    const cloud::HttpResponse answer = co_await get;
    if (answer.statusCode != 200) co_return false;
    const std::optional<Json> body =
        tryParseJson(std::string_view(answer.body.constData(), size_t(answer.body.size())));
    if (!body || !body->is_object()) co_return false;
    const auto result = body->find("result");
    co_return result != body->end() && result->is_string() && result->get<std::string>() == "pong";
  } catch (const std::exception&) {
    co_return false;  // refused, unreachable or past the deadline
  }
}

QCoro::Task<std::optional<QString>> DevicesRepository::connectRegistratorAndGetInformationUSB(
    QString deviceType, std::optional<qint64> port, std::optional<QString> ipAddress) {
  QCoro::Task<fiscal_registers::RegisterReply> ask = fiscal_registers::sendRelayCommand(
      fiscal_registers::RegisterCommand::connectRegistratorAndGetInformation, std::move(deviceType), port,
      std::move(ipAddress), std::nullopt, Json());
  fiscal_registers::RegisterReply reply = co_await ask;
  co_return reply;
}

}  // namespace zelmora::references
