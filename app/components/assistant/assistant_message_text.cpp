#include "components/assistant/assistant_message_text.h"

#include "components/assistant/assistant_links.h"
#include "components/assistant/assistant_theme.h"
#include "components/theme.h"
#include "components/url_launcher.h"
#include "services/cloud/cloud_settings.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelmora::ui {

namespace {

int requests = 0;

const QColor codeBackground = assistant_theme::codeBackground;
const QColor quoteBackground = assistant_theme::quoteBackground;

constexpr int codePadding = 8;
constexpr qreal codeRadius = 6;
constexpr int quoteIndent = 14;
constexpr int quoteBarWidth = 3;

QColor codeBackgroundFor(bool dark) { return dark ? assistant_theme::codeBackgroundDark : codeBackground; }

bool isCodeBlock(const QTextBlockFormat& format) {
  return format.hasProperty(QTextFormat::BlockCodeFence) || format.nonBreakableLines();
}

int quoteLevel(const QTextBlockFormat& format) { return format.property(QTextFormat::BlockQuoteLevel).toInt(); }

// Qt lays a whole table out again when a row joins it, and a whole list when
// an item joins it. So a long table is laid out as tables of `rowsPerTable`
// rows one under the other (its parts share their column widths and lines),
// and each bullet item is a list of its own (a bullet shows no number): a
// streamed row or item costs what its own part costs, and the text laid out
// at once takes the same shape.
constexpr int rowsPerTable = 8;
// On a table: a part after the first; on a block: the empty block between two parts.
constexpr int tableGoesOn = QTextFormat::UserProperty + 1;

bool bulletStyle(QTextListFormat::Style style) {
  return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
         style == QTextListFormat::ListSquare;
}

bool isLaterPart(const QTextTable* table) { return table->format().boolProperty(tableGoesOn); }

void styleDocument(QTextDocument* doc, bool dark) {
  const QColor text = dark ? theme::white : assistant_theme::messageInk;
  QTextCursor all(doc);
  all.select(QTextCursor::Document);
  QTextCharFormat base;
  base.setForeground(text);
  all.mergeCharFormat(base);
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    QTextCursor cursor(block);
    QTextBlockFormat bf = block.blockFormat();
    bf.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    // The reader hands a task's check mark on to the paragraph after the list.
    if (!block.textList()) bf.clearProperty(QTextFormat::BlockMarker);
    const bool code = isCodeBlock(bf);
    // The rounded box of a code block and the tint and bar of a quote are
    // drawn by the view (paintDecorations); the text keeps clear of the bar.
    if (code) {
      bf.setLeftMargin(codePadding);
      bf.setRightMargin(codePadding);
    }
    if (const int level = quoteLevel(bf); level > 0) bf.setLeftMargin(quoteIndent * level);
    cursor.setBlockFormat(bf);
    if (bf.headingLevel() > 0) {
      cursor.select(QTextCursor::BlockUnderCursor);
      QTextCharFormat heading;
      heading.setFontWeight(QFont::Bold);
      heading.setProperty(QTextFormat::FontPixelSize, 15);
      heading.setProperty(QTextFormat::FontSizeAdjustment, 0);
      cursor.mergeCharFormat(heading);
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      QTextCharFormat cf = fragment.charFormat();
      QTextCursor piece(doc);
      piece.setPosition(fragment.position());
      piece.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      if (cf.isAnchor()) {
        QTextCharFormat link;
        link.setForeground(theme::green);
        link.setFontUnderline(true);
        piece.mergeCharFormat(link);
      }
      if (cf.fontFixedPitch() || cf.fontFamilies().toStringList().contains(QStringLiteral("monospace"))) {
        QTextCharFormat mono;
        mono.setFontFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        mono.setProperty(QTextFormat::FontPixelSize, 12);
        if (!code) mono.setBackground(codeBackgroundFor(dark));
        piece.mergeCharFormat(mono);
      }
    }
  }
  // Tables: thin grey borders, 8 inside each cell, a bold head row.
  const auto frames = doc->rootFrame()->childFrames();
  for (QTextFrame* frame : frames) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (!table) continue;
    QTextTableFormat tf = table->format();
    tf.setBorder(0);  // the cells draw the lines, so a later part of a long table leaves out its top one
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(8);
    tf.setColumnWidthConstraints({});
    table->setFormat(tf);
    for (int row = 0; row < table->rows(); ++row) {
      for (int column = 0; column < table->columns(); ++column) {
        QTextTableCell cell = table->cellAt(row, column);
        if (cell.row() != row || cell.column() != column) continue;
        QTextTableCellFormat cf = cell.format().toTableCellFormat();
        cf.setBorder(1);
        cf.setBorderBrush(theme::lightGrey);
        cf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        cell.setFormat(cf);
      }
    }
    for (int column = 0; column < table->columns(); ++column) {
      QTextTableCell cell = table->cellAt(0, column);
      QTextCursor c = cell.firstCursorPosition();
      c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
      QTextCharFormat bold;
      bold.setFontWeight(QFont::Bold);
      c.mergeCharFormat(bold);
    }
  }
}

// Images never load: each is replaced by its alternative text.
void imagesAsText(QTextDocument* doc) {
  QList<QPair<int, QString>> images;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.isValid() && f.charFormat().isImageFormat()) {
        images.push_back({f.position(), f.charFormat().property(QTextFormat::ImageAltText).toString()});
      }
    }
  }
  for (auto it = images.rbegin(); it != images.rend(); ++it) {
    QTextCursor c(doc);
    c.setPosition(it->first);
    c.setPosition(it->first + 1, QTextCursor::KeepAnchor);
    c.insertText(it->second, QTextCharFormat());
  }
}

}  // namespace

QString assistantMarkdownWithLineBreaks(const QString& content) {
  const QStringList lines = content.split(u'\n');
  QString out;
  bool inFence = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1String("```")) || trimmed.startsWith(QLatin1String("~~~"))) inFence = !inFence;
    out += line;
    if (i + 1 < lines.size()) {
      const bool nextBlank = lines[i + 1].trimmed().isEmpty();
      const bool tableRow = trimmed.startsWith(u'|');
      if (!inFence && !trimmed.isEmpty() && !nextBlank && !tableRow) out += QLatin1String("  ");
      out += u'\n';
    }
  }
  return out;
}

int AssistantMessageText::resourceRequests() { return requests; }

AssistantMessageText::AssistantMessageText(const QString& content, QWidget* parent) : QTextBrowser(parent) {
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("background: transparent;"));
  document()->setUndoRedoEnabled(false);
  document()->setDocumentMargin(0);
  document()->setDefaultFont(theme::font(14));
  connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
    if (assistantLinkOpens(url, cloud::cloudSettings().documentationHost)) openExternalUrl(url);
  });
  setContent(content);
}

void AssistantMessageText::setContent(const QString& content) {
  if (content == _content && _renderedAtMs >= 0) return;
  _content = content;
  const qint64 now = appClock().monotonicMs();
  constexpr qint64 minGapMs = 60;
  if (_renderedAtMs < 0 || now - _renderedAtMs >= minGapMs) {
    _pending.stop();
    render();
    return;
  }
  if (!_pending.isActive()) _pending.startSingleShot(minGapMs - (now - _renderedAtMs), [this]() { render(); });
}

namespace {

bool listMarker(const QString& line) {
  if (line.startsWith(QLatin1String("- ")) || line.startsWith(QLatin1String("* ")) ||
      line.startsWith(QLatin1String("+ "))) {
    return true;
  }
  qsizetype i = 0;
  while (i < line.size() && i < 9 && line[i].isDigit()) ++i;
  return i > 0 && i + 1 < line.size() && (line[i] == u'.' || line[i] == u')') && line[i + 1] == u' ';
}

// A line after a blank one that surely starts a block of its own: nothing
// before it (a list, an indented code, a quote, a table) can take it in.
bool startsOwnBlock(const QString& line) {
  if (line.isEmpty() || line[0].isSpace()) return false;
  if (line[0] == u'>' || line[0] == u'|' || line[0] == u'[') return false;
  return !listMarker(line);
}

// A link reference may stand anywhere and changes the links above it.
bool hasLinkReference(QStringView content) {
  static const QRegularExpression reference(QStringLiteral("^ {0,3}\\[[^\\]]+\\]:"),
                                            QRegularExpression::MultilineOption);
  return reference.match(content).hasMatch();
}

}  // namespace

qsizetype assistantMarkdownSettledLength(const QString& content) {
  if (hasLinkReference(content)) return 0;
  qsizetype settled = 0;
  bool inFence = false;
  bool previousBlank = false;
  qsizetype start = 0;
  while (start < content.size()) {
    qsizetype end = content.indexOf(u'\n', start);
    if (end < 0) {
      // The last line may still grow; one that opens with a letter is a
      // paragraph whatever follows.
      if (!inFence && previousBlank && content[start].isLetter()) settled = start;
      break;
    }
    const QString line = content.mid(start, end - start);
    const QString trimmed = line.trimmed();
    if (!inFence && previousBlank && startsOwnBlock(line)) settled = start;
    if (trimmed.startsWith(QLatin1String("```")) || trimmed.startsWith(QLatin1String("~~~"))) inFence = !inFence;
    previousBlank = !inFence && trimmed.isEmpty();
    start = end + 1;
  }
  return settled;
}

namespace {

// Appends staging's text from `from` on after the end of `doc`.
void appendStaged(QTextDocument* doc, QTextDocument& staging, int from) {
  QTextCursor piece(&staging);
  piece.setPosition(from);
  piece.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  if (!piece.hasSelection()) return;
  QTextCursor end(doc);
  end.movePosition(QTextCursor::End);
  QTextBlock d = end.block();
  end.insertFragment(QTextDocumentFragment(piece));
  // A block the fragment brings in after a list item stays out of the list when it was out of one.
  for (QTextBlock s = staging.findBlock(from).next(); s.isValid() && (d = d.next()).isValid(); s = s.next()) {
    if (!s.textList() && d.textList() && !QTextCursor(d).currentTable()) QTextCursor(d).setBlockFormat(s.blockFormat());
  }
}

int endOf(const QTextBlock& block) { return block.position() + block.length() - 1; }

QTextTable* lastTable(QTextDocument* doc) {
  const auto frames = doc->rootFrame()->childFrames();
  return frames.isEmpty() ? nullptr : qobject_cast<QTextTable*>(frames.last());
}

// The list a streamed item goes on: the nearest list of the top level above the end.
QTextList* topListBefore(const QTextBlock& last) {
  QTextBlock b = last;
  for (int steps = 0; b.isValid() && steps < 10000; b = b.previous(), ++steps) {
    if (QTextList* list = b.textList(); list && list->format().indent() <= 1) return list;
  }
  return nullptr;
}

bool sameLook(const QTextListFormat& a, const QTextListFormat& b) {
  return a.style() == b.style() && a.indent() == b.indent() && a.numberPrefix() == b.numberPrefix() &&
         a.numberSuffix() == b.numberSuffix();
}

// The staged blocks after `first` that belong to `continuing` join `target`:
// staged block i is the document's block i after `docFirst`.
void mergeList(QTextBlock docFirst, QTextBlock first, const QTextList* continuing, QTextList* target) {
  if (!continuing || !target) return;
  QTextBlock d = docFirst.next();
  for (QTextBlock b = first.next(); b.isValid() && d.isValid(); b = b.next(), d = d.next()) {
    if (b.textList() == continuing && d.textList() != target) target->add(d);
  }
}

// Copies row `row` of `from` into `to`: into its first row when `fresh` (a part just begun), else as a row of its own.
bool copyRow(const QTextTable* from, int row, QTextTable* to, bool fresh = false) {
  if (!fresh) to->appendRows(1);
  const int into = to->rows() - 1;
  // The first row of a later part: its top line is the bottom line of the part above.
  const bool underPart = into == 0 && isLaterPart(to);
  for (int column = 0; column < from->columns(); ++column) {
    const QTextTableCell source = from->cellAt(row, column);
    if (source.row() != row || source.rowSpan() != 1) return false;
    if (source.column() != column) continue;  // within the span of the cell before
    // A row short of cells has its last cell spanning the rest, as the reader lays it out.
    if (source.columnSpan() > 1) to->mergeCells(into, column, 1, source.columnSpan());
    QTextTableCell cell = to->cellAt(into, column);
    const QTextBlock block = source.firstCursorPosition().block();
    if (block != source.lastCursorPosition().block()) return false;
    QTextCursor w = cell.firstCursorPosition();
    w.setBlockFormat(block.blockFormat());
    w.setBlockCharFormat(block.charFormat());
    // After the block's character format: the cell's format is the same character's.
    QTextTableCellFormat format = source.format().toTableCellFormat();
    if (underPart) format.setTopBorder(0);
    cell.setFormat(format);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (it.fragment().isValid()) w.insertText(it.fragment().text(), it.fragment().charFormat());
    }
  }
  return true;
}

// The column widths all parts of a long table share: each column's share of
// the longest texts in the first part's rows (the head among them).
QList<QTextLength> partWidths(const QTextTable* first) {
  QList<qreal> longest(first->columns(), 3);
  for (int row = 0; row < std::min(first->rows(), rowsPerTable); ++row) {
    for (int column = 0; column < first->columns(); ++column) {
      const QTextTableCell cell = first->cellAt(row, column);
      if (cell.column() != column || cell.columnSpan() != 1) continue;
      const qreal length = qreal(cell.lastCursorPosition().position() - cell.firstCursorPosition().position());
      longest[column] = std::clamp(length, longest[column], qreal(60));
    }
  }
  qreal total = 0;
  for (qreal l : longest) total += l;
  QList<QTextLength> widths;
  for (qreal l : longest) widths.push_back(QTextLength(QTextLength::PercentageLength, 100 * l / total));
  return widths;
}

QTextBlock blockAfter(const QTextTable* table) { return table->document()->findBlock(table->lastPosition() + 1); }

// A part of a long table under `above`, one empty row long: the block between
// them takes no room, the block that followed `above` follows the new part.
QTextTable* startPart(QTextDocument* doc, QTextTable* above) {
  QTextCursor at(doc);
  at.setPosition(above->lastPosition() + 1);
  const QTextBlockFormat afterFormat = at.blockFormat();
  const QTextCharFormat afterCharFormat = at.blockCharFormat();
  if (!isLaterPart(above)) {
    // The first part takes the widths all parts share.
    QTextTableFormat first = above->format();
    first.setColumnWidthConstraints(partWidths(above));
    above->setFormat(first);
  }
  QTextTableFormat format = above->format();
  format.setProperty(tableGoesOn, true);
  QTextTable* part = at.insertTable(1, above->columns(), format);
  QTextCursor between(doc);
  between.setPosition(above->lastPosition() + 1);
  QTextBlockFormat none;
  none.setProperty(tableGoesOn, true);
  none.setLineHeight(0, QTextBlockFormat::FixedHeight);
  between.setBlockFormat(none);
  QTextCharFormat tiny;
  tiny.setProperty(QTextFormat::FontPixelSize, 1);
  between.setBlockCharFormat(tiny);
  QTextCursor after(doc);
  after.setPosition(part->lastPosition() + 1);
  after.setBlockFormat(afterFormat);
  after.setBlockCharFormat(afterCharFormat);
  return part;
}

// The table a next row of the table that ends in `last` goes in: a full part starts the next one.
QTextTable* partForNextRow(QTextDocument* doc, QTextTable* last, bool& fresh) {
  fresh = last->rows() >= rowsPerTable;
  return fresh ? startPart(doc, last) : last;
}

// A table the reader laid out whole, in parts.
void tableInParts(QTextDocument* doc, QTextTable* table) {
  if (table->rows() <= rowsPerTable) return;
  QTextTable* part = table;
  for (int row = rowsPerTable; row < table->rows(); ++row) {
    bool fresh = false;
    part = partForNextRow(doc, part, fresh);
    if (!copyRow(table, row, part, fresh)) return;
  }
  table->removeRows(rowsPerTable, table->rows() - rowsPerTable);
}

// Every bullet item after a list's first becomes a list of its own.
void bulletsApart(QTextDocument* doc) {
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    QTextList* list = b.textList();
    if (!list || !bulletStyle(list->format().style()) || list->count() < 2 || list->item(0) == b) continue;
    QTextCursor(b).createList(list->format());
  }
}

// One piece of Markdown as the view shows it, in a document of its own;
// `parts`: long tables laid out in parts (a staged row goes into a part later).
void renderPiece(QTextDocument* staging, const QString& markdown, bool parts = true) {
  staging->setUndoRedoEnabled(false);
  staging->setDocumentMargin(0);
  staging->setDefaultFont(theme::font(14));
  staging->setMarkdown(assistantMarkdownWithLineBreaks(markdown),
                       QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
  imagesAsText(staging);
  styleDocument(staging, theme::isDarkMode());
  bulletsApart(staging);
  if (!parts) return;
  const auto frames = staging->rootFrame()->childFrames();
  // One edit: the document finds its tables again once, not after every part.
  QTextCursor edit(staging);
  edit.beginEditBlock();
  for (QTextFrame* frame : frames) {
    if (auto* table = qobject_cast<QTextTable*>(frame)) tableInParts(staging, table);
  }
  edit.endEditBlock();
}

// Lays out `text` after the end of `doc` as it goes on after the cut `at`:
// each kind of cut is read behind what stands in for the text before it
// (the markdown reader treats a block that opens a document apart, so even a
// block of its own is read behind a throwaway paragraph), and that is left out.
// `settle` ends the edit under way: a document's tables are found again only
// after an edit that brought a table in.
bool appendAfterCut(QTextDocument* doc, const MarkdownCut& at, const QString& text, const std::function<void()>& settle) {
  QTextDocument staging;
  const auto appendStaged = [&](QTextDocument* into, QTextDocument& from, int fromPos) {
    zelmora::ui::appendStaged(into, from, fromPos);
    const auto frames = from.rootFrame()->childFrames();
    if (!frames.isEmpty() && frames.last()->lastPosition() > fromPos) settle();
  };
  const MarkdownScanState& st = at.state;
  switch (at.join) {
    case MarkdownJoin::Block: {
      renderPiece(&staging, QStringLiteral("x\n\n") + text);
      appendStaged(doc, staging, endOf(staging.begin()));
      return true;
    }
    case MarkdownJoin::Line: {
      // Behind two lines: what follows is never the second line of a paragraph, which may make a table's head.
      renderPiece(&staging, QStringLiteral("x\nx\n") + text);
      const QTextBlock second = staging.begin().next();
      if (!second.isValid() || second.text() != QLatin1String("x")) return false;
      appendStaged(doc, staging, endOf(second));
      return true;
    }
    case MarkdownJoin::Item: {
      renderPiece(&staging, QStringLiteral("x\n\n") + text);
      QTextCursor end(doc);
      end.movePosition(QTextCursor::End);
      const QTextBlock docLast = end.block();
      QTextList* target = topListBefore(docLast);
      const int lastNumber = docLast.blockNumber();
      appendStaged(doc, staging, endOf(staging.begin()));
      const QTextBlock first = staging.begin();
      // An item the reader put in a list of another look (an empty item of another marker takes it in) stays apart.
      const QTextList* continuing = first.next().textList();
      if (continuing && target && !bulletStyle(continuing->format().style()) &&
          sameLook(continuing->format(), target->format())) {
        mergeList(doc->findBlockByNumber(lastNumber), first, continuing, target);
      }
      return true;
    }
    case MarkdownJoin::Inline: {
      const bool item = st.where == MarkdownScanState::Item;
      renderPiece(&staging, (item ? st.itemMarker : QString()) + u'x' + text);
      const QTextBlock first = staging.begin();
      if (!first.text().startsWith(u'x') || (item && !first.textList())) return false;
      QTextCursor end(doc);
      end.movePosition(QTextCursor::End);
      const int lastNumber = end.block().blockNumber();
      QTextList* target = item ? end.block().textList() : nullptr;
      if (item && !target) return false;
      // The first block's runs after the stand-in go on in the document's last block.
      int skip = 1;
      for (auto it = first.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid()) continue;
        QString runText = fragment.text();
        const int n = std::min(skip, int(runText.size()));
        runText.remove(0, n);
        skip -= n;
        if (!runText.isEmpty()) end.insertText(runText, fragment.charFormat());
      }
      appendStaged(doc, staging, endOf(first));
      if (item && !bulletStyle(target->format().style())) {
        mergeList(doc->findBlockByNumber(lastNumber), first, first.textList(), target);
      }
      return true;
    }
    case MarkdownJoin::Row: {
      renderPiece(&staging, QStringLiteral("x\n\n") + st.tableHead + u'\n' + text, false);
      QTextTable* table = lastTable(doc);
      const auto frames = staging.rootFrame()->childFrames();
      const QTextTable* rows = frames.isEmpty() ? nullptr : qobject_cast<QTextTable*>(frames.first());
      if (!table || !rows || rows->columns() != table->columns()) return false;
      for (int row = 1; row < rows->rows(); ++row) {
        bool fresh = false;
        table = partForNextRow(doc, table, fresh);
        if (fresh) settle();
        if (!copyRow(rows, row, table, fresh)) return false;
      }
      QTextCursor after(&staging);
      after.setPosition(rows->lastPosition());
      if (!after.movePosition(QTextCursor::NextBlock) || after.currentTable()) return false;
      appendStaged(doc, staging, endOf(after.block()));
      return true;
    }
    case MarkdownJoin::Code: {
      renderPiece(&staging, QStringLiteral("x\n\n") + st.fence + QStringLiteral("\nx\n") + text);
      const QTextBlock code = staging.begin().next();
      if (!code.isValid() || code.text() != QLatin1String("x")) return false;
      appendStaged(doc, staging, endOf(code));
      return true;
    }
  }
  return false;
}

}  // namespace

QTextDocument* AssistantMessageText::newDocument() {
  auto* doc = new QTextDocument(this);
  doc->setUndoRedoEnabled(false);  // the view's text is never edited: no undo steps kept per piece
  return doc;
}

std::optional<AssistantMessageText::Checkpoint> AssistantMessageText::checkpointAt(QTextDocument* doc,
                                                                                  const MarkdownCut& cut) const {
  Checkpoint c;
  c.cut = cut;
  QTextCursor end(doc);
  end.movePosition(QTextCursor::End);
  c.docPos = end.position();
  c.blockFormat = end.blockFormat();
  c.blockCharFormat = end.blockCharFormat();
  if (cut.join == MarkdownJoin::Row) {
    QTextTable* table = lastTable(doc);
    if (!table) return std::nullopt;
    c.rows = table->rows();
    c.tableAt = table->firstPosition();
  }
  return c;
}

bool AssistantMessageText::cutBack(QTextDocument* doc, const Checkpoint& at) {
  if (at.rows >= 0) {
    QTextCursor in(doc);
    if (at.tableAt >= doc->characterCount()) return false;
    in.setPosition(at.tableAt);
    QTextTable* table = in.currentTable();
    if (!table || table->rows() < at.rows) return false;
    if (table->rows() > at.rows) {
      // Rows taken out after a spanning cell may leave the last kept row's cells another block format: theirs come back.
      std::vector<std::pair<int, QTextBlockFormat>> kept;
      for (int column = 0; at.rows > 0 && column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(at.rows - 1, column);
        if (cell.column() == column) kept.emplace_back(column, cell.firstCursorPosition().blockFormat());
      }
      table->removeRows(at.rows, table->rows() - at.rows);
      for (const auto& [column, format] : kept) {
        QTextCursor c = table->cellAt(at.rows - 1, column).firstCursorPosition();
        if (c.blockFormat() != format) c.setBlockFormat(format);
      }
    }
  }
  if (at.docPos >= doc->characterCount()) return false;
  QTextCursor cut(doc);
  cut.setPosition(at.docPos);
  cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  if (cut.hasSelection()) cut.removeSelectedText();
  // The block the cut ends in takes the formats of the block its end is joined with: its own come back.
  if (cut.blockFormat() != at.blockFormat) cut.setBlockFormat(at.blockFormat);
  if (cut.blockCharFormat() != at.blockCharFormat) cut.setBlockCharFormat(at.blockCharFormat);
  if (at.rows >= 0) {
    // A table cut back to one part has its columns as wide as its text wants again.
    QTextCursor in(doc);
    in.setPosition(at.tableAt);
    QTextTable* table = in.currentTable();
    if (table && !isLaterPart(table) && !blockAfter(table).blockFormat().hasProperty(tableGoesOn) &&
        !table->format().columnWidthConstraints().isEmpty()) {
      QTextTableFormat format = table->format();
      format.setColumnWidthConstraints({});
      table->setFormat(format);
    }
  }
  return true;
}

// A streamed answer only grows: what lies before its last cut (a block, a
// paragraph's line, a list item, a table row, a code line, or words whose
// marks are closed) is laid out once; only what follows it is laid out again.
void AssistantMessageText::render() {
  if (_content != _rendered || document() != _owned) {
    const bool grows = _owned && document() == _owned && _cut &&
                       QStringView(_content).startsWith(QStringView(_rendered).left(_cut->cut.offset)) &&
                       !hasLinkReference(QStringView(_content).mid(_cut->cut.offset));
    _rendered = _content;
    if (!grows || !appendGrowth()) renderWhole();
    fitHeight();
  }
  // From the end: a render slower than the gap still leaves the next deltas to gather.
  _renderedAtMs = appClock().monotonicMs();
}

// Each text is prepared apart from the view, so no layout asks for an image
// before the images have become their alternative text.
void AssistantMessageText::renderWhole() {
  QTextDocument* previous = _owned;  // ours; the view's first document is its own to delete
  _owned = newDocument();
  renderPiece(_owned, _content);
  // Laid out at once, so nothing is cut yet: if it grows, it is laid out again from its start, in cuts.
  _cut = Checkpoint{};
  _anchor.reset();
  setDocument(_owned);
  delete previous;
}

bool AssistantMessageText::appendGrowth() {
  Checkpoint base = *_cut;
  MarkdownCuts cuts = findMarkdownCuts(_content, base.cut);
  if (cuts.whole) return false;
  if (cuts.back) {
    if (!_anchor) return false;
    base = *_anchor;
    cuts = findMarkdownCuts(_content, base.cut);
    if (cuts.back || cuts.whole) return false;
  }
  const bool fresh = base.cut.offset == 0 || base.nothingBefore;
  QTextDocument* doc = fresh ? newDocument() : _owned;
  const auto fail = [&]() {
    if (fresh) delete doc;
    return false;
  };
  // One edit: the document is laid out again once, for all that changed.
  QTextCursor edit(doc);
  if (!fresh) edit.beginEditBlock();
  struct EndEdit {
    QTextCursor& cursor;
    bool open;
    ~EndEdit() {
      if (open) cursor.endEditBlock();
    }
  } endEdit{edit, !fresh};
  const auto settle = [&]() {
    if (!endEdit.open) return;
    edit.endEditBlock();
    edit.beginEditBlock();
  };
  if (!fresh && !cutBack(doc, base)) return fail();
  bool first = fresh;
  const auto append = [&](const MarkdownCut& at, qsizetype end) {
    const bool tail = end == _content.size();
    if (end <= at.offset && !(tail && first)) return true;
    const QString text = _content.mid(at.offset, end - at.offset);
    if (first) {
      // Blank lines before the first block lay out nothing; a text of blanks alone is laid out as they are.
      if (text.trimmed().isEmpty() && !tail) return true;
      first = false;
      renderPiece(doc, text);
      return true;
    }
    return appendAfterCut(doc, at, text, settle);
  };
  std::optional<Checkpoint> anchor = _anchor;
  Checkpoint next = base;
  if (cuts.anchor.offset > base.cut.offset && cuts.anchor.offset < cuts.last.offset) {
    if (!append(base.cut, cuts.anchor.offset)) return fail();
    anchor = checkpointAt(doc, cuts.anchor);
    if (!anchor) return fail();
    anchor->nothingBefore = first;
    next = *anchor;
  }
  if (cuts.last.offset > next.cut.offset) {
    if (!append(next.cut, cuts.last.offset)) return fail();
    std::optional<Checkpoint> last = checkpointAt(doc, cuts.last);
    if (!last) return fail();
    last->nothingBefore = first;
    next = *last;
  }
  const qsizetype anchorAt = next.cut.state.anchor;
  if (anchorAt < 0) anchor.reset();
  else if (anchorAt == base.cut.offset) anchor = base;
  else if (!anchor || anchor->cut.offset != anchorAt) anchor.reset();
  if (!append(next.cut, _content.size())) return fail();
  _cut = next;
  _anchor = anchor;
  if (fresh) {
    QTextDocument* previous = _owned;
    _owned = doc;
    setDocument(doc);
    delete previous;
  }
  return true;
}

void AssistantMessageText::paintEvent(QPaintEvent* event) {
  paintDecorations(event->rect(), true);
  QTextBrowser::paintEvent(event);
  paintDecorations(event->rect(), false);
}

// Under the text: one rounded box per run of code lines, a tint per run of
// quoted lines; over the tint: an accent bar per level of quoting, in the
// quote's left margin.
void AssistantMessageText::paintDecorations(const QRect& area, bool under) {
  QTextDocument* doc = document();
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  QPainter p(viewport());
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
  p.translate(-scrolled);
  const QRectF shown = QRectF(area).translated(scrolled);
  const QColor codeColor = codeBackgroundFor(theme::isDarkMode());
  // A run: consecutive blocks of one kind (0 none, -1 code, n > 0 quoted n deep).
  int kind = 0;
  QRectF run;
  const auto endRun = [&]() {
    if (run.isNull()) return;
    if (kind < 0 && under) {
      p.setBrush(codeColor);
      p.drawRoundedRect(run, codeRadius, codeRadius);
    } else if (kind > 0 && under) {
      p.fillRect(run, quoteBackground);
    } else if (kind > 0) {
      for (int level = 0; level < kind; ++level) {
        p.fillRect(QRectF(run.left() + level * quoteIndent, run.top(), quoteBarWidth, run.height()), theme::green);
      }
    }
    run = QRectF();
    kind = 0;
  };
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    if (QTextCursor(block).currentFrame() != doc->rootFrame()) {
      endRun();
      continue;  // inside a table
    }
    const QTextBlockFormat format = block.blockFormat();
    const int blockKind = isCodeBlock(format) ? -1 : quoteLevel(format);
    // Boxes and tints reach across the whole text, right margins included.
    QRectF rect = layout->blockBoundingRect(block);
    rect.setRight(std::max(rect.right(), doc->textWidth()));
    if (blockKind != kind) endRun();
    if (rect.top() > shown.bottom() && run.isNull()) break;
    if (blockKind == 0) continue;
    kind = blockKind;
    run = run.isNull() ? rect : run.united(rect);
  }
  endRun();
}

QVariant AssistantMessageText::loadResource(int, const QUrl&) {
  ++requests;
  return {};
}

// The height follows the text at the current width (fitHeight); no other
// width is ever laid out, so a long chat is not laid out again per change.
QSize AssistantMessageText::sizeHint() const { return QSize(width() > 0 ? width() : 300, height()); }

QSize AssistantMessageText::minimumSizeHint() const { return QSize(50, sizeHint().height()); }

void AssistantMessageText::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  fitHeight();
}

void AssistantMessageText::fitHeight() {
  const int w = viewport()->width() > 0 ? viewport()->width() : 300;
  if (document()->textWidth() != w) document()->setTextWidth(w);
  const int h = int(std::ceil(document()->size().height()));
  if (minimumHeight() != h || maximumHeight() != h) setFixedHeight(h);
}

}  // namespace zelmora::ui
