#pragma once
// The text catalog of one interface language. Every screen reads its texts
// through `l10n` (localization.h); every key answers in every language, and a
// text a language lacks is answered in Russian, the source of every text.
//
// The accessors are generated from app/l10n/data (one per key, named by the
// key); the texts themselves are constant tables, so a plain key returns its
// text without copying it, and only parameterised keys build a text.

#include <QString>
#include <QStringList>
#include <QStringView>

#include "l10n/l10n_arg.h"

namespace zelmora::l10n {

namespace detail {
struct LanguageTable;
}

class AppLocalizations {
 public:
  virtual ~AppLocalizations() = default;
  AppLocalizations(const AppLocalizations&) = delete;
  AppLocalizations& operator=(const AppLocalizations&) = delete;

  // "ar", "de", "en", "en_GB", "en_US", "es", "fr", "kk", "ru" or "tr"; the plural
  // entries follow the rules of its language.
  const QString& localeName() const { return _localeName; }

  // Access by key name, for code that holds keys as data (message tables, tests).
  // Plain keys ignore `args`; a parameterised key takes its arguments in order
  // (missing ones count as empty); a plural key takes its count from args[0].
  // An unknown key gives a null QString.
  QString textForKey(QStringView key, const QStringList& args = {}) const;
  // Whether the catalog's own language (not the Russian fallback) holds the key.
  bool hasOwnText(QStringView key) const;

  static int keyCount();
  static QString keyName(int index);
  static int keyIndex(QStringView key);  // -1 when unknown

#include "l10n/generated/app_localizations_members.inc"

 protected:
  // `primary` is searched first, then `secondary` (may be null), then Russian.
  AppLocalizations(QString localeName, const detail::LanguageTable* primary,
                   const detail::LanguageTable* secondary = nullptr);

 private:
  QString _text(int key) const;
  QString _format(int key, const L10nArg* const* args, int count) const;
  QString _plural(int pluralKey, double count) const;
  QString _plural(int pluralKey, qint64 count) const;
  QString _pluralText(int pluralKey, double count, const QString& countText) const;

  QString _localeName;
  const detail::LanguageTable* _chain[3];
  int _chainSize = 0;
};

// The languages with one table of their own; English has its variants below.
enum class CatalogLanguage { ar, de, es, fr, kk, ru, tr };

namespace detail {
const LanguageTable* languageTable(CatalogLanguage language);
QString languageCode(CatalogLanguage language);  // "ar", "de", …
}  // namespace detail

// A catalog searching its language's table, then Russian.
template <CatalogLanguage Language>
class SingleLanguageLocalizations : public AppLocalizations {
 public:
  explicit SingleLanguageLocalizations(QString localeName = detail::languageCode(Language))
      : AppLocalizations(std::move(localeName), detail::languageTable(Language)) {}
};

using AppLocalizationsAr = SingleLanguageLocalizations<CatalogLanguage::ar>;
using AppLocalizationsDe = SingleLanguageLocalizations<CatalogLanguage::de>;
using AppLocalizationsEs = SingleLanguageLocalizations<CatalogLanguage::es>;
using AppLocalizationsFr = SingleLanguageLocalizations<CatalogLanguage::fr>;
using AppLocalizationsKk = SingleLanguageLocalizations<CatalogLanguage::kk>;
using AppLocalizationsRu = SingleLanguageLocalizations<CatalogLanguage::ru>;
using AppLocalizationsTr = SingleLanguageLocalizations<CatalogLanguage::tr>;

// English with British word forms.
class AppLocalizationsEn : public AppLocalizations {
 public:
  explicit AppLocalizationsEn(QString localeName = QStringLiteral("en"));

 protected:
  AppLocalizationsEn(QString localeName, const detail::LanguageTable* overrides);
};
class AppLocalizationsEnGb : public AppLocalizationsEn {
 public:
  AppLocalizationsEnGb();
};
// English with the American spellings of a few keys.
class AppLocalizationsEnUs : public AppLocalizationsEn {
 public:
  AppLocalizationsEnUs();
};

}  // namespace zelmora::l10n
