/*
 * Maps language tags onto a fixed table of languages and picks the locale the app runs in.
 * supportedLanguage reduces a tag to one of the table's codes, and byCode turns that code into the
 * row whose locale is handed out. appLocaleFor tries the chosen code first, then gives resolve the
 * device's tags as parsed by localeFromTag. A match returns the row's own locale, so a device set
 * to fr-CA runs as fr-FR.
 */
#include "l10n/app_locale.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace zelmora::l10n {

namespace {
// A missing code gives null, so the result of supportedLanguage can be passed straight in. The
// pointer leads into the static table and stays valid.
const AppLanguage* byCode(const std::optional<QString>& code) {
  if (!code) return nullptr;
  for (const AppLanguage& l : AppLocale::languages())
    if (l.code == *code) return &l;
  return nullptr;
}
}  // namespace

const QList<AppLanguage>& AppLocale::languages() {
  // languageForLocale takes its fallback by position, so the British row must stay at index 1.
  static const QList<AppLanguage> list = {
      {QStringLiteral("en-US"), Locale(QStringLiteral("en"), QStringLiteral("US")), QStringLiteral("🇺🇸"), QStringLiteral("English (US)")},
      {QStringLiteral("en-GB"), Locale(QStringLiteral("en"), QStringLiteral("GB")), QStringLiteral("🇬🇧"), QStringLiteral("English (UK)")},
      {QStringLiteral("es-ES"), Locale(QStringLiteral("es"), QStringLiteral("ES")), QStringLiteral("🇪🇸"), QStringLiteral("Español")},
      {QStringLiteral("ar-AE"), Locale(QStringLiteral("ar"), QStringLiteral("AE")), QStringLiteral("🇦🇪"), QStringLiteral("العربية")},
      {QStringLiteral("fr-FR"), Locale(QStringLiteral("fr"), QStringLiteral("FR")), QStringLiteral("🇫🇷"), QStringLiteral("Français")},
      {QStringLiteral("ru"), Locale(QStringLiteral("ru")), QStringLiteral("🇷🇺"), QStringLiteral("Русский")},
      {QStringLiteral("de-DE"), Locale(QStringLiteral("de"), QStringLiteral("DE")), QStringLiteral("🇩🇪"), QStringLiteral("Deutsch")},
      {QStringLiteral("tr-TR"), Locale(QStringLiteral("tr"), QStringLiteral("TR")), QStringLiteral("🇹🇷"), QStringLiteral("Türkçe")},
      {QStringLiteral("kk-KZ"), Locale(QStringLiteral("kk"), QStringLiteral("KZ")), QStringLiteral("🇰🇿"), QStringLiteral("Қазақша")},
  };
  return list;
}

std::optional<QString> AppLocale::supportedLanguage(const std::optional<QString>& tag) {
  if (!tag) return std::nullopt;
  const QString t = tag->trimmed().toLower().replace(u'_', u'-');
  // American English is tested before the general English rule, which would also match "en-us".
  // Both come before the loop, where the first "en" row would win: "en_AU" becomes "en-au" and
  // gives "en-GB".
  if (t == u"en-us" || t.startsWith(u"en-us-")) return QStringLiteral("en-US");
  if (t == u"en" || t.startsWith(u"en-")) return QStringLiteral("en-GB");
  for (const AppLanguage& l : languages()) {
    const QString& code = l.locale.languageCode;
    // The hyphen test keeps longer codes apart: "es-419" matches "es", but "est" does not.
    if (t == code || (t.startsWith(code) && t.size() > code.size() && t[code.size()] == u'-')) return l.code;
  }
  return std::nullopt;
}

std::optional<Locale> AppLocale::fromLanguageCode(const std::optional<QString>& tag) {
  if (const AppLanguage* l = byCode(supportedLanguage(tag))) return l->locale;
  return std::nullopt;
}

QList<Locale> AppLocale::supportedLocales() {
  QList<Locale> out;
  for (const AppLanguage& l : languages()) out.append(l.locale);
  return out;
}

const AppLanguage& AppLocale::languageForLocale(const Locale& locale) {
  if (const AppLanguage* l = byCode(supportedLanguage(locale.languageTag()))) return *l;
  return languages()[1];
}

// The order of `preferred` decides, not the table's: ja, fr-CA, de gives the French row. The
// second argument is ignored, and a missing or empty list ends in en_GB.
Locale AppLocale::resolve(const std::optional<QList<Locale>>& preferred, const QList<Locale>&) {
  if (preferred)
    for (const Locale& p : *preferred)
      if (const AppLanguage* l = byCode(supportedLanguage(p.languageTag()))) return l->locale;
  return Locale(QStringLiteral("en"), QStringLiteral("GB"));
}

QList<Locale> AppLocale::devicePreferredLocales() {
  QList<Locale> out;
  for (const QString& tag : QLocale::system().uiLanguages()) out.append(localeFromTag(tag));
  return out;
}

Locale AppLocale::appLocaleFor(const std::optional<QString>& chosenCode) {
  if (const auto chosen = fromLanguageCode(chosenCode)) return *chosen;
  return resolve(devicePreferredLocales());
}

Locale AppLocale::localeFromTag(const QString& tag) {
  const QStringList parts = tag.trimmed().split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
  Locale l;
  if (parts.isEmpty()) return l;
  l.languageCode = parts[0].toLower();
  // A script counts only right after the language, and the first subtag that fits no free slot
  // ends the parse: "en-US-POSIX" stops after US.
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QString& p = parts[i];
    if (i == 1 && p.size() == 4 && l.scriptCode.isEmpty())
      l.scriptCode = p.left(1).toUpper() + p.mid(1).toLower();
    else if (l.countryCode.isEmpty() && (p.size() == 2 || (p.size() == 3 && p[0].isDigit())))
      l.countryCode = p.toUpper();
    else
      break;
  }
  return l;
}

}  // namespace zelmora::l10n
