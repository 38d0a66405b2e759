#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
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
  EXPECT_EQ(fr.bonusUnit(0), u"point");
  EXPECT_EQ(fr.bonusUnit(0.5), u"point");
  EXPECT_EQ(fr.bonusUnit(1.4), u"point");
  EXPECT_EQ(fr.bonusUnit(1.5), u"points");
  EXPECT_EQ(fr.bonusUnit(2), u"points");
  EXPECT_EQ(fr.operationUnit(0), u"opération");
  const AppLocalizationsEn en;
  EXPECT_EQ(en.bonusUnit(0), u"points");
  EXPECT_EQ(en.bonusUnit(1), u"point");
  const AppLocalizationsDe de;
  EXPECT_EQ(de.operationUnit(0), u"Vorgänge");
  const AppLocalizationsKk kk;
  EXPECT_EQ(kk.bonusUnit(1), kk.bonusUnit(7));

  const AppLocalizationsAr ar;
  struct Case {
    qint64 count;
    const char16_t* word;
  };
  const Case cases[] = {{0, u"عمليات"}, {1, u"عملية"}, {2, u"عمليتان"}, {3, u"عمليات"},
                        {5, u"عمليات"}, {11, u"عملية"}, {100, u"عملية"}};
  for (const Case& c : cases) EXPECT_EQ(ar.operationUnit(c.count), QStringView(c.word)) << c.count;
  EXPECT_EQ(ar.bonusUnit(2), u"نقطتان");

  const AppLocalizationsRu ru;
  EXPECT_EQ(ru.operationUnit(21), u"операция");
  EXPECT_EQ(ru.operationUnit(22), u"операции");
  EXPECT_EQ(ru.operationUnit(11), u"операций");
}

TEST(PluralTexts, MixedWriteoffTitle) {
  const AppLocalizationsRu ru;
  EXPECT_EQ(ru.egaisMixedWriteoffTitle(1), u"Списание алкоголя · 1 позиция");
  EXPECT_EQ(ru.egaisMixedWriteoffTitle(21), u"Списание алкоголя · 21 позиция");
  EXPECT_EQ(ru.egaisMixedWriteoffTitle(2), u"Списание алкоголя · 2 позиции");
  EXPECT_EQ(ru.egaisMixedWriteoffTitle(22), u"Списание алкоголя · 22 позиции");
  EXPECT_EQ(ru.egaisMixedWriteoffTitle(5), u"Списание алкоголя · 5 позиций");
  EXPECT_EQ(ru.egaisMixedWriteoffTitle(11), u"Списание алкоголя · 11 позиций");
  EXPECT_EQ(AppLocalizationsEn().egaisMixedWriteoffTitle(1), u"Alcohol write-off · 1 item");
  EXPECT_EQ(AppLocalizationsEnUs().egaisMixedWriteoffTitle(2), u"Alcohol write-off · 2 items");
  EXPECT_EQ(AppLocalizationsFr().egaisMixedWriteoffTitle(0), u"Sortie d’alcool · 0 article");
  EXPECT_EQ(AppLocalizationsAr().egaisMixedWriteoffTitle(3), u"شطب الكحول · عدد الأصناف: 3");
}

TEST(PluralTexts, FormChoice) {
  const unsigned oneOther = (1u << int(PluralCategory::One)) | (1u << int(PluralCategory::Other));
  const unsigned ruForms = oneOther | (1u << int(PluralCategory::Few)) | (1u << int(PluralCategory::Many));
  EXPECT_EQ(choosePluralForm(u"ru", 3, ruForms), PluralCategory::Few);
  EXPECT_EQ(choosePluralForm(u"ru", 3, oneOther), PluralCategory::Other);  // missing few
  EXPECT_EQ(pluralCategory(u"en_US", 1), PluralCategory::One);
  EXPECT_EQ(pluralCategory(u"en_GB", 1.5), PluralCategory::Other);
  EXPECT_EQ(pluralCategory(u"tr", 1), PluralCategory::One);
  EXPECT_EQ(pluralCategory(u"ar", 103), PluralCategory::Few);
  EXPECT_EQ(pluralCategory(u"ar", 111), PluralCategory::Many);
  EXPECT_EQ(pluralCategory(u"ar", 102), PluralCategory::Other);
}

TEST(ParameterisedTexts, ValuesAreInsertedUnchanged) {
  const AppLocalizationsRu ru;
  EXPECT_EQ(ru.terminal22f48f7620(3), u"Гость 3: ");
  EXPECT_EQ(AppLocalizationsFr().terminal22f48f7620(3), u"Client 3 : ");
  EXPECT_EQ(ru.terminala415c1cdbe(u""_qs), u"Марка НЕ НАЙДЕНА. Продажа товара будет НЕЗАКОННОЙ.");
  EXPECT_EQ(ru.terminal478125ba2a(u""_qs), u"Товары · ");
  EXPECT_EQ(ru.terminal478125ba2a(u"  a  "_qs), u"Товары ·   a  ");
  EXPECT_EQ(ru.terminal295ea99d75(4), u"Гостей: 4");
  EXPECT_EQ(ru.terminal295ea99d75(2.0), u"Гостей: 2.0");
  EXPECT_EQ(ru.terminal295ea99d75(0.5), u"Гостей: 0.5");
  EXPECT_EQ(ru.terminal295ea99d75(u"{0} {1} Чай"_qs), u"Гостей: {0} {1} Чай");
  const QString prepayment = u" Предоплата сохранится. Вернуть её можно в подробностях бронирования."_qs;
  EXPECT_TRUE(AppLocalizationsEn().terminald185331568(prepayment).endsWith(prepayment));
}

TEST(ParameterisedTexts, LanguagesPlaceValuesTheirOwnWay) {
  EXPECT_EQ(AppLocalizationsRu().terminal83d400e520(u"14:30"_qs, u"05"_qs, u"03"_qs), u"Ко времени 14:30, 05.03");
  EXPECT_EQ(AppLocalizationsTr().terminal83d400e520(u"14:30"_qs, u"05"_qs, u"03"_qs), u"05.03, saat 14:30 için");
  EXPECT_EQ(AppLocalizationsEn().terminalf4d2a0b2c4(3, 5),
            u"Sent 3 of 5. Could not send the remaining write-offs. Try sending again.");
  EXPECT_TRUE(AppLocalizationsTr().terminalf4d2a0b2c4(3, 5).startsWith(u"5 kayıttan 3 gönderildi."));
  EXPECT_EQ(AppLocalizationsKk().discountActivationThreshold(u"−10%"_qs, u"500"_qs, u"₸"_qs), u"−10% · 500 ₸ бастап");
  EXPECT_EQ(AppLocalizationsEn().terminal3bccd22a41(u"Discount"_qs, u"−"_qs, u"5"_qs, u"₽"_qs), u"Discount on check −5 ₽");
  EXPECT_EQ(AppLocalizationsRu().terminal9adeb5728e(u"10"_qs), u" | 10 р.");
  EXPECT_EQ(AppLocalizationsDe().terminal9adeb5728e(u"10"_qs), u" | 10 ₽");
}

TEST(FeatureTexts, GivenInEveryLanguage) {
  EXPECT_EQ(AppLocalizationsFr().egaisTtnReceiving(), u"Accepté");
  EXPECT_EQ(AppLocalizationsKk().assistantShortName(), u"Пелко");
  EXPECT_EQ(AppLocalizationsEnUs().preparationPortionsUnit(), u"port.");
  EXPECT_EQ(AppLocalizationsFr().tapsLossCommentRequired(), u"Saisissez un commentaire pour le motif « Autre ».");
  EXPECT_EQ(AppLocalizationsAr().tapsKegCost(), u"قيمة البرميل، ₽");
  EXPECT_EQ(AppLocalizationsTr().documentationOpenError(u"docs.example"_qs),
            u"Dokümantasyon açılamadı. Tarayıcınızda docs.example adresini açın.");
  EXPECT_EQ(AppLocalizationsDe().paymentMethodQrCode(), u"QR-Code");
  EXPECT_EQ(AppLocalizationsEnGb().seed44b0ed9896(), u"Spices");
}
