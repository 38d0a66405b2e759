/*
 * Tests the same condition as l10n(), a scope with a loaded catalog, so formats and texts fall
 * back to Russian together.
 */
#include "l10n/formatting_locale.h"

#include "l10n/localization.h"

namespace zelmora::l10n {

QLocale formattingLocale(const QObject* context) {
  const LocalizationScope* scope = LocalizationScope::of(context);
  if (scope && scope->localizations()) return scope->locale().toQLocale();
  return QLocale(QLocale::Russian, QLocale::Russia);
}

}  // namespace zelmora::l10n
