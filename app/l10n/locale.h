#pragma once
// A locale as the interface sees it: a language code with an optional script
// and country. Unlike QLocale it can have no country ("ru").

#include <QString>

class QLocale;

namespace zelmora::l10n {

struct Locale {
  QString languageCode;
  QString scriptCode;   // empty when none
  QString countryCode;  // empty when none

  Locale() = default;
  Locale(QString language, QString country = {}, QString script = {})
      : languageCode(std::move(language)), scriptCode(std::move(script)), countryCode(std::move(country)) {}

  // Subtags joined by "-": "en-GB", "ru", "zh-Hans-CN".
  QString languageTag() const;
  // Subtags joined by "_": "pt_BR".
  QString name() const;
  // For Qt's own formatting; a locale without a country takes Qt's default one.
  QLocale toQLocale() const;
  static Locale fromQLocale(const QLocale& locale);

  friend bool operator==(const Locale&, const Locale&) = default;
};

}  // namespace zelmora::l10n
