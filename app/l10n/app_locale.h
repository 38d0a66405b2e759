#pragma once
// The selectable interface languages and the mapping of any language tag
// (stored, from the device, from the account) onto one of them.

#include <QList>
#include <QString>

#include <optional>

#include "l10n/locale.h"

namespace zelmora::l10n {

struct AppLanguage {
  QString code;  // as stored and compared: "en-US", "ru", "kk-KZ", ...
  Locale locale;
  QString flag;
  QString nativeName;
};

class AppLocale {
 public:
  // The nine languages, in the order of the picker and of the supported locales.
  static const QList<AppLanguage>& languages();

  // The `code` of the language a tag stands for: blanks around it, case and "_"
  // do not matter; any English tag but en-US is British English; other tags
  // match by their language subtag. Nothing for anything else.
  static std::optional<QString> supportedLanguage(const std::optional<QString>& tag);
  static std::optional<Locale> fromLanguageCode(const std::optional<QString>& tag);
  static QList<Locale> supportedLocales();
  // The language of a locale, English (UK) when it has none of ours.
  static const AppLanguage& languageForLocale(const Locale& locale);
  // The first preferred locale that maps to a language, else en_GB.
  static Locale resolve(const std::optional<QList<Locale>>& preferred, const QList<Locale>& supported = {});

  // The device's preferred locales, most preferred first (from the system's UI
  // languages), and the locale the app runs in for a chosen code: the chosen
  // language's, else the one `resolve` picks from the device's.
  static QList<Locale> devicePreferredLocales();
  static Locale appLocaleFor(const std::optional<QString>& chosenCode);
  // "en-US", "zh_Hans_CN", "es-419" -> its subtags; other subtags are dropped.
  static Locale localeFromTag(const QString& tag);
};

}  // namespace zelmora::l10n
