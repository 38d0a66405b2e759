// Mouse events go through the window, as the panel's outside-tap watcher sees a touch screen's taps.
#define QTEST_QPA_MOUSE_HANDLING

// Fields inside a scrolling page and the keyboard panel: the page scrolls the
// field of the open panel above the panel's top edge, pads itself where it
// cannot scroll that far, and gives both back when the last panel goes.

#include "components/theme.h"
#include "keyboard/keyboard_context.h"
#include "keyboard/keyboard_overlay.h"
#include "keyboard/scroll_area_keyboard_inset.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace zelmora::keyboard {
namespace {

class ScrollInsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setClock(&clock);
    QGuiApplication::clipboard()->clear();
    KeyboardContext::instance().setCloudLanguage(std::nullopt);
  }
  void TearDown() override {
    window.reset();
    testing::pumpEvents();
    setClock(nullptr);
  }

  // A window of 1024×700 with a scroll area over all of it; the column holds
  // `above` logical pixels of other content, then two fields, then `below`.
  void build(int above, int below) {
    window = std::make_unique<QWidget>();
    window->resize(1024, 700);
    auto* outer = new QVBoxLayout(window.get());
    outer->setContentsMargins(0, 0, 0, 0);
    area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(above);
    for (size_t i = 0; i < fields.size(); ++i) {
      VirtualKeyboardTextFieldOptions o;
      o.controller = &controllers[i];
      o.onChanged = [](const QString&, const TextValue&) {};
      o.onClear = [] {};
      fields[i] = new VirtualKeyboardTextField(std::move(o));
      column->addWidget(fields[i]);
    }
    column->addSpacing(below);
    column->addStretch(1);
    area->setWidget(content);
    outer->addWidget(area);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  void advance(qint64 ms) {
    for (qint64 done = 0; done < ms; done += 20) {
      clock.advanceMs(20);
      testing::pumpEvents();
    }
  }
  void open(VirtualKeyboardTextField* field) {
    QTest::mouseClick(field, Qt::LeftButton);
    testing::pumpEvents();
    advance(500);  // the slide (200 ms) and the scroll (300 ms) are over
  }
  static int panelTop(VirtualKeyboardTextField* field) { return field->overlay()->mapToGlobal(QPoint(0, 0)).y(); }
  static int bottomOf(QWidget* w) { return w->mapToGlobal(QPoint(0, w->height())).y(); }
  int scrolled() const { return area->verticalScrollBar()->value(); }
  int padding() const { return area->widget()->contentsMargins().bottom(); }

  FakeClock clock;
  std::unique_ptr<QWidget> window;
  QScrollArea* area = nullptr;
  std::array<KeyboardTextController, 2> controllers;
  std::array<VirtualKeyboardTextField*, 2> fields{};
};

TEST_F(ScrollInsetTest, TheFieldOfTheOpenPanelSitsAboveItAndThePageComesBackAfterTheClose) {
  // A page taller than the window, and one whose content fits and so cannot scroll at all.
  const struct {
    const char* name;
    int above;
    int below;
  } cases[] = {{"scrolls", 600, 900}, {"cannot scroll", 560, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build(c.above, c.below);
    VirtualKeyboardTextField* field = fields[1];
    ASSERT_GT(bottomOf(field), window->mapToGlobal(QPoint(0, 700 - 300)).y());  // under a panel's place
    open(field);
    ASSERT_TRUE(field->hasPanel());
    EXPECT_LE(bottomOf(field), panelTop(field));
    EXPECT_GT(field->mapToGlobal(QPoint(0, 0)).y(), area->mapToGlobal(QPoint(0, 0)).y());  // still on the page
    EXPECT_EQ(padding(), bottomOf(area) - panelTop(field) + ui::theme::fieldGapAboveKeyboard);

    field->hideKeyboard();
    advance(800);  // removal after 350 ms, then the way back
    EXPECT_FALSE(field->hasPanel());
    EXPECT_EQ(padding(), 0);
    EXPECT_EQ(scrolled(), 0);
    window.reset();
  }
}

TEST_F(ScrollInsetTest, ASecondFieldKeepsThePaddingWhenTheFirstPanelIsRemoved) {
  build(200, 0);  // both fields above the panel's place
  open(fields[0]);
  const int padded = padding();
  ASSERT_GT(padded, 0);
  // The tap on the second field closes the first panel (removed 350 ms later) and opens its own.
  QTest::mouseClick(fields[1], Qt::LeftButton);
  testing::pumpEvents();
  advance(900);
  EXPECT_FALSE(fields[0]->hasPanel());
  ASSERT_TRUE(fields[1]->hasPanel());
  EXPECT_EQ(padding(), padded);
  EXPECT_LE(bottomOf(fields[1]), panelTop(fields[1]));
}

TEST_F(ScrollInsetTest, AFieldThatGoesWithItsPanelOpenGivesThePaddingBack) {
  build(560, 0);
  open(fields[1]);
  ASSERT_GT(padding(), 0);
  delete fields[1];
  fields[1] = nullptr;
  testing::pumpEvents();
  EXPECT_EQ(padding(), 0);
}

TEST_F(ScrollInsetTest, AFieldOutsideEveryScrollAreaHasNoInset) {
  build(0, 0);
  auto* bare = new QWidget(window.get());
  EXPECT_EQ(ScrollAreaKeyboardInset::scrollAreaOf(bare), nullptr);
  EXPECT_EQ(ScrollAreaKeyboardInset::scrollAreaOf(fields[0]), area);
}

}  // namespace
}  // namespace zelmora::keyboard
