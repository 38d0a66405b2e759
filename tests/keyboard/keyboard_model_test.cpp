/*
 * Drives the keyboard model key by key and checks what reaches the text controller, the key
 * reports and the paste reports. The fixture installs a fake clock, make() builds a model on the
 * shared controller, and press() feeds it keys. Text changes at once, while key reports wait for
 * the clock, so a test has to advance it before it looks at them. Controller text and collected
 * reports outlive a model, so tests that call make() in a loop reset what they compare.
 */
#include "keyboard/keyboard_model.h"
#include "keyboard/text_controller.h"
#include "utils/clock.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace zelmora::keyboard {
namespace {

using A = VirtualKeyboardKeyAction;

class KeyboardModelTest : public ::testing::Test {
 protected:
  void SetUp() override { setClock(&clock); }
  // The model goes first, while the clock is still installed. The two report vectors are declared
  // after the model and would be destroyed before it, so this reset also keeps its callbacks from
  // outliving them.
  void TearDown() override {
    model.reset();
    setClock(nullptr);
  }
  // No filter means a default InputFilter, which is not the same as a filter with an empty
  // pattern. The clipboard text is handed in here; make() does not read it from the system.
  void make(const std::optional<QString>& filter = std::nullopt, std::optional<QString> clipboard = std::nullopt) {
    model = std::make_unique<VirtualKeyboardModel>(
        &controller, filter ? InputFilter(*filter) : InputFilter(),
        [this](const VirtualKeyboardKey& k) { reported.push_back(k); },
        [this](const QString& t) { pasted.push_back(t); }, std::move(clipboard));
  }
  // Presses the key of the current page whose text (or action) matches.
  void press(const QString& text) {
    // Compares the key's own text, so a test asks for "a" even when shift will make it insert "A".
    // The key must be on the page now shown, or the test fails.
    for (const auto& row : model->rows()) {
      for (const auto& k : row) {
        if (k.keyType == VirtualKeyboardKeyType::string && k.text == text) return model->pressKey(k);
      }
    }
    FAIL() << "no key " << text.toStdString();
  }
  // Builds the key instead of searching the page, so an action can be pressed even where no such
  // key is shown.
  void press(A action) { model->pressKey(VirtualKeyboardKey::actionKey(action)); }

  FakeClock clock;
  KeyboardTextController controller;
  std::unique_ptr<VirtualKeyboardModel> model;
  std::vector<VirtualKeyboardKey> reported;
  std::vector<QString> pasted;
};

TEST_F(KeyboardModelTest, ShiftAndCapsLockTransitions) {
  make();
  struct Step {
    std::optional<A> action;  // else the letter "a"
    QString text;
    bool shift;
    bool caps;
  };
  // One shift press capitalizes a single letter and is then used up. A second press with no letter
  // between locks capitals, which survive letters until a third press clears both flags.
  const Step steps[] = {
      {std::nullopt, "a", false, false}, {A::shift, "a", true, false},   {std::nullopt, "aA", false, false},
      {std::nullopt, "aAa", false, false}, {A::shift, "aAa", true, false}, {A::shift, "aAa", true, true},
      {std::nullopt, "aAaA", true, true}, {std::nullopt, "aAaAA", true, true}, {A::shift, "aAaAA", false, false},
      {std::nullopt, "aAaAAa", false, false},
  };
  int i = 0;
  for (const auto& s : steps) {
    if (s.action) {
      press(*s.action);
    } else {
      press(QStringLiteral("a"));
    }
    EXPECT_EQ(controller.text(), s.text) << "step " << i;
    EXPECT_EQ(model->shiftState().shift, s.shift) << "step " << i;
    EXPECT_EQ(model->shiftState().alwaysCaps, s.caps) << "step " << i;
    ++i;
  }
}

TEST_F(KeyboardModelTest, TurkishDottedIAndSharpS) {
  struct Case {
    QString language;
    QString letter;
    QString expected;
  };
  const Case cases[] = {
      {"tr", "i", "\u0130"}, {"tr", "\u0131", "I"}, {"en", "i", "I"}, {"de", "\u00DF", "\u1E9E"},
  };
  for (const auto& c : cases) {
    controller.clear();
    make();
    // Has to follow make(), which starts a new model, and precede the presses, since the letter is
    // looked up on the active layout's page.
    model->updateLayouts(c.language);
    press(A::shift);
    press(c.letter);
    EXPECT_EQ(controller.text(), c.expected) << c.language.toStdString();
  }
}

TEST_F(KeyboardModelTest, ReportsAreDebouncedToTheLastKeyOfABurst) {
  make();
  press(QStringLiteral("d"));
  clock.advanceMs(100);
  press(QStringLiteral("e"));
  // The "e" at 100 ms restarts the wait, so its report is due at 220 ms. At 219 ms a wait counted
  // from "d" would have ended long ago, and the list must still be empty.
  clock.advanceMs(119);
  EXPECT_TRUE(reported.empty());
  clock.advanceMs(1);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].text, QStringLiteral("e"));
  EXPECT_EQ(controller.text(), QStringLiteral("de"));
  // A rejected key is still reported; shift and page keys are not.
  press(A::shift);
  press(A::switchNumeric);
  clock.advanceMs(500);
  EXPECT_EQ(reported.size(), 1u);
}

TEST_F(KeyboardModelTest, EnterFlushesAndInsertsALineBreakOnlyWithShift) {
  make();
  press(QStringLiteral("a"));
  press(A::enter);
  // The letter was reported at once, then the enter after the debounce.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].text, QStringLiteral("a"));
  EXPECT_EQ(controller.text(), QStringLiteral("a"));
  clock.advanceMs(120);
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_TRUE(reported[1].isAction(A::enter));
  press(A::shift);
  press(A::enter);
  EXPECT_EQ(controller.text(), QStringLiteral("a\n"));
  // Unlike a letter, enter does not use up shift.
  EXPECT_TRUE(model->shiftState().shift);
}

TEST_F(KeyboardModelTest, PageSwitchKeepsTextCursorAndShift) {
  make();
  press(QStringLiteral("a"));
  // With the cursor put before the "a", the "1" typed on the other page must land in front, giving
  // "1a" with the cursor at 1.
  controller.setSelection(0, 0);
  press(A::shift);
  press(A::switchNumeric);
  EXPECT_EQ(model->keyboardType(), VirtualKeyboardType::numeric);
  press(QStringLiteral("1"));
  EXPECT_EQ(controller.value(), TextValue::withCursor("1a", 1));
  press(A::switchSymbols);
  EXPECT_EQ(model->keyboardType(), VirtualKeyboardType::symbols);
  press(A::switchSymbols);
  EXPECT_EQ(model->keyboardType(), VirtualKeyboardType::numeric);
  press(A::switchNumeric);
  EXPECT_EQ(model->keyboardType(), VirtualKeyboardType::alphanumeric);
}

TEST_F(KeyboardModelTest, LanguageKeyAndLayoutUpdates) {
  make();
  model->updateLayouts(QStringLiteral("kz"));
  press(A::switchLanguage);
  EXPECT_EQ(model->layoutKeys().activeLayoutName(), VirtualKeyboardDefaultLayouts::russian);
  // The same list keeps the active layout; another list starts over.
  model->updateLayouts(QStringLiteral("kk_KZ"));
  // Both codes give Kazakh, Russian, English, so Russian at index 1 stays active.
  EXPECT_EQ(model->layoutKeys().activeIndex(), 1);
  model->updateLayouts(QStringLiteral("en"));
  EXPECT_EQ(model->layoutKeys().activeIndex(), 0);
  EXPECT_FALSE(model->languageSwitchEnabled());
  press(A::switchLanguage);
  EXPECT_EQ(model->layoutKeys().activeIndex(), 0);
}

TEST_F(KeyboardModelTest, PasteInsertsThroughTheFilterAndEmptiesTheSystemClipboard) {
  struct Case {
    std::optional<QString> filter;
    QString clipboard;
    QString expected;
  };
  const Case cases[] = {
      {std::nullopt, "demo", "xdemo"},
      {QStringLiteral("^[0-9]*$"), "12", "12"},
      {QStringLiteral("^[0-9]*$"), "abc", ""},
  };
  for (const auto& c : cases) {
    // The digits-only cases start empty, because an "x" already in the field would keep the whole
    // text from matching.
    controller.setText(c.filter ? QString() : QStringLiteral("x"));
    pasted.clear();
    QGuiApplication::clipboard()->setText(c.clipboard);
    make(c.filter, c.clipboard);
    model->pastePressed();
    EXPECT_EQ(controller.text(), c.expected);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0], c.clipboard);
    // Emptied whether or not the text was let in.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString()) << c.clipboard.toStdString();
    // The chip keeps the text it was opened with.
    EXPECT_EQ(model->clipboardText(), c.clipboard);
  }
}

TEST_F(KeyboardModelTest, RemovalDropsAPendingReport) {
  make();
  press(QStringLiteral("a"));
  model.reset();
  // Well past the 120 ms at which the report was due, so a timer that survived the model would
  // show.
  clock.advanceMs(500);
  EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace zelmora::keyboard
