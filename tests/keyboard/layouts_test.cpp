/*
 * Checks which layouts a cloud language brings, how the language key steps through them, how
 * letters are capitalized, and which keys each page holds. A layout list goes into
 * VirtualKeyboardDefaultLayoutKeys, which tracks the active one; uppercase() and getKeyboardRows()
 * then answer for that layout. The numeric and symbol pages come from functions that take no
 * layout. Each case builds its own key object, so no active index carries over.
 */
#include "keyboard/layout_keys.h"
#include "keyboard/layouts.h"

#include <gtest/gtest.h>

namespace zelmora::keyboard {
namespace {

using L = VirtualKeyboardDefaultLayouts;
using A = VirtualKeyboardKeyAction;

TEST(KeyboardLayouts, ChosenByCloudLanguage) {
  struct Case {
    std::optional<QString> language;
    QList<L> layouts;
  };
  // Case, surrounding blanks and a region after "-" or "_" must not matter: " RU-ru " counts as
  // "ru". Both "kk" and "kz" mean Kazakh, which brings Russian along. An unlisted, empty or absent
  // language falls back to English alone, and English closes each list.
  const Case cases[] = {
      {QStringLiteral("ru"), {L::russian, L::english}},
      {QStringLiteral(" RU-ru "), {L::russian, L::english}},
      {QStringLiteral("es_MX"), {L::spanish, L::english}},
      {QStringLiteral("ar"), {L::arabic, L::english}},
      {QStringLiteral("fr-CA"), {L::french, L::english}},
      {QStringLiteral("De"), {L::german, L::english}},
      {QStringLiteral("tr"), {L::turkish, L::english}},
      {QStringLiteral("kk"), {L::kazakh, L::russian, L::english}},
      {QStringLiteral("kz_KZ"), {L::kazakh, L::russian, L::english}},
      {QStringLiteral("en"), {L::english}},
      {QStringLiteral("uk"), {L::english}},
      {QStringLiteral(""), {L::english}},
      {std::nullopt, {L::english}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keyboardLayoutsForCloudLanguage(c.language), c.layouts) << c.language.value_or("<none>").toStdString();
  }
}

TEST(KeyboardLayouts, SwitchLanguageCycles) {
  VirtualKeyboardDefaultLayoutKeys keys({L::kazakh, L::russian, L::english});
  QList<int> seen;
  for (int i = 0; i < 4; ++i) {
    // Read before the switch, so the fourth reading shows the wrap from index 2 back to 0.
    seen.append(keys.activeIndex());
    keys.switchLanguage();
  }
  EXPECT_EQ(seen, (QList<int>{0, 1, 2, 0}));
  VirtualKeyboardDefaultLayoutKeys single({L::english});
  single.switchLanguage();
  EXPECT_EQ(single.activeIndex(), 0);
  // An empty list is replaced by English, so there is an active layout even then.
  EXPECT_EQ(VirtualKeyboardDefaultLayoutKeys(QList<L>{}).layouts(), QList<L>{L::english});
}

TEST(KeyboardLayouts, UppercaseFollowsTheActiveLayout) {
  struct Case {
    L layout;
    QString text;
    QString upper;
  };
  // Only Turkish pairs "i" with the dotted capital; English gives a plain "I". Sharp s becomes the
  // single capital U+1E9E, not the "SS" of the standard Unicode mapping, and does so in English
  // too. Text without a capital, such as an Arabic letter or a digit, comes back unchanged.
  const Case cases[] = {
      {L::turkish, QStringLiteral("i"), QStringLiteral("\u0130")},
      {L::turkish, QStringLiteral("\u0131"), QStringLiteral("I")},
      {L::english, QStringLiteral("i"), QStringLiteral("I")},
      {L::german, QStringLiteral("\u00DF"), QStringLiteral("\u1E9E")},
      {L::english, QStringLiteral("\u00DF"), QStringLiteral("\u1E9E")},
      {L::french, QStringLiteral("\u00FF"), QStringLiteral("\u0178")},
      {L::french, QStringLiteral("\u0153"), QStringLiteral("\u0152")},
      {L::russian, QStringLiteral("\u044F"), QStringLiteral("\u042F")},
      {L::arabic, QStringLiteral("\u0636"), QStringLiteral("\u0636")},
      {L::english, QStringLiteral("7"), QStringLiteral("7")},
  };
  for (const auto& c : cases) {
    VirtualKeyboardDefaultLayoutKeys keys({c.layout});
    EXPECT_EQ(keys.uppercase(c.text), c.upper) << c.text.toStdString();
  }
}

TEST(KeyboardLayouts, RowsOfEveryLayoutAndPage) {
  struct Case {
    L layout;
    int rows;
    QList<int> letterCounts;
  };
  // The counts cover character keys only, so shift or backspace in a row is not included. The
  // closing 0 stands for the bottom row, which holds four action keys.
  const Case cases[] = {
      {L::russian, 4, {11, 11, 9, 0}}, {L::english, 4, {10, 9, 7, 0}},       {L::spanish, 5, {8, 10, 10, 7, 0}},
      {L::arabic, 5, {7, 11, 11, 10, 0}}, {L::french, 6, {8, 8, 10, 10, 6, 0}}, {L::german, 4, {11, 11, 8, 0}},
      {L::turkish, 4, {12, 11, 9, 0}}, {L::kazakh, 5, {11, 11, 11, 9, 0}},
  };
  for (const auto& c : cases) {
    const auto rows = getKeyboardRows(VirtualKeyboardDefaultLayoutKeys({c.layout}));
    // Must hold before letterCounts is indexed by row, as each list has exactly that many entries.
    ASSERT_EQ(rows.size(), c.rows);
    for (int r = 0; r < rows.size(); ++r) {
      const auto letters = std::count_if(rows[r].begin(), rows[r].end(),
                                         [](const auto& k) { return k.keyType == VirtualKeyboardKeyType::string; });
      EXPECT_EQ(letters, c.letterCounts[r]) << int(c.layout) << " row " << r;
    }
    const auto& bottom = rows.last();
    ASSERT_EQ(bottom.size(), 4);
    EXPECT_TRUE(bottom[0].isAction(A::switchNumeric));
    EXPECT_TRUE(bottom[1].isAction(A::switchLanguage));
    EXPECT_TRUE(bottom[2].isAction(A::space));
    EXPECT_TRUE(bottom[3].isAction(A::enter));
    // Space and enter are action keys but still carry the text they stand for.
    EXPECT_EQ(bottom[2].text, QStringLiteral(" "));
    EXPECT_EQ(bottom[3].text, QStringLiteral("\n"));
  }
  // Kazakh is the Russian layout under a row of its own letters.
  const auto kazakh = getKeyboardRows(VirtualKeyboardDefaultLayoutKeys({L::kazakh}));
  const auto russian = getKeyboardRows(VirtualKeyboardDefaultLayoutKeys({L::russian}));
  // Dropping Kazakh's first row must leave the Russian rows key for key, action keys included.
  EXPECT_EQ(kazakh.mid(1), russian);
  // The Arabic lam-alef key inserts two characters.
  const auto arabic = getKeyboardRows(VirtualKeyboardDefaultLayoutKeys({L::arabic}));
  // Fourth row, sixth key, counted from zero over action keys as well.
  EXPECT_EQ(arabic[3][5].text, QStringLiteral("\u0644\u0627"));

  for (const auto& page : {getKeyboardRowsNumeric(), getKeyboardRowsSymbols()}) {
    ASSERT_EQ(page.size(), 4);
    EXPECT_EQ(page[0].size(), 10);
    EXPECT_EQ(page[1].size(), 10);
    EXPECT_TRUE(page[2].first().isAction(A::switchSymbols));
    EXPECT_TRUE(page[2].last().isAction(A::backspace));
    for (const auto& row : page) {
      // The language key belongs to letter pages only, which leaves these pages a bottom row with
      // one key fewer.
      for (const auto& k : row) EXPECT_FALSE(k.isAction(A::switchLanguage));
    }
  }
  EXPECT_EQ(getKeyboardRowsNumeric()[1][6].text, QStringLiteral("\u20BD"));
  EXPECT_EQ(getKeyboardRowsNumeric()[1][9].text, QStringLiteral("\""));
  EXPECT_EQ(getKeyboardRowsSymbols()[1][1].text, QStringLiteral("\\"));
}

}  // namespace
}  // namespace zelmora::keyboard
