/*
 * Assembles an https address whose path names a language: the account's if supported, else the
 * interface's, else British English. The host is worked out anew on each call of the two-argument
 * form, with the environment variable ahead of the configured host and the built-in one last.
 */
#include "l10n/privacy_policy.h"

#include "l10n/app_locale.h"

namespace zelmora::l10n {

namespace {
QString& configuredHost() {
  static QString host;
  return host;
}
}  // namespace

QString privacyPolicyHost() {
  const QString fromEnv = qEnvironmentVariable("ZELMORA_PRIVACY_POLICY_HOST").trimmed();
  if (!fromEnv.isEmpty()) return fromEnv;
  if (!configuredHost().isEmpty()) return configuredHost();
  return QStringLiteral("privacy.zelmora.app");
}

// A blank host trims to nothing and so brings back the built-in default.
void setPrivacyPolicyHost(const QString& host) { configuredHost() = host.trimmed(); }

QUrl privacyPolicyUri(const std::optional<QString>& accountLanguage, const std::optional<QString>& interfaceLanguageTag) {
  return privacyPolicyUri(accountLanguage, interfaceLanguageTag, privacyPolicyHost());
}

QUrl privacyPolicyUri(const std::optional<QString>& accountLanguage, const std::optional<QString>& interfaceLanguageTag,
                      const QString& host) {
  std::optional<QString> code = AppLocale::supportedLanguage(accountLanguage);
  if (!code) code = AppLocale::supportedLanguage(interfaceLanguageTag);
  const QString chosen = code.value_or(QStringLiteral("en-GB"));
  // English keeps its region in lower case, "en-GB" giving "en-gb"; other codes keep only the part
  // before the first hyphen.
  const QString segment = chosen.startsWith(u"en-") ? chosen.toLower() : chosen.section(u'-', 0, 0);
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(host);
  url.setPath(u'/' + segment + u'/');
  return url;
}

}  // namespace zelmora::l10n
