/*
 * Walks a print job from start to end and splits it into commands and texts. Style commands change
 * the values the printer holds, which last until changed or reset, and also gather in a group that
 * belongs to the next text. A text closes its group and is stored with a copy of the held style.
 * Steps keep the order of events and refer to texts by index.
 */
#include "printers/escpos_reading.h"

#include <QStringList>

#include <unicode/ucnv.h>

namespace zelmora::standin {

namespace {

// These are the bytes that end a text; each has its own branch in readEscPos, so the text scan
// there and those branches must agree.
bool isEscPosCommandByte(char b) { return b == 0x1B || b == 0x1D || b == 0x1C; }

}  // namespace

QString decodeEscPosText(const QByteArray& bytes, const QByteArray& converterName) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(converterName.constData(), &status);
  if (U_FAILURE(status) || !converter) return {};
  QString out(bytes.size() * 2 + 1, Qt::Uninitialized);
  status = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                  bytes.constData(), int32_t(bytes.size()), &status);
  ucnv_close(converter);
  // Any conversion error gives an empty string, not a partly decoded one.
  out.truncate(U_FAILURE(status) ? 0 : n);
  return out;
}

QStringList EscPosReading::textLines() const {
  QStringList out;
  for (const EscPosStyledText& text : texts) out.append(text.text);
  return out;
}

// The pointer leads into texts, so it holds only while this reading exists and its list is
// unchanged.
const EscPosStyledText* EscPosReading::find(const QString& part) const {
  for (const EscPosStyledText& text : texts)
    if (text.text.contains(part)) return &text;
  return nullptr;
}

EscPosReading readEscPos(const QByteArray& job, const QByteArray& codeTableConverter) {
  EscPosReading out;
  // What the printer holds.
  int align = 0;
  bool bold = false;
  std::optional<int> font;
  int width = 1;
  int height = 1;
  // The commands gathered for the next text.
  bool group = false;
  EscPosStyledText next;
  // Only the first command of a group clears next; later ones add to it.
  const auto startGroup = [&] {
    if (group) return;
    group = true;
    next = EscPosStyledText{};
  };
  // Past the end this reads 0, so a command cut short at the end of the job gets zero parameters
  // instead of an out-of-range read.
  const auto at = [&](qsizetype i) { return i < job.size() ? quint8(job[i]) : 0; };

  qsizetype i = 0;
  while (i < job.size()) {
    const char b = job[i];
    if (b == 0x1B) {
      const char c = char(at(i + 1));
      qsizetype length = 3;
      if (c == '@') {
        length = 2;
        align = 0;
        bold = false;
        font.reset();
        width = height = 1;
        // A reset also drops style commands gathered for a text that has not come yet.
        group = false;
        out.steps.append({EscPosStep::Kind::reset, 0});
      } else if (c == 'd') {
        out.steps.append({EscPosStep::Kind::feed, at(i + 2)});
      } else if (c == 'M') {
        // The low bit accepts both forms of the parameter: 1 and '1' (0x31) give font 1, 0 and '0'
        // give font 0. Inside a group the command counts as the text's style, outside it as a
        // global step; the font is held either way.
        font = at(i + 2) & 1;
        if (group)
          next.styleCommands.append(job.mid(i, 3));
        else
          out.steps.append({EscPosStep::Kind::globalFont, *font});
      } else if (c == '$') {
        length = 4;
        startGroup();
        next.atPositionZero = at(i + 2) == 0 && at(i + 3) == 0;
        next.styleCommands.append(job.mid(i, 4));
      } else if (c == 'a' || c == 'E' || c == 't') {
        startGroup();
        next.styleCommands.append(job.mid(i, 3));
        const int n = at(i + 2);
        // The parameter may be a number or a digit character: 2 and '2' both give 2.
        if (c == 'a') align = n >= '0' ? n - '0' : n;
        if (c == 'E') bold = (n & 1) != 0;
        // Unlike alignment or weight, the code table is not held: a later text without its own ESC
        // t is decoded as UTF-8.
        if (c == 't') next.codeTable = n;
      } else {
        out.steps.append({EscPosStep::Kind::unknown, quint8(c)});
        length = 2;
      }
      i += length;
      continue;
    }
    if (b == 0x1D) {
      const char c = char(at(i + 1));
      if (c == '!') {
        startGroup();
        next.styleCommands.append(job.mid(i, 3));
        const int n = at(i + 2);
        // The high four bits hold the width less one and the low four the height less one: 0x10
        // gives width 2 and height 1.
        width = (n >> 4) + 1;
        height = (n & 0x0F) + 1;
      } else if (c == 'V') {
        // The line feeds before the cut are the cut's, not the last text's.
        if (!out.steps.isEmpty()) {
          EscPosStep& last = out.steps.last();
          if (last.kind == EscPosStep::Kind::lineFeeds) {
            out.feedsBeforeCut = last.value;
            out.steps.removeLast();
          } else if (last.kind == EscPosStep::Kind::text) {
            EscPosStyledText& text = out.texts[last.value];
            // At most five blank lines pass from the text to the cut. A text ended by seven line
            // feeds has six blank lines, so five go to the cut and one stays.
            out.feedsBeforeCut = std::min(text.blankLinesAfter, 5);
            text.blankLinesAfter -= out.feedsBeforeCut;
          }
        }
        out.cut = true;
        out.steps.append({EscPosStep::Kind::cut, at(i + 2)});
      } else {
        out.steps.append({EscPosStep::Kind::unknown, quint8(c)});
      }
      i += 3;
      continue;
    }
    if (b == 0x1C) {
      startGroup();
      next.styleCommands.append(job.mid(i, 2));
      if (at(i + 1) == '.') next.kanjiOff = true;
      i += 2;
      continue;
    }
    // Outside a group, line feeds in a row merge into one step. Inside one they belong to the
    // text, so the gathered commands are not lost.
    if (b == 0x0A && !group) {
      if (!out.steps.isEmpty() && out.steps.last().kind == EscPosStep::Kind::lineFeeds)
        ++out.steps.last().value;
      else
        out.steps.append({EscPosStep::Kind::lineFeeds, 1});
      ++i;
      continue;
    }
    // A text: its bytes up to the next command, less the line feeds that end it.
    startGroup();
    qsizetype end = i;
    while (end < job.size() && !isEscPosCommandByte(job[end])) ++end;
    QByteArray bytes = job.mid(i, end - i);
    int feeds = 0;
    while (bytes.endsWith('\n')) {
      bytes.chop(1);
      ++feeds;
    }
    next.bytes = bytes;
    next.text = next.codeTable ? decodeEscPosText(bytes, codeTableConverter) : QString::fromUtf8(bytes);
    next.align = align;
    next.bold = bold;
    next.font = font;
    next.width = width;
    next.height = height;
    // The first line feed ends the text's own line: "abc" with three feeds has two blank lines
    // after it.
    next.blankLinesAfter = std::max(feeds - 1, 0);
    // The index is taken before the append, so it is the place the text is about to get.
    out.steps.append({EscPosStep::Kind::text, int(out.texts.size())});
    out.texts.append(next);
    group = false;
    i = end;
  }
  return out;
}

}  // namespace zelmora::standin
