// The keyboard field in a real window: key widgets pressed with mouse events
// delivered through the window, as a touch screen's taps are.
#define QTEST_QPA_MOUSE_HANDLING

#include "keyboard/keyboard.h"
#include "keyboard/keyboard_context.h"
#include "keyboard/keyboard_overlay.h"
#include "keyboard/text_controller.h"
#include "keyboard/text_view.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "components/overlay_host.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "utils/clock.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace zelmora::keyboard {
namespace {

using A = VirtualKeyboardKeyAction;

// The page around the field; it counts the physical keys that reach it.
class Page final : public QWidget {
 public:
  // Filled only by presses that the focused child widget left unhandled, because Qt passes an
  // ignored key event up to the parent.
  QString typed;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    typed += e->text();
    e->accept();
  }
};

// Counts key presses as the app's scanner capture sees them: at the window.
class WindowKeyCounter final : public QObject {
 public:
  // The filter sits on the application, so it sees a press when it arrives at the QWindow, before
  // any widget gets it.
  explicit WindowKeyCounter(QWindow* window) : _window(window) { qApp->installEventFilter(this); }
  ~WindowKeyCounter() override { qApp->removeEventFilter(this); }
  QString text;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Qt hands one physical press first to the window and then to widgets, each passing through
    // this filter. Comparing with the window counts it once.
    if (watched == _window && e->type() == QEvent::KeyPress) text += static_cast<QKeyEvent*>(e)->text();
    // Returning false lets the event travel on, so Page can record the same press.
    return false;
  }

 private:
  QWindow* _window;
};

class KeyboardFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before any field exists, so slides, key repeat and delayed reports move only when
    // a test advances this clock.
    setClock(&clock);
    // Clipboard and KeyboardContext are shared by the whole process; without a reset, text or a
    // language left by one test would change the panel in the next.
    QGuiApplication::clipboard()->clear();
    KeyboardContext::instance().setCloudLanguage(std::nullopt);
    KeyboardContext::instance().setSystemInsetsResolver({});
  }
  void TearDown() override {
    // Deletes the field, button and layout with it, as they are its children. It goes first so
    // that they are destroyed while the fake clock is still installed and the controller still
    // exists.
    delete window;
    KeyboardContext::instance().setCloudLanguage(std::nullopt);
    KeyboardContext::instance().setSystemInsetsResolver({});
    setClock(nullptr);
  }

  // Builds the page and shows it. The controller, placeholder and callbacks set here replace those
  // in the passed options, so a test can choose only the remaining ones, such as enabled, readOnly
  // or numberInputRegex.
  VirtualKeyboardTextField* build(QSize size = {400, 700}, VirtualKeyboardTextFieldOptions options = {}) {
    window = new Page();
    window->resize(size);
    auto* layout = new QVBoxLayout(window);
    button = new QPushButton(QStringLiteral("Далее"), window);
    layout->addWidget(button);
    options.controller = &controller;
    options.placeholder = QStringLiteral("Префикс облака");
    options.onChanged = [this](const QString& text, const TextValue&) { changes.append(text); };
    // Emptying the text is left to this callback, so a press on the clear button that gets through
    // shows up in the controller.
    options.onClear = [this] { controller.clear(); };
    options.onKeyboardShown = [this] { ++shown; };
    options.onKeyboardHidden = [this] { ++hidden; };
    options.onKeyboardHeightChanged = [this](double h) { heights.append(h); };
    field = new VirtualKeyboardTextField(std::move(options), window);
    layout->addWidget(field);
    layout->addStretch(1);
    window->show();
    // An ASSERT would not compile here: it returns without a value, and this method returns the
    // field.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return field;
  }

  // Works on the fixture's field, which must be set and visible. A failed ASSERT leaves only this
  // helper, and the calling test goes on.
  void openByTap() {
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->hasPanel());
    clock.advanceMs(0);   // the frame after insertion: the slide starts
    clock.advanceMs(250);  // the slide is over
    testing::pumpEvents();
  }

  // Finds a key by the label it shows now, which depends on page, language and shift. Look keys up
  // again for each tap instead of keeping them, since a resize rebuilds the panel.
  KeyboardKeyButton* key(const QString& label) {
    auto* k = field->keyboard() ? field->keyboard()->keyWithLabel(label) : nullptr;
    EXPECT_NE(k, nullptr) << label.toStdString();
    return k;
  }

  void tapKey(KeyboardKeyButton* k) {
    // Turns a missing label into a test failure; QTest would otherwise be given a null widget.
    ASSERT_NE(k, nullptr);
    QTest::mouseClick(k, Qt::LeftButton);
  }

  // The widget must be a descendant of the window, as mapTo requires.
  QPoint inWindow(QWidget* w, QPoint p) const { return w->mapTo(window, p); }

  FakeClock clock;
  // The field holds only its address, so it belongs to the fixture and outlives the window deleted
  // in TearDown.
  KeyboardTextController controller;
  Page* window = nullptr;
  QPushButton* button = nullptr;
  VirtualKeyboardTextField* field = nullptr;
  QStringList changes;
  // Panel heights in the order they were reported; closing adds a 0.
  QList<double> heights;
  int shown = 0;
  int hidden = 0;
};

TEST_F(KeyboardFieldTest, ThePanelSlidesInAfterTheFrameThatInsertedIt) {
  build();
  QTest::mouseClick(field, Qt::LeftButton);
  ASSERT_TRUE(field->hasPanel());
  // Inserted one panel height below its place; nothing reported yet.
  EXPECT_EQ(field->overlay()->y(), window->height());
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(heights.isEmpty());
  // No time passes, but work that is already due runs: the slide starts, and the panel is reported
  // as shown together with its height.
  clock.advanceMs(0);
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(heights.size(), 1);
  clock.advanceMs(100);
  // At 100 ms the panel must be strictly between its start and its place, which fails both for a
  // jump and for a slide that has not begun.
  EXPECT_GT(field->overlay()->y(), window->height() - field->overlay()->height());
  EXPECT_LT(field->overlay()->y(), window->height());
  clock.advanceMs(150);
  EXPECT_EQ(field->overlay()->y(), window->height() - field->overlay()->height());
  // The slide does not change the reported height.
  EXPECT_EQ(heights, QList<double>{double(field->overlay()->height())});
  // A second show request on the open panel reports again.
  field->showKeyboard();
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(heights.size(), 2);
}

TEST_F(KeyboardFieldTest, TypesDemoWithOnScreenKeys) {
  build();
  openByTap();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(field->hasKeyboardFocus());
  auto* overlay = field->overlay();
  EXPECT_DOUBLE_EQ(overlay->slideProgress(), 1.0);
  // QRect::bottom() is top + height - 1, so a panel that ends at the edge of a 700 px window has
  // its bottom at 699.
  EXPECT_EQ(overlay->geometry().bottom(), window->height() - 1);

  for (const QChar c : QStringLiteral("demo")) tapKey(key(QString(c)));
  EXPECT_EQ(controller.text(), QStringLiteral("demo"));
  EXPECT_TRUE(changes.isEmpty());  // told once per burst
  // The report comes 120 ms after typing. The clock stood still between the four taps, so they
  // make one burst and one report with the final text.
  clock.advanceMs(120);
  EXPECT_EQ(changes, QStringList{QStringLiteral("demo")});
  EXPECT_TRUE(field->hasPanel());

  // Enter closes the keyboard without a change report of its own.
  tapKey(field->keyboard()->actionKey(A::enter));
  // Long enough for a delayed change report to arrive, had Enter scheduled one; the size check
  // below relies on this.
  clock.advanceMs(120);
  EXPECT_TRUE(field->isClosing());
  clock.advanceMs(350);
  EXPECT_FALSE(field->hasPanel());
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(changes.size(), 1);
  EXPECT_EQ(heights.last(), 0);
  EXPECT_FALSE(field->hasKeyboardFocus());
}

TEST_F(KeyboardFieldTest, ADragKeepsThePanelAndATapOutsideClosesItAndStillActs) {
  build();
  openByTap();
  int clicked = 0;
  // The captured counter is a local, which works because the button is not clicked after this test
  // body ends.
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicked; });

  // A drag that starts outside the panel.
  const QPoint start = inWindow(button, button->rect().center());
  QTest::mousePress(window, Qt::LeftButton, {}, start);
  // Moving 60 px before the release is what makes this a drag and not a tap, so the panel stays.
  QTest::mouseMove(window, start + QPoint(0, 60));
  QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(0, 60));
  EXPECT_FALSE(field->isClosing());

  // Presses on the panel's background, and on keys, stay on the panel.
  QTest::mouseClick(field->keyboard(), Qt::LeftButton, {}, QPoint(0, 0));
  tapKey(key(QStringLiteral("q")));
  EXPECT_FALSE(field->isClosing());

  // A tap outside closes, and the tapped button still gets its click.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(field->isClosing());
  // Exactly one click also shows that the earlier drag, pressed on this same button, did not count
  // as one.
  EXPECT_EQ(clicked, 1);
  clock.advanceMs(350);
  EXPECT_FALSE(field->hasPanel());
  EXPECT_EQ(hidden, 1);
}

TEST_F(KeyboardFieldTest, ATapOnTheFieldWhileOpenKeepsItOpen) {
  build();
  openByTap();
  QTest::mouseClick(field, Qt::LeftButton);
  // Longer than the 350 ms in which a closing panel disappears elsewhere in these tests, so a
  // close that had been started would be noticed.
  clock.advanceMs(400);
  EXPECT_TRUE(field->hasPanel());
  EXPECT_FALSE(field->isClosing());
  // The tap on the open field is a second show request, and each request is reported.
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(hidden, 0);
}

TEST_F(KeyboardFieldTest, HeightReportsOfPhoneWithPasteChip) {
  // QMarginsF takes left, top, right, bottom, so this is an inset of 24 at the top. It adds
  // nothing to the panel height expected below.
  KeyboardContext::instance().setSystemInsetsResolver([](QWidget*) { return QMarginsF(0, 24, 0, 0); });
  // Set before the panel opens, so that the paste chip is there from the first layout and counts
  // in the first height.
  QGuiApplication::clipboard()->setText(QStringLiteral("demo"));
  build({400, 700});
  openByTap();
  auto* keyboard = field->keyboard();
  ASSERT_NE(keyboard->pasteChip(), nullptr);
  EXPECT_DOUBLE_EQ(keyboard->keyboardHeight(), 216);
  const int chip = keyboard->pasteChip()->height() + 14;
  ASSERT_EQ(heights.size(), 1);
  // From top to bottom the sum is the chip with its 14 of spacing, then 2, the 216 of the keys and
  // 8 more.
  EXPECT_EQ(heights[0], chip + 2 + 216 + 8);
  EXPECT_EQ(heights[0], field->overlay()->height());

  // The digits page has as many rows: no new report. A paste reports at once.
  tapKey(key(QStringLiteral("123")));
  clock.advanceMs(20);
  EXPECT_EQ(heights.size(), 1);
  QTest::mouseClick(keyboard->pasteChip(), Qt::LeftButton);
  EXPECT_EQ(controller.text(), QStringLiteral("demo"));
  // The clock has not moved since the tap, so the paste did not wait for the 120 ms that typed
  // keys do. It also empties the clipboard.
  EXPECT_EQ(changes, QStringList{QStringLiteral("demo")});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());

  // A rotation re-lays the panel out and reports the new height.
  window->resize(700, 400);
  // Delivers the resize and layout events first; the clock step after it then lets the height
  // report run.
  testing::pumpEvents();
  clock.advanceMs(20);
  ASSERT_EQ(heights.size(), 2);
  EXPECT_EQ(heights[1], field->overlay()->height());
  EXPECT_NE(heights[1], heights[0]);
}

TEST_F(KeyboardFieldTest, TabletFrenchLayoutIsTaller) {
  // Set before the field is built, so the panel opens with the French layout.
  KeyboardContext::instance().setCloudLanguage(QStringLiteral("fr"));
  build({1280, 800});
  openByTap();
  EXPECT_DOUBLE_EQ(field->keyboard()->keyboardHeight(), 420);
  // Switching to English (four rows) shrinks the panel and reports it.
  tapKey(field->keyboard()->actionKey(A::switchLanguage));
  clock.advanceMs(20);
  EXPECT_DOUBLE_EQ(field->keyboard()->keyboardHeight(), 280);
  ASSERT_EQ(heights.size(), 2);
  // The key area goes from 420 to 280, and the panel loses the same 140, so nothing else in it
  // changes size.
  EXPECT_EQ(heights[0] - heights[1], 140);
}

TEST_F(KeyboardFieldTest, ShiftAndTurkishIWithKeyWidgets) {
  KeyboardContext::instance().setCloudLanguage(QStringLiteral("tr"));
  build();
  openByTap();
  // Shift serves one letter. The first tap finds the key by its capital, dotted U+0130; after it
  // the labels are small again, so the next key is found as dotless U+0131, whose capital is the
  // plain I.
  tapKey(field->keyboard()->actionKey(A::shift));
  EXPECT_EQ(field->keyboard()->actionKey(A::shift)->face().shiftOn, true);
  tapKey(key(QStringLiteral("\u0130")));  // the label shows the capital while shift is on
  tapKey(key(QStringLiteral("\u0131")));
  EXPECT_EQ(controller.text(), QStringLiteral("\u0130\u0131"));
  // Caps lock turns the shift icon green and stays on.
  tapKey(field->keyboard()->actionKey(A::shift));
  // A second tap on shift right after the first, with no letter between, turns it into caps lock.
  tapKey(field->keyboard()->actionKey(A::shift));
  EXPECT_TRUE(field->keyboard()->actionKey(A::shift)->face().capsLock);
  tapKey(key(QStringLiteral("I")));
  tapKey(key(QStringLiteral("I")));
  EXPECT_EQ(controller.text(), QStringLiteral("\u0130\u0131II"));
  // A resize rebuilds the panel: caps lock goes off, shift stays for one letter.
  window->resize(420, 700);
  // The resize reaches the panel through the event loop, so the rebuilt keys exist only after
  // this. Keys must be looked up again from here on.
  testing::pumpEvents();
  EXPECT_FALSE(field->keyboard()->actionKey(A::shift)->face().capsLock);
  EXPECT_TRUE(field->keyboard()->actionKey(A::shift)->face().shiftOn);
  tapKey(key(QStringLiteral("I")));
  tapKey(key(QStringLiteral("\u0131")));
  EXPECT_EQ(controller.text(), QStringLiteral("\u0130\u0131IIIı"));
}

TEST_F(KeyboardFieldTest, HeldBackspaceRepeatsAndIsReportedOnceAfterRelease) {
  controller.setText(QStringLiteral("abcdefgh"));
  build();
  openByTap();
  auto* backspace = field->keyboard()->actionKey(A::backspace);
  // The press itself deletes "h", without waiting for the release.
  QTest::mousePress(backspace, Qt::LeftButton);
  EXPECT_EQ(controller.text(), QStringLiteral("abcdefg"));
  // One millisecond short of the repeat delay; the next step reaches 350 ms and removes "g".
  clock.advanceMs(349);
  EXPECT_EQ(controller.text(), QStringLiteral("abcdefg"));
  clock.advanceMs(1);
  EXPECT_EQ(controller.text(), QStringLiteral("abcdef"));
  // The press itself was reported 120 ms after it, before the repeat began.
  EXPECT_EQ(changes, QStringList{QStringLiteral("abcdefg")});
  // Repeats come every 55 ms, so 165 ms remove "f", "e" and "d". That is longer than the 120 ms
  // report delay, yet no report comes while the key is held.
  clock.advanceMs(55 * 3);
  EXPECT_EQ(controller.text(), QStringLiteral("abc"));
  EXPECT_EQ(changes.size(), 1);
  QTest::mouseRelease(backspace, Qt::LeftButton);
  // Covers both the repeat delay and the report delay: nothing more is deleted, and the whole held
  // run gives a single report.
  clock.advanceMs(500);
  EXPECT_EQ(controller.text(), QStringLiteral("abc"));
  EXPECT_EQ(changes, (QStringList{QStringLiteral("abcdefg"), QStringLiteral("abc")}));
}

TEST_F(KeyboardFieldTest, PhysicalKeysReachTheWindowAndNeverEditTheField) {
  controller.setText(QStringLiteral("x"));
  build();
  openByTap();
  // The text view must have the focus, or the unchanged "x" at the end would prove nothing.
  ASSERT_TRUE(field->textView()->hasFocus());
  WindowKeyCounter counter(window->windowHandle());
  // Sent to the QWindow and not to a widget, so the keys take the route of a hardware keyboard or
  // scanner: window, focused widget, then its parents.
  for (const char c : std::string("4600123")) QTest::keyClick(window->windowHandle(), c);
  QTest::keyClick(window->windowHandle(), Qt::Key_Backspace);
  // Only the first seven characters are compared, because the Backspace press may add a control
  // character of its own.
  EXPECT_EQ(counter.text.left(7), QStringLiteral("4600123"));
  EXPECT_EQ(window->typed.left(7), QStringLiteral("4600123"));
  EXPECT_EQ(controller.text(), QStringLiteral("x"));
  EXPECT_FALSE(field->textView()->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST_F(KeyboardFieldTest, PanelLiesAboveDialogsAddedLater) {
  build();
  openByTap();
  // A new child widget is stacked above its older siblings, and this one covers the whole window,
  // so the panel has to come back to the top by itself.
  auto* dialog = new QWidget(window);
  dialog->setAutoFillBackground(true);
  dialog->setGeometry(window->rect());
  dialog->show();
  testing::pumpEvents();
  const QPoint onKey = inWindow(key(QStringLiteral("a")), QPoint(5, 5) + key(QStringLiteral("a"))->rect().center());
  // childAt gives the topmost visible child at the point, which would be the dialog if the panel
  // were still below it.
  EXPECT_TRUE(KeyboardOverlay::isOnAnyPanel(window->childAt(onKey)));
  tapKey(key(QStringLiteral("a")));
  EXPECT_EQ(controller.text(), QStringLiteral("a"));
}

TEST_F(KeyboardFieldTest, InTheOverlayHostThePanelIsInTheKeyboardLayer) {
  // Does not use build(), since the field has to live in a page inside the host. The shown, hidden
  // and height counters therefore stay unused here.
  window = new Page();
  window->resize(400, 700);
  auto* host = new ui::OverlayHost(window);
  auto* page = new QWidget();
  auto* pageLayout = new QVBoxLayout(page);
  VirtualKeyboardTextFieldOptions options;
  options.controller = &controller;
  options.onChanged = [this](const QString& text, const TextValue&) { changes.append(text); };
  options.onClear = [] {};
  // Options are copied and not moved, because the dialog's field below reuses them with another
  // controller.
  field = new VirtualKeyboardTextField(options, page);
  pageLayout->addWidget(field);
  pageLayout->addStretch(1);
  host->insert(page, ui::OverlayLayer::Pages);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  openByTap();
  EXPECT_EQ(host->entries(ui::OverlayLayer::Keyboard), QList<QWidget*>{field->overlay()});

  // A dialog opened later lies below the keyboard; its own field's panel too.
  auto* dialog = new QWidget();
  dialog->setAutoFillBackground(true);
  auto* dialogLayout = new QVBoxLayout(dialog);
  KeyboardTextController dialogText;
  options.controller = &dialogText;
  auto* dialogField = new VirtualKeyboardTextField(options, dialog);
  dialogLayout->addWidget(dialogField);
  dialogLayout->addStretch(1);
  host->insert(dialog, ui::OverlayLayer::Modal);
  testing::pumpEvents();
  // The dialog was inserted after the panel but into a lower layer, so the panel is still the last
  // entry.
  EXPECT_EQ(host->allEntries().last(), field->overlay());
  tapKey(key(QStringLiteral("a")));
  EXPECT_EQ(controller.text(), QStringLiteral("a"));

  // A tap on the dialog's field closes the first panel and opens its own.
  QTest::mouseClick(dialogField, Qt::LeftButton);
  EXPECT_TRUE(field->isClosing());
  // For a moment there are two panels: the first is still sliding out while the dialog's own is
  // already there.
  ASSERT_TRUE(dialogField->hasPanel());
  clock.advanceMs(400);
  EXPECT_FALSE(field->hasPanel());
  EXPECT_EQ(host->allEntries().last(), dialogField->overlay());
  // The key() helper searches the fixture's field, so the dialog's key is looked up directly.
  tapKey(dialogField->keyboard()->keyWithLabel(QStringLiteral("b")));
  EXPECT_EQ(dialogText.text(), QStringLiteral("b"));
  // Must happen before the test returns: dialogText is a local, and the dialog's field would
  // otherwise outlive the controller it points to.
  delete dialog;
}

TEST_F(KeyboardFieldTest, ClearButtonDisabledFieldAndDisposal) {
  VirtualKeyboardTextFieldOptions options;
  options.enabled = false;
  controller.setText(QStringLiteral("abc"));
  build({400, 700}, options);
  auto* clear = field->findChild<QWidget*>(QStringLiteral("keyboardFieldClear"));
  ASSERT_NE(clear, nullptr);
  EXPECT_TRUE(clear->isVisible());
  // Disabled: taps do nothing, yet the screen can still open the keyboard.
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_FALSE(field->hasPanel());
  EXPECT_EQ(controller.text(), QStringLiteral("abc"));
  // A direct call does not depend on the enabled option, which only stops taps.
  field->showKeyboard();
  EXPECT_TRUE(field->hasPanel());
  // The panel is placed in the window and not inside the field, so the field has to remove it when
  // deleted. QPointer turns null once that has happened.
  QPointer<KeyboardOverlay> overlay = field->overlay();
  delete field;
  // Deleting a child takes it out of its parent, so TearDown does not delete it again; only this
  // pointer has to be reset.
  field = nullptr;
  EXPECT_TRUE(overlay.isNull());
  // Runs whatever was still scheduled for the panel, which was deleted before its first frame.
  // Nothing may call back into the deleted field, and disposal is not reported as hiding.
  clock.advanceMs(1000);
  EXPECT_EQ(hidden, 0);
}

TEST_F(KeyboardFieldTest, ReadOnlyHidesOnlyTheClearButton) {
  VirtualKeyboardTextFieldOptions options;
  options.readOnly = true;
  controller.setText(QStringLiteral("ab"));
  build({400, 700}, options);
  auto* clear = field->findChild<QWidget*>(QStringLiteral("keyboardFieldClear"));
  // The field has text, with which the button is visible even when disabled, so it is readOnly
  // that hides it.
  EXPECT_FALSE(clear->isVisible());
  openByTap();
  tapKey(key(QStringLiteral("c")));
  EXPECT_EQ(controller.text(), QStringLiteral("abc"));
}

TEST_F(KeyboardFieldTest, AutofocusFocusesWithoutOpeningAndAPressOutsideUnfocuses) {
  VirtualKeyboardTextFieldOptions options;
  options.autofocus = true;
  build({400, 700}, options);
  testing::pumpEvents();
  EXPECT_TRUE(field->hasKeyboardFocus());
  EXPECT_FALSE(field->hasPanel());
  // A press on the field itself keeps the focus; one elsewhere takes it away.
  QTest::mousePress(field, Qt::LeftButton);
  EXPECT_TRUE(field->hasKeyboardFocus());
  QTest::mouseRelease(field, Qt::LeftButton);
  clock.advanceMs(400);
  // The tap above has opened the panel. It must be gone before the last click, since it would
  // cover the spot at y = 600.
  field->hideKeyboard();
  clock.advanceMs(400);
  // Closing the keyboard drops the focus, so it is given back here without opening the panel.
  field->textView()->setFocus();
  ASSERT_TRUE(field->hasKeyboardFocus());
  // An empty spot of the page, which takes no focus itself.
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(200, 600));
  EXPECT_FALSE(field->hasKeyboardFocus());
}

TEST_F(KeyboardFieldTest, NumberFilterOfTheField) {
  VirtualKeyboardTextFieldOptions options;
  options.numberInputRegex = QStringLiteral("^[0-9]+([.,]?[0-9]*)?$");
  build({400, 700}, options);
  openByTap();
  tapKey(key(QStringLiteral("123")));
  tapKey(key(QStringLiteral(",")));
  // The comma tapped before this loop was refused, as the pattern needs a digit first. Here "1",
  // "," and "5" are accepted in turn, and "1,5?" is refused.
  for (const char* k : {"1", ",", "5", "?"}) tapKey(key(QString::fromLatin1(k)));
  EXPECT_EQ(controller.text(), QStringLiteral("1,5"));
  clock.advanceMs(120);
  EXPECT_EQ(changes, QStringList{QStringLiteral("1,5")});
}

TEST_F(KeyboardFieldTest, ScreenshotsOfLayouts) {
  // Each firstKey is a letter special to its layout, so finding it shows that the language was
  // applied and not a fallback.
  const struct {
    const char* language;
    const char* name;
    const char* firstKey;
  } cases[] = {{"ru", "keyboard_russian", "\u0439"}, {"ar", "keyboard_arabic", "\u0630"},
               {"tr", "keyboard_turkish", "\u011F"}};
  for (const auto& c : cases) {
    KeyboardContext::instance().setCloudLanguage(QString::fromUtf8(c.language));
    QGuiApplication::clipboard()->setText(QStringLiteral("4600"));
    controller.setText(QStringLiteral("Zelmora"));
    build({1024, 700});
    openByTap();
    EXPECT_NE(field->keyboard()->keyWithLabel(QString::fromUtf8(c.firstKey)), nullptr) << c.language;
    const QString path = testing::saveScreenshot(window, QString::fromUtf8(c.name));
    // The file is checked only when a target directory is set; otherwise the test still covers
    // opening each layout.
    if (qEnvironmentVariableIsSet("ZELMORA_SCREENSHOT_DIR")) {
      EXPECT_TRUE(QFileInfo(path).size() > 0) << c.name;
    }
    // build() overwrites the window pointer, so each pass deletes its own window. The null keeps
    // TearDown from deleting the last one twice.
    delete window;
    window = nullptr;
  }
}

}  // namespace
}  // namespace zelmora::keyboard
