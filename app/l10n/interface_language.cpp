/*
 * Checks the language on reading only: writing wraps the code unchanged, so an unsupported one
 * would count as no choice when read back.
 */
#include "l10n/interface_language.h"

#include <nlohmann/json.hpp>

#include "l10n/app_locale.h"

namespace zelmora::l10n {

std::optional<QString> interfaceLanguageFromStoredValue(const Json& stored) {
  if (!stored.is_string()) return std::nullopt;
  return AppLocale::supportedLanguage(QString::fromStdString(stored.get<std::string>()));
}

Json interfaceLanguageStoredValue(const QString& code) { return Json(code.toStdString()); }

}  // namespace zelmora::l10n
