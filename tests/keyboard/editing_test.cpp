/*
 * Runs tables of cases through insertText and backspace, which take a TextValue and hand back the
 * edited one, so no widget or event loop is needed. The filter cases go through typeAll, which
 * feeds each accepted result into the next insertion. The other tables call the functions once per
 * row and compare text and positions together.
 */
#include "keyboard/text_editing.h"

#include <gtest/gtest.h>

namespace zelmora::keyboard {
namespace {

// Typing one text after another through the filter.
QString typeAll(const QString& pattern, const QStringList& keys) {
  TextValue v;
  const InputFilter filter(pattern);
  for (const auto& k : keys) {
    // A refused key leaves v as it was, so the next key is tried on the last accepted text: "1",
    // "a", "2" goes "1", refused "1a", then "12".
    if (auto next = insertText(v, k, filter)) v = *next;
  }
  return v.text;
}

TEST(KeyboardEditing, FiltersSearchTheWholeResult) {
  struct Case {
    QString pattern;
    QStringList keys;
    QString expected;
  };
  // The filter judges the text as it would be after the key, not the key alone. "3.14" plus "1"
  // would be "3.141", three decimals where two are allowed, so the last key is dropped.
  const Case cases[] = {
      {"^[0-9]+([.,]?[0-9]*)?$", {"1", ",", "5"}, "1,5"},
      {"^[0-9]+([.,]?[0-9]*)?$", {",", "1"}, "1"},
      {"^[0-9]+([.,]?[0-9]*)?$", {"1", "a", "2"}, "12"},
      {"^[0-9]+([.,]?[0-9]{0,2})?$", {"3", ".", "1", "4", "1"}, "3.14"},
      {"^\\d*[.,]?\\d{0,3}$", {",", "1", "2", "3", "4"}, ",123"},
      {"^\\d*([.,]\\d{0,6})?$", {"0", ".", "5", ".", "1"}, "0.51"},
      {"^[0-9]{0,2}$", {"1", "2", "3"}, "12"},
      {"^\\d*$", {"4", "x", "2"}, "42"},
      {"^\\+?[0-9]*$", {"+", "7", "+", "9"}, "+79"},
      {"^[+0-9 ()-]*$", {"+", "7", " ", "(", "9", ")", "-", "a"}, "+7 (9)-"},
      // Searched, not matched whole: any digit anywhere lets the text in.
      {"[0-9]", {"a", "1", "b"}, "1b"},
      // "$" is the very end: a line break after digits is refused.
      {"^\\d*$", {"1", "\n"}, "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(typeAll(c.pattern, c.keys), c.expected) << c.pattern.toStdString();
  }
}

TEST(KeyboardEditing, InsertReplacesTheSelection) {
  struct Case {
    TextValue value;
    QString inserted;
    TextValue expected;
  };
  // Positions may come reversed, negative or past the end. 4..1 cuts "ell" just as 1..4 does, -1
  // appends, and 7..9 in a three-letter text falls back to its end.
  const Case cases[] = {
      {{"hello", 1, 4}, "EY", TextValue::withCursor("hEYo", 3)},
      {{"hello", 4, 1}, "", TextValue::withCursor("ho", 1)},
      {{"abc", -1, -1}, "d", TextValue::withCursor("abcd", 4)},
      {{"abc", 0, 0}, "x", TextValue::withCursor("xabc", 1)},
      {{"abc", 7, 9}, "x", TextValue::withCursor("abcx", 4)},
      {{"abc", 1, 1, 0, 2}, "\u0644\u0627", TextValue::withCursor("a\u0644\u0627bc", 3)},
  };
  for (const auto& c : cases) {
    auto got = insertText(c.value, c.inserted, InputFilter());
    // Must stop the test here on a refusal, since the next line dereferences the optional.
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.expected) << c.value.text.toStdString();
  }
  // A rejected insertion changes nothing.
  EXPECT_FALSE(insertText({"12", 2, 2}, "3", InputFilter(QStringLiteral("^[0-9]{0,2}$"))));
}

TEST(KeyboardEditing, BackspaceByCodeUnitsKeepingSurrogatePairs) {
  const QString emoji = QString::fromUcs4(U"\U0001F600");  // two code units
  struct Case {
    const char* name;
    TextValue value;
    TextValue expected;
  };
  // In "a" + emoji the pair takes units 1 and 2. Backspace at 3 removes both, as dropping unit 2
  // alone would leave half a character. A selection edge at 2 is moved outwards for the same
  // reason: 0..2 removes up to 3, and 2..4 removes from 1.
  const Case cases[] = {
      {"plain", {"abc", 3, 3}, TextValue::withCursor("ab", 2)},
      {"no selection", {"abc", -1, -1}, TextValue::withCursor("ab", 2)},
      {"pair before cursor", {"a" + emoji, 3, 3}, TextValue::withCursor("a", 1)},
      {"selection ends inside a pair", {"a" + emoji + "b", 0, 2}, TextValue::withCursor("b", 0)},
      {"selection starts inside a pair", {"a" + emoji + "b", 2, 4}, TextValue::withCursor("a", 1)},
      {"selection", {"hello", 1, 3}, TextValue::withCursor("hlo", 1)},
      {"cursor at start", {"abc", 0, 0}, {"abc", 0, 0}},
      {"selection at start is collapsed", {"", 0, 0, 0, 0}, {"", 0, 0, 0, 0}},
      {"empty without selection", {"", -1, -1, 0, 0}, {"", 0, 0, -1, -1}},
      {"lam-alef one at a time", {"\u0644\u0627", 2, 2}, TextValue::withCursor("\u0644", 1)},
  };
  for (const auto& c : cases) EXPECT_EQ(backspace(c.value), c.expected) << c.name;
}

}  // namespace
}  // namespace zelmora::keyboard
