#pragma once
// Where a growing Markdown answer may be cut: the text before a cut is laid
// out the same whatever follows, so a streamed answer lays out only what came
// after its last cut. A cut falls at the start of a block, of a paragraph's
// next line, of a list's next item, of a table's next row, of a code block's
// next line, or before a space inside a line whose inline marks are all closed.

#include <QString>
#include <QStringView>

namespace zelmora::ui {

// How the text after a cut goes on from what is laid out before it.
enum class MarkdownJoin {
  Block,   // a block of its own, as after a blank line
  Line,    // the next line after a paragraph's line (its continuation, or what interrupts it)
  Inline,  // more of the same line, starting with a space
  Item,    // the next item of the list laid out last
  Row,     // the next rows of the table laid out last
  Code,    // the next lines of the fenced code laid out last
};

// What the lines before a line start make of it.
struct MarkdownScanState {
  enum Where { Fresh, Para, Item, ItemBreak, Table, Fence, Unsure };
  Where where = Fresh;
  bool blockStart = true;   // a block may start here that nothing before can take in
  bool itemLine = false;    // Inline cuts: the line is an item's first line
  bool itemGoesOn = false;  // the item has lines after its first (no cuts inside them)
  bool unsureFence = false; // Unsure: inside a fence as the line-break rule counts them
  bool unsureBlank = false; // Unsure: after a blank line
  bool unsureTable = false; // Unsure: in lines under a table that may go on as its rows
  bool unsureQuote = false; // Unsure: after a quote (a table under the block after it is laid out by rules of its own)
  bool underFence = false;  // Fresh: right under a closing fence, no blank line yet
  int paraLines = 0;
  QChar listMarker;         // '-', '*', '+' or the '.' or ')' of an ordered list
  QString itemMarker;       // the marker of the current item line, "- " or "12. "
  QString tableHead;        // the head line and the delimiter line
  QString fence;            // the opening fence line
  qsizetype anchor = -1;    // the cut at the start of the paragraph or item this state lies in or follows (-2: a table or code)
};

struct MarkdownCut {
  qsizetype offset = 0;
  MarkdownJoin join = MarkdownJoin::Block;
  MarkdownScanState state;
};

struct MarkdownCuts {
  MarkdownCut last;        // the last cut (`from` itself when none follows)
  MarkdownCut anchor;      // the cut at last.state.anchor, when it lies after `from` (offset -1: none)
  bool back = false;       // what follows `from` may change its paragraph or item: scan again from its anchor
  bool whole = false;      // what follows may change the table or code before it: lay the whole text out again
};

// The cuts of `content` from the cut `from` on.
MarkdownCuts findMarkdownCuts(QStringView content, const MarkdownCut& from);

}  // namespace zelmora::ui
