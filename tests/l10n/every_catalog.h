#pragma once
// One catalog of every language and regional variant the terminal ships:
// the languages beside Russian, the British and American English, Russian.

#include "l10n/app_localizations.h"
#include "support/catalogs_beside_russian.h"

#include <memory>
#include <vector>

namespace zelmora::l10n::testing {

inline std::vector<std::unique_ptr<AppLocalizations>> allCatalogs() {
  auto v = zelmora::testing::catalogsBesideRussian();
  v.push_back(std::make_unique<AppLocalizationsEnGb>());
  v.push_back(std::make_unique<AppLocalizationsEnUs>());
  v.push_back(std::make_unique<AppLocalizationsRu>());
  return v;
}

// The catalog of `allCatalogs` whose locale is `name`, or none.
inline const AppLocalizations* catalogNamed(const std::vector<std::unique_ptr<AppLocalizations>>& all, QStringView name) {
  for (const auto& c : all)
    if (c->localeName() == name) return c.get();
  return nullptr;
}

}  // namespace zelmora::l10n::testing
