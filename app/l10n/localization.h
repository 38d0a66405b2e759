#pragma once
// Choosing the catalog for a locale, and the accessor through which every
// screen reads its texts.

#include <QObject>
#include <QPointer>

#include <memory>
#include <stdexcept>
#include <vector>

#include "l10n/app_localizations.h"
#include "l10n/locale.h"

namespace zelmora::l10n {

// A locale whose language has no catalog. The interface only offers languages
// that have one, so this marks a fault of the build.
class UnsupportedLocaleError : public std::runtime_error {
 public:
  explicit UnsupportedLocaleError(const Locale& locale);
  const Locale& locale() const { return _locale; }

 private:
  Locale _locale;
};

// A new catalog for the locale: en_GB and en_US get their English variants,
// any other English locale plain English, the other seven languages their own
// catalog whatever the country; any other language throws.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const Locale& locale);

// How the localization scope obtains catalogs.
class AppLocalizationsDelegate {
 public:
  static const AppLocalizationsDelegate& instance();
  bool isSupported(const Locale& locale) const;
  // Complete on return: the catalog can be used at once.
  std::shared_ptr<const AppLocalizations> load(const Locale& locale) const;
  bool shouldReload(const AppLocalizationsDelegate& old) const;
};

// Holds the catalog of the app's locale for every object under its host (the
// root window and whatever lies beneath it). Changing the locale loads another
// catalog; setting the same locale keeps the loaded one.
class LocalizationScope : public QObject {
  Q_OBJECT
 public:
  explicit LocalizationScope(QObject* host);
  ~LocalizationScope() override;

  void setLocale(const Locale& locale);
  const Locale& locale() const { return _locale; }
  // Null until a locale is set.
  std::shared_ptr<const AppLocalizations> localizations() const { return _localizations; }

  // The scope of `context`: the nearest one installed on it or an ancestor,
  // else the app's scope (screens read their texts before they are placed).
  static LocalizationScope* of(const QObject* context);
  // The scope of the root view; none until the frame exists.
  static LocalizationScope* appScope();
  static void setAppScope(LocalizationScope* scope);

 Q_SIGNALS:
  void localizationsChanged();

 private:
  QPointer<QObject> _host;
  Locale _locale;
  std::shared_ptr<const AppLocalizations> _localizations;
  std::vector<std::shared_ptr<const AppLocalizations>> _retired;
};

// The catalog for a screen: the one loaded in its scope, else the Russian
// catalog (made on first use and kept). Never fails.
const AppLocalizations& l10n(const QObject* context = nullptr);

struct TerminalLocalization {
  static const AppLocalizations& l10n(const QObject* context = nullptr) { return zelmora::l10n::l10n(context); }
};

}  // namespace zelmora::l10n
