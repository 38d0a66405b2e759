/*
 * Turns hexadecimal colour text into a QColor by reading it as one number whose low 32 bits are
 * alpha, red, green and blue.
 */
#include "utils/hex_color.h"

namespace zelmora {

std::optional<QColor> HexColor::fromHex(const QString& text) {
  QString buffer;
  if (text.size() == 6 || text.size() == 7) buffer = QStringLiteral("ff");
  QString rest = text;
  const qsizetype hash = rest.indexOf(u'#');
  if (hash >= 0) rest.remove(hash, 1);
  buffer += rest;
  // Sixteen digits fill 64 bits exactly, so the conversion below cannot overflow; beyond eight,
  // the leading digits are ignored.
  if (buffer.isEmpty() || buffer.size() > 16) return std::nullopt;
  // toULongLong would also take blanks, a sign or "0x": only digits count here.
  for (const QChar c : buffer) {
    const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    if (!hex) return std::nullopt;
  }
  bool ok = false;
  const qulonglong value = buffer.toULongLong(&ok, 16);
  if (!ok) return std::nullopt;
  return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF), int((value >> 24) & 0xFF));
}

}  // namespace zelmora
