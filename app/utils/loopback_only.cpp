#include "utils/loopback_only.h"

#include "utils/debug_log.h"

#include <QHostAddress>

namespace zelmora {

QString localIpSetting() { return qEnvironmentVariable(localIpSettingName).trimmed(); }

bool keepsToLoopback(const QString& setting) {
  QHostAddress address;
  return address.setAddress(setting) && address.protocol() == QAbstractSocket::IPv4Protocol && address.isLoopback();
}

bool keepsToLoopback() { return keepsToLoopback(localIpSetting()); }

std::optional<QString> loopbackRefusal(const QString& host, const QString& setting) {
  if (!keepsToLoopback(setting)) return std::nullopt;
  QHostAddress address;
  if (address.setAddress(host) && address.isLoopback()) return std::nullopt;
  return QStringLiteral("Refused to connect to ") + host + QStringLiteral(": ") +
         QLatin1String(localIpSettingName) + u'=' + setting + QStringLiteral(" keeps connections on loopback");
}

std::optional<QString> loopbackRefusal(const QString& host) { return loopbackRefusal(host, localIpSetting()); }

LoopbackOnlyError::LoopbackOnlyError(const QString& message)
    : std::runtime_error(message.toStdString()), _message(message) {}

void requireLoopbackAllowed(const QString& host) {
  const auto refusal = loopbackRefusal(host);
  if (!refusal) return;
  debugLog(*refusal);
  throw LoopbackOnlyError(*refusal);
}

}  // namespace zelmora
