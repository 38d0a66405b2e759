/*
 * Repairs, splits and cleans scanned text with functions that keep no state. readScannedCode
 * chooses by length and leaves the longer and odd lengths to extractGtinFromGs1Code;
 * cameraCodeText passes its bytes through normalizeGs1Bytes. Input that fits no known form comes
 * back unchanged or with empty keys.
 */
#include "services/scanning/scanned_code_rules.h"

namespace zelmora::scanning {

namespace {

bool allAsciiDigits(QStringView text) {
  for (QChar c : text) {
    if (c.unicode() < u'0' || c.unicode() > u'9') return false;
  }
  // Empty text is not a number.
  return !text.isEmpty();
}

}  // namespace

QString rebuildMarkingCode37(const QString& code) {
  if (code.size() != 37) return code;
  // The characters at 0-1 and 16-17 are replaced by the identifiers, and with the separator 37
  // characters become 38.
  return QStringLiteral("01") + code.mid(2, 14) + QStringLiteral("21") + code.mid(18, 13) + QChar(groupSeparator) +
         code.mid(31, 6);
}

ScannedCodeKeys readScannedCode(const QString& code) {
  ScannedCodeKeys keys;
  if (code.size() == 13) {
    keys.itemCode = code.mid(2, 5);
    const QStringView weight = QStringView(code).mid(7, 5);
    // "2212345012349" gives item code "12345" and weight 1234; five digits cannot overflow.
    if (allAsciiDigits(weight)) keys.weight = weight.toLongLong();
    keys.barcode = code;
  } else if (code.size() == 8) {
    keys.barcode = code;
  } else {
    keys.gtin = extractGtinFromGs1Code(code);
  }
  return keys;
}

std::optional<QString> extractGtinFromGs1Code(const QString& code) {
  if (code.isEmpty()) return std::nullopt;
  QStringView rest(code);
  if (rest.front() == QChar(groupSeparator)) rest = rest.mid(1);
  // Tested before the plain form, which would otherwise take "01" and the first 12 digits as the
  // GTIN.
  if (rest.size() >= 16 && rest.startsWith(u"01") && allAsciiDigits(rest.mid(2, 14)))
    return rest.mid(2, 14).toString();
  if (rest.size() >= 14 && allAsciiDigits(rest.left(14))) return rest.left(14).toString();
  return std::nullopt;
}

QByteArray normalizeGs1Bytes(const QByteArray& bytes) {
  if (bytes.size() >= 3 && bytes[0] == 0x1D && bytes[1] == '0' && bytes[2] == '1') return bytes.mid(1);
  return bytes;
}

QString cameraCodeText(const std::optional<QByteArray>& rawBytes, const QString& text) {
  QByteArray bytes;
  if (rawBytes) {
    bytes = *rawBytes;
  } else {
    bytes.reserve(text.size());
    for (QChar c : text) bytes.append(char(c.unicode() & 0xFF));
  }
  bytes = normalizeGs1Bytes(bytes);
  return QString::fromLatin1(bytes);
}

QString cleanString(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    // The group separator 0x1D falls in this range and is removed too.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) continue;
    out.append(c);
  }
  return out;
}

}  // namespace zelmora::scanning
