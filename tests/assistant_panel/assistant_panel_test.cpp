/*
 * Builds a small window with a green bar holding the assistant button, opens the panel by
 * clicking, and checks three sides of each step: the widgets shown, the controller's state and the
 * requests the cloud got. Chats and messages are seeded in the endpoints before the window is
 * built, because the panel reads them when it opens. The session is one shared object: the button
 * reads it through callbacks and looks again when it is told of a change. Time moves in two ways,
 * by stepping a fake clock and by turning the Qt event loop, and most steps need both before a
 * widget can be examined.
 */
#include "assistant/assistant_fixture.h"
#include "components/assistant/assistant_button.h"
#include "components/assistant/assistant_message_text.h"
#include "components/assistant/assistant_panel.h"
#include "components/assistant/assistant_small_views.h"
#include "components/overlay_host.h"
#include "components/url_launcher.h"
#include "keyboard/key_action.h"
#include "keyboard/key_button.h"
#include "keyboard/keyboard.h"
#include "keyboard/text_controller.h"
#include "keyboard/text_view.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "support/assistant_cuts.h"
#include "support/fake_clock_drive.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeySequence>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>

#include <climits>
#include <cmath>
#include <optional>
#include <vector>

namespace zelmora::assistant::testing {
namespace {

using Json = nlohmann::ordered_json;
using ui::AssistantButton;

// A missing key gives an empty string, so a message without a status can be compared directly. A
// key holding something other than a string makes value() throw, and that includes null.
std::string textOf(const Json& object, const char* key) { return object.value(key, std::string()); }
using ui::AssistantPanel;

// The session as the app state would give it: a prefix, a token, the host and the tab.
class Session final : public ui::ChangeNotifier {
 public:
  // The fields are plain values that announce nothing, so a test sets them first and then calls
  // this to have the button look at them again.
  void notify() { notifyListeners(); }
  std::optional<QString> prefix = cloudPrefix;
  std::optional<QString> sessionToken = token;
  QString host;
  int tab = 0;
};

// The window owns the whole widget tree. The raw pointers to the button and the overlay host point
// into that tree and dangle once the window is reset, until the next build() replaces them.
class AssistantPanelTest : public AssistantTest {
 protected:
  // The base class goes first because the endpoints and the cloud used below come from it. The two
  // messages seeded in c1 count in the tests that add more to that chat.
  void SetUp() override {
    AssistantTest::SetUp();
    // The title carries tags on purpose: the chat list has to show them as typed, and the long
    // test checks the label's text format for it.
    endpoints->addChat("c1", "Открытие смены <b>bold</b>");
    endpoints->addMessage("c1", Json{{"role", "user"}, {"content", "Как открыть смену?"}, {"requestId", "r0"}});
    endpoints->addMessage("c1", Json{{"role", "assistant"},
                                     {"content", "Откройте вкладку **Смена** и нажмите *Открыть*.\nЭто займёт минуту."}});
    endpoints->addChat("c2", "");
    session.host = cloud.host();
  }
  // The window goes first, while the session it points to is still there. The file picker and the
  // URL launcher are static hooks that outlive a test, and the launchers set here hold a local
  // vector by reference, which is gone by now, so both are cleared.
  void TearDown() override {
    window.reset();
    ui::AssistantPanel::setFilePicker(nullptr);
    ui::setUrlLauncher(nullptr);
    AssistantTest::TearDown();
  }
  // Session values that matter from the first look must be set before this call. A test that
  // builds twice resets the window in between, since the assignment below would make the new
  // window while the old one still exists. A language other than "en" gives Russian.
  void build(const QString& language = QStringLiteral("ru"), QSize size = QSize(1280, 800)) {
    window = std::make_unique<QWidget>();
    window->resize(size);
    auto* scope = new l10n::LocalizationScope(window.get());
    scope->setLocale(language == u"en" ? l10n::Locale(QStringLiteral("en"), QStringLiteral("GB"))
                                       : l10n::Locale(QStringLiteral("ru"), QStringLiteral("RU")));
    auto* page = new QWidget(window.get());
    page->setGeometry(0, 0, size.width(), size.height());
    page->setStyleSheet(QStringLiteral("background:#F5F5F5;"));
    auto* bar = new QWidget(page);
    bar->setGeometry(0, 0, size.width(), 56);
    bar->setStyleSheet(QStringLiteral("background:#24AC5C;"));
    auto* row = new QHBoxLayout(bar);
    // The bar is 56 high, and margins of 4 above and below leave 48, the side of the button. The
    // stretch after the title pushes the button to the right end, so the panel has to be kept
    // within the window's right edge.
    row->setContentsMargins(12, 4, 8, 4);
    auto* title = new QLabel(QStringLiteral("Заказы"));
    title->setStyleSheet(QStringLiteral("color:white;font-size:18px;"));
    row->addWidget(title);
    row->addStretch(1);
    ui::AssistantSession s;
    // The callbacks capture the fixture and read the session at each call, so a changed field is
    // seen without building the button again.
    s.cloudPrefix = [this]() { return session.prefix; };
    s.token = [this]() { return session.sessionToken; };
    s.apiHost = [this]() { return session.host; };
    s.tabIndex = [this]() { return session.tab; };
    s.box = [this]() { return &info(); };
    s.notifier = &session;
    // Made without a parent; adding it to the row hands it to the bar, and so to the window.
    button = new AssistantButton(std::move(s));
    row->addWidget(button);
    host = new ui::OverlayHost(window.get());
    host->insert(page, ui::OverlayLayer::Pages);
    window->show();
    settle([] { return true; });
  }
  // Needs the button shown and the panel closed. The click lands at (24, 24), the middle of the 48
  // by 48 button, and the wait ends when the controller exists and has finished loading. The
  // checks are EXPECTs because gtest's ASSERTs return without a value and can't be used in a
  // function that returns one.
  AssistantPanel* open() {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(24, 24));
    EXPECT_TRUE(button->isOpen());
    EXPECT_TRUE(settle([&]() { return button->controller() && !button->controller()->loading; }));
    zelmora::testing::pumpEvents(std::chrono::milliseconds(30));
    return button->panel();
  }
  // Valid after open(). A change of the session's host leaves the button with a null controller,
  // so this must not be called then.
  AssistantController& controller() { return *button->controller(); }
  // Prefers a visible match but falls back to a hidden one, and gives null when the name is not
  // found at all. The fallback is what lets a test assert that a widget exists and is hidden, so a
  // caller that needs it shown must check isVisible() itself.
  template <typename W>
  W* child(const char* name) {
    // The shown one: a replaced widget may wait hidden for its deletion.
    const auto all = button->panel()->findChildren<W*>(QString::fromLatin1(name));
    for (W* w : all) {
      if (w->isVisible()) return w;
    }
    return all.isEmpty() ? nullptr : all.first();
  }
  // A failed ASSERT leaves this function but not the test that called it: the failure is recorded,
  // nothing is clicked and the test goes on.
  void tap(QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    ASSERT_TRUE(w->isEnabled());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
  // Writes the draft into the controller instead of typing it, then calls changed() so that the
  // panel takes it up before the click. While an answer is streaming the same button stops it, so
  // the previous answer must have ended before this is called.
  void ask(const QString& question) {
    controller().composerText = question;
    controller().changed();
    tap(child<QPushButton>("assistantSend"));
  }
  // Both waits can replace message widgets, so a text pointer taken before a shot has to be looked
  // up again after it.
  void shot(const QString& name) {
    advance(100);  // a streamed text is laid out at most every 60 ms
    zelmora::testing::pumpEvents(std::chrono::milliseconds(40));
    zelmora::testing::saveScreenshot(window.get(), QStringLiteral("assistant_") + name);
  }
  // Turns the event loop one round at a time (each round may be painted)
  // until `condition` holds.
  bool eachTurnUntil(const std::function<bool()>& condition) {
    // Real time, not the fake clock: a condition that never holds ends in false after ten seconds
    // instead of hanging the run.
    QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!condition()) {
      if (deadline.hasExpired()) return false;
      // WaitForMoreEvents sleeps until something arrives. The 5 ms timer guarantees an event, so
      // an idle queue can't keep the loop from testing the condition and the deadline again.
      QTimer wake;
      wake.start(5);
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
  }
  // What of the open chat's messages is not shown whole (empty: nothing): a
  // message without its entry, an entry squeezed below its height, a text
  // taller than its place or running out of its bubble, the list shorter than
  // its entries.
  std::vector<QFrame*> shownEntries() {
    std::vector<QFrame*> entries;
    QWidget* list = button->panel()->messageList()->widget();
    // Direct children only, so a frame of the same name deeper in an entry is not counted. Hidden
    // entries are ones that may be waiting for deletion and are left out.
    for (auto* entry : list->findChildren<QFrame*>(QStringLiteral("assistantEntry"), Qt::FindDirectChildrenOnly)) {
      if (entry->isVisible()) entries.push_back(entry);
    }
    return entries;
  }
  // The count is compared first, giving for example "20 entries shown for 40 messages" when
  // messages have arrived but are not yet laid out. With equal counts each entry's fit is judged
  // by the shared helper, and an empty result means nothing is cut.
  std::string cutMessages() {
    QWidget* list = button->panel()->messageList()->widget();
    const std::vector<QFrame*> entries = shownEntries();
    if (entries.size() != controller().messages.size()) {
      return std::to_string(entries.size()) + " entries shown for " + std::to_string(controller().messages.size()) +
             " messages";
    }
    return zelmora::testing::cutAssistantEntries(list, entries, true);
  }
  // Picks by place, not by the order of creation: the visible text whose top is lowest in the
  // panel. Starting from -1 leaves out texts whose top is scrolled above the panel's edge, and
  // null comes back when none qualifies.
  ui::AssistantMessageText* lastText() {
    const auto texts = button->panel()->findChildren<ui::AssistantMessageText*>();
    ui::AssistantMessageText* last = nullptr;
    int bottom = -1;
    for (auto* t : texts) {
      const int y = t->mapTo(button->panel(), QPoint(0, 0)).y();
      if (t->isVisible() && y > bottom) {
        bottom = y;
        last = t;
      }
    }
    return last;
  }

  // Declared before the window so that it is destroyed after it: the button keeps a plain pointer
  // to this object as its notifier.
  Session session;
  std::unique_ptr<QWidget> window;
  AssistantButton* button = nullptr;
  ui::OverlayHost* host = nullptr;
};

// Token and prefix are each taken away in turn, and the button must come back by itself once both
// are there. Hidden here means a size of zero, so the button takes no room in the bar.
TEST_F(AssistantPanelTest, WithoutATokenOrACloudTheButtonIsNotShown) {
  session.sessionToken.reset();
  build();
  EXPECT_EQ(button->size(), QSize(0, 0));
  session.sessionToken = token;
  // Unlike the token above, the optional is still engaged and holds a blank string, which must
  // count as no cloud too.
  session.prefix = QString();
  session.notify();
  EXPECT_EQ(button->size(), QSize(0, 0));
  session.prefix = cloudPrefix;
  session.notify();
  EXPECT_EQ(button->size(), QSize(48, 48));
  EXPECT_EQ(button->accessibleName(), QStringLiteral("Открыть чат с Пелко"));
}

// One long walk through a single panel. The stages build on each other: the retry needs the
// stopped answer, and the chat list is opened from the chat that was handed off, so a stage can't
// be moved or dropped alone.
TEST_F(AssistantPanelTest, TapsThroughAQuestionAStopARetryAHandoffTheListAndAnAttachment) {
  build();
  shot(QStringLiteral("closed_button"));
  AssistantPanel* panel = open();
  ASSERT_NE(panel, nullptr);
  // Beside the button: 8 below it, within the window.
  const QRect buttonRect(button->mapTo(window.get(), QPoint(0, 0)), button->size());
  // QRect::bottom() is the last row inside the rectangle, hence the 1 before the gap of 8. A
  // button on rows 4 to 51 puts the panel's top at 60.
  EXPECT_EQ(panel->geometry().top(), buttonRect.bottom() + 1 + 8);
  EXPECT_LE(panel->geometry().right(), window->width() - 8);
  EXPECT_EQ(panel->width(), 600);
  EXPECT_EQ(controller().chatId, QStringLiteral("c1"));
  EXPECT_TRUE(controller().panelVisible);
  shot(QStringLiteral("chat"));

  // A Markdown answer streamed in pieces.
  AssistantEndpoints::Answer markdown;
  const QString answer = QStringLiteral(
      "## Отчёт\n\n| Смена | Сумма |\n|---|---|\n| 1 | 100 |\n\nКоманда `report` печатает его.\n\n"
      "> Проверьте принтер.\n\n<b>не жирный</b> ![схема](https://127.0.0.1:9/secret.png)\n\n"
      "[Справка](https://docs.zelmora.online/report) и [чужая](https://evil.example/x)");
  markdown.events = {Json{{"type", "started"}}};
  // Pieces of 40 characters cut through the Markdown: the first ends just after the "| " that
  // begins the row "| 1 | 100 |", so half a table has to be laid out and then completed. No
  // character here needs a surrogate pair, so each piece converts to UTF-8 whole.
  for (int i = 0; i < answer.size(); i += 40) {
    markdown.events.push_back(Json{{"type", "delta"}, {"text", answer.mid(i, 40).toStdString()}});
  }
  markdown.events.push_back(Json{{"type", "done"}});
  endpoints->queueAnswer(markdown);
  // The counter is static and shared by all message texts, so what counts is that it does not move
  // while the image in the answer is laid out.
  const int resourcesBefore = ui::AssistantMessageText::resourceRequests();
  ask(QStringLiteral("Покажи отчёт"));
  ASSERT_TRUE(settle([&]() { return !controller().sending; }));
  // The last piece is laid out on the app's clock, and the chat read again
  // after the answer draws its entries anew, shown on a later turn.
  ASSERT_TRUE(settleTicking([&]() {
    ui::AssistantMessageText* shown = lastText();
    return !controller().refreshing && shown && shown->content() == answer;
  }));
  ui::AssistantMessageText* text = lastText();
  QTextDocument* doc = text->document();
  const QString plain = doc->toPlainText();
  EXPECT_TRUE(plain.contains(QStringLiteral("<b>не жирный</b>"))) << plain.toStdString();
  EXPECT_TRUE(plain.contains(QStringLiteral("схема")));
  bool table = false;
  // A table is a frame of the document, so it is found among the root's child frames; a piped text
  // left unparsed would be plain blocks and give none.
  for (QTextFrame* f : doc->rootFrame()->childFrames()) table |= qobject_cast<QTextTable*>(f) != nullptr;
  EXPECT_TRUE(table);
  bool quote = false;
  bool mono = false;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    // A block without the property gives an invalid variant, which toInt() turns into 0, so
    // ordinary paragraphs don't count as quotes.
    quote |= b.blockFormat().property(QTextFormat::BlockQuoteLevel).toInt() > 0;
    for (auto it = b.begin(); !it.atEnd(); ++it) mono |= it.fragment().charFormat().fontFixedPitch();
  }
  EXPECT_TRUE(quote);
  EXPECT_TRUE(mono);
  EXPECT_EQ(ui::AssistantMessageText::resourceRequests(), resourcesBefore);
  EXPECT_TRUE(cloud.http().requestsTo(QStringLiteral("/secret.png")).isEmpty());
  shot(QStringLiteral("markdown_answer"));
  // The settled answer may be drawn anew while the shot waits.
  text = lastText();
  ASSERT_NE(text, nullptr);

  // Links: only the documentation opens.
  std::vector<QUrl> opened;
  ui::setUrlLauncher([&opened](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  // The signal is raised directly, so no pixel position of a link is needed. The foreign address
  // goes first, and the single entry afterwards shows that it was dropped and the documentation
  // passed.
  Q_EMIT text->anchorClicked(QUrl(QStringLiteral("https://evil.example/x")));
  Q_EMIT text->anchorClicked(QUrl(QStringLiteral("https://docs.zelmora.online/report")));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].host(), QStringLiteral("docs.zelmora.online"));

  // Stop, then retry.
  AssistantEndpoints::Answer slow;
  slow.events = {Json{{"type", "started"}}, Json{{"type", "delta"}, {"text", "Сначала "}},
                 Json{{"type", "delta"}, {"text", "проверьте"}}, Json{{"type", "done"}}};
  // The pause between events leaves time to catch the answer at its first piece. The wait below
  // compares for equality, so it would not hold once the second piece had been added.
  slow.pauseMs = 400;
  endpoints->queueAnswer(slow);
  ask(QStringLiteral("Долгий вопрос"));
  ASSERT_TRUE(settle([&]() { return textOf(controller().messages.back(), "content") == "Сначала "; }));
  EXPECT_EQ(child<QPushButton>("assistantSend")->toolTip(), QStringLiteral("Остановить ответ"));
  tap(child<QPushButton>("assistantSend"));
  // Checked with no wait after the tap: stopping marks the message at once, without an answer from
  // the cloud.
  EXPECT_EQ(textOf(controller().messages.back(), "status"), "stopped");
  ASSERT_TRUE(settle([&]() {
    QPushButton* retry = child<QPushButton>("assistantRetry");
    return !controller().sending && !controller().refreshing && retry && retry->isVisible();
  }));
  zelmora::testing::pumpEvents(std::chrono::milliseconds(30));
  shot(QStringLiteral("stopped"));
  tap(child<QPushButton>("assistantRetry"));
  ASSERT_TRUE(settle([&]() { return !controller().sending && textOf(controller().messages.back(), "status") == "complete"; }));
  // The retry goes to the same endpoint as a question and is told apart by this key in its body.
  EXPECT_EQ(bodyOf(requestsTo("/gptQuestion").back()).count("retryOf"), 1u);

  // A hand-off: the operator note and the waiting dots.
  AssistantEndpoints::Answer handoff;
  // The stream ends without a "done" event. Sending must end all the same, while the controller
  // goes on waiting for the operator.
  handoff.events = {Json{{"type", "started"}}, Json{{"type", "handoff"}, {"text", "Передаю оператору"}}};
  endpoints->queueAnswer(handoff);
  ask(QStringLiteral("Позовите оператора"));
  ASSERT_TRUE(settle([&]() { return !controller().sending && controller().waiting(); }));
  zelmora::testing::pumpEvents(std::chrono::milliseconds(30));
  EXPECT_TRUE(child<QLabel>("assistantOperatorNote")->isVisible());
  EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("assistantDots")), nullptr);
  shot(QStringLiteral("operator_waiting"));

  // The chat list and a new chat.
  tap(child<QPushButton>("assistantHistoryButton"));
  ASSERT_TRUE(settle([&]() { return controller().historyShown && !controller().loading; }));
  zelmora::testing::pumpEvents(std::chrono::milliseconds(30));
  auto* row = child<QWidget>("assistantChat-c2");
  ASSERT_NE(row, nullptr);
  auto* firstTitle = child<QWidget>("assistantChat-c1")->findChild<QLabel*>();
  // A QLabel guesses the format by default and would render the <b> in the title of c1 as bold.
  EXPECT_EQ(firstTitle->textFormat(), Qt::PlainText);
  shot(QStringLiteral("chat_list"));
  tap(row);
  ASSERT_TRUE(settle([&]() { return controller().chatId == QStringLiteral("c2") && !controller().loading; }));
  tap(child<QToolButton>("assistantNewChat"));
  EXPECT_FALSE(controller().chatId);
  zelmora::testing::pumpEvents(std::chrono::milliseconds(30));
  EXPECT_TRUE(child<QWidget>("assistantWelcome")->isVisible());
  shot(QStringLiteral("welcome"));

  // A PNG through the file dialog: a chip, then sent with the question.
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("схема.png"));
  {
    // The inner block closes the file, which flushes it, before the panel reads it.
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The PNG signature followed by filler: it begins like a PNG but holds no picture that could
    // be decoded.
    f.write(QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(64, 'x'));
  }
  // Stands in for the file dialog, which would wait for a person. The path is captured by value.
  ui::AssistantPanel::setFilePicker([png](QWidget*) { return png; });
  tap(child<QToolButton>("assistantAttach"));
  ASSERT_TRUE(settle([&]() { return !controller().uploading && controller().attachments.size() == 1; }));
  zelmora::testing::pumpEvents(std::chrono::milliseconds(30));
  ASSERT_NE(child<QPushButton>("assistantChip"), nullptr);
  EXPECT_TRUE(child<QPushButton>("assistantChip")->text().startsWith(QStringLiteral("схема.png")));
  ask(QStringLiteral("Что на схеме?"));
  ASSERT_TRUE(settle([&]() { return !controller().sending; }));
  EXPECT_EQ(bodyOf(requestsTo("/gptQuestion").back())["attachmentIds"].size(), 1u);
  EXPECT_TRUE(controller().attachments.empty());

  // Another tab closes the panel.
  session.tab = 2;
  session.notify();
  EXPECT_FALSE(button->isOpen());
  zelmora::testing::pumpEvents(std::chrono::milliseconds(30));
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(controller().panelVisible);
  EXPECT_FALSE(panel->field()->hasKeyboardFocus());
}

TEST_F(AssistantPanelTest, TheQuestionGrowsToEightLinesOrFourInCompactAndEnterOnlyClosesTheKeyboard) {
  build();
  AssistantPanel* panel = open();
  keyboard::KeyboardTextView* view = panel->field()->textView();
  // Measured while the draft is empty, as the base from which growth is counted.
  const int oneLine = view->height();
  const int line = QFontMetrics(view->font()).height();
  const auto linesShown = [&]() {
    zelmora::testing::pumpEvents(std::chrono::milliseconds(30));
    return 1 + (view->height() - oneLine) / line;
  };
  // The field grows through the layouts' posted requests: on a slow machine they take more than one pass.
  const auto showsLines = [&](int lines) { return settle([&]() { return linesShown() == lines; }); };
  controller().composerText = QStringLiteral("1\n2\n3");
  controller().changed();
  EXPECT_TRUE(showsLines(3)) << linesShown();
  // Ten lines, two above the limit, so that the cap is what stops the growth.
  controller().composerText = QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
  controller().changed();
  EXPECT_TRUE(showsLines(8)) << linesShown();
  window->resize(900, 330);
  zelmora::testing::pumpEvents(std::chrono::milliseconds(30));
  ASSERT_TRUE(panel->compact());
  EXPECT_TRUE(showsLines(4)) << linesShown();
  shot(QStringLiteral("compact_long_question"));
  window->resize(1280, 800);
  zelmora::testing::pumpEvents(std::chrono::milliseconds(30));
  EXPECT_TRUE(showsLines(8)) << linesShown();

  // The on-screen keyboard's enter closes it and sends nothing.
  controller().composerText = QStringLiteral("Как закрыть смену?");
  controller().changed();
  // Taken before the keyboard opens, so that the checks after enter can show that no message and
  // no request was added.
  const size_t messages = controller().messages.size();
  const auto questions = requestsTo("/gptQuestion").size();
  QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
  advance(300);
  ASSERT_TRUE(panel->field()->hasPanel());
  EXPECT_GT(button->keyboardInset(), 0);
  keyboard::KeyboardKeyButton* enter = panel->field()->keyboard()->actionKey(keyboard::VirtualKeyboardKeyAction::enter);
  ASSERT_NE(enter, nullptr);
  QTest::mouseClick(enter, Qt::LeftButton);
  advance(600);
  EXPECT_FALSE(panel->field()->hasPanel());
  EXPECT_EQ(button->keyboardInset(), 0);
  EXPECT_FALSE(controller().sending);
  EXPECT_EQ(controller().messages.size(), messages);
  EXPECT_EQ(requestsTo("/gptQuestion").size(), questions);
  EXPECT_EQ(controller().composerText, QStringLiteral("Как закрыть смену?"));
}

// Typed keys reach the controller only after a delay. If the panel copied the controller's older
// draft into the field in the meantime, the keys would be lost.
TEST_F(AssistantPanelTest, KeysTypedInsideTheKeyboardsDebounceSurviveAChangeOfTheChat) {
  build();
  AssistantPanel* panel = open();
  keyboard::KeyboardTextView* view = panel->field()->textView();
  QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
  advance(300);
  ASSERT_TRUE(panel->field()->hasPanel());
  // Looks through the visible character keys at each call, so no key pointer is held over a redraw
  // of the keyboard. Null means that no such key is shown.
  const auto key = [&](const QString& label) {
    for (auto* k : panel->field()->keyboard()->findChildren<keyboard::KeyboardKeyButton*>())
      if (k->isVisible() && k->key().keyType == keyboard::VirtualKeyboardKeyType::string && k->face().label == label)
        return k;
    return static_cast<keyboard::KeyboardKeyButton*>(nullptr);
  };
  for (const QString& c : {QStringLiteral("q"), QStringLiteral("w")}) {
    ASSERT_NE(key(c), nullptr) << c.toStdString();
    QTest::mouseClick(key(c), Qt::LeftButton);
  }
  // A history load lands before the keyboard reports the keys: the draft is the typed text.
  controller().changed();
  EXPECT_EQ(panel->field()->options().controller->text(), QStringLiteral("qw"));
  EXPECT_EQ(controller().composerText, QStringLiteral("qw"));
  // Lets the delayed report arrive: it must neither add the keys a second time nor clear the
  // draft.
  advance(600);
  EXPECT_EQ(controller().composerText, QStringLiteral("qw"));
  EXPECT_TRUE(child<QPushButton>("assistantSend")->isEnabled());
}

TEST_F(AssistantPanelTest, AFailedPreviewKeepsItsSpinnerAndIsAskedForAgainAtTheNextRepaint) {
  // The message names this attachment but the endpoints hold no bytes for it yet, so the first
  // download fails.
  Json picture{{"id", "att-plan"}, {"name", "plan.png"}, {"contentType", "image/png"}};
  endpoints->addMessage("c1", Json{{"role", "user"}, {"content", "Вот план"}, {"attachments", Json::array({picture})}});
  build();
  open();
  const auto downloads = [&]() { return requestsTo("/gptChatFile").size(); };
  ASSERT_TRUE(settle([&]() { return downloads() == 1; }));
  zelmora::testing::pumpEvents(std::chrono::milliseconds(50));
  auto* preview = child<QLabel>("assistantPreview");
  // Not null although the preview is hidden, because child() falls back to a hidden match.
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(preview->isVisible());  // the spinner stays

  // A real image this time, since the preview must decode it to show it.
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
  }
  endpoints->files["att-plan"] = png;
  // Supplying the bytes changes nothing on screen; this repaint is what makes the panel ask again.
  controller().changed();
  ASSERT_TRUE(settle([&]() {
    auto* shown = child<QLabel>("assistantPreview");
    return shown && shown->isVisible();
  }));
  EXPECT_EQ(downloads(), 2);
  // The image is 20 high and is scaled up to the preview's height of 120.
  EXPECT_EQ(child<QLabel>("assistantPreview")->pixmap().height(), 120);
  // Shown: further repaints ask for nothing, and a tap opens the bytes held.
  controller().changed();
  controller().changed();
  std::vector<QUrl> opened;
  ui::setUrlLauncher([&opened](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  tap(child<QPushButton>("assistantAttachment"));
  ASSERT_TRUE(settle([&]() { return !opened.empty(); }));
  // Still two, the failed download and the good one: neither the repaints nor the tap fetched
  // again.
  EXPECT_EQ(downloads(), 2);
  EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("assistant-att-plan.png")));
}

TEST_F(AssistantPanelTest, EarlierMessagesLoadAboveTheMessagesInViewWithoutMovingThem) {
  // 47 messages, some of them tables: the chat opens with the last 20.
  for (int i = 1; i <= 45; ++i) {
    std::string content = "Сообщение " + std::to_string(i);
    // Every third message has a table, so heights differ and the place of a message can't be
    // worked out from a count of messages.
    if (i % 3 == 0) content += "\n\n| Смена | Сумма |\n|---|---|\n| " + std::to_string(i) + " | 100 |";
    endpoints->addMessage("c1", Json{{"role", i % 2 ? "user" : "assistant"}, {"content", content}});
  }
  build(QStringLiteral("ru"), QSize(1920, 1080));
  AssistantPanel* panel = open();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(controller().messages.size(), 20u);
  ASSERT_TRUE(controller().hasMore);
  // The message nearest the top of the view, and where it is in the view.
  const auto topMessage = [&]() -> std::pair<QString, int> {
    QWidget* viewport = button->panel()->messageList()->viewport();
    std::pair<QString, int> best{QString(), INT_MAX};
    for (auto* t : button->panel()->findChildren<ui::AssistantMessageText*>()) {
      if (!t->isVisible()) continue;
      const int y = t->mapTo(viewport, QPoint(0, 0)).y();
      // A message wholly above the view is skipped; one partly cut by the top edge counts, with a
      // negative y. With 40-high messages at -50, -10 and 30, the one at -10 is chosen.
      if (y + t->height() > 0 && y < best.second) best = {t->content(), y};
    }
    return best;
  };
  // Finds the message by its content because its widget may be replaced when the list is redrawn;
  // the numbered contents are all different. An empty result means it is not shown.
  const auto placeOf = [&](const QString& content) -> std::optional<int> {
    QWidget* viewport = button->panel()->messageList()->viewport();
    for (auto* t : button->panel()->findChildren<ui::AssistantMessageText*>()) {
      if (t->isVisible() && t->content() == content) return t->mapTo(viewport, QPoint(0, 0)).y();
    }
    return std::nullopt;
  };
  // At the latest message first; then scrolled to the top, where the button is.
  ASSERT_TRUE(settle([&]() {
    QScrollBar* bar = button->panel()->messageList()->verticalScrollBar();
    return bar->maximum() > 0 && bar->value() == bar->maximum();
  }));
  zelmora::testing::pumpEvents();
  button->panel()->messageList()->verticalScrollBar()->setValue(0);
  ASSERT_TRUE(settle([&]() {
    QScrollBar* bar = button->panel()->messageList()->verticalScrollBar();
    auto* older = child<QPushButton>("assistantOlderMessages");
    // The list must have stopped following the latest message, as otherwise it could be pulled
    // back to the end while earlier ones are added.
    return bar->value() == 0 && !button->panel()->followLatest() && older && older->isVisible() &&
           !topMessage().first.isEmpty();
  }));
  const auto [content, place] = topMessage();
  shot(QStringLiteral("before_earlier_messages"));
  tap(child<QPushButton>("assistantOlderMessages"));
  // From the turn of the event loop that brings the earlier messages on, at
  // every turn (the window may be painted at any), every message shows whole.
  ASSERT_TRUE(eachTurnUntil([&]() { return controller().messages.size() == 40u; }));
  std::vector<std::string> cuts;  // the first few seen, each once
  const auto look = [&]() {
    const std::string cut = cutMessages();
    // Compares with the last one kept, so a cut that stays over many turns is noted once, and no
    // more than three are collected.
    if (!cut.empty() && cuts.size() < 3 && (cuts.empty() || cuts.back() != cut)) cuts.push_back(cut);
  };
  look();
  // The names are captured again with initializers because a lambda can't capture structured
  // bindings before C++20. The check also looks for cuts, so each turn of the waiting loop is
  // inspected; a message that is not shown compares unequal to its old place.
  const auto inPlace = [&, content = content, place = place]() {
    look();
    return !controller().loading && shownEntries().size() == controller().messages.size() && placeOf(content) == place;
  };
  ASSERT_TRUE(eachTurnUntil(inPlace)) << content.toStdString() << " was at " << place << ", now at "
                                      << placeOf(content).value_or(-1);
  EXPECT_TRUE(cuts.empty()) << "while the earlier messages were laid out: " << ::testing::PrintToString(cuts);
  // And so while the chat is polled.
  cuts.clear();
  const auto polls = requestsTo("/gptChat").size();
  zelmora::testing::awaitCallsBeforeFakeStep();
  // Moves the fake clock far enough for the next poll, which may redraw the list under the reader.
  clock.advanceMs(3500);
  ASSERT_TRUE(eachTurnUntil([&]() {
    look();
    return requestsTo("/gptChat").size() > polls && !controller().refreshing;
  }));
  EXPECT_TRUE(eachTurnUntil(inPlace)) << placeOf(content).value_or(-1);
  EXPECT_TRUE(cuts.empty()) << "when the chat was polled: " << ::testing::PrintToString(cuts);
  // The view began at 0, so keeping the message in place means the bar has moved down by the
  // height of what was put above it.
  EXPECT_GT(button->panel()->messageList()->verticalScrollBar()->value(), 0);
  shot(QStringLiteral("after_earlier_messages"));
}

TEST_F(AssistantPanelTest, AttachmentNamesShowWholeAndAsTypedInMessagesAndChips) {
  const std::string longName =
      "Очень длинное имя файла накладной поставки от ООО «Ромашка» за декабрь две тысячи двадцать шестого года.pdf";
  // Three kinds of name: a plain one, one with tags and an ampersand that must show as typed, and
  // one too long for its message.
  const Json files = Json::array({Json{{"id", "att-1"}, {"name", "накладная.pdf"}, {"contentType", "application/pdf"}},
                                  Json{{"id", "att-2"}, {"name", "<i>R</i>&D.pdf"}, {"contentType", "application/pdf"}},
                                  Json{{"id", "att-3"}, {"name", longName}, {"contentType", "application/pdf"}}});
  endpoints->addMessage("c1", Json{{"role", "user"}, {"content", "Вот документы"}, {"attachments", files}});
  endpoints->addMessage("c1", Json{{"role", "assistant"},
                                   {"content", "Проверьте:\n\n> Накладная должна быть подписана\n> обеими сторонами.\n\n"
                                               "```\nreport --invoice 123\nreport --day\n```\n\nГотово."}});
  for (const QString& language : {QStringLiteral("ru"), QStringLiteral("en")}) {
    SCOPED_TRACE(language.toStdString());
    build(language);
    open();
    // Waiting attachments: "&" is a character, not a shortcut's mark.
    controller().attachments = {Json{{"id", "w-1"}, {"name", "<i>R</i>&D.pdf"}, {"contentType", "application/pdf"}},
                                Json{{"id", "w-2"}, {"name", "накладная.pdf"}, {"contentType", "application/pdf"}}};
    controller().changed();
    QPushButton* chip = nullptr;
    ASSERT_TRUE(settle([&]() {
      // Cleared on each try, since a chip found earlier may have been deleted by a redraw.
      chip = nullptr;
      for (QPushButton* c : button->panel()->findChildren<QPushButton*>(QStringLiteral("assistantChip"))) {
        if (c->isVisible() && c->text().contains(QStringLiteral("D.pdf"))) chip = c;
      }
      return chip != nullptr;
    }));
    // No Alt+letter shortcut: a button grabs the one its text's mnemonic names.
    EXPECT_TRUE(QKeySequence::mnemonic(chip->text()).isEmpty()) << chip->text().toStdString();
    // Button text writes a literal ampersand twice, so "R</i>&&D" is turned back into "R</i>&D"
    // before comparing. The copy is there because replace() changes the string it is called on.
    EXPECT_TRUE(QString(chip->text()).replace(QStringLiteral("&&"), QStringLiteral("&")).startsWith(u"<i>R</i>&D.pdf"));
    const auto nameShown = [&](const QString& name) {
      for (QLabel* label : button->panel()->findChildren<QLabel*>()) {
        auto* block = qobject_cast<QPushButton*>(label->parentWidget());
        if (!label->isVisible() || !block || block->objectName() != u"assistantAttachment") continue;
        // The text alone doesn't prove that the name can be read: the label must also be at least
        // as wide as the name drawn in its font.
        if (label->text() == name && label->width() >= QFontMetrics(label->font()).horizontalAdvance(name)) return true;
      }
      return false;
    };
    // Every name whole in its message; the long one shortened inside the message.
    ASSERT_TRUE(settle([&]() {
      return nameShown(QStringLiteral("накладная.pdf")) && nameShown(QStringLiteral("<i>R</i>&D.pdf"));
    }));
    bool longShortened = false;
    for (auto* block : button->panel()->findChildren<QPushButton*>(QStringLiteral("assistantAttachment"))) {
      if (!block->isVisible()) continue;
      auto* entry = block->parentWidget();
      // Both edges are in the entry's coordinates, because a widget's geometry is relative to its
      // parent.
      EXPECT_LE(block->geometry().right(), entry->contentsRect().right());
      const QString shown = block->findChild<QLabel*>()->text();
      // The ellipsis must leave the extension at the end, so a long name still tells the type of
      // the file.
      if (shown.contains(u'…') && shown.endsWith(QStringLiteral(".pdf"))) longShortened = true;
    }
    EXPECT_TRUE(longShortened);
    shot(language + QStringLiteral("_attachment_names"));
    window.reset();
  }
}

// A changed host makes a different session, and the controller of the old one must be destroyed,
// not just let go.
TEST_F(AssistantPanelTest, ANewSessionDisposesTheController) {
  build();
  open();
  // A QPointer turns null when its object is destroyed. No event loop is turned between notify()
  // and the checks, so they expect the deletion to be complete when notify() returns.
  QPointer<AssistantController> first(button->controller());
  session.host = cloud.host() + QStringLiteral("/other");
  session.notify();
  EXPECT_FALSE(button->isOpen());
  EXPECT_EQ(button->controller(), nullptr);
  EXPECT_TRUE(first.isNull());
}

TEST_F(AssistantPanelTest, ScreensInRussianAndEnglish) {
  for (const QString& language : {QStringLiteral("ru"), QStringLiteral("en")}) {
    build(language);
    open();
    for (const char* error : {"load", "file", "reply"}) {
      // The error is set by hand, so each message can be shown without making the matching request
      // fail.
      controller().error = QString::fromLatin1(error);
      controller().changed();
      EXPECT_TRUE(child<QLabel>("assistantErrorLine")->isVisible()) << error;
      shot(language + QStringLiteral("_error_") + QString::fromLatin1(error));
    }
    controller().error.reset();
    controller().newChat();
    shot(language + QStringLiteral("_welcome"));
    tap(child<QPushButton>("assistantHistoryButton"));
    ASSERT_TRUE(settle([&]() { return controller().historyShown && !controller().loading; }));
    shot(language + QStringLiteral("_chat_list"));
    // Compact: a short window.
    window->resize(900, 330);
    zelmora::testing::pumpEvents(std::chrono::milliseconds(30));
    EXPECT_TRUE(button->panel()->compact());
    // In compact form the button still exists but is hidden, and child() returns it for that
    // reason.
    EXPECT_FALSE(child<QWidget>("assistantHistoryButton")->isVisible());
    shot(language + QStringLiteral("_compact"));
    window.reset();
  }
  // Dark.
  const QPalette light = QApplication::palette();
  QPalette dark = light;
  dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, QColor(0x21, 0x21, 0x21));
  dark.setColor(QPalette::Text, Qt::white);
  // Set before the window is built, so its widgets start with the dark colours.
  QApplication::setPalette(dark);
  build(QStringLiteral("en"));
  open();
  shot(QStringLiteral("en_dark"));
  window.reset();
  QApplication::setPalette(light);
}

}  // namespace
}  // namespace zelmora::assistant::testing
