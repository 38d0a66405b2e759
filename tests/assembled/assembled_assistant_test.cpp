// The assembled terminal's assistant: signed in by touch, the orders tab
// opened from the bar, the assistant opened from the page header's button,
// the demo chat shown, a question typed on the on-screen keyboard and sent to
// the cloud stand-in, its answer streamed in and laid out as Markdown, and a
// long one (10k characters with a table and a list) streamed in whole; then a
// longer chat from the history, its invoice's name shown whole and its
// earlier messages loaded above the ones in view without moving them; and the
// panel closed again by another tab.

#include "assembled/assembled_terminal.h"

#include "components/assistant/assistant_message_text.h"
#include "support/assistant_cuts.h"

#include <climits>
#include <cmath>
#include <optional>
#include <vector>

#include <QDeadlineTimer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QTimer>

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
  // The keyboard opens on its Latin layout in both languages; a question is the user's own text.
  const QString question = QStringLiteral("report");
  ASSERT_TRUE(typeInto(QStringLiteral("assistantQuestion"), question)) << screen();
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

  // A long answer (about 10k characters with a 60-row table and a list) streams in whole.
  ASSERT_TRUE(typeInto(QStringLiteral("assistantQuestion"), QStringLiteral("long"))) << screen();
  closeKeyboard();
  ASSERT_TRUE(tapName(QStringLiteral("assistantSend"))) << screen();
  const QString longEnd = QStringLiteral("End of the long answer.");
  const auto longAnswer = [&]() {
    return dynamic_cast<ui::AssistantMessageText*>(_finger->find([&](QWidget* w) {
      auto* text = dynamic_cast<ui::AssistantMessageText*>(w);
      return text && text->content().startsWith(QStringLiteral("Answer to: **long**"));
    }));
  };
  ASSERT_TRUE(waitFor([&] {
    ui::AssistantMessageText* text = longAnswer();
    return text && text->document()->toPlainText().endsWith(longEnd);
  }, 60)) << screen();
  {
    ui::AssistantMessageText* text = longAnswer();
    ASSERT_NE(text, nullptr);
    const QTextDocument* doc = text->document();
    EXPECT_GE(text->content().size(), 10000);
    int rows = 0;  // a long table is laid out in parts
    for (QTextFrame* f : doc->rootFrame()->childFrames()) {
      if (auto* table = qobject_cast<QTextTable*>(f)) rows += table->rows();
    }
    EXPECT_EQ(rows, 61);
    int items = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) items += b.textList() ? 1 : 0;
    EXPECT_EQ(items, 40);
    // Laid out as the whole text at once, and the view as tall as its text.
    ui::AssistantMessageText once(text->content());
    EXPECT_EQ(once.document()->toPlainText(), doc->toPlainText());
    EXPECT_GE(text->height(), int(std::ceil(doc->size().height())));
  }
  ASSERT_TRUE(waitFor([&] {
    auto* send = _finger->byName(QStringLiteral("assistantSend"));
    return send && !send->isEnabled();
  })) << screen();
  shot(QStringLiteral("assistant-long-answer"));

  // A longer chat from the history.
  // One tap each: a second tap on the history button while the list loads would close it again.
  ASSERT_TRUE(tapName(QStringLiteral("assistantHistoryButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("assistantChat-demo-receipt"), 30)) << screen();
  const auto messageList = [&]() { return qobject_cast<QScrollArea*>(_finger->byName(QStringLiteral("assistantMessages"))); };
  // Where the text of `content` stands in the list's view.
  const auto placeOf = [&](const QString& content) -> std::optional<int> {
    QScrollArea* list = messageList();
    QWidget* found = _finger->find([&](QWidget* w) {
      auto* text = dynamic_cast<ui::AssistantMessageText*>(w);
      return text && text->content() == content;
    });
    if (!list || !found) return std::nullopt;
    return found->mapTo(list->viewport(), QPoint(0, 0)).y();
  };
  const QString lastAnswer = QStringLiteral("Yes: the totals match the order.");
  // The rows take a tap once the list has loaded: before that they are shown disabled.
  ASSERT_TRUE(waitFor([&] {
    QWidget* row = _finger->byName(QStringLiteral("assistantChat-demo-receipt"));
    return row && row->isEnabled();
  }, 30)) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("assistantChat-demo-receipt"))) << screen();
  ASSERT_TRUE(waitFor([&] { return placeOf(lastAnswer).has_value(); }, 30)) << screen();
  // The invoice's name reads whole.
  ASSERT_TRUE(waitFor([&] {
    auto* name = qobject_cast<QLabel*>(_finger->find([](QWidget* w) {
      auto* label = qobject_cast<QLabel*>(w);
      return label && label->text() == QStringLiteral("накладная.pdf");
    }));
    return name && _finger->seen(name) && name->width() >= QFontMetrics(name->font()).horizontalAdvance(name->text());
  })) << screen();
  shot(QStringLiteral("assistant-invoice"));

  // The list's scroll bar dragged to the top, where "Earlier messages" waits.
  ASSERT_TRUE(waitFor([&] {
    QScrollArea* list = messageList();
    QScrollBar* bar = list ? list->verticalScrollBar() : nullptr;
    if (!bar || !bar->isVisible() || bar->maximum() == 0) return false;
    if (bar->value() > 0) {
      QStyleOptionSlider option;
      option.initFrom(bar);
      option.subControls = QStyle::SC_All;
      option.orientation = bar->orientation();
      option.minimum = bar->minimum();
      option.maximum = bar->maximum();
      option.sliderPosition = bar->sliderPosition();
      option.sliderValue = bar->value();
      option.singleStep = bar->singleStep();
      option.pageStep = bar->pageStep();
      const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
      const QPoint from = bar->mapTo(_window.get(), handle.center());
      _finger->drag(from, from - QPoint(0, bar->height()));
    }
    bar = messageList() ? messageList()->verticalScrollBar() : nullptr;
    QWidget* older = _finger->byName(QStringLiteral("assistantOlderMessages"));
    return bar && bar->value() == 0 && older && _finger->seen(older);
  }, 30)) << screen();
  // The message at the top of the view, and where it stands.
  QString top;
  int place = INT_MAX;
  for (QWidget* w : _finger->visible()) {
    auto* text = dynamic_cast<ui::AssistantMessageText*>(w);
    const auto at = text ? placeOf(text->content()) : std::nullopt;
    if (at && *at + text->height() > 0 && *at < place) {
      top = text->content();
      place = *at;
    }
  }
  ASSERT_FALSE(top.isEmpty()) << screen();
  shot(QStringLiteral("assistant-before-earlier"));
  // What of the list's messages is not shown whole (empty: nothing): an entry
  // still waiting to be shown, one squeezed below its height, a text taller
  // than its place or running out of its bubble, the list shorter than its entries.
  const auto cutMessages = [&]() -> std::string {
    QScrollArea* list = messageList();
    QWidget* content = list ? list->widget() : nullptr;
    if (!content) return {};
    std::vector<QWidget*> shown;
    for (QWidget* entry : content->findChildren<QWidget*>(QStringLiteral("assistantEntry"), Qt::FindDirectChildrenOnly)) {
      if (entry->isHidden() && !entry->testAttribute(Qt::WA_WState_ExplicitShowHide)) return "an entry waits to be shown";
      if (entry->isVisible()) shown.push_back(entry);  // not one that is gone
    }
    return cutAssistantEntries(content, shown, false);
  };
  ASSERT_TRUE(tapName(QStringLiteral("assistantOlderMessages"))) << screen();
  // All earlier messages are there, above (the button goes with the last page); the one at the top has not moved;
  // and at every turn of the event loop (the window may be painted at any) every message shows whole.
  std::vector<std::string> cuts;  // the first few seen, each once
  QDeadlineTimer deadline(std::chrono::seconds(30));
  const auto waiting = [&]() {
    QScrollArea* list = messageList();
    for (QWidget* entry : list ? list->widget()->findChildren<QWidget*>(QStringLiteral("assistantEntry")) : QList<QWidget*>()) {
      if (entry->isHidden() && !entry->testAttribute(Qt::WA_WState_ExplicitShowHide)) return true;
    }
    return false;
  };
  while (_finger->byName(QStringLiteral("assistantOlderMessages")) || placeOf(top) != place || waiting()) {
    ASSERT_FALSE(deadline.hasExpired()) << top.toStdString() << " was at " << place << ", now at "
                                        << placeOf(top).value_or(-1) << screen();
    QTimer wake;
    wake.start(5);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const std::string cut = cutMessages();
    if (!cut.empty() && cuts.size() < 3 && (cuts.empty() || cuts.back() != cut)) cuts.push_back(cut);
  }
  EXPECT_TRUE(cuts.empty()) << ::testing::PrintToString(cuts) << "\n" << screen();
  shot(QStringLiteral("assistant-earlier-loaded"));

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
