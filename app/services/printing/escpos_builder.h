#pragma once
// The bytes of an ESC/POS job, built in memory with no I/O: styled texts,
// the global font, feeds, the cut and raster images. Texts are encoded in the
// code page of the style's code table (UTF-8 without one).

#include "services/printing/capability_profile.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class QImage;

namespace zelmora::printing {

class CodePageConverter;

enum class EscPosAlign { left = 0, center = 1, right = 2 };
enum class EscPosFont { a = 0, b = 1 };

struct EscPosStyle {
  EscPosAlign align = EscPosAlign::left;
  int size = 1;  // 1, 2 or 4: the same multiplier for width and height
  bool bold = false;
  std::optional<EscPosFont> font;    // none: the printer's current font
  std::optional<QString> codeTable;  // none: UTF-8 bytes, no code-table command
};

class EscPosBuilder final {
 public:
  explicit EscPosBuilder(const CapabilityProfile& profile);
  ~EscPosBuilder();
  EscPosBuilder(const EscPosBuilder&) = delete;
  EscPosBuilder& operator=(const EscPosBuilder&) = delete;

  // ESC @
  void reset();
  // The style's commands, the text's bytes and LF. Raises PrintingError for a
  // code table the profile lacks or a character its code page cannot hold.
  void text(const QString& text, const EscPosStyle& style);
  // The same with bytes already encoded.
  void textBytes(const QByteArray& bytes, const EscPosStyle& style);
  // The text's bytes in the style's code page, without any command.
  QByteArray encode(const QString& text, const std::optional<QString>& codeTable) const;
  void rawBytes(const QByteArray& bytes);
  // ESC M n alone.
  void setGlobalFont(EscPosFont font);
  // ESC d n
  void feed(int lines);
  // n times LF.
  void lineFeeds(int count);
  // GS V 0
  void fullCut();
  // Five LF, then GS V 30.
  void feedAndCut();
  // Centred 24-dot column image, at most the profile's width.
  void image(const QImage& image);

  // A streamed text (kitchen tickets): ESC $ 0 0, then only the style parts
  // that differ from the previous text's (alignment as a digit, bold, font,
  // size, in that order), FS ., ESC t n when the style has a code table, the
  // bytes, LF and one LF more per blank line. A style without a font takes
  // the global font; setting the global font does not count as a text, and
  // the font is also sent when the printer holds another one since. Raises
  // PrintingError like text().
  void streamedText(const QString& text, const EscPosStyle& style, int blankLinesAfter = 0);
  void streamedTextBytes(const QByteArray& bytes, const EscPosStyle& style, int blankLinesAfter = 0);

  const QByteArray& bytes() const { return _bytes; }
  // The bytes built since the last call, for a job written as it is built.
  QByteArray takeBytes();

 private:
  void styleCommands(const EscPosStyle& style);
  void changedStyleCommands(const EscPosStyle& style);

  // The previous text's style since the reset, for streamed texts.
  struct PrinterStyle {
    EscPosAlign align = EscPosAlign::left;
    bool bold = false;
    std::optional<EscPosFont> font;  // none: the printer's own after the reset
    int size = 1;
  };

  const CapabilityProfile& _profile;
  QByteArray _bytes;
  PrinterStyle _printerStyle;
  std::optional<EscPosFont> _globalFont;
  // The font the printer was last told, by a text or the global font.
  std::optional<EscPosFont> _heldFont;
  // Converters opened for this job, by code-table name.
  mutable std::map<QString, std::unique_ptr<CodePageConverter>> _converters;
};

}  // namespace zelmora::printing
