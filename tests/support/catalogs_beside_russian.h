#pragma once
// A catalog of every interface language but Russian, the language the
// terminal's own texts are written in: what a test of "shown in every
// language" translates into.

#include "l10n/app_localizations.h"

#include <memory>
#include <vector>

namespace zelmora::testing {

inline std::vector<std::unique_ptr<l10n::AppLocalizations>> catalogsBesideRussian() {
  std::vector<std::unique_ptr<l10n::AppLocalizations>> catalogs;
  catalogs.push_back(std::make_unique<l10n::AppLocalizationsAr>());
  catalogs.push_back(std::make_unique<l10n::AppLocalizationsDe>());
  catalogs.push_back(std::make_unique<l10n::AppLocalizationsEn>());
  catalogs.push_back(std::make_unique<l10n::AppLocalizationsEs>());
  catalogs.push_back(std::make_unique<l10n::AppLocalizationsFr>());
  catalogs.push_back(std::make_unique<l10n::AppLocalizationsKk>());
  catalogs.push_back(std::make_unique<l10n::AppLocalizationsTr>());
  return catalogs;
}

}  // namespace zelmora::testing
