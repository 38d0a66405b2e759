#include "l10n/localization.h"

#include <unordered_map>

namespace zelmora::l10n {

namespace {

// The scope installed on each host. Every text a screen reads looks its scope up
// through the widget's ancestors: a hash probe each, not a property lookup by name.
std::unordered_map<const QObject*, LocalizationScope*>& scopesByHost() {
  static std::unordered_map<const QObject*, LocalizationScope*> scopes;
  return scopes;
}

QString unsupportedMessage(const Locale& locale) {
  return QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". "
                        "This is most likely a fault of the tool that generated the catalog; please report it "
                        "with a reproducible sample and the generator's configuration.")
      .arg(locale.name());
}

const AppLocalizations& russianLocalizations() {
  static const AppLocalizationsRu russian;
  return russian;
}

}  // namespace

UnsupportedLocaleError::UnsupportedLocaleError(const Locale& locale)
    : std::runtime_error(unsupportedMessage(locale).toStdString()), _locale(locale) {}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const Locale& locale) {
  const QString& language = locale.languageCode;
  if (language == u"en") {
    if (locale.countryCode == u"GB") return std::make_unique<AppLocalizationsEnGb>();
    if (locale.countryCode == u"US") return std::make_unique<AppLocalizationsEnUs>();
  }
  if (language == u"ar") return std::make_unique<AppLocalizationsAr>();
  if (language == u"de") return std::make_unique<AppLocalizationsDe>();
  if (language == u"en") return std::make_unique<AppLocalizationsEn>();
  if (language == u"es") return std::make_unique<AppLocalizationsEs>();
  if (language == u"fr") return std::make_unique<AppLocalizationsFr>();
  if (language == u"kk") return std::make_unique<AppLocalizationsKk>();
  if (language == u"ru") return std::make_unique<AppLocalizationsRu>();
  if (language == u"tr") return std::make_unique<AppLocalizationsTr>();
  throw UnsupportedLocaleError(locale);
}

const AppLocalizationsDelegate& AppLocalizationsDelegate::instance() {
  static const AppLocalizationsDelegate delegate;
  return delegate;
}

bool AppLocalizationsDelegate::isSupported(const Locale& locale) const {
  for (const char16_t* language : {u"ar", u"de", u"en", u"es", u"fr", u"kk", u"ru", u"tr"})
    if (locale.languageCode == QStringView(language)) return true;
  return false;
}

std::shared_ptr<const AppLocalizations> AppLocalizationsDelegate::load(const Locale& locale) const {
  return lookupAppLocalizations(locale);
}

bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate&) const { return false; }

LocalizationScope::LocalizationScope(QObject* host) : QObject(host), _host(host) {
  if (host) scopesByHost()[host] = this;
}

LocalizationScope::~LocalizationScope() {
  // Found by value: while the host itself goes, its pointer here is already cleared. The hosts are few.
  std::erase_if(scopesByHost(), [this](const auto& entry) { return entry.second == this; });
}

void LocalizationScope::setLocale(const Locale& locale) {
  if (_localizations && locale == _locale) return;
  const auto& delegate = AppLocalizationsDelegate::instance();
  if (!delegate.isSupported(locale)) throw UnsupportedLocaleError(locale);
  // Whoever read the old catalog may keep its reference: it stays alive.
  if (_localizations) _retired.push_back(std::move(_localizations));
  _localizations = delegate.load(locale);
  _locale = locale;
  Q_EMIT localizationsChanged();
}

namespace {
QPointer<LocalizationScope>& appScopeSlot() {
  static QPointer<LocalizationScope> scope;
  return scope;
}
}  // namespace

LocalizationScope* LocalizationScope::appScope() { return appScopeSlot(); }
void LocalizationScope::setAppScope(LocalizationScope* scope) { appScopeSlot() = scope; }

LocalizationScope* LocalizationScope::of(const QObject* context) {
  const auto& scopes = scopesByHost();
  for (const QObject* o = context; o; o = o->parent()) {
    const auto it = scopes.find(o);
    // A scope moved away from a host that went does not answer for a new object at its address.
    if (it != scopes.end() && it->second->_host == o) return it->second;
  }
  return appScopeSlot();
}

const AppLocalizations& l10n(const QObject* context) {
  if (const LocalizationScope* scope = LocalizationScope::of(context))
    if (const auto& loaded = scope->localizations()) return *loaded;
  return russianLocalizations();
}

}  // namespace zelmora::l10n
