/*
 * Both text forms come from one joining helper and differ only in the separator; the conversion to
 * QLocale goes through the hyphenated form.
 */
#include "l10n/locale.h"

#include <QLocale>

namespace zelmora::l10n {

namespace {
QString joined(const Locale& l, QChar sep) {
  QString out = l.languageCode;
  // An empty subtag drops its separator too, so "zh" with country "CN" gives "zh-CN".
  if (!l.scriptCode.isEmpty()) out += sep + l.scriptCode;
  if (!l.countryCode.isEmpty()) out += sep + l.countryCode;
  return out;
}
}  // namespace

QString Locale::languageTag() const { return joined(*this, u'-'); }

QString Locale::name() const { return joined(*this, u'_'); }

QLocale Locale::toQLocale() const { return QLocale(languageTag()); }

Locale Locale::fromQLocale(const QLocale& locale) {
  Locale l;
  l.languageCode = QLocale::languageToCode(locale.language());
  // The country stays empty when QLocale names no particular territory.
  if (locale.territory() != QLocale::AnyTerritory) l.countryCode = QLocale::territoryToCode(locale.territory());
  return l;
}

}  // namespace zelmora::l10n
