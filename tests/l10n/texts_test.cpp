/*
 * Checks what the catalogs produce once values are put in: plural forms chosen by a count,
 * parameters inserted into a text, and wording that has to hold across a language. Most tests call
 * the generated accessors and compare whole strings; FormChoice calls the plural functions beneath
 * directly. Two tests sweep instead, one over all catalogs for a number format and one over all
 * French keys for words that must not occur.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "l10n/app_localizations.h"
#include "every_catalog.h"
#include "l10n/plural_rules.h"

using namespace zelmora::l10n;

TEST(PluralTexts, RussianBonusUnit) {
  const AppLocalizationsRu ru;
  struct Case {
    double count;
    const char16_t* word;
  };
  const Case cases[] = {{0, u"баллов"}, {1, u"балл"},  {2, u"балла"},   {5, u"баллов"}, {11, u"баллов"},
                        {21, u"балл"},  {22, u"балла"}, {21.0, u"балл"}, {1.5, u"балла"}, {2.5, u"балла"},
                        {2.0, u"балла"}, {111, u"баллов"}, {101, u"балл"}};
  for (const Case& c : cases) EXPECT_EQ(ru.bonusUnit(c.count), QStringView(c.word)) << c.count;
}

TEST(PluralTexts, OtherLanguages) {
  const AppLocalizationsFr fr;
  // French keeps the singular from 0 up to 1.4 and has the plural at 1.5, so the change comes
  // before 2.
  for (double count : {0.0, 0.5, 1.4}) EXPECT_EQ(fr.bonusUnit(count), u"point") << count;
  for (double count : {1.5, 2.0}) EXPECT_EQ(fr.bonusUnit(count), u"points") << count;
  EXPECT_EQ(fr.operationUnit(0), u"opération");
  const AppLocalizationsEn en;
  // Unlike French, English uses the plural for zero.
  EXPECT_EQ(en.bonusUnit(0), u"points");
  EXPECT_EQ(en.bonusUnit(1), u"point");
  const AppLocalizationsDe de;
  EXPECT_EQ(de.operationUnit(0), u"Vorgänge");
  const AppLocalizationsKk kk;
  // Kazakh uses the same word after 1 and after 7.
  EXPECT_EQ(kk.bonusUnit(1), kk.bonusUnit(7));

  const AppLocalizationsAr ar;
  struct Case {
    qint64 count;
    const char16_t* word;
  };
  // Seven counts share three words: 0, 3 and 5 take one, 1, 11 and 100 another, and 2 has a dual
  // form of its own.
  const Case cases[] = {{0, u"عمليات"}, {1, u"عملية"}, {2, u"عمليتان"}, {3, u"عمليات"},
                        {5, u"عمليات"}, {11, u"عملية"}, {100, u"عملية"}};
  for (const Case& c : cases) EXPECT_EQ(ar.operationUnit(c.count), QStringView(c.word)) << c.count;
  EXPECT_EQ(ar.bonusUnit(2), u"نقطتان");

  const AppLocalizationsRu ru;
  EXPECT_EQ(ru.operationUnit(21), u"операция");
  EXPECT_EQ(ru.operationUnit(22), u"операции");
  EXPECT_EQ(ru.operationUnit(11), u"операций");
}

// The number and the noun are part of one title, so the form must agree with the number shown: "21
// позиция" but "11 позиций". The Arabic title puts the number after a colon instead of counting a
// noun.
TEST(PluralTexts, MixedWriteoffTitle) {
  const AppLocalizationsRu ru;
  const struct {
    int count;
    const char16_t* title;
  } russian[] = {{1, u"Списание алкоголя · 1 позиция"},  {21, u"Списание алкоголя · 21 позиция"},
                 {2, u"Списание алкоголя · 2 позиции"},  {22, u"Списание алкоголя · 22 позиции"},
                 {5, u"Списание алкоголя · 5 позиций"},  {11, u"Списание алкоголя · 11 позиций"}};
  for (const auto& c : russian) EXPECT_EQ(ru.egaisMixedWriteoffTitle(c.count), QStringView(c.title)) << c.count;
  EXPECT_EQ(AppLocalizationsEn().egaisMixedWriteoffTitle(1), u"Alcohol write-off · 1 item");
  EXPECT_EQ(AppLocalizationsEnUs().egaisMixedWriteoffTitle(2), u"Alcohol write-off · 2 items");
  EXPECT_EQ(AppLocalizationsFr().egaisMixedWriteoffTitle(0), u"Sortie d’alcool · 0 article");
  EXPECT_EQ(AppLocalizationsAr().egaisMixedWriteoffTitle(3), u"شطب الكحول · عدد الأصناف: 3");
}

TEST(PluralTexts, FormChoice) {
  // The available forms are a bit mask with one bit per PluralCategory, at the position of its
  // enum value.
  const unsigned oneOther = (1u << int(PluralCategory::One)) | (1u << int(PluralCategory::Other));
  const unsigned ruForms = oneOther | (1u << int(PluralCategory::Few)) | (1u << int(PluralCategory::Many));
  EXPECT_EQ(choosePluralForm(u"ru", 3, ruForms), PluralCategory::Few);
  // For 3 Russian asks for Few; when the mask lacks that bit, Other is chosen instead.
  EXPECT_EQ(choosePluralForm(u"ru", 3, oneOther), PluralCategory::Other);  // missing few
  // A locale name with a region is accepted and follows the rules of its language.
  EXPECT_EQ(pluralCategory(u"en_US", 1), PluralCategory::One);
  EXPECT_EQ(pluralCategory(u"en_GB", 1.5), PluralCategory::Other);
  EXPECT_EQ(pluralCategory(u"tr", 1), PluralCategory::One);
  // Arabic goes by the last two digits here: 103 counts like 3 and 111 like 11. The dual belongs
  // to exactly 2, so 102 is Other.
  EXPECT_EQ(pluralCategory(u"ar", 103), PluralCategory::Few);
  EXPECT_EQ(pluralCategory(u"ar", 111), PluralCategory::Many);
  EXPECT_EQ(pluralCategory(u"ar", 102), PluralCategory::Other);
}

TEST(ParameterisedTexts, ValuesAreInsertedUnchanged) {
  const AppLocalizationsRu ru;
  EXPECT_EQ(ru.terminal22f48f7620(3), u"Гость 3: ");
  EXPECT_EQ(AppLocalizationsFr().terminal22f48f7620(3), u"Client 3 : ");
  // An empty value simply disappears; the text around it is neither trimmed nor changed.
  EXPECT_EQ(ru.terminala415c1cdbe(u""_qs), u"Марка НЕ НАЙДЕНА. Продажа товара будет НЕЗАКОННОЙ.");
  EXPECT_EQ(ru.terminal478125ba2a(u""_qs), u"Товары · ");
  EXPECT_EQ(ru.terminal478125ba2a(u"  a  "_qs), u"Товары ·   a  ");
  EXPECT_EQ(ru.terminal295ea99d75(4), u"Гостей: 4");
  // The type of the value shows in the text: the integer 4 gives "4", while the double 2.0 keeps
  // its fraction and gives "2.0".
  EXPECT_EQ(ru.terminal295ea99d75(2.0), u"Гостей: 2.0");
  EXPECT_EQ(ru.terminal295ea99d75(0.5), u"Гостей: 0.5");
  // Braces inside a value are not treated as placeholders, so text typed by a user cannot pull in
  // other arguments.
  EXPECT_EQ(ru.terminal295ea99d75(u"{0} {1} Чай"_qs), u"Гостей: {0} {1} Чай");
  const QString prepayment = u" Предоплата сохранится. Вернуть её можно в подробностях бронирования."_qs;
  // The value begins with a blank that separates it from the sentence before, so it has to arrive
  // untrimmed.
  EXPECT_TRUE(AppLocalizationsEn().terminald185331568(prepayment).endsWith(prepayment));
}

// The order of the arguments is fixed by the key, not by the sentence: Turkish puts the date
// before the time, and the total 5 before the 3 that were sent, from the same calls as the other
// languages.
TEST(ParameterisedTexts, LanguagesPlaceValuesTheirOwnWay) {
  EXPECT_EQ(AppLocalizationsRu().terminal83d400e520(u"14:30"_qs, u"05"_qs, u"03"_qs), u"Ко времени 14:30, 05.03");
  EXPECT_EQ(AppLocalizationsTr().terminal83d400e520(u"14:30"_qs, u"05"_qs, u"03"_qs), u"05.03, saat 14:30 için");
  EXPECT_EQ(AppLocalizationsEn().terminalf4d2a0b2c4(3, 5),
            u"Sent 3 of 5. Could not send the remaining write-offs. Try sending again.");
  EXPECT_TRUE(AppLocalizationsTr().terminalf4d2a0b2c4(3, 5).startsWith(u"5 kayıttan 3 gönderildi."));
  EXPECT_EQ(AppLocalizationsKk().discountActivationThreshold(u"−10%"_qs, u"500"_qs, u"₸"_qs), u"−10% · 500 ₸ бастап");
  EXPECT_EQ(AppLocalizationsEn().terminal3bccd22a41(u"Discount"_qs, u"−"_qs, u"5"_qs, u"₽"_qs), u"Discount on check −5 ₽");
  // The currency sign is part of the translation here, not a value: Russian writes "р." where
  // German writes "₽".
  EXPECT_EQ(AppLocalizationsRu().terminal9adeb5728e(u"10"_qs), u" | 10 р.");
  EXPECT_EQ(AppLocalizationsDe().terminal9adeb5728e(u"10"_qs), u" | 10 ₽");
}

TEST(FeatureTexts, GivenInEveryLanguage) {
  EXPECT_EQ(AppLocalizationsFr().egaisTtnReceiving(), u"Accepté");
  EXPECT_EQ(AppLocalizationsKk().assistantShortName(), u"Пелко");
  // This key is not among the American overrides, so en_US answers with the wording of plain
  // English.
  EXPECT_EQ(AppLocalizationsEnUs().preparationPortionsUnit(), u"port.");
  EXPECT_EQ(AppLocalizationsFr().tapsLossCommentRequired(), u"Saisissez un commentaire pour le motif « Autre ».");
  EXPECT_EQ(AppLocalizationsAr().tapsKegCost(), u"قيمة البرميل، ₽");
  EXPECT_EQ(AppLocalizationsTr().documentationOpenError(u"docs.example"_qs),
            u"Dokümantasyon açılamadı. Tarayıcınızda docs.example adresini açın.");
  EXPECT_EQ(AppLocalizationsDe().paymentMethodQrCode(), u"QR-Code");
  EXPECT_EQ(AppLocalizationsEnGb().seed44b0ed9896(), u"Spices");
}

// The tap form enforces at most 1000 characters; every language writes the
// limit as those plain digits (the gift message limit groups them instead).
TEST(FeatureTexts, CommentLimitIsWrittenAsPlainDigits) {
  // Matches a thousand grouped by a comma, a period, a blank, a no-break space or a narrow
  // no-break space.
  const QRegularExpression grouped(u"1[,. \u00A0\u202F]000"_qs);
  for (const auto& c : zelmora::l10n::testing::allCatalogs()) {
    const QString text = c->tapsInvalidComment();
    // Both checks are needed: the first demands the plain digits, the second rules out a grouped
    // number elsewhere in the same text.
    EXPECT_TRUE(text.contains(u"1000"_qs)) << c->localeName().toStdString() << ": " << text.toStdString();
    EXPECT_FALSE(text.contains(grouped)) << c->localeName().toStdString() << ": " << text.toStdString();
  }
  const AppLocalizationsEn en;
  const AppLocalizationsEnUs us;
  const AppLocalizationsFr fr;
  const AppLocalizationsRu ru;
  EXPECT_EQ(ru.tapsInvalidComment(), u"Комментарий должен содержать не более 1000 символов.");
  EXPECT_EQ(en.tapsInvalidComment().toStdString(), "The comment must be no longer than 1000 characters.");
  EXPECT_EQ(us.tapsInvalidComment(), en.tapsInvalidComment());
  // The gift message limit is the contrast: the same number, written with the grouping of each
  // language.
  EXPECT_EQ(en.giftMessageLimit(), u"Maximum 1,000 characters");
  EXPECT_EQ(fr.giftMessageLimit(), u"1 000 caractères maximum");
}

// French stock write-offs are "mise au rebut" / "mettre au rebut" throughout;
// "radiation" is a register entry, not a stock movement.
TEST(FeatureTexts, FrenchStockWriteOffTerm) {
  const AppLocalizationsFr fr;
  // Lists the endings instead of the bare stem, so a word like "radio" does not match.
  const QRegularExpression radiation(u"radi(er|ation|é)"_qs, QRegularExpression::CaseInsensitiveOption);
  // Digits as values add no letters of their own, so a match can come only from the French text.
  const QStringList args = {u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs};
  for (int i = 0; i < AppLocalizations::keyCount(); ++i) {
    const QString key = AppLocalizations::keyName(i);
    const QString text = fr.textForKey(key, args);
    EXPECT_FALSE(text.contains(radiation)) << key.toStdString() << ": " << text.toStdString();
  }
  struct Case {
    QString text;
    const char16_t* expected;
  };
  // The sweep above shows only that the unwanted word is absent; these rows pin the wording that
  // is used instead, in its noun, infinitive and participle forms.
  const Case cases[] = {
      {fr.terminalc32448f517(), u"MISES AU REBUT EGAIS"},  // "СПИСАНИЯ ЕГАИС"
      {fr.terminal9d77d6f94c(), u"METTRE AU REBUT"},       // "СПИСАТЬ"
      {fr.terminal926701d860(), u"Mise au rebut effectuée avec succès !"},
      {fr.terminal69873dc22a(), u"À mettre au rebut : "},
      {fr.terminal7cc5736766(), u"Ce timbre a déjà été mis au rebut."},
      {fr.tapsLoss(), u"Mettre les pertes au rebut"},
      {fr.tapsReason(), u"Motif de la mise au rebut"},
      {fr.egaisWrittenOffItems(), u"Produits mis au rebut"},
      {fr.tapsFinishHint(), u"Au débranchement du fût, tout le volume restant sera mis au rebut pour le motif choisi. "
                            u"Vous pourrez ensuite brancher un nouveau fût."},
      // texts whose French wording is fixed elsewhere keep it
      {fr.terminal1aa855a27e(), u"Sorties de stock EGAIS"},
      {fr.terminal07d4efc138(), u"Aucune sortie de stock EGAIS."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text.toStdString(), QString::fromUtf16(c.expected).toStdString());
}

// The shipment row's hint fills in the ingredient, the catalog's own "added" or
// "already added" and the synonym; each language must read with both words.
TEST(ParameterisedTexts, SynonymHintReadsWithBothStates) {
  // The middle argument is itself a text of the catalog, inserted as it stands, so changing either
  // state text or the surrounding sentence can break the grammar of the whole.
  const AppLocalizationsKk kk;
  const AppLocalizationsRu ru;
  struct Case {
    QString added;
    const char16_t* expected;
  };
  const Case kazakh[] = {
      {kk.terminal61ba329caa(), u"Ұн үшін синоним қосылды: ұн жоғары сорт"},
      {kk.terminalfb09086e3c(), u"Ұн үшін синоним бұрын қосылған: ұн жоғары сорт"},
  };
  // Both rows use the same sentence and differ only in the state: "қосылды" for a synonym just
  // added, "бұрын қосылған" for one that was there before.
  for (const Case& c : kazakh)
    EXPECT_EQ(kk.terminalefbc80d759(u"Ұн"_qs, c.added, u"ұн жоғары сорт"_qs).toStdString(),
              QString::fromUtf16(c.expected).toStdString());
  // The Russian sentence puts the state before the word for synonym, so both state texts have to
  // fit in that position.
  EXPECT_EQ(ru.terminalefbc80d759(u"Мука"_qs, ru.terminal61ba329caa(), u"мука в/с"_qs), u"К Мука добавлен синоним: мука в/с");
  EXPECT_EQ(ru.terminalefbc80d759(u"Мука"_qs, ru.terminalfb09086e3c(), u"мука в/с"_qs),
            u"К Мука уже был добавлен синоним: мука в/с");
}
