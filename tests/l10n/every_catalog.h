#pragma once
// One catalog of every language and regional variant the terminal ships.

#include "l10n/app_localizations.h"

#include <memory>
#include <vector>

namespace zelmora::l10n::testing {

inline std::vector<std::unique_ptr<AppLocalizations>> allCatalogs() {
  std::vector<std::unique_ptr<AppLocalizations>> v;
  v.push_back(std::make_unique<AppLocalizationsAr>());
  v.push_back(std::make_unique<AppLocalizationsDe>());
  v.push_back(std::make_unique<AppLocalizationsEn>());
  v.push_back(std::make_unique<AppLocalizationsEnGb>());
  v.push_back(std::make_unique<AppLocalizationsEnUs>());
  v.push_back(std::make_unique<AppLocalizationsEs>());
  v.push_back(std::make_unique<AppLocalizationsFr>());
  v.push_back(std::make_unique<AppLocalizationsKk>());
  v.push_back(std::make_unique<AppLocalizationsRu>());
  v.push_back(std::make_unique<AppLocalizationsTr>());
  return v;
}

// The catalog of `allCatalogs` whose locale is `name`, or none.
inline const AppLocalizations* catalogNamed(const std::vector<std::unique_ptr<AppLocalizations>>& all, QStringView name) {
  for (const auto& c : all)
    if (c->localeName() == name) return c.get();
  return nullptr;
}

}  // namespace zelmora::l10n::testing
