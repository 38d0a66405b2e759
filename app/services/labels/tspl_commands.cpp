/*
 * Builds the command text around a bitmap: a job is one header, then the raw bitmap bytes, then
 * tsplJobTrailer.
 */
#include "services/labels/tspl_commands.h"

namespace zelmora::labels {

namespace {
QByteArray tsplSetup(bool home, int rows = kLabelHeightDots) {
  QByteArray out;
  out += "SIZE 58 mm,30 mm\r\n";
  out += "DENSITY 8\r\n";
  out += "DIRECTION 1\r\n";
  out += "REFERENCE 0,0\r\n";
  out += "CLS\r\n";
  if (home) out += "HOME\r\n";
  // The bitmap sent next must have exactly this many rows of 48 bytes, so 230 rows need 11,040
  // bytes.
  out += "BITMAP 0,0,48," + QByteArray::number(rows) + ",0,";
  return out;
}
}  // namespace

QByteArray tsplStatusQuery() { return QByteArray("\x1B!?", 3); }
QByteArray tsplLabelJobHeader() { return tsplSetup(false); }
QByteArray tsplStickerHeader() { return tsplSetup(true); }
QByteArray tsplTestStickerHeader() { return tsplSetup(true, kTestStickerHeightDots) + "\r\n"; }
QByteArray tsplJobTrailer() { return QByteArrayLiteral("\r\nPRINT 1,1\r\n"); }

}  // namespace zelmora::labels
