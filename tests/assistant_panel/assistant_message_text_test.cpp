#include "components/assistant/assistant_message_text.h"

#include "components/theme.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "utils/clock.h"

#include <QAbstractTextDocumentLayout>
#include <QBrush>
#include <QImage>
#include <QStringList>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <random>

namespace zelmora::ui {
namespace {

// What a reader sees of a document: each block with its text, its kind
// (heading, quote, code, list item and the number it shows, table cell) and
// the runs of bold, italic, monospace and link text.
QStringList structureOf(const QTextDocument* doc) {
  QStringList out;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    const QTextBlockFormat f = b.blockFormat();
    QString kind;
    if (f.headingLevel() > 0) kind += QStringLiteral("h%1 ").arg(f.headingLevel());
    if (f.property(QTextFormat::BlockQuoteLevel).toInt() > 0) kind += QStringLiteral("quote ");
    if (f.hasProperty(QTextFormat::BlockCodeFence) || f.nonBreakableLines()) kind += QStringLiteral("code ");
    if (QTextList* list = b.textList()) {
      kind += QStringLiteral("list%1 %2 ").arg(int(list->format().style())).arg(list->itemText(b));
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

// Everything a layout holds: each block's text and the properties of its
// block, character, list and table formats.
std::string layoutOf(const QTextDocument* doc) {
  const auto properties = [](const QTextFormat& format) {
    QString out;
    const auto all = format.properties();
    for (auto it = all.begin(); it != all.end(); ++it) {
      if (it.key() == QTextFormat::ObjectIndex) continue;  // which object, not what it looks like
      QString value = it.value().toString();
      if (value.isEmpty()) value = QString::fromLatin1(it.value().typeName());
      if (it.value().canConvert<QBrush>()) value = it.value().value<QBrush>().color().name(QColor::HexArgb);
      out += QStringLiteral("%1=%2;").arg(it.key(), 0, 16).arg(value);
    }
    return out;
  };
  QStringList out;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    QString line = b.text() + QStringLiteral(" {") + properties(b.blockFormat()) + u'}';
    for (auto it = b.begin(); !it.atEnd(); ++it) line += QStringLiteral(" <") + properties(it.fragment().charFormat()) + u'>';
    if (QTextList* list = b.textList()) line += QStringLiteral(" list#%1{").arg(list->itemNumber(b)) + properties(list->format()) + u'}';
    QTextCursor at(b);
    if (QTextTable* table = at.currentTable()) {
      const QTextTableCell cell = table->cellAt(at);
      line += QStringLiteral(" cell%1,%2/%3{").arg(cell.row()).arg(cell.column()).arg(table->columns()) +
              properties(table->format()) + u'}';
    } else if (at.currentFrame() != doc->rootFrame()) {
      line += QStringLiteral(" frame");
    }
    out << line;
  }
  return out.join(u'\n').toStdString();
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

// Whatever the pieces the answer arrives in, every stage of it reads as
// that text laid out at once: streamed a character at a time (each stage
// compared), and cut in two at every character.
TEST_F(AssistantMessageTextTest, EveryStageOfAStreamedAnswerIsLaidOutAsTheWholeText) {
  const char* const texts[] = {
      "A\n\n***\n\nB",
      "Итого:\n\n| Смена | Сумма |\n|:---|---:|\n| 1 | 100 ₽ |\n\nПосле таблицы.\n\nЕщё.",
      "a | b\n--|--\n1 | 2\n\nx | y\n--|--\n3 | 4\n\nEnd",
      "# Title\n\n---\n\n## Sub\n\nText ~~gone~~ **b** *i*\n\n***\n\n___\n\n> q\n\n```py\nx = 1\n```\n\n* a\n* b\n\n1) one\n2) two\n\nEnd.",
      "X\n\n```\n```\n\nText\n\n```\n\n```\n\nMore\n\n~~~\nкод\n~~~\n\n> a\n>\n> b\n\n- x\n\n  continued\n\nEnd",
      "- a\n  - nested\n- b\n\nText\n\n+ plus\n\n- [ ] task\n- [x] done\n\nEnd",
      "Intro\n\n    indented code\n\nText\n\n> q1\n\n>> nested\n\n|a|\n|-|\n\nP\n\n```\nunclosed fence\n\nstill code",
      "Line one\nLine two\n\nLine three  \nfour\n\n> quote\nlazy\n\n### H3\n\n**Bold** and `a` 🙂\n\nЛист:\n\n1. раз\n2. два",
  };
  const auto whole = [](const QString& content) {
    AssistantMessageText once(content);
    once.resize(400, 10);
    return layoutOf(once.document());
  };
  for (const char* text : texts) {
    const QString content = QString::fromUtf8(text);
    SCOPED_TRACE(text);
    AssistantMessageText streamed;
    streamed.resize(400, 10);
    for (qsizetype i = 1; i <= content.size(); ++i) {
      streamed.setContent(content.left(i));
      clock.advanceMs(100);
      ASSERT_EQ(layoutOf(streamed.document()), whole(content.left(i))) << "after " << i << " characters";
    }
    const std::string expected = whole(content);
    for (qsizetype cut = 1; cut < content.size(); ++cut) {
      AssistantMessageText twice;
      twice.resize(400, 10);
      twice.setContent(content.left(cut));
      clock.advanceMs(100);
      twice.setContent(content);
      clock.advanceMs(100);
      ASSERT_EQ(layoutOf(twice.document()), expected) << "cut at " << cut;
    }
  }
}

// Everything a layout holds, with runs of one format as one run however
// the document happens to keep them: each block's text, its block, list,
// table and cell formats and its runs' character formats.
std::string mergedLayoutOf(const QTextDocument* doc) {
  const auto properties = [](const QTextFormat& format) {
    QString out;
    const auto all = format.properties();
    for (auto it = all.begin(); it != all.end(); ++it) {
      if (it.key() == QTextFormat::ObjectIndex) continue;
      QString value = it.value().toString();
      if (value.isEmpty()) value = QString::fromLatin1(it.value().typeName());
      if (it.value().canConvert<QBrush>()) value = it.value().value<QBrush>().color().name(QColor::HexArgb);
      out += QStringLiteral("%1=%2;").arg(it.key(), 0, 16).arg(value);
    }
    return out;
  };
  QStringList out;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    QString line = QStringLiteral("{") + properties(b.blockFormat()) + QStringLiteral("} {") + properties(b.charFormat()) + u'}';
    QString run;
    QString runFormat;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QString format = properties(it.fragment().charFormat());
      if (format != runFormat && !run.isEmpty()) {
        line += QStringLiteral(" <") + runFormat + QStringLiteral(">") + run;
        run.clear();
      }
      runFormat = format;
      run += it.fragment().text();
    }
    if (!run.isEmpty()) line += QStringLiteral(" <") + runFormat + QStringLiteral(">") + run;
    if (QTextList* list = b.textList()) line += QStringLiteral(" list#%1{").arg(list->itemNumber(b)) + properties(list->format()) + u'}';
    QTextCursor at(b);
    if (QTextTable* table = at.currentTable()) {
      const QTextTableCell cell = table->cellAt(at);
      line += QStringLiteral(" cell%1,%2/%3x%4{").arg(cell.row()).arg(cell.column()).arg(table->rows()).arg(table->columns()) +
              properties(table->format()) + QStringLiteral("}{") + properties(cell.format()) + u'}';
    } else if (at.currentFrame() != doc->rootFrame()) {
      line += QStringLiteral(" frame");
    }
    out << line;
  }
  return out.join(u'\n').toStdString();
}

// Where two layouts part (empty: nowhere), to read in a failure.
std::string firstDifference(const std::string& got, const std::string& want) {
  const QStringList a = QString::fromStdString(got).split(u'\n');
  const QStringList b = QString::fromStdString(want).split(u'\n');
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const QString x = i < a.size() ? a[i] : QStringLiteral("(none)");
    const QString y = i < b.size() ? b[i] : QStringLiteral("(none)");
    if (x != y) return QStringLiteral("block %1 of %2/%3:\n  got  %4\n  want %5").arg(i).arg(a.size()).arg(b.size()).arg(x, y).toStdString();
  }
  return {};
}

// The answers of the shapes an assistant writes, `size` characters or a little more.
QString answerOfShape(const std::string& shape, int size) {
  const QString words = QStringLiteral("Откройте смену и нажмите **Открыть**, затем `report` and check the totals ");
  QString out;
  int n = 0;
  while (out.size() < size) {
    ++n;
    if (shape == "paragraphs") {
      out += words + words + QStringLiteral("paragraph %1.\n\n").arg(n);
    } else if (shape == "one long line") {
      out += words + QStringLiteral("*part %1* ").arg(n);
    } else if (shape == "lines") {
      out += words + QStringLiteral("line %1\n").arg(n);
    } else if (shape == "bullets") {
      out += QStringLiteral("- ") + words + QStringLiteral("item %1\n").arg(n);
    } else if (shape == "numbered") {
      out += QStringLiteral("%1. ").arg(n) + words + u'\n';
    } else if (shape == "table") {
      if (n == 1) out += QStringLiteral("Итоги смен:\n\n| Смена | Сумма | Заметка |\n|:---|---:|---|\n");
      out += QStringLiteral("| %1 | %2 ₽ | **ok** `x%1` and more words |\n").arg(n).arg(n * 100);
    } else if (shape == "code") {
      if (n == 1) out += QStringLiteral("Run:\n\n```sh\n");
      out += QStringLiteral("report --day %1 --all   # totals\n").arg(n);
      if (n % 40 == 0) out += QStringLiteral("\n");
    } else {  // mixed
      switch (n % 7) {
        case 0: out += QStringLiteral("## Шаг %1\n\n").arg(n); break;
        case 1: out += words + words + u'\n' + words + QStringLiteral("\n\n"); break;
        case 2: out += QStringLiteral("- a ") + words + QStringLiteral("\n- b **bold** end\n  - nested\n- c\n\n"); break;
        case 3: out += QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | *4* |\n\nAfter the table.\n\n"); break;
        case 4: out += QStringLiteral("```py\nx = 1\n\ny = 2\n```\n\n"); break;
        case 5: out += QStringLiteral("> quoted ") + words + QStringLiteral("\n\n1. one\n2. two\n\n3. three loose\n\n"); break;
        default: out += QStringLiteral("Title line\n===\n\nLine one  \nline two\n---\n\nText *open\nclosed* here.\n\n"); break;
      }
    }
  }
  return out;
}

const char* const answerShapes[] = {"paragraphs", "one long line", "lines", "bullets", "numbered", "table", "code", "mixed"};

// Streamed in pieces of any size, an answer of any shape ends laid out as the
// whole text laid out at once; so does every stage on the way.
TEST_F(AssistantMessageTextTest, AnswersOfEveryShapeStreamedInAnyPiecesEndAsTheWholeText) {
  const auto whole = [](const QString& content) {
    AssistantMessageText once(content);
    once.resize(400, 10);
    return mergedLayoutOf(once.document());
  };
  for (const char* shape : answerShapes) {
    const QString full = answerOfShape(shape, 1200);
    const std::string fullExpected = whole(full);
    for (const int piece : {1, 4, 37, 400}) {
      SCOPED_TRACE(std::string(shape) + ", pieces of " + std::to_string(piece));
      // A character at a time over the first part only: the machine's time goes to the other sizes.
      const QString content = piece == 1 ? full.left(500) : full;
      const std::string expected = piece == 1 ? whole(content) : fullExpected;
      AssistantMessageText streamed;
      streamed.resize(400, 10);
      int stage = 0;
      for (qsizetype i = piece; i < content.size() + piece; i += piece) {
        const QString part = content.left(i);
        streamed.setContent(part);
        clock.advanceMs(100);
        if (++stage % 97 == 0) {
          ASSERT_EQ(firstDifference(mergedLayoutOf(streamed.document()), whole(part)), "") << "after " << part.size();
        }
      }
      ASSERT_EQ(firstDifference(mergedLayoutOf(streamed.document()), expected), "");
      EXPECT_EQ(streamed.document()->toPlainText(), AssistantMessageText(content).document()->toPlainText());
    }
  }
}

// Texts the shapes run into while they grow: an underline that turns lines
// into a heading, a row under a one-line head, an empty item after a block,
// marks closed on a later line, a list after lines without a blank.
TEST_F(AssistantMessageTextTest, EveryStageOfTextsThatChangeWhatIsAboveThemIsLaidOutAsTheWholeText) {
  const char* const texts[] = {
      "Line one\nline two\n===\n\nMore words here",
      "Line one\nline two\n---\nafter",
      "a | b\n--|--\n1 | 2\n3 | 4\n\nEnd words",
      "Some words here\n\n-\n\n- item\n- item two",
      "Words and *an open mark\nclosed* later on\n\n**bold over\ntwo lines** done",
      "Intro words here:\n- one two\n- three four\n+ other list\n1. first\n2. second\n\n10. ten",
      "| h | k |\n|---|---|\n| 1 | 2 |\n\n*\n\nText",
      "```\ncode one\n```\n\n- [ ]\n\nText",
      "Text with `code\nover lines` and [a link](https://docs.zelmora.online/a b) end here",
      "- item one two\n  continued line\n- item three four\n\n  para in item\n- last one",
      // A table longer than a part, a short row and a row of more cells among its rows, text after it.
      "Rows:\n\n| a | bb | c |\n|---|:-:|--:|\n| 1 | x | **y** |\n| 2 | x |\n| 3 | x | y | z |\n| 4 | `x` | y |\n"
      "| 5 | x | y |\n| 6 | x | y |\n| 7 | x | y |\n| 8 | x | y |\n| 9 | x | y |\n| 10 | x | y |\n| 11 | x | y |\n"
      "| 12 | x | y |\n| 13 | x | y |\n| 14 | x | y |\n| 15 | x | y |\n| 16 | x | y |\n\nAfter the table.",
      // Bullets nested in bullets and in a numbered list, a task list.
      "- one\n- two\n  - under two\n  - more\n- three\n\n1. first\n   - inside\n2. second\n\n- [ ] task\n- [x] done\n\nEnd",
      // A table under a code block, unfinished, then text.
      "```\ncode\n```\n| a | b |\n|---|---|\n| 1 | 2 |\n\nText after it",
      // Lines that open with a cell take no hard break.
      "| 2 \n_ and\n|\n|5 more",
      // Blocks that show nothing give their block to what follows.
      ">\n\nu words", "#\ng words", " #\n\nЁ words", "```\n```\n~ words", "```\n \n```\nd\n|---",
      ">)\n\n~\n|---",
      // Items with no paragraph of their own take the blocks around them into their list.
      "* # H\n\ng words", "1. --\n*\n\nW words", "---\n* - a", "---\n*  2. n", "#\n* +", "1. =\n* -",
      "g\n* ```", "_\n * 1. f", "--\n* \n\nd", "a||\n---|---\n1.", "a||\n---|---\n*|\n```\n*",
  };
  const auto whole = [](const QString& content) {
    AssistantMessageText once(content);
    once.resize(400, 10);
    return mergedLayoutOf(once.document());
  };
  for (const char* text : texts) {
    const QString content = QString::fromUtf8(text);
    SCOPED_TRACE(text);
    AssistantMessageText streamed;
    streamed.resize(400, 10);
    for (qsizetype i = 1; i <= content.size(); ++i) {
      streamed.setContent(content.left(i));
      clock.advanceMs(100);
      ASSERT_EQ(firstDifference(mergedLayoutOf(streamed.document()), whole(content.left(i))), "")
          << "after " << i << " characters";
    }
  }
}

// Answers glued at random from the pieces answers are made of, streamed in
// pieces of random sizes (fixed seeds): each ends as the whole text laid out at once.
TEST_F(AssistantMessageTextTest, RandomAnswersStreamedInRandomPiecesEndAsTheWholeText) {
  const char* const parts[] = {
      "Words and more words ", "**bold** ", "*it* ", "`code` ", "\n", "\n\n", "- item ", "1. first ", "2. next ",
      "| a | b |\n|---|---|\n", "| 1 | 2 |\n", "```\n", "> quote ", "# Heading\n", "===\n", "---\n", "  ",
      "[link](https://docs.zelmora.online/x) ", "~~gone~~ ", "_under_ ", "* ", "+ plus ", "    indented\n", "Ё ",
      "| 1 | 2 |\n| 3 | 4 |\n| 5 | 6 |\n| 7 | 8 |\n| 9 | 10 |\n", "- a\n- b **c**\n  - d\n- e\n",
  };
  // Each seed's answers ran into a text the cuts had laid out otherwise.
  const struct {
    unsigned seed;
    int answers;
  } runs[] = {{109, 40}, {7, 20}, {2026, 20}, {31, 20}};
  for (const auto& run : runs) {
    std::mt19937 random(run.seed);
    for (int answer = 0; answer < run.answers; ++answer) {
      QString content;
      const int count = 20 + int(random() % 40);
      for (int i = 0; i < count; ++i) content += QString::fromUtf8(parts[random() % std::size(parts)]);
      SCOPED_TRACE("seed " + std::to_string(run.seed) + ", answer " + std::to_string(answer) + ": " + content.toStdString());
      AssistantMessageText streamed;
      streamed.resize(400, 10);
      for (qsizetype at = 0; at < content.size();) {
        at = std::min<qsizetype>(content.size(), at + 1 + qsizetype(random() % 9));
        streamed.setContent(content.left(at));
        clock.advanceMs(100);
      }
      AssistantMessageText once(content);
      once.resize(400, 10);
      ASSERT_EQ(firstDifference(mergedLayoutOf(streamed.document()), mergedLayoutOf(once.document())), "");
    }
  }
}

// The view's text is never edited: streaming leaves no undo steps behind.
TEST_F(AssistantMessageTextTest, AStreamedAnswerLeavesNoUndoHistory) {
  const QString content = answerOfShape("mixed", 3000);
  AssistantMessageText streamed;
  streamed.resize(400, 10);
  for (qsizetype i = 7; i < content.size() + 7; i += 7) {
    streamed.setContent(content.left(i));
    clock.advanceMs(100);
  }
  EXPECT_EQ(streamed.document()->availableUndoSteps(), 0);
  EXPECT_FALSE(streamed.document()->isUndoRedoEnabled());
}

// What a piece costs does not grow with the answer: each piece takes out and
// puts in about its own text and the unsettled end (the last words, line or
// row) of the document's text, and the document is never laid out again from
// its start. (What Qt lays out again for a piece is counted by the next test.)
TEST_F(AssistantMessageTextTest, APieceRedoesOnlyItsOwnTextWhateverTheAnswersLength) {
  for (const char* shape : answerShapes) {
    SCOPED_TRACE(shape);
    const QString content = answerOfShape(shape, 5000);
    AssistantMessageText streamed;
    streamed.resize(400, 10);
    const QTextDocument* watched = nullptr;
    QString before;
    qsizetype mostTouched = 0;
    int documentsAfterStart = 0;
    const int piece = 25;
    for (qsizetype i = piece; i < content.size() + piece; i += piece) {
      streamed.setContent(content.left(i));
      clock.advanceMs(100);
      const QString now = streamed.document()->toPlainText();
      if (streamed.document() != watched) {
        if (i > 600) ++documentsAfterStart;
        watched = streamed.document();
      } else if (i > 600) {
        qsizetype same = 0;
        while (same < before.size() && same < now.size() && before[same] == now[same]) ++same;
        mostTouched = std::max(mostTouched, (before.size() - same) + (now.size() - same));
      }
      before = now;
    }
    EXPECT_EQ(documentsAfterStart, 0);
    EXPECT_LE(mostTouched, 400) << "characters taken out and put in again by one piece of " << piece;
    EXPECT_EQ(firstDifference(mergedLayoutOf(streamed.document()), mergedLayoutOf(AssistantMessageText(content).document())), "");
  }
}

// What Qt lays out again for one change of a document, in characters: the
// blocks the change marks (all of a list's items when one joins it), and any
// table the change touches, whole (Qt lays a table out again whole).
qsizetype laidOutAgain(const QTextDocument* doc, int from, int added) {
  qsizetype chars = added;
  for (const QTextFrame* frame : doc->rootFrame()->childFrames()) {
    if (frame->lastPosition() < from || frame->firstPosition() > from + added) continue;
    const int outside = (std::max(0, from - frame->firstPosition()) + std::max(0, frame->lastPosition() - (from + added)));
    chars += outside;
  }
  return chars;
}

// A piece of a growing answer makes Qt lay out again only about its own text
// and the part it goes on: a bullet item is a list of its own, a long table is
// laid out in parts of a few rows, so neither a list nor a table is laid out
// again whole as it grows. (A paragraph's one long line and a numbered list
// still are: the benchmark shows them.)
TEST_F(AssistantMessageTextTest, APieceOfAGrowingListOrTableLaysOutOnlyItsOwnPart) {
  for (const char* shape : {"lines", "bullets", "table", "code", "paragraphs", "mixed"}) {
    SCOPED_TRACE(shape);
    const QString content = answerOfShape(shape, 6000);
    AssistantMessageText streamed;
    streamed.resize(400, 10);
    const QTextDocument* watched = nullptr;
    QMetaObject::Connection watch;
    qsizetype piece = 0;
    qsizetype most = 0;
    for (qsizetype i = 25; i < content.size() + 25; i += 25) {
      if (streamed.document() != watched) {
        QObject::disconnect(watch);
        watched = streamed.document();
        watch = QObject::connect(watched, &QTextDocument::contentsChange, &streamed,
                                 [&, doc = watched](int from, int, int added) { piece += laidOutAgain(doc, from, added); });
      }
      piece = 0;
      streamed.setContent(content.left(i));
      clock.advanceMs(100);
      if (i > 1500) most = std::max(most, piece);
    }
    EXPECT_LE(most, 700) << "characters laid out again by one piece of 25 at most";
    EXPECT_EQ(firstDifference(mergedLayoutOf(streamed.document()), mergedLayoutOf(AssistantMessageText(content).document())), "");
  }
}

// Deltas that come while a render was slow still gather: the gap is counted
// from the end of the render.
TEST_F(AssistantMessageTextTest, DeltasAfterASlowRenderWaitForTheGap) {
  AssistantMessageText text;
  text.resize(400, 10);
  QString content = QStringLiteral("Intro line.\n\nNext");
  for (const char* more : {"", " words", " here"}) {
    content += QString::fromUtf8(more);
    text.setContent(content);
    clock.advanceMs(100);
  }
  bool slow = true;
  QObject::connect(text.document(), &QTextDocument::contentsChange, &text, [&]() {
    if (slow) clock.advanceMs(100);  // this render takes 100 ms
  });
  text.setContent(content + QStringLiteral(" and"));
  slow = false;
  text.setContent(content + QStringLiteral(" and more"));
  EXPECT_FALSE(text.document()->toPlainText().endsWith(QLatin1String("more"))) << "rendered at once after a slow render";
  clock.advanceMs(60);
  EXPECT_TRUE(text.document()->toPlainText().endsWith(QLatin1String("and more")));
}

// A quote carries an accent bar in its left margin; a code block sits in a
// box with rounded corners.
TEST_F(AssistantMessageTextTest, AQuoteHasAnAccentBarAndACodeBlockRoundedCorners) {
  AssistantMessageText text(QStringLiteral("Текст\n\n> Цитата\n> в две строки\n\n```\nreport --all\nreport --day\n```\n\nПосле."));
  text.resize(320, 10);
  text.show();
  zelmora::testing::pumpEvents();
  QTextDocument* doc = text.document();
  QRectF quote;
  QRectF code;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    const QRectF r = doc->documentLayout()->blockBoundingRect(b);
    if (b.blockFormat().property(QTextFormat::BlockQuoteLevel).toInt() > 0) quote = quote.isNull() ? r : quote.united(r);
    if (b.blockFormat().hasProperty(QTextFormat::BlockCodeFence)) code = code.isNull() ? r : code.united(r);
  }
  ASSERT_FALSE(quote.isNull());
  ASSERT_FALSE(code.isNull());
  code.setRight(std::max(code.right(), doc->textWidth()));  // the box spans the text's width
  const QImage image = text.grab().toImage();
  const auto at = [&](qreal x, qreal y) { return image.pixelColor(QPoint(int(x), int(y))); };
  // The bar: accent green down the quote's left edge, left of its text.
  for (qreal y : {quote.top() + 2, quote.center().y(), quote.bottom() - 2}) {
    EXPECT_EQ(at(quote.left() + 1, y).rgb(), theme::green.rgb()) << y;
  }
  // The code box: its colour inside, none in its corners.
  const QRgb box = 0xFFF1F3F2;
  EXPECT_EQ(at(code.right() - 6, code.center().y()).rgba(), box);
  for (const QPointF corner : {code.topLeft(), code.topRight() + QPointF(-1, 0), code.bottomLeft() + QPointF(0, -1),
                               code.bottomRight() + QPointF(-1, -1)}) {
    EXPECT_NE(at(corner.x(), corner.y()).rgba(), box) << corner.x() << "," << corner.y();
  }
  zelmora::testing::saveScreenshot(&text, QStringLiteral("assistant_quote_and_code"));
}


// A long table laid out in parts reads as one table: its columns stand at the
// same places in every part, the rows follow one another with no gap, and one
// line parts two rows where one part ends and the next begins. Bullets, a
// nested list, a numbered list and code keep their look beside it.
TEST_F(AssistantMessageTextTest, ALongTableInPartsReadsAsOneTable) {
  QString content = QStringLiteral("## Итоги\n\nСмены за неделю, одна строка на смену:\n\n| Смена | Сумма | Заметка |\n|:---|---:|---|\n");
  for (int row = 1; row <= 20; ++row) content += QStringLiteral("| %1 | %2 ₽ | **ok** `x%1` and a few words |\n").arg(row).arg(row * 100);
  content += QStringLiteral("\n- Откройте смену\n- Проверьте кассу\n  - бумага\n  - лента\n- Закройте смену\n\n1. first\n2. second\n3. third\n\n"
                            "```sh\nreport --day 1 --all\nreport --day 2\n```\n\nAfter the table, the list and the code a long line of text "
                            "that wraps over the width of the message more than once, so nothing of it may be clipped.");
  AssistantMessageText text(content);
  text.resize(420, 10);
  text.show();
  zelmora::testing::pumpEvents();
  QTextDocument* doc = text.document();
  // Each row's cells, top to bottom, over all parts.
  std::vector<std::vector<QRectF>> rows;
  int parts = 0;
  for (QTextFrame* frame : doc->rootFrame()->childFrames()) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (!table) continue;
    ++parts;
    for (int row = 0; row < table->rows(); ++row) {
      std::vector<QRectF> cells;
      for (int column = 0; column < table->columns(); ++column) {
        cells.push_back(doc->documentLayout()->blockBoundingRect(table->cellAt(row, column).firstCursorPosition().block()));
      }
      rows.push_back(cells);
    }
  }
  ASSERT_EQ(rows.size(), 21u);
  EXPECT_GE(parts, 3);
  const qreal step = rows[2][0].top() - rows[1][0].top();
  for (size_t row = 1; row < rows.size(); ++row) {
    for (size_t column = 0; column < 3; ++column) {
      EXPECT_NEAR(rows[row][column].left(), rows[1][column].left(), 0.5) << "row " << row << ", column " << column;
    }
    if (row > 1) {
      EXPECT_NEAR(rows[row][0].top() - rows[row - 1][0].top(), step, 2.5) << "row " << row;
    }
  }
  // Between the last row of the first part and the first of the next: one line, no wider than one within a part.
  const QImage image = text.grab().toImage();
  const auto lines = [&](size_t above) {
    std::vector<int> runs;
    const int x = int(rows[above][0].left() + 2);
    bool in = false;
    for (int y = int(rows[above][0].bottom()); y < int(rows[above + 1][0].top()); ++y) {
      const QColor pixel = image.pixelColor(x, y);
      const bool ink = pixel.alpha() > 0 && pixel.lightness() < 240;
      if (ink && !in) runs.push_back(0);
      if (ink) ++runs.back();
      in = ink;
    }
    return runs;
  };
  const std::vector<int> inside = lines(3);
  const std::vector<int> between = lines(7);
  ASSERT_EQ(inside.size(), 1u);
  ASSERT_EQ(between.size(), 1u);
  EXPECT_LE(between[0], inside[0]);
  EXPECT_GE(text.height(), int(std::ceil(doc->size().height())));
  zelmora::testing::saveScreenshot(&text, QStringLiteral("assistant_table_list_code"));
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
