/*
 * Appends ESC/POS commands and encoded text to one buffer, which the caller reads with bytes or
 * drains with takeBytes. Plain texts send their full style through styleCommands; streamed texts
 * go through changedStyleCommands, which sends only differences from the remembered style. Both
 * update that style, so the two kinds can be mixed. reset should open a job, since it brings the
 * printer and the remembered state to the same starting point.
 */
#include "services/printing/escpos_builder.h"

#include "services/printing/code_page.h"
#include "services/printing/printing_error.h"

#include <QImage>

#include <algorithm>
#include <utility>

namespace zelmora::printing {

namespace {
constexpr char kEscPosEsc = 0x1B;
constexpr char kEscPosGs = 0x1D;
constexpr char kEscPosFs = 0x1C;
constexpr char kEscPosLf = 0x0A;
// Dot rows in one image band, which makes three bytes per column.
constexpr int kBandDots = 24;

// The width multiplier less one goes in the high half and the height in the low half: 1 gives
// 0x00, 2 gives 0x11 and 4 gives 0x33.
char sizeByte(int size) {
  if (size != 1 && size != 2 && size != 4) throw PrintingError("unsupported text size");
  const int m = size - 1;
  return char((m << 4) | m);
}

// The grey value of a pixel laid over white paper.
int greyOnWhite(QRgb pixel) {
  const int alpha = qAlpha(pixel);
  const int grey = qGray(pixel);
  return (grey * alpha + 255 * (255 - alpha) + 127) / 255;
}
}  // namespace

// Only a reference is kept, so the profile must outlive the builder.
EscPosBuilder::EscPosBuilder(const CapabilityProfile& profile) : _profile(profile) {}

// Defined here because the converter map's unique_ptr needs the complete CodePageConverter, which
// the header only declares.
EscPosBuilder::~EscPosBuilder() = default;

// Bytes already built stay in the buffer and opened converters are kept; only the remembered style
// and fonts are cleared.
void EscPosBuilder::reset() {
  _bytes.append(kEscPosEsc).append('@');
  _printerStyle = PrinterStyle{};
  _globalFont.reset();
  _heldFont.reset();
}

QByteArray EscPosBuilder::encode(const QString& text, const std::optional<QString>& codeTable) const {
  if (!codeTable) return text.toUtf8();
  const CodeTable& table = _profile.requireCodeTable(*codeTable);
  std::unique_ptr<CodePageConverter>& converter = _converters[table.name];
  // A converter that could not be opened is cached too, and keeps failing each text for that
  // table.
  if (!converter) converter = std::make_unique<CodePageConverter>(table.converter);
  std::optional<QByteArray> bytes = converter->encode(text);
  if (!bytes) throw PrintingError("the text cannot be written in code page " + table.name.toStdString());
  return *bytes;
}

void EscPosBuilder::styleCommands(const EscPosStyle& style) {
  _bytes.append(kEscPosEsc).append('a').append(char(style.align));
  _bytes.append(kEscPosEsc).append('E').append(char(style.bold ? 1 : 0));
  _bytes.append(kEscPosGs).append('!').append(sizeByte(style.size));
  if (style.font) _bytes.append(kEscPosEsc).append('M').append(char(*style.font));
  if (style.codeTable) {
    const CodeTable& table = _profile.requireCodeTable(*style.codeTable);
    _bytes.append(kEscPosEsc).append('t').append(char(table.number));
  }
  _printerStyle.align = style.align;
  _printerStyle.bold = style.bold;
  _printerStyle.size = style.size;
  // Without a font no command is sent, so the remembered fonts must stay as they are.
  if (style.font) {
    _printerStyle.font = style.font;
    _heldFont = style.font;
  }
}

void EscPosBuilder::changedStyleCommands(const EscPosStyle& style) {
  // The size and the table are checked before the first append, so a bad style raises without
  // leaving commands in the buffer.
  const char size = sizeByte(style.size);
  const CodeTable* table = style.codeTable ? &_profile.requireCodeTable(*style.codeTable) : nullptr;
  _bytes.append(kEscPosEsc).append('$').append('\0').append('\0');
  if (style.align != _printerStyle.align) {
    _bytes.append(kEscPosEsc).append('a').append(char('0' + int(style.align)));
    _printerStyle.align = style.align;
  }
  if (style.bold != _printerStyle.bold) {
    _bytes.append(kEscPosEsc).append('E').append(char(style.bold ? 1 : 0));
    _printerStyle.bold = style.bold;
  }
  // Compared with the previous text's font: setting the global font is no text, so the
  // next text names its font itself. Sent as well when a global font set since left the
  // printer in another one than the previous text's.
  const std::optional<EscPosFont> font = style.font ? style.font : _globalFont;
  // Suppose a text in font a is followed by setGlobalFont(b). A next text without a font resolves
  // to b and differs from the previous text's a; one that asks for a matches that text but not the
  // held b. Both send ESC M.
  if (font && (font != _printerStyle.font || font != _heldFont)) {
    _bytes.append(kEscPosEsc).append('M').append(char(*font));
    _printerStyle.font = font;
    _heldFont = font;
  }
  if (style.size != _printerStyle.size) {
    _bytes.append(kEscPosGs).append('!').append(size);
    _printerStyle.size = style.size;
  }
  // Leaves the printer's two-byte Kanji mode, so that bytes above 127 are read singly. Neither
  // this nor the code table is remembered, so both go out with each text.
  _bytes.append(kEscPosFs).append('.');
  if (table) _bytes.append(kEscPosEsc).append('t').append(char(table->number));
}

void EscPosBuilder::text(const QString& text, const EscPosStyle& style) {
  // Encode first, so a text that fails leaves no half command behind.
  const QByteArray bytes = encode(text, style.codeTable);
  textBytes(bytes, style);
}

// The bytes must already be in the code page that style.codeTable names; nothing here can check
// that.
void EscPosBuilder::textBytes(const QByteArray& bytes, const EscPosStyle& style) {
  styleCommands(style);
  _bytes.append(bytes).append(kEscPosLf);
}

void EscPosBuilder::streamedText(const QString& text, const EscPosStyle& style, int blankLinesAfter) {
  const QByteArray bytes = encode(text, style.codeTable);
  streamedTextBytes(bytes, style, blankLinesAfter);
}

void EscPosBuilder::streamedTextBytes(const QByteArray& bytes, const EscPosStyle& style, int blankLinesAfter) {
  changedStyleCommands(style);
  // One LF ends the line itself, so 2 blank lines give 3 LF, and a negative count still gives one.
  _bytes.append(bytes).append(QByteArray(1 + std::max(blankLinesAfter, 0), kEscPosLf));
}

// The remembered style survives, so the next streamed text is still compared with one already
// taken.
QByteArray EscPosBuilder::takeBytes() { return std::exchange(_bytes, QByteArray()); }

// Commands passed this way are not tracked, so later streamed texts are compared without knowledge
// of them.
void EscPosBuilder::rawBytes(const QByteArray& bytes) { _bytes.append(bytes); }

void EscPosBuilder::setGlobalFont(EscPosFont font) {
  _bytes.append(kEscPosEsc).append('M').append(char(font));
  _globalFont = font;
  _heldFont = font;
}

// The count is a single byte, so 300 lines become 255 instead of wrapping to 44.
void EscPosBuilder::feed(int lines) { _bytes.append(kEscPosEsc).append('d').append(char(std::clamp(lines, 0, 255))); }

void EscPosBuilder::lineFeeds(int count) { _bytes.append(QByteArray(std::max(count, 0), kEscPosLf)); }

void EscPosBuilder::fullCut() { _bytes.append(kEscPosGs).append('V').append(char(0)); }

void EscPosBuilder::feedAndCut() {
  lineFeeds(5);
  _bytes.append(kEscPosGs).append('V').append('0');
}

void EscPosBuilder::image(const QImage& source) {
  if (source.isNull()) return;
  // ARGB32 makes each pixel a QRgb, which the scan-line cast below relies on.
  QImage picture = source.convertToFormat(QImage::Format_ARGB32);
  const int maxWidth = _profile.dotsPerLine();
  if (picture.width() > maxWidth)
    picture = picture.scaledToWidth(maxWidth, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
  const int width = picture.width();
  const int height = picture.height();

  _bytes.append(kEscPosEsc).append('a').append(char(EscPosAlign::center));
  // Sets the line spacing to the band height so that the LF after each band leaves no white gap.
  // ESC 2 at the end restores the default spacing for text.
  _bytes.append(kEscPosEsc).append('3').append(char(kBandDots));
  for (int top = 0; top < height; top += kBandDots) {
    // The width goes low byte first: 576 is sent as 0x40, 0x02.
    _bytes.append(kEscPosEsc).append('*').append(char(33)).append(char(width & 0xFF)).append(char((width >> 8) & 0xFF));
    // Starts all white, so the rows missing from a last short band stay blank. A height of 50
    // gives three bands, the last with 2 picture rows.
    QByteArray band(width * 3, '\0');
    for (int dy = 0; dy < kBandDots && top + dy < height; ++dy) {
      const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(top + dy));
      // Each column runs top to bottom through its three bytes, highest bit first: dy 10 is byte
      // 1, bit 0x20.
      const char bit = char(0x80 >> (dy % 8));
      for (int x = 0; x < width; ++x)
        if (greyOnWhite(row[x]) < 128) band[x * 3 + dy / 8] = char(band[x * 3 + dy / 8] | bit);
    }
    _bytes.append(band).append(kEscPosLf);
  }
  _bytes.append(kEscPosEsc).append('2');
}

}  // namespace zelmora::printing
