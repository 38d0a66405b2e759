#pragma once
// Plural choice of the catalog's plural entries.

#include <QStringView>

namespace zelmora::l10n {

enum class PluralCategory { Zero = 0, One, Two, Few, Many, Other };

// The CLDR plural category of `count` in the language of a locale name ("ru",
// "en_GB", "ar", ...). French counts that round (halves away from zero) to 0 or
// 1 are "one", so 1.5 is "other", unlike CLDR's whole-part rule.
PluralCategory pluralCategory(QStringView localeName, double count);

// The form an entry uses for `count`, given the forms it has (bit i set for
// PluralCategory i; "other" is always there): exact 0, 1 and 2 take the zero,
// one and two forms where the entry has them; otherwise the category decides,
// falling back from two to few, and from any missing form to other.
PluralCategory choosePluralForm(QStringView localeName, double count, unsigned availableForms);

}  // namespace zelmora::l10n
