/*
 * Holds the installed version text and compares versions as numbers, group by group, so "17.10.0"
 * ranks above "17.7.2", which a text comparison would reverse. Both texts pass through the same
 * strict parser, and one that fails it means no new version rather than an error.
 */
#include "utils/app_version.h"

#include <QRegularExpression>
#include <QStringList>

namespace zelmora {

QString terminalVersion() { return QStringLiteral("17.7.2"); }

std::optional<TerminalVersion> parseTerminalVersion(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString trimmed = text->trimmed();
  if (trimmed.size() > 32) return std::nullopt;
  static const QRegularExpression shape(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+$"));
  // A match guarantees exactly three groups, which the loop below relies on when it indexes them.
  if (!shape.match(trimmed).hasMatch()) return std::nullopt;
  const QStringList groups = trimmed.split(QLatin1Char('.'));
  TerminalVersion value{};
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    // toLongLong refuses what does not fit in 64 bits.
    const qlonglong n = groups[i].toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    value[std::size_t(i)] = n;
  }
  return value;
}

bool hasNewTerminalVersion(const std::optional<QString>& latest, const QString& installed) {
  const auto l = parseTerminalVersion(latest);
  const auto i = parseTerminalVersion(installed);
  if (!l || !i) return false;
  for (std::size_t k = 0; k < 3; ++k) {
    // The first differing group decides: 18.0.0 against 17.7.2 is settled by 18 > 17.
    if ((*l)[k] != (*i)[k]) return (*l)[k] > (*i)[k];
  }
  return false;
}

bool hasNewTerminalVersion(const std::optional<QString>& latest) {
  return hasNewTerminalVersion(latest, terminalVersion());
}

}  // namespace zelmora
