#pragma once
// The stored choice of interface language: the key "interfaceLanguage" of the
// box "cloudInformationBox" holds a language code of AppLocale::languages().
// The app state reads and writes the box; these turn the stored value into the
// chosen code and back.

#include <QString>

#include <optional>

#include "utils/json.h"

namespace zelmora::l10n {

inline constexpr const char* kInterfaceLanguageBox = "cloudInformationBox";
inline constexpr const char* kInterfaceLanguageKey = "interfaceLanguage";

// The chosen code for a stored value: anything but a text counts as nothing,
// and a text is normalised (nothing when it names none of our languages).
std::optional<QString> interfaceLanguageFromStoredValue(const Json& stored);
// The value to store for a chosen code.
Json interfaceLanguageStoredValue(const QString& code);

}  // namespace zelmora::l10n
