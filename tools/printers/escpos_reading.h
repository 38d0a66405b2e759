#pragma once
// Reads the bytes a receipt printer received back as what it would print: a
// sequence of steps (reset, feeds, global font, styled texts, the cut), each
// styled text with the style the printer holds for it, the style commands
// that came with it and the text decoded from its code page.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace zelmora::standin {

struct EscPosStyledText {
  QString text;        // decoded: the code-table converter, or UTF-8 without an ESC t
  QByteArray bytes;    // as received
  int align = 0;       // 0 left, 1 centre, 2 right
  bool bold = false;
  std::optional<int> font;  // 0 A, 1 B; none while the printer keeps its own
  int width = 1;
  int height = 1;
  std::optional<int> codeTable;  // the ESC t n that came with the text
  bool atPositionZero = false;   // ESC $ 0 0 came first
  bool kanjiOff = false;         // FS . came with it
  QByteArray styleCommands;      // every command between the previous step and the text
  int blankLinesAfter = 0;       // line feeds after the first
};

struct EscPosStep {
  enum class Kind { reset, feed, globalFont, text, lineFeeds, cut, unknown };
  Kind kind = Kind::unknown;
  int value = 0;  // feed lines, font, text index, line feeds, cut mode, unknown byte
};

struct EscPosReading {
  QList<EscPosStep> steps;
  QList<EscPosStyledText> texts;
  bool cut = false;
  int feedsBeforeCut = 0;  // the line feeds right before the cut

  QStringList textLines() const;
  // The first text whose decoded form contains `part`, or nullptr.
  const EscPosStyledText* find(const QString& part) const;
};

// The bytes decoded by the ICU converter of that name; empty when it has none.
QString decodeEscPosText(const QByteArray& bytes, const QByteArray& converterName);

// `codeTableConverter` decodes texts that came with an ESC t (an ICU name).
EscPosReading readEscPos(const QByteArray& job, const QByteArray& codeTableConverter = QByteArrayLiteral("ibm-866"));

}  // namespace zelmora::standin
