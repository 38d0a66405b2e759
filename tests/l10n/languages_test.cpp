/*
 * Pins down with fixed tables how language tags, locales and stored settings map to the supported
 * interface languages. Input goes through the same narrowing in several forms: a tag, a list of
 * preferred locales or a JSON value is reduced to a supported language, and what fits none gives
 * either no value or a fallback. The privacy policy tests build on the same choice to pick the
 * path of an address.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "l10n/app_locale.h"
#include "l10n/interface_language.h"
#include "l10n/privacy_policy.h"

using namespace zelmora::l10n;
using zelmora::Json;

// Surrounding blanks, letter case and the choice of "_" or "-" do not matter. A known language
// with another region gets the default one, so en-AU gives en-GB and es-419 gives es-ES, and a
// script as in kk-Cyrl-KZ is passed over. The language part must match as a whole: "esp" and
// "english" give nothing.
TEST(AppLocale, SupportedLanguage) {
  struct Case {
    std::optional<QString> tag;
    std::optional<QString> code;
  };
  const Case cases[] = {
      {u" EN_us "_qs, u"en-US"_qs}, {u"en-US-POSIX"_qs, u"en-US"_qs}, {u"en-usa"_qs, u"en-GB"_qs},
      {u"en"_qs, u"en-GB"_qs},      {u"en-AU"_qs, u"en-GB"_qs},       {u"en_GB"_qs, u"en-GB"_qs},
      {u"ru_RU"_qs, u"ru"_qs},      {u"RU"_qs, u"ru"_qs},             {u"kk-Cyrl-KZ"_qs, u"kk-KZ"_qs},
      {u"es-419"_qs, u"es-ES"_qs},  {u"ar"_qs, u"ar-AE"_qs},          {u"\tde\n"_qs, u"de-DE"_qs},
      {u"english"_qs, {}},          {u"esp"_qs, {}},                  {u"pt-BR"_qs, {}},
      {u""_qs, {}},                 {std::nullopt, {}},               {u"trk"_qs, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(AppLocale::supportedLanguage(c.tag), c.code) << c.tag.value_or(u"<none>"_qs).toStdString();
}

TEST(AppLocale, LocalesOfTheLanguages) {
  // Russian is the one language checked here whose locale has no region; German gets DE.
  EXPECT_EQ(AppLocale::fromLanguageCode(u"ru"_qs), Locale(u"ru"_qs));
  EXPECT_EQ(AppLocale::fromLanguageCode(u"de"_qs), Locale(u"de"_qs, u"DE"_qs));
  EXPECT_EQ(AppLocale::fromLanguageCode(u"xx"_qs), std::nullopt);
  EXPECT_EQ(AppLocale::fromLanguageCode(std::nullopt), std::nullopt);

  const QList<Locale> supported = AppLocale::supportedLocales();
  // ASSERT, because the lines below index into the list. They also fix its order, not only its
  // content.
  ASSERT_EQ(supported.size(), 9);
  EXPECT_EQ(supported.first(), Locale(u"en"_qs, u"US"_qs));
  EXPECT_EQ(supported[5], Locale(u"ru"_qs));
  EXPECT_EQ(supported.last(), Locale(u"kk"_qs, u"KZ"_qs));
  EXPECT_EQ(AppLocale::languages()[3].nativeName, u"العربية");
  EXPECT_EQ(AppLocale::languages()[8].flag, u"🇰🇿");

  EXPECT_EQ(AppLocale::languageForLocale(Locale(u"tr"_qs, u"TR"_qs)).code, u"tr-TR");
  // A locale of no supported language falls back to British English instead of giving no result.
  EXPECT_EQ(AppLocale::languageForLocale(Locale(u"ja"_qs, u"JP"_qs)).code, u"en-GB");

  using L = QList<Locale>;
  // The preferences are tried in order: pt_BR is not supported and is skipped, then fr_CA matches
  // by language and becomes fr_FR.
  EXPECT_EQ(AppLocale::resolve(L{Locale(u"pt"_qs, u"BR"_qs), Locale(u"fr"_qs, u"CA"_qs)}), Locale(u"fr"_qs, u"FR"_qs));
  EXPECT_EQ(AppLocale::resolve(L{Locale(u"pt"_qs, u"BR"_qs)}), Locale(u"en"_qs, u"GB"_qs));
  EXPECT_EQ(AppLocale::resolve(std::nullopt), Locale(u"en"_qs, u"GB"_qs));
  EXPECT_EQ(AppLocale::resolve(L{Locale(u"en"_qs, u"US"_qs)}), Locale(u"en"_qs, u"US"_qs));
  EXPECT_EQ(AppLocale::resolve(L{Locale(u"en"_qs, u"IN"_qs)}), Locale(u"en"_qs, u"GB"_qs));
  // The constructor takes the region before the script, while the tag puts the script first.
  EXPECT_EQ(Locale(u"zh"_qs, u"CN"_qs, u"Hans"_qs).languageTag(), u"zh-Hans-CN");
}

// The account language comes first, then the interface language, then British English: "uz" has no
// page, so kk-KZ decides and gives /kk/. English paths keep the region, the others only the
// language, as es-MX gives /es/.
TEST(PrivacyPolicy, PathFollowsTheLanguage) {
  struct Case {
    std::optional<QString> account, interface;
    const char16_t* path;
  };
  const Case cases[] = {
      {u"ru"_qs, u"en-US"_qs, u"/ru/"},   {std::nullopt, u"en-US"_qs, u"/en-us/"}, {u"uz"_qs, u"kk-KZ"_qs, u"/kk/"},
      {std::nullopt, u"ja-JP"_qs, u"/en-gb/"}, {u"es-MX"_qs, std::nullopt, u"/es/"},
  };
  for (const Case& c : cases) {
    const QUrl url = privacyPolicyUri(c.account, c.interface, u"policy.example"_qs);
    EXPECT_EQ(url.toString(), u"https://policy.example" + QString::fromUtf16(c.path));
  }
  EXPECT_EQ(privacyPolicyUri(std::nullopt, std::nullopt).scheme(), u"https");
}

// Reading normalises the tag, so "en_us" comes back as "en-US". An unsupported tag, a number and a
// null value all count as nothing stored.
TEST(InterfaceLanguage, StoredValue) {
  EXPECT_EQ(interfaceLanguageFromStoredValue(Json("kk-KZ")), u"kk-KZ"_qs);
  EXPECT_EQ(interfaceLanguageFromStoredValue(Json("en_us")), u"en-US"_qs);
  EXPECT_EQ(interfaceLanguageFromStoredValue(Json("pt-BR")), std::nullopt);
  EXPECT_EQ(interfaceLanguageFromStoredValue(Json(5)), std::nullopt);
  EXPECT_EQ(interfaceLanguageFromStoredValue(Json()), std::nullopt);
  EXPECT_EQ(interfaceLanguageStoredValue(u"tr-TR"_qs), Json("tr-TR"));
  EXPECT_STREQ(kInterfaceLanguageKey, "interfaceLanguage");
}

// Parsing does not ask whether a language is supported: zh is accepted. Case is normalised, a
// number such as 419 can be the region, and a trailing variant like POSIX is dropped.
TEST(AppLocale, LocaleFromTag) {
  EXPECT_EQ(AppLocale::localeFromTag(u"en-US"_qs), Locale(u"en"_qs, u"US"_qs));
  EXPECT_EQ(AppLocale::localeFromTag(u"zh_hans_cn"_qs), Locale(u"zh"_qs, u"CN"_qs, u"Hans"_qs));
  EXPECT_EQ(AppLocale::localeFromTag(u"es-419"_qs), Locale(u"es"_qs, u"419"_qs));
  EXPECT_EQ(AppLocale::localeFromTag(u"ru"_qs), Locale(u"ru"_qs));
  EXPECT_EQ(AppLocale::localeFromTag(u"en-US-POSIX"_qs), Locale(u"en"_qs, u"US"_qs));
  EXPECT_EQ(AppLocale::appLocaleFor(u"kk-KZ"_qs), Locale(u"kk"_qs, u"KZ"_qs));
  // The expected value is computed at run time, since the fallback depends on the preferred
  // locales of the device running the test.
  EXPECT_EQ(AppLocale::appLocaleFor(u"xx"_qs), AppLocale::resolve(AppLocale::devicePreferredLocales()));
}
