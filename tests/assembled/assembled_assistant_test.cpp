// The assembled terminal's assistant: signed in by touch, the orders tab
// opened from the bar, the assistant opened from the page header's button,
// the demo chat shown, a question typed on the on-screen keyboard and sent to
// the cloud stand-in, its answer streamed in and laid out as Markdown, and the
// panel closed again by another tab.

#include "assembled/assembled_terminal.h"

#include "components/assistant/assistant_message_text.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace zelmora::testing {
namespace {

TEST_F(TouchTerminal, DISABLED_AssistantAnswersFromThePageHeader) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(tapTab(QStringLiteral("Заказы"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("onlineOrdersPage"), 30)) << screen();
  ASSERT_TRUE(tapNameUntil(QStringLiteral("assistantButton"),
                           [&] { return _finger->byName(QStringLiteral("assistantPanel")) != nullptr; }))
      << screen();
  // The demo chat opens with its history, in the interface's language.
  ASSERT_TRUE(waitForText(tr(QStringLiteral("Пелко из Zelmora")), 20)) << screen();
  ASSERT_TRUE(waitForText(tr(QStringLiteral("ИИ может ошибаться. Важные ответы стоит проверить.")), 20)) << screen();
  ASSERT_TRUE(waitFor([&] {
    return _finger->find([](QWidget* w) {
      auto* text = dynamic_cast<ui::AssistantMessageText*>(w);
      return text && text->document()->toPlainText().contains(QStringLiteral("Open the Shift tab"));
    }) != nullptr;
  })) << screen();
  shot(QStringLiteral("assistant-open"));

  // A tap on the question opens the on-screen keyboard; the question is typed on it.
  ASSERT_TRUE(tapNameUntil(QStringLiteral("assistantQuestion"), [&] {
    return _finger->find([](QWidget* w) { return qobject_cast<keyboard::KeyboardKeyButton*>(w) != nullptr; }) != nullptr;
  })) << screen();
  pumpEvents(std::chrono::milliseconds(500));
  // The keyboard opens on its Latin layout in both languages; a question is the user's own text.
  const QString question = QStringLiteral("report");
  ASSERT_TRUE(_finger->typeOnKeyboard(question)) << screen();
  closeKeyboard();
  ASSERT_TRUE(tapName(QStringLiteral("assistantSend"))) << screen();
  // The answer streams in and lands as Markdown: the question in bold, a table.
  ui::AssistantMessageText* answer = nullptr;
  ASSERT_TRUE(waitFor([&] {
    answer = dynamic_cast<ui::AssistantMessageText*>(_finger->find([](QWidget* w) {
      auto* text = dynamic_cast<ui::AssistantMessageText*>(w);
      return text && text->document()->toPlainText().contains(QStringLiteral("print it."));
    }));
    return answer != nullptr;
  }, 30)) << screen();
  const QString plain = answer->document()->toPlainText();
  EXPECT_TRUE(plain.contains(QStringLiteral("Answer to: ") + question)) << plain.toStdString();
  EXPECT_FALSE(plain.contains(QStringLiteral("**")));
  bool table = false;
  for (QTextFrame* f : answer->document()->rootFrame()->childFrames()) table |= qobject_cast<QTextTable*>(f) != nullptr;
  EXPECT_TRUE(table);
  // Sent: the field is empty again and the send button waits for a question.
  ASSERT_TRUE(waitFor([&] {
    auto* send = _finger->byName(QStringLiteral("assistantSend"));
    return send && !send->isEnabled();
  })) << screen();
  shot(QStringLiteral("assistant-answered"));

  // Another tab closes the panel.
  ASSERT_TRUE(tapTab(QStringLiteral("Чеки"))) << screen();
  ASSERT_TRUE(waitFor([&] { return _finger->byName(QStringLiteral("assistantPanel")) == nullptr; })) << screen();
  ASSERT_NE(_finger->byName(QStringLiteral("btm_app_bar")), nullptr);
}

constexpr const char* kAssistant = "TouchTerminal.DISABLED_AssistantAnswersFromThePageHeader";

}  // namespace

TEST(AssembledTerminal, AssistantInRussian) { runInChild(kAssistant, "ru", "ru_RU.UTF-8", "127.0.0.84"); }
TEST(AssembledTerminal, AssistantInEnglish) { runInChild(kAssistant, "en", "C.UTF-8", "127.0.0.85"); }

}  // namespace zelmora::testing
