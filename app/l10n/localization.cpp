#include "l10n/localization.h"

#include <QVariant>

namespace zelmora::l10n {

namespace {

constexpr const char* kScopeProperty = "_zelmoraLocalizationScope";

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
  if (host) host->setProperty(kScopeProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

LocalizationScope::~LocalizationScope() {
  if (_host && _host->property(kScopeProperty).value<QObject*>() == this) _host->setProperty(kScopeProperty, {});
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
  for (const QObject* o = context; o; o = o->parent()) {
    const QVariant v = o->property(kScopeProperty);
    if (v.isValid())
      if (auto* scope = qobject_cast<LocalizationScope*>(v.value<QObject*>())) return scope;
  }
  return appScopeSlot();
}

const AppLocalizations& l10n(const QObject* context) {
  if (const LocalizationScope* scope = LocalizationScope::of(context))
    if (const auto& loaded = scope->localizations()) return *loaded;
  return russianLocalizations();
}

}  // namespace zelmora::l10n
