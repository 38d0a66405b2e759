/*
 * Checks how the terminal's Russian messages are recognised and shown in the catalog's language.
 * Two tables are keyed by whole text, one exact and one for upper-case forms, whose answers are
 * put in capitals. Text with values in it is matched against templates, and the captured values go
 * back into the translated sentence. Text that nothing recognises is returned unchanged. The order
 * of the templates decides which one answers, so it is tested as well as their content.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QRegularExpression>

#include "l10n/app_localizations.h"
#include "l10n/localization.h"
#include "l10n/message_templates.h"
#include "l10n/terminal_messages.h"

using namespace zelmora::l10n;

namespace {

// Built on first use and kept to the end of the program, so the case tables below can hold plain
// references to it.
const AppLocalizationsRu& ru() {
  static const AppLocalizationsRu c;
  return c;
}
const AppLocalizationsEn& en() {
  static const AppLocalizationsEn c;
  return c;
}
const AppLocalizationsTr& tr() {
  static const AppLocalizationsTr c;
  return c;
}

// Gives an empty string when no template matches, so comparing the result with a key needs no
// separate check of the optional.
QString keyOfTemplate(const QString& text) {
  const auto m = findMessageTemplate(text);
  return m ? messageTemplateKey(m->index) : QString();
}

}  // namespace

TEST(TerminalMessageTables, RowCounts) {
  // Every plain system message, the readable message keys, and the upper-case
  // forms that no exact row answers. The catalog also holds eight refusal texts
  // of the pricing guards (1,257 = 1,254 + 8 - 5: see the catalog notes), and
  // two keys named from older product names now read alike and share one row.
  // The areas' own folders (app/l10n/data/<area>/) add 96 exact rows, 92
  // upper-case rows and 19 templates to the main catalog's 1,257, 1,040 and 293.
  EXPECT_EQ(terminalExactRowCount(), 1257 + 96);
  EXPECT_EQ(terminalUpperRowCount(), 1040 + 92);
  EXPECT_EQ(messageTemplateCount(), 293 + 19);
}

TEST(TerminalMessageTables, RowsOfTheRightKeys) {
  struct Case {
    const char16_t* text;
    const char* exactKey;
    const char* upperKey;
  };
  // An empty key means that the table has no row. Blanks count: with its trailing blank "ПРИНЯТЬ
  // ОПЛАТУ " is an exact row, without it only the upper-case table answers. "УДАЛИТЬ" has an exact
  // row with a key of its own, so the upper-case table leaves it out.
  const Case cases[] = {
      {u"ПРИНЯТЬ ОПЛАТУ ", "terminalaf60281649", ""},
      {u"ПРИНЯТЬ ОПЛАТУ", "", "terminal52c443b2d0"},
      {u"Юр. лицо", "terminal76f196c802", ""},
      {u"ЮР. ЛИЦО", "", "terminal76f196c802"},
      {u"Юрлицо", "", ""},  // the present wording is not a row of its own
      {u"ОЖИДАЕТ ЧЕКА", "", "terminal4d312a00f1"},  // the capitalised text's key
      {u"В СУММЕ ДОК-ТА", "", "terminal49bf1b8261"},
      {u"УДАЛИТЬ", "terminal8a9c96e1e2", ""},
      {u"Удалить", "deleteAction", ""},
      {u"Принято", "statusAccepted", ""},
      {u"ПРИНЯТО", "", "statusAccepted"},
      {u"Звук при сканировании QR или штрих-кода", "terminalf0ac698a74", ""},
      {u"Звук при сканировании QR или штрихкода", "scanSoundLabel", ""},
      {u"Чекаутов нет 🤓", "checkoutsEmpty", ""},
      {u"К оплате:  ", "terminalf830de93e9", ""},
      {u"К оплате: ", "", ""},
      {u"", "", ""},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(terminalExactKey(text), QString::fromLatin1(c.exactKey)) << text.toStdString();
    EXPECT_EQ(terminalUpperKey(text), QString::fromLatin1(c.upperKey)) << text.toStdString();
  }
}

TEST(TerminalMessages, Translation) {
  struct Case {
    const AppLocalizations& catalog;
    const char16_t* text;
    const char16_t* want;
  };
  // Case decides the row: "Да" gives "Yes", "ДА" gives "YES", and "да" is unknown, so it stays.
  // The Russian catalog does not just pass text through: it replaces the earlier wording "Юр.
  // лицо" with "Юрлицо", also inside a template, where the value "ООО Ромашка" is kept.
  const Case cases[] = {
      {en(), u"ПРИНЯТЬ ОПЛАТУ ", u"TAKE PAYMENT "},  // blank kept
      {en(), u"Да", u"Yes"},
      {en(), u"ДА", u"YES"},
      {en(), u"да", u"да"},
      {en(), u"ОТМЕНИТЬ", u"CANCEL"},
      {en(), u"Юр. лицо", u"Legal entity"},
      {en(), u"ЮР. ЛИЦО", u"LEGAL ENTITY"},
      {en(), u"ОЖИДАЕТ ЧЕКА", u"AWAITING RECEIPT"},
      {en(), u"Удалить", u"DELETE"},
      {en(), u"УДАЛИТЬ", u"DELETE"},
      {en(), u"Принято", u"Accepted"},
      {en(), u"Звук при сканировании QR или штрих-кода", u"QR code or barcode scan sound"},
      {en(), u"Звук при сканировании QR или штрихкода", u"QR code or barcode scan sound"},
      {tr(), u"ПРИНЯТО", u"KABUL EDILDI"},  // plain capital I, whatever the language
      {ru(), u"Юр. лицо", u"Юрлицо"},
      {ru(), u"ЮР. ЛИЦО", u"ЮРЛИЦО"},
      {ru(), u"Добавить штрих-код", u"Добавить штрихкод"},
      {ru(), u"Удалить", u"Удалить"},
      {ru(), u"УДАЛИТЬ", u"УДАЛИТЬ"},
      {ru(), u"Звук при сканировании QR или штрих-кода", u"Звук при сканировании QR или штрихкода"},
      {ru(), u"5 шт.\n", u"5 шт.\n"},
      {ru(), u"", u""},
      {ru(), u" Да", u" Да"},
      {ru(), u"Юр. лицо: ООО Ромашка", u"Юрлицо: ООО Ромашка"},  // an earlier wording
      {ru(), u"Юрлицо: ООО Ромашка", u"Юрлицо: ООО Ромашка"},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(localizeTerminalMessage(c.catalog, text), QString::fromUtf16(c.want))
        << c.catalog.localeName().toStdString() << ": " << text.toStdString();
  }
}

// The expected value is chosen from the catalog at run time, so the test holds both before and
// after the key gets an English text.
TEST(TerminalMessages, UpperRowWithoutItsOwnTranslationAnswersRussianInCapitals) {
  // "Принять оплату" has no English text yet: the Russian fallback is upper-cased.
  const QString expected = en().hasOwnText(u"terminal52c443b2d0") ? QStringLiteral("TAKE PAYMENT")
                                                                   : QStringLiteral("ПРИНЯТЬ ОПЛАТУ");
  EXPECT_EQ(localizeTerminalMessage(en(), QStringLiteral("ПРИНЯТЬ ОПЛАТУ")), expected);
}

TEST(TerminalMessages, ContextWithoutScopeReadsRussian) {
  // An object with no parent and a null context are both accepted.
  QObject orphan;
  EXPECT_EQ(localizeTerminalMessage(&orphan, QStringLiteral("Юр. лицо")), QStringLiteral("Юрлицо"));
  EXPECT_EQ(localizeTerminalMessage(nullptr, QStringLiteral("да")), QStringLiteral("да"));
}

TEST(MessageTemplates, OrderIsLongestLiteralFirst) {
  // The letters a template fixes, without its placeholders: a longer literal
  // is tried first, so a general template never takes a specific one's text.
  const auto literalLength = [](QString source) {
    // "Юр. лицо: {0}" counts 10 characters and "к {0}" counts 2. The source is taken by value
    // because remove() edits the string in place.
    static const QRegularExpression placeholder(QStringLiteral("\\{\\d+\\}"));
    return source.remove(placeholder).size();
  };
  for (int i = 1; i < messageTemplateCount(); ++i)
    EXPECT_GE(literalLength(messageTemplateSource(i - 1)), literalLength(messageTemplateSource(i)))
        << messageTemplateKey(i - 1).toStdString() << " before " << messageTemplateKey(i).toStdString();
  // With only two fixed characters this template has to stay last, or it would take a longer text
  // beginning with "к " away from the template made for it.
  EXPECT_EQ(messageTemplateKey(messageTemplateCount() - 1), QStringLiteral("terminale05d0877ff"));
  EXPECT_EQ(messageTemplateSource(messageTemplateCount() - 1), QStringLiteral("к {0}"));
  // The earlier wordings are what the templates recognise.
  bool found = false;
  // Found by key, since its index moves when templates are added; without the flag a missing key
  // would go unnoticed.
  for (int i = 0; i < messageTemplateCount(); ++i)
    if (messageTemplateKey(i) == u"terminal898a699630") {
      EXPECT_EQ(messageTemplateSource(i), QStringLiteral("Юр. лицо: {0}"));
      found = true;
    }
  EXPECT_TRUE(found);
}

TEST(MessageTemplates, Groups) {
  struct Case {
    const char16_t* text;
    const char* key;
    QStringList groups;
  };
  // A group may be empty, as for "к ", and may span line breaks. With the closing sentence about
  // the administrator, the longer template wins and captures only the error; without it the
  // general one matches and the final line break stays in the group. In "a ОК b ОК c" the first
  // "ОК" splits the text, giving "a" and "b ОК c".
  const Case cases[] = {
      {u"Выплата 150.00₽ из кассы", "terminald4012bbd95", {u""_qs, u"150.00₽"_qs}},
      {u"При печати фискального чека произошла ошибка: X\nY. Сообщите о ней администратору.",
       "terminalc704e25b65",
       {u"X\nY"_qs}},
      {u"При печати фискального чека произошла ошибка: X\nY\n", "terminal6e71f1cf3e", {u"X\nY\n"_qs}},
      {u"a ОК b ОК c", "terminal8d12716d45", {u"a"_qs, u"b ОК c"_qs}},
      {u"к ", "terminale05d0877ff", {u""_qs}},
      {u"К столу", "terminal811a036cfa", {u"столу"_qs}},
      {u"к столу", "terminale05d0877ff", {u"столу"_qs}},
      {u"Возвращено: 10 ₽\nУчтено в чеке: 5 ₽\nОстаток: 5 ₽",
       "terminal14cd06bfeb",
       {u"10"_qs, u"₽"_qs, u"5"_qs, u"₽"_qs, u"5"_qs, u"₽"_qs}},
      {u"Скидка на чек −10 %", "terminal3bccd22a41", {u"Скидка"_qs, u""_qs, u"−10"_qs, u"%"_qs}},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    const auto m = findMessageTemplate(text);
    // Has to stop here on a miss, because m is dereferenced below.
    ASSERT_TRUE(m) << text.toStdString();
    EXPECT_EQ(messageTemplateKey(m->index), QString::fromLatin1(c.key)) << text.toStdString();
    EXPECT_EQ(m->groups, c.groups) << text.toStdString();
  }
}

TEST(MessageTemplates, NoMatch) {
  const char16_t* const texts[] = {u"", u"5 шт.\n", u"Итого: 5 ₽", u"Юрлицо: ООО Ромашка"};
  for (const char16_t* t : texts) {
    const QString text = QString::fromUtf16(t);
    // "Юрлицо: …" may only fit a general template, never the earlier wording's.
    EXPECT_NE(keyOfTemplate(text), QStringLiteral("terminal898a699630")) << text.toStdString();
  }
  // These two match no template at all, which is stronger than the loop's check of one key.
  EXPECT_FALSE(findMessageTemplate(u""));
  EXPECT_FALSE(findMessageTemplate(u"5 шт.\n"));
}

TEST(MessageTemplates, TranslatedWithValuesInPlace) {
  EXPECT_EQ(localizeTerminalMessage(ru(), QStringLiteral("Выплата 150.00₽ из кассы")),
            QStringLiteral("Выплата 150.00₽ из кассы"));
  // "Скидка" is a captured value here, so it goes back untranslated, and only the fixed words "на
  // чек" become "on check".
  EXPECT_EQ(localizeTerminalMessage(en(), QStringLiteral("Скидка на чек −10 %")),
            QStringLiteral("Скидка on check −10 %"));
}
