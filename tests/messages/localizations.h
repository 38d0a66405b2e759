#pragma once
// One instance of each language's texts, shared by the tests of this folder.

#include "l10n/app_localizations.h"

inline const zelmora::l10n::AppLocalizationsRu kRu;
inline const zelmora::l10n::AppLocalizationsEn kEn;
inline const zelmora::l10n::AppLocalizationsEnUs kEnUs;
inline const zelmora::l10n::AppLocalizationsDe kDe;
inline const zelmora::l10n::AppLocalizationsTr kTr;
inline const zelmora::l10n::AppLocalizationsEs kEs;
