#include "components/assistant/assistant_markdown_cuts.h"

#include <QRegularExpression>

#include <vector>

namespace zelmora::ui {

// Its own namespace: the app is built in unity batches.
namespace markdown_cuts {

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool isPunctuation(QChar c) { return c.isPunct() || c.isSymbol(); }

int indentOf(QStringView line) {
  int n = 0;
  for (QChar c : line) {
    if (c == u' ') ++n;
    else if (c == u'\t') n += 4;
    else break;
  }
  return n;
}

bool blankLine(QStringView line) { return line.trimmed().isEmpty(); }

// As the line-break rule counts fences: any line that opens with ``` or ~~~.
bool fenceLike(QStringView line) {
  const QStringView t = line.trimmed();
  return t.startsWith(u"```") || t.startsWith(u"~~~");
}

bool fenceCloses(QStringView fence, QStringView line) {
  const QStringView open = fence.trimmed();
  const QChar c = open[0];
  qsizetype length = 0;
  while (length < open.size() && open[length] == c) ++length;
  if (indentOf(line) > 3) return false;
  const QStringView t = line.trimmed();
  qsizetype n = 0;
  while (n < t.size() && t[n] == c) ++n;
  return n >= length && n == t.size();
}

bool matches(const QRegularExpression& re, QStringView line) { return re.match(line).hasMatch(); }

bool atxHeading(QStringView line) {
  static const QRegularExpression re(QStringLiteral("^ {0,3}#{1,6}([ \\t]|$)"));
  return matches(re, line);
}

bool thematicBreak(QStringView line) {
  static const QRegularExpression re(QStringLiteral("^ {0,3}([-*_])([ \\t]*\\1){2,}[ \\t]*$"));
  return matches(re, line);
}

bool setextUnderline(QStringView line) {
  static const QRegularExpression re(QStringLiteral("^ {0,3}(=+|-+)[ \\t]*$"));
  return matches(re, line);
}

// Only what a setext underline or a table's delimiter row is made of.
bool underlineLike(QStringView line) {
  for (QChar c : line) {
    if (!isBlank(c) && c != u'=' && c != u'-' && c != u'|' && c != u':') return false;
  }
  return true;
}

int delimiterColumns(QStringView line) {
  static const QRegularExpression re(
      QStringLiteral("^ {0,3}\\|?[ \\t]*:?-+:?[ \\t]*(\\|[ \\t]*:?-+:?[ \\t]*)*\\|?[ \\t]*$"));
  if (!matches(re, line)) return 0;
  QStringView t = line.trimmed();
  if (t.startsWith(u'|')) t = t.mid(1);
  if (t.endsWith(u'|')) t.chop(1);
  return int(t.count(u'|')) + 1;
}

int headerCells(QStringView line) {
  QStringView t = line.trimmed();
  if (!t.contains(u'|')) return 0;
  if (t.startsWith(u'|')) t = t.mid(1);
  if (t.endsWith(u'|') && !t.endsWith(QLatin1String("\\|"))) t.chop(1);
  int cells = 1;
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (t[i] == u'\\') ++i;
    else if (t[i] == u'|') ++cells;
  }
  return cells;
}

// "- ", "* ", "+ " or "12. ", "3) " before some text; empty when none.
QString itemMarker(QStringView line) {
  if (line.size() >= 3 && (line[0] == u'-' || line[0] == u'*' || line[0] == u'+') && line[1] == u' ' &&
      !blankLine(line.mid(2))) {
    return line.left(2).toString();
  }
  qsizetype i = 0;
  while (i < line.size() && i < 9 && line[i].isDigit()) ++i;
  if (i > 0 && i + 2 < line.size() && (line[i] == u'.' || line[i] == u')') && line[i + 1] == u' ' &&
      !blankLine(line.mid(i + 2))) {
    return line.left(i + 2).toString();
  }
  return {};
}

// An item with no text, a task's box at most (or a line that may still become one): the reader
// joins the block above it to its list.
bool emptyItemLike(QStringView line, bool complete) {
  static const QRegularExpression empty(QStringLiteral("^ {0,3}([-*+]|\\d{1,9}[.)])([ \t]+\\[[ xX]?\\]?)?[ \t]*$"));
  static const QRegularExpression digits(QStringLiteral("^ {0,3}\\d{1,9}$"));
  return matches(empty, line) || (!complete && matches(digits, line));
}

// An item line whose text opens another block; one that is only an empty item or a fence shows no
// text of its own, and the reader takes the blocks around it into its list.
bool plainItemText(QStringView text);
bool itemOpensBlock(QStringView line, const QString& marker) {
  return !marker.isEmpty() && !thematicBreak(line) && !plainItemText(QStringView(line).mid(marker.size()));
}

// A heading with no text, or a quote with nothing in it: the reader gives its block to what follows.
bool emptyHeading(QStringView line) {
  static const QRegularExpression re(QStringLiteral("^ {0,3}#{1,6}([ \\t]+#*)?[ \\t]*$"));
  return matches(re, line);
}
bool emptyQuote(QStringView line) {
  static const QRegularExpression re(QStringLiteral("^ {0,3}>[ \\t>]*$"));
  return matches(re, line);
}

// An item with no paragraph of its own: an empty item, a fence, a rule, a heading, a quote, or a
// list begun in it. The reader takes the blocks around it into its list, past blank lines too.
bool itemShowsNothing(QStringView line, bool complete) {
  if (emptyItemLike(line, complete)) return true;
  if (const int indent = indentOf(line); indent > 0 && indent <= 3) line = line.trimmed();
  const QString marker = itemMarker(line);
  if (marker.isEmpty() || thematicBreak(line)) return false;
  QStringView text = line.mid(marker.size());
  while (!text.isEmpty() && isBlank(text[0])) text = text.mid(1);
  if (text.isEmpty()) return false;
  return emptyItemLike(text, false) || fenceLike(text) || !itemMarker(text).isEmpty() || thematicBreak(text) ||
         atxHeading(text) || text[0] == u'>';
}

// A list item indented by one to three spaces: it interrupts a paragraph as well.
bool indentedItem(QStringView line) {
  const int indent = indentOf(line);
  return indent > 0 && indent <= 3 && !itemMarker(line.trimmed()).isEmpty();
}

// The line ending at `end` is no table's head: the line under it has begun and opens as no delimiter row.
bool noTableHeadAt(QStringView content, qsizetype end) {
  for (qsizetype i = end + 1; i < content.size(); ++i) {
    const QChar c = content[i];
    if (isBlank(c)) continue;
    return c == u'\n' || (c != u'|' && c != u':' && c != u'-' && c != u'=');
  }
  return false;
}

QChar listMarkerOf(const QString& marker) { return marker[0].isDigit() ? marker[marker.size() - 2] : marker[0]; }

// An item whose text opens another block (a nested list, a quote, a heading,
// a fence) is laid out by rules this scan leaves alone.
bool plainItemText(QStringView text) {
  if (emptyItemLike(text, false) || !itemMarker(text).isEmpty() || thematicBreak(text) || fenceLike(text) || atxHeading(text)) return false;
  const QChar c = text[0];
  return c != u'>' && c != u'|' && c != u'[' && !isBlank(c);
}

// A line after a blank one that surely starts a block of its own, one that
// changes nothing before it (an empty item would join the block above). A
// line still growing must show what it opens.
bool startsOwnBlock(QStringView line, bool complete) {
  if (line.isEmpty() || line[0].isSpace() || line[0] == u'>' || line[0] == u'[') return false;
  if (!itemMarker(line).isEmpty()) return true;
  if (!complete) {
    return line[0].isLetter() || (line[0] == u'|' && line.size() > 1) || (atxHeading(line) && !line.trimmed().endsWith(u'#'));
  }
  if (line[0] == u'-' || line[0] == u'*' || line[0] == u'+') return thematicBreak(line);
  qsizetype i = 0;
  while (i < line.size() && line[i].isDigit()) ++i;
  return !(i > 0 && i < line.size() && (line[i] == u'.' || line[i] == u')') && blankLine(line.mid(i + 1)));
}

// A link reference may stand anywhere and changes the links above it.
bool hasLinkReference(QStringView content) {
  static const QRegularExpression reference(QStringLiteral("^ {0,3}\\[[^\\]]+\\]:"),
                                            QRegularExpression::MultilineOption);
  return reference.match(content).hasMatch();
}

// The inline marks of a paragraph seen so far: emphasis runs that may still
// be closed, open link brackets, a code span or link target not closed.
struct InlineMarks {
  struct Run {
    QChar c;
    int count;
    int length;
    bool canClose;
  };
  std::vector<Run> openers;
  int brackets = 0;
  bool stuck = false;
  bool closed() const { return openers.empty() && brackets == 0 && !stuck; }

  void run(QChar c, int length, bool canOpen, bool canClose) {
    Run d{c, length, length, canClose};
    if (canClose) {
      while (d.count > 0) {
        int j = int(openers.size()) - 1;
        for (; j >= 0; --j) {
          const Run& o = openers[size_t(j)];
          if (o.c != c) continue;
          if (c == u'~') {
            if (o.length == length) break;
            continue;
          }
          if ((o.canClose || canOpen) && (o.length + length) % 3 == 0 && !(o.length % 3 == 0 && length % 3 == 0)) {
            continue;
          }
          break;
        }
        if (j < 0) break;
        Run& o = openers[size_t(j)];
        const int use = c == u'~' ? d.count : (o.count >= 2 && d.count >= 2 ? 2 : 1);
        o.count -= use;
        d.count -= use;
        openers.resize(size_t(j) + 1);  // the marks between them are text now
        if (o.count <= 0) openers.pop_back();
      }
    }
    if (d.count > 0 && canOpen) openers.push_back(d);
  }
};

// Reads line[from, end) into `marks`; `at(p)` hears each p where a run of
// spaces starts after a word and every mark before it is closed.
template <typename At>
void scanInline(QStringView line, qsizetype from, InlineMarks& marks, At&& at) {
  const auto before = [&](qsizetype k) { return k > 0 ? line[k - 1] : QChar(u' '); };
  const auto after = [&](qsizetype k) { return k < line.size() ? line[k] : QChar(u' '); };
  qsizetype i = from;
  while (i < line.size() && !marks.stuck) {
    const QChar c = line[i];
    if (isBlank(c)) {
      if (i > from && !isBlank(line[i - 1]) && marks.closed()) at(i);
      ++i;
    } else if (c == u'\\') {
      i += i + 1 < line.size() && line[i + 1].unicode() < 128 && isPunctuation(line[i + 1]) ? 2 : 1;
    } else if (c == u'`') {
      qsizetype j = i;
      while (j < line.size() && line[j] == u'`') ++j;
      const qsizetype length = j - i;
      qsizetype k = j;
      bool found = false;
      while (k < line.size()) {
        if (line[k] != u'`') {
          ++k;
          continue;
        }
        qsizetype e = k;
        while (e < line.size() && line[e] == u'`') ++e;
        if (e - k == length) {
          found = true;
          k = e;
          break;
        }
        k = e;
      }
      if (!found) marks.stuck = true;
      i = found ? k : j;
    } else if (c == u'<') {
      qsizetype j = i + 1;
      while (j < line.size() && line[j] != u'>' && !isBlank(line[j]) && line[j] != u'<') ++j;
      i = j < line.size() && line[j] == u'>' ? j + 1 : i + 1;
    } else if (c == u'*' || c == u'_' || c == u'~') {
      qsizetype j = i;
      while (j < line.size() && line[j] == c) ++j;
      const QChar prev = before(i);
      const QChar next = after(j);
      const bool nextWhite = next.isSpace();
      const bool prevWhite = prev.isSpace();
      const bool left = !nextWhite && (!isPunctuation(next) || prevWhite || isPunctuation(prev));
      const bool right = !prevWhite && (!isPunctuation(prev) || nextWhite || isPunctuation(next));
      bool canOpen = left;
      bool canClose = right;
      if (c == u'_') {
        canOpen = left && (!right || isPunctuation(prev));
        canClose = right && (!left || isPunctuation(next));
      }
      marks.run(c, int(j - i), canOpen, canClose);
      i = j;
    } else if (c == u'[') {
      ++marks.brackets;
      ++i;
    } else if (c == u']') {
      if (marks.brackets > 0) --marks.brackets;
      ++i;
      if (i < line.size() && line[i] == u'(') {
        int depth = 1;
        ++i;
        while (i < line.size() && depth > 0) {
          if (line[i] == u'\\') ++i;
          else if (line[i] == u'(') ++depth;
          else if (line[i] == u')') --depth;
          ++i;
        }
        if (depth > 0) marks.stuck = true;
      }
    } else {
      ++i;
    }
  }
}

}  // namespace

MarkdownCuts find(QStringView content, const MarkdownCut& from) {
  MarkdownCuts out;
  out.last = from;
  out.anchor.offset = -1;
  if (hasLinkReference(content.mid(from.offset))) return out;
  MarkdownScanState st = from.state;
  MarkdownCut anchorCut;
  anchorCut.offset = -1;
  InlineMarks marks;
  bool prevClosed = true;  // the marks were closed at the end of the previous line
  bool prevCode = false;   // the previous line was a code line with more than blanks
  bool fenceText = from.join == MarkdownJoin::Code;  // the fence laid out last holds text
  const auto cut = [&](qsizetype at, MarkdownJoin join) {
    MarkdownCut c{at, join, st};
    if (at > from.offset) out.last = c;
    return at >= from.offset ? c : from;
  };
  // A line may change the paragraph or item the last cuts lie in: back to its start.
  const auto dropParagraph = [&]() {
    if (st.anchor < 0 || out.last.offset <= st.anchor) return true;
    if (st.anchor < from.offset) {
      out.back = true;
      out.last = from;
      return false;
    }
    out.last = anchorCut;
    return true;
  };
  // The text of a paragraph's line or of an item's first line: cuts after its
  // first word wherever every mark before is closed.
  const auto textLine = [&](qsizetype lineStart, QStringView line, qsizetype textStart, qsizetype from, bool complete) {
    // A line that opens with a cell takes no hard break, which a line read behind a stand-in would.
    const bool cuts = st.anchor >= 0 && !st.itemGoesOn && !line.trimmed().startsWith(u'|');
    qsizetype firstSpace = textStart;
    while (firstSpace < line.size() && !isBlank(line[firstSpace])) ++firstSpace;
    scanInline(line, from, marks, [&](qsizetype p) {
      if (cuts && p > firstSpace) cut(lineStart + p, MarkdownJoin::Inline);
    });
    // A line that opens with a cell takes no hard break: the next line goes on in it.
    prevClosed = complete && marks.closed() && !line.endsWith(u'\\') && !line.trimmed().startsWith(u'|');
  };
  const auto openParagraph = [&](qsizetype lineStart, bool cutMade) {
    st.where = MarkdownScanState::Para;
    st.paraLines = 1;
    st.itemLine = false;
    st.itemGoesOn = false;
    st.anchor = cutMade ? lineStart : -1;
    marks = InlineMarks();
  };
  const auto openItem = [&](qsizetype lineStart, const QString& marker, bool cutMade) {
    st.where = MarkdownScanState::Item;
    st.itemLine = true;
    st.itemGoesOn = false;
    st.itemMarker = marker;
    st.listMarker = listMarkerOf(marker);
    st.anchor = cutMade ? lineStart : -1;
    marks = InlineMarks();
  };
  const auto goUnsure = [&](QStringView line) {
    st.where = MarkdownScanState::Unsure;
    st.unsureFence = fenceLike(line);
    st.unsureBlank = false;
    st.unsureQuote = line.trimmed().startsWith(u'>');
    st.unsureTable = false;
    st.anchor = -1;
  };
  bool wholeAgain = false;  // what this line opens changes what lies around it
  // A line where a block starts: what it opens, and its text's cuts.
  const auto openBlock = [&](qsizetype lineStart, QStringView line, bool complete, bool cutMade) {
    if (cutMade) anchorCut = out.last;
    const QString marker = itemMarker(line);
    if (fenceLike(line) && indentOf(line) <= 3) {
      st.where = MarkdownScanState::Fence;
      st.fence = line.toString();
      st.anchor = -1;
      prevCode = false;
      fenceText = false;
    } else if (emptyHeading(line)) {
      wholeAgain = complete;  // its block goes to the text after it, even past a blank line
      goUnsure(line);
    } else if (atxHeading(line) || thematicBreak(line)) {
      st.where = MarkdownScanState::Fresh;
      st.blockStart = true;
      st.anchor = -1;
    } else if (!marker.isEmpty()) {
      if (!plainItemText(line.mid(marker.size()))) return goUnsure(line);
      openItem(lineStart, marker, cutMade);
      textLine(lineStart, line, marker.size(), marker.size(), complete);
    } else if (indentOf(line) > 0 || line[0] == u'>' || line[0] == u'[') {
      goUnsure(line);
    } else {
      openParagraph(lineStart, cutMade);
      textLine(lineStart, line, 0, 0, complete);
    }
  };

  qsizetype pos = from.offset;
  bool midLine = from.join == MarkdownJoin::Inline;
  while (pos < content.size()) {
    qsizetype end = content.indexOf(u'\n', pos);
    const bool complete = end >= 0;
    if (!complete) end = content.size();
    const qsizetype lineStart = midLine ? content.lastIndexOf(u'\n', pos - 1) + 1 : pos;
    const QStringView line = content.mid(lineStart, end - lineStart);
    const bool blank = complete && blankLine(line);
    const bool maybeUnderline = underlineLike(line) && (!complete || !blank);
    if (midLine) {
      midLine = false;
      textLine(lineStart, line, 0, pos - lineStart, complete);
    } else {
      switch (st.where) {
        case MarkdownScanState::Fence:
          if (fenceLike(line)) {
            if (!complete) break;
            if (fenceCloses(st.fence, line)) {
              st.where = MarkdownScanState::Fresh;
              st.blockStart = true;
              st.underFence = true;
              st.anchor = -2;
            } else {
              st.where = MarkdownScanState::Unsure;
              st.unsureFence = false;
              st.unsureBlank = false;
            }
          } else {
            if (prevCode) cut(lineStart, MarkdownJoin::Code);
            prevCode = !blankLine(line);  // so a code cut lies under text: the fence holds some
            if (prevCode) fenceText = true;
          }
          break;
        case MarkdownScanState::Table:
          // An empty item under a table takes its last row's block into its list; a fence right under
          // a table is read as one of its rows.
          if (itemShowsNothing(line, complete) || fenceLike(line)) {
            out.whole = true;
            out.last = from;
            return out;
          }
          if (!blank) cut(lineStart, MarkdownJoin::Row);
          if (blank) {
            st.where = MarkdownScanState::Fresh;
            st.blockStart = true;
            st.anchor = -2;
          } else if (fenceLike(line) || line.trimmed()[0] != u'|') {
            goUnsure(line);  // a line without a cell may end the table or go on in it
            st.unsureTable = true;
          }
          break;
        case MarkdownScanState::Para: {
          const bool lineCut = prevClosed && st.anchor >= 0;
          if (itemShowsNothing(line, complete)) {
            out.whole = true;
            out.last = from;
            return out;
          }
          // Under a paragraph's first line, a line that opens like a delimiter row may make a table of both.
          const QStringView opening = line.trimmed();
          if (st.paraLines == 1 && !opening.isEmpty() && !maybeUnderline &&
              (opening[0] == u'|' || opening[0] == u':' || opening[0] == u'-')) {
            if (!dropParagraph()) return out;
            if (complete) goUnsure(line);
            break;
          }
          if (maybeUnderline) {
            const bool table = complete && st.paraLines == 1 && delimiterColumns(line) > 0;
            if (!complete || setextUnderline(line) || table) {
              if (!dropParagraph()) return out;
              if (!complete) break;
              if (setextUnderline(line)) {
                st.where = MarkdownScanState::Fresh;
                st.blockStart = true;
                st.anchor = -1;
              } else {
                goUnsure(line);
              }
              break;
            }
          }
          // No cut at a blank line: an empty item after it would join the block above.
          if (blank) {
            st.where = MarkdownScanState::Fresh;
            st.blockStart = true;
            break;
          }
          const QString marker = itemMarker(line);
          // An item opening another block, or indented, may take the paragraph above into its list.
          if (indentedItem(line) || itemOpensBlock(line, marker)) {
            if (!dropParagraph()) return out;
            if (complete) goUnsure(line);
            break;
          }
          const bool interrupts = (fenceLike(line) && indentOf(line) <= 3) || atxHeading(line) ||
                                  thematicBreak(line) || line[0] == u'>' ||
                                  (!marker.isEmpty() && (!marker[0].isDigit() || marker.startsWith(u"1")));
          if (fenceLike(line) && !interrupts) {
            goUnsure(line);
            break;
          }
          if (interrupts) {
            if (complete && emptyQuote(line)) {
              out.whole = true;
              out.last = from;
              return out;
            }
            if (lineCut) cut(lineStart, MarkdownJoin::Line);
            if (line[0] == u'>') {
              goUnsure(line);
              break;
            }
            if (!marker.isEmpty() && marker[0].isDigit() && marker != QLatin1String("1. ") && marker != QLatin1String("1) ")) {
              goUnsure(line);
              break;
            }
            openBlock(lineStart, line, complete, lineCut);
            break;
          }
          if (lineCut) cut(lineStart, MarkdownJoin::Line);
          ++st.paraLines;
          qsizetype textStart = 0;
          while (textStart < line.size() && isBlank(line[textStart])) ++textStart;
          textLine(lineStart, line, textStart, 0, complete);
          break;
        }
        case MarkdownScanState::Item:
        case MarkdownScanState::ItemBreak: {
          const bool afterBreak = st.where == MarkdownScanState::ItemBreak;
          if (blank) {
            st.where = MarkdownScanState::ItemBreak;
            break;
          }
          // An underline or an empty item within the item changes how the reader lays out the whole list.
          if (indentOf(line) > 0 && (emptyItemLike(line, complete) || (!afterBreak && maybeUnderline))) {
            out.whole = true;
            out.last = from;
            return out;
          }
          // An empty item takes the blocks after it into its list, past a blank line too; one still
          // growing may yet get its text.
          if (emptyItemLike(line, complete) && complete) {
            out.whole = true;
            out.last = from;
            return out;
          }
          if (emptyItemLike(line, complete)) {
            if (!dropParagraph()) return out;
            break;
          }
          const QString marker = itemMarker(line);
          // A line just begun may still become an item of the list.
          if (!complete && marker.isEmpty() && (line[0] == u'-' || line[0] == u'*' || line[0] == u'+' || line[0].isDigit())) {
            break;
          }
          if (itemShowsNothing(line, complete)) {
            out.whole = true;
            out.last = from;
            return out;
          }
          if (itemOpensBlock(line, marker)) {
            if (!dropParagraph()) return out;
            if (complete) goUnsure(line);
            break;
          }
          if (!marker.isEmpty() && !thematicBreak(line)) {
            const bool same = listMarkerOf(marker) == st.listMarker;
            cut(lineStart, same ? MarkdownJoin::Item : MarkdownJoin::Block);
            openBlock(lineStart, line, complete, true);
            break;
          }
          if (!afterBreak && maybeUnderline) {
            if (!dropParagraph()) return out;
            if (complete) goUnsure(line);
            break;
          }
          if (fenceLike(line) || line[0] == u'>') {
            goUnsure(line);
            break;
          }
          if (indentOf(line) > 0 || !afterBreak) {
            if (atxHeading(line) && indentOf(line) == 0) {
              cut(lineStart, MarkdownJoin::Block);
              openBlock(lineStart, line, complete, true);
              break;
            }
            // The item goes on: lazy text or indented lines.
            st.where = MarkdownScanState::Item;
            st.itemGoesOn = true;
            break;
          }
          // The list ended at the blank line. (A table right after a list is laid out by rules of its own.)
          if (startsOwnBlock(line, complete) && line[0] != u'|') {
            cut(lineStart, MarkdownJoin::Block);
            openBlock(lineStart, line, complete, true);
          } else {
            goUnsure(line);
          }
          break;
        }
        case MarkdownScanState::Fresh: {
          const bool underFence = st.underFence;
          st.underFence = false;
          if (blank) {
            st.blockStart = true;
            break;
          }
          // An empty item after a blank line joins the block above to its list, whatever that block is.
          if (itemShowsNothing(line, complete) || (complete && (emptyQuote(line) || emptyHeading(line)))) {
            out.whole = true;
            out.last = from;
            return out;
          }
          if (maybeUnderline && !complete && line.trimmed().isEmpty()) {
            st.underFence = underFence;
            break;  // spaces so far
          }
          // An empty code block gives its block to the text right under it.
          if (underFence && !fenceText) {
            out.whole = true;
            out.last = from;
            return out;
          }
          // The reader lays out a table right under a code block with a cell more: it is read with the code.
          // So is an item right under it (an empty code block goes into its list); an empty one gives its block to what follows.
          if (st.blockStart && startsOwnBlock(line, complete) &&
              !(underFence && (line[0] == u'|' || !itemMarker(line).isEmpty() || !fenceText))) {
            cut(lineStart, MarkdownJoin::Block);
            openBlock(lineStart, line, complete, true);
          } else {
            goUnsure(line);
          }
          break;
        }
        case MarkdownScanState::Unsure:
          if (fenceLike(line) && st.unsureTable) {
            out.whole = true;  // read as a row of the table above
            out.last = from;
            return out;
          } else if (fenceLike(line)) {
            st.unsureFence = !st.unsureFence;
            st.unsureBlank = false;
          } else if (st.unsureFence) {
          } else if (((complete || st.unsureTable) && itemShowsNothing(line, complete)) ||
                     (complete && (emptyHeading(line) || (st.unsureBlank && emptyQuote(line))))) {
            out.whole = true;  // an empty item takes the blocks around it into its list; an empty quote changes what follows
            out.last = from;
            return out;
          } else if (blank) {
            st.unsureBlank = true;
            st.unsureTable = false;
          } else if (st.unsureBlank && startsOwnBlock(line, complete) && (complete || line[0].isLetter()) &&
                     itemMarker(line).isEmpty() && line[0] != u'|' &&
                     (!st.unsureQuote || (complete && noTableHeadAt(content, end)))) {
            cut(lineStart, MarkdownJoin::Block);
            openBlock(lineStart, line, complete, true);
          } else {
            if (line.trimmed().startsWith(u'>')) st.unsureQuote = true;
            st.unsureBlank = false;
          }
          break;
      }
    }
    if (wholeAgain) {
      out.whole = true;
      out.last = from;
      return out;
    }
    if (!complete) break;
    // What this line makes of the next one's start.
    if (st.where == MarkdownScanState::Para && st.paraLines == 1 && !blank) {
      // A one-line paragraph with cells over a delimiter row is a table's head.
      const qsizetype nextEnd = content.indexOf(u'\n', end + 1);
      if (nextEnd >= 0) {
        const QStringView next = content.mid(end + 1, nextEnd - end - 1);
        const int columns = delimiterColumns(next);
        if (columns > 0 && headerCells(line) == columns && st.anchor >= 0 && st.anchor == lineStart) {
          if (!dropParagraph()) return out;
          st.where = MarkdownScanState::Table;
          st.tableHead = line.toString() + u'\n' + next.toString();
          st.anchor = -1;
          pos = nextEnd + 1;
          continue;
        }
      }
    }
    if (st.where == MarkdownScanState::Item && st.itemLine && !st.itemGoesOn) st.itemLine = false;
    pos = end + 1;
  }
  if (out.last.state.anchor >= 0 && out.last.state.anchor > from.offset && anchorCut.offset == out.last.state.anchor) {
    out.anchor = anchorCut;
  }
  return out;
}

}  // namespace markdown_cuts

MarkdownCuts findMarkdownCuts(QStringView content, const MarkdownCut& from) { return markdown_cuts::find(content, from); }

}  // namespace zelmora::ui
