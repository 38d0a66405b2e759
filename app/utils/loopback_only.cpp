/*
 * Decides whether a dial or a sweep has to stay on loopback, from two environment variables read
 * afresh on each call. The refusal functions answer with the reason as text, or nullopt to let the
 * caller go on; the require functions log that text and throw it. Hosts are parsed as address
 * literals, so while a restriction holds even "localhost" is refused.
 */
#include "utils/loopback_only.h"

#include "utils/debug_log.h"

#include <QHostAddress>

namespace zelmora {

QString localIpSetting() { return qEnvironmentVariable(localIpSettingName).trimmed(); }

bool keepsToLoopback(const QString& setting) {
  QHostAddress address;
  // An empty or unparsable setting imposes nothing. Nor does "::1", since the setting must be
  // IPv4, though "::1" passes as a host to dial.
  return address.setAddress(setting) && address.protocol() == QAbstractSocket::IPv4Protocol && address.isLoopback();
}

bool loopbackOnlySet() { return qEnvironmentVariable(loopbackOnlySettingName).trimmed() == u"1"; }

bool keepsToLoopback() { return keepsToLoopback(localIpSetting()) || loopbackOnlySet(); }

namespace {
bool isLoopbackLiteral(const QString& host) {
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}
}  // namespace

std::optional<QString> loopbackRefusal(const QString& host, const QString& setting) {
  if (!keepsToLoopback(setting)) return std::nullopt;
  QHostAddress address;
  if (address.setAddress(host) && address.isLoopback()) return std::nullopt;
  return QStringLiteral("Refused to connect to ") + host + QStringLiteral(": ") +
         QLatin1String(localIpSettingName) + u'=' + setting + QStringLiteral(" keeps connections on loopback");
}

std::optional<QString> loopbackRefusal(const QString& host) {
  const QString setting = localIpSetting();
  // Tested first, so the message names the local address setting when both settings apply.
  if (keepsToLoopback(setting)) return loopbackRefusal(host, setting);
  if (!loopbackOnlySet() || isLoopbackLiteral(host)) return std::nullopt;
  return QStringLiteral("Refused to connect to ") + host + QStringLiteral(": ") +
         QLatin1String(loopbackOnlySettingName) + QStringLiteral("=1 keeps connections on loopback");
}

std::optional<QString> sweepRefusal(const QString& subnet) {
  if (!keepsToLoopback()) return std::nullopt;
  const QStringList octets = subnet.split(u'.');
  QHostAddress first;
  const bool loopbackPrefix = octets.size() == 3 && first.setAddress(subnet + QStringLiteral(".1")) &&
                              first.protocol() == QAbstractSocket::IPv4Protocol && first.isLoopback();
  if (loopbackPrefix) return std::nullopt;
  const QString why = keepsToLoopback(localIpSetting())
                          ? QString(QLatin1String(localIpSettingName) + u'=' + localIpSetting())
                          : QString(QLatin1String(loopbackOnlySettingName) + QStringLiteral("=1"));
  return QStringLiteral("Refused to sweep ") + subnet + QStringLiteral(".0/24: ") + why +
         QStringLiteral(" keeps sweeps inside 127.0.0.0/8");
}

// Keeps the QString beside the UTF-8 what() text, so message() needs no conversion back.
LoopbackOnlyError::LoopbackOnlyError(const QString& message)
    : std::runtime_error(message.toStdString()), _message(message) {}

void requireLoopbackAllowed(const QString& host) {
  const auto refusal = loopbackRefusal(host);
  if (!refusal) return;
  debugLog(*refusal);
  throw LoopbackOnlyError(*refusal);
}

void requireSweepAllowed(const QString& subnet) {
  const auto refusal = sweepRefusal(subnet);
  if (!refusal) return;
  debugLog(*refusal);
  throw LoopbackOnlyError(*refusal);
}

}  // namespace zelmora
