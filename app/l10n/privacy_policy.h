#pragma once
// The address of the privacy policy in the right language.

#include <QString>
#include <QUrl>

#include <optional>

namespace zelmora::l10n {

// The policy site's host: ZELMORA_PRIVACY_POLICY_HOST when set, else the
// value given to setPrivacyPolicyHost, else the built-in default.
QString privacyPolicyHost();
void setPrivacyPolicyHost(const QString& host);

// https://<host>/<segment>/: the account's language wins over the interface
// language; English keeps its variant ("en-us", "en-gb"), the others their
// language ("ru", "kk", ...); English (UK) when neither is known.
QUrl privacyPolicyUri(const std::optional<QString>& accountLanguage, const std::optional<QString>& interfaceLanguageTag);
QUrl privacyPolicyUri(const std::optional<QString>& accountLanguage, const std::optional<QString>& interfaceLanguageTag,
                      const QString& host);

}  // namespace zelmora::l10n
