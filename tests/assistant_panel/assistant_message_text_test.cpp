#include "components/assistant/assistant_message_text.h"

#include "utils/clock.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

namespace zelmora::ui {
namespace {

// What a reader sees of a document: each block with its text, its kind
// (heading, quote, code, list item and number, table cell) and the runs of
// bold, italic, monospace and link text.
QStringList structureOf(const QTextDocument* doc) {
  QStringList out;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    const QTextBlockFormat f = b.blockFormat();
    QString kind;
    if (f.headingLevel() > 0) kind += QStringLiteral("h%1 ").arg(f.headingLevel());
    if (f.property(QTextFormat::BlockQuoteLevel).toInt() > 0) kind += QStringLiteral("quote ");
    if (f.hasProperty(QTextFormat::BlockCodeFence) || f.nonBreakableLines()) kind += QStringLiteral("code ");
    if (QTextList* list = b.textList()) {
      kind += QStringLiteral("list%1#%2 ").arg(int(list->format().style())).arg(list->itemNumber(b));
    }
    QTextCursor at(b);
    if (QTextTable* table = at.currentTable()) {
      const QTextTableCell cell = table->cellAt(at);
      kind += QStringLiteral("cell%1,%2/%3 ").arg(cell.row()).arg(cell.column()).arg(table->columns());
    }
    QString runs;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment fr = it.fragment();
      const QTextCharFormat cf = fr.charFormat();
      QString marks;
      if (cf.fontWeight() >= QFont::Bold && f.headingLevel() == 0) marks += u'b';
      if (cf.fontItalic()) marks += u'i';
      if (cf.fontFixedPitch()) marks += u'm';
      if (cf.isAnchor()) marks += QStringLiteral("a(") + cf.anchorHref() + u')';
      if (!marks.isEmpty()) runs += QStringLiteral(" [") + marks + u':' + fr.text() + u']';
    }
    out << kind + u'|' + b.text() + runs;
  }
  return out;
}

class AssistantMessageTextTest : public ::testing::Test {
 protected:
  void SetUp() override { setClock(&clock); }
  void TearDown() override { setClock(nullptr); }
  FakeClock clock;
};

// A streamed answer is laid out piece by piece; it must read exactly as the
// same text laid out at once.
TEST_F(AssistantMessageTextTest, AStreamedAnswerReadsAsTheWholeTextLaidOutAtOnce) {
  struct Case {
    const char* name;
    const char* content;
  };
  const Case cases[] = {
      {"paragraphs", "First line\nsecond line of it.\n\nAnother **bold** one.\n\nAnd `code` last."},
      {"heading and loose list", "## Steps\n\n1. Open\n\n2. Count\n\n3. Close\n\nDone, *really*."},
      {"bullets then text", "- one\n- two\n\n- three\n\nAfter the list."},
      {"fence with blank lines", "Before.\n\n```\nline one\n\nline two\n\n  indented\n```\n\nAfter."},
      {"table growing at the end", "Totals:\n\n| Shift | Sum |\n|---|---|\n| 1 | 100 |\n| 2 | 200 |\n| 3 | 300 |"},
      {"quote", "Note:\n\n> Check the printer\n> and the paper.\n\nThen go on."},
      {"late link reference", "See [the guide][g] first.\n\nMore text.\n\n[g]: https://docs.zelmora.online/guide"},
      {"indented code", "Run:\n\n    report --all\n\n    report --day\n\nThat is all."},
      {"digits start a paragraph", "Intro.\n\n2024 was a year.\n\n3 items left."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString content = QString::fromUtf8(c.content);
    QTextDocument reference;
    reference.setMarkdown(assistantMarkdownWithLineBreaks(content),
                          QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                          QTextDocument::MarkdownNoHTML));
    const QStringList expected = structureOf(&reference);

    AssistantMessageText once(content);
    once.resize(400, 10);
    EXPECT_EQ(structureOf(once.document()), expected);

    AssistantMessageText streamed;
    streamed.resize(400, 10);
    for (qsizetype i = 0; i < content.size(); i += 5) {
      streamed.setContent(content.left(i + 5));
      clock.advanceMs(100);
    }
    EXPECT_EQ(streamed.document()->toPlainText(), reference.toPlainText());
    EXPECT_EQ(structureOf(streamed.document()), expected);
  }
}

TEST(AssistantMarkdownSettledLength, OnlyBlocksNoLaterTextCanChangeSettle) {
  struct Case {
    const char* content;
    qsizetype settled;
  };
  const Case cases[] = {
      {"Just one para", 0},
      {"One\n\nTwo", 5},
      {"One\n\nTwo\n\nThr", 10},
      {"One\n\n- a", 0},
      {"One\n\n1", 0},
      {"One\n\n```\nx\n\nin fence\n", 5},
      {"One\n\n    code\n\nmore", 15},
      {"One\n\n| a |", 0},
      {"One\n\nTwo\n\n[r]: https://x", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(assistantMarkdownSettledLength(QString::fromUtf8(c.content)), c.settled) << c.content;
  }
}

}  // namespace
}  // namespace zelmora::ui
