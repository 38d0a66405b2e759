/*
 * Decides which plural form fits a count. ICU supplies the category for the language, French has
 * its own test for "one", and choosePluralForm then reconciles the category with the forms an
 * entry really has. The ICU rules are cached for the life of the process, and a mutex guards the
 * cache.
 */
#include "l10n/plural_rules.h"

#include <QString>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

namespace zelmora::l10n {

namespace {

std::string languageOf(QStringView localeName) {
  // Only an underscore ends the language: "en_GB" gives "en", while "en-GB" would stay whole as
  // "en-gb".
  const qsizetype cut = localeName.indexOf(u'_');
  return (cut < 0 ? localeName : localeName.left(cut)).toString().toLower().toStdString();
}

PluralCategory fromKeyword(const icu::UnicodeString& k) {
  if (k == UNICODE_STRING_SIMPLE("zero")) return PluralCategory::Zero;
  if (k == UNICODE_STRING_SIMPLE("one")) return PluralCategory::One;
  if (k == UNICODE_STRING_SIMPLE("two")) return PluralCategory::Two;
  if (k == UNICODE_STRING_SIMPLE("few")) return PluralCategory::Few;
  if (k == UNICODE_STRING_SIMPLE("many")) return PluralCategory::Many;
  return PluralCategory::Other;
}

// Rules per language, made once; a language ICU cannot load answers "other".
PluralCategory icuCategory(const std::string& language, double count) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<icu::PluralRules>> rules;
  std::lock_guard guard(mutex);
  auto it = rules.find(language);
  if (it == rules.end()) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> r(icu::PluralRules::forLocale(icu::Locale(language.c_str()), status));
    // A failure is cached as well, as a null pointer, so the language is not tried again on later
    // calls.
    if (U_FAILURE(status)) r.reset();
    it = rules.emplace(language, std::move(r)).first;
  }
  if (!it->second) return PluralCategory::Other;
  const double whole = std::trunc(count);
  // A whole count uses ICU's integer overload, so 1.0 is judged as 1. The bound keeps the cast to
  // int32_t in range; larger counts and fractions go in as doubles.
  if (whole == count && std::fabs(count) < 2147483647.0)
    return fromKeyword(it->second->select(int32_t(count)));
  return fromKeyword(it->second->select(count));
}

// For example, forms 34 (2 + 32) has bits 1 and 5 set: one and other.
bool has(unsigned forms, PluralCategory c) { return forms & (1u << int(c)); }

}  // namespace

PluralCategory pluralCategory(QStringView localeName, double count) {
  const std::string language = languageOf(localeName);
  // NaN and the infinities stop here, before any rounding or ICU call.
  if (!std::isfinite(count)) return PluralCategory::Other;
  if (language == "fr") {
    // std::round takes halves away from zero.
    const double rounded = std::fabs(std::round(count));
    // The sign was dropped above, so -1 is "one" just like 1, and 0.4 rounds to 0 and is "one"
    // too.
    if (rounded == 0 || rounded == 1) return PluralCategory::One;
    const PluralCategory c = icuCategory(language, count);
    // ICU goes by the whole part and calls 1.5 "one"; here it has rounded to 2, so that answer is
    // turned into other.
    return c == PluralCategory::One ? PluralCategory::Other : c;
  }
  return icuCategory(language, count);
}

PluralCategory choosePluralForm(QStringView localeName, double count, unsigned forms) {
  // The exact forms come before the language's rules: Russian puts 0 in "many", yet an entry with
  // a zero form uses that form for 0.
  if (count == 0 && has(forms, PluralCategory::Zero)) return PluralCategory::Zero;
  if (count == 1 && has(forms, PluralCategory::One)) return PluralCategory::One;
  if (count == 2 && has(forms, PluralCategory::Two)) return PluralCategory::Two;
  switch (pluralCategory(localeName, count)) {
    case PluralCategory::Zero:
      return has(forms, PluralCategory::Zero) ? PluralCategory::Zero : PluralCategory::Other;
    case PluralCategory::One:
      return has(forms, PluralCategory::One) ? PluralCategory::One : PluralCategory::Other;
    case PluralCategory::Two:
      // Two is the only category with a second choice: an entry without a two form tries few
      // before other.
      if (has(forms, PluralCategory::Two)) return PluralCategory::Two;
      return has(forms, PluralCategory::Few) ? PluralCategory::Few : PluralCategory::Other;
    case PluralCategory::Few:
      return has(forms, PluralCategory::Few) ? PluralCategory::Few : PluralCategory::Other;
    case PluralCategory::Many:
      return has(forms, PluralCategory::Many) ? PluralCategory::Many : PluralCategory::Other;
    case PluralCategory::Other:
      break;
  }
  return PluralCategory::Other;
}

}  // namespace zelmora::l10n
