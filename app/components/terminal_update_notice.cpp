/*
 * Builds two widgets that announce a newer version. The card wraps a status card with fixed icons
 * and shows whatever version it is given, next to the installed one. The strip makes the
 * comparison itself and holds a warning only when hasNewTerminalVersion agrees.
 */
#include "components/terminal_update_notice.h"

#include "components/settings_status_card.h"
#include "components/warning_strip.h"
#include "l10n/localization.h"
#include "utils/app_version.h"

#include <QVBoxLayout>

namespace zelmora::ui {

TerminalUpdateCard::TerminalUpdateCard(const QString& latestVersion, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("terminalUpdateCard"));
  const auto& t = l10n::l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  _card = new SettingsStatusCard(t.terminal208e9d599c(),                          // "Доступно обновление!"
                                 t.terminal450a87cddd(latestVersion.trimmed()),  // "Версия {0}"
                                 t.terminal43e95b9b8b(terminalVersion()),        // "Установлена версия {0}"
                                 std::nullopt, SettingsGlyph::DownloadCircle, SettingsGlyph::ArrowUpRight,
                                 ColorSwatch::orange());
  column->addWidget(_card);
}

TerminalUpdateStrip::TerminalUpdateStrip(const std::optional<QString>& latestVersion, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("terminalUpdateStrip"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Returning here leaves _strip at its null default. Zero height with a Fixed vertical policy
  // keeps a parent layout from giving the empty widget any room.
  if (!hasNewTerminalVersion(latestVersion)) {
    setFixedHeight(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return;
  }
  // "Доступна новая версия: {0}!"
  _strip = new WarningStrip(l10n::l10n(this).terminal82393fcb13(latestVersion->trimmed()));
  column->addWidget(_strip);
}

}  // namespace zelmora::ui
