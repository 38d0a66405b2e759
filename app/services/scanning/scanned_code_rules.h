#pragma once
// The rules every order-taking scan path applies to a scanned code: the
// rebuild of a 37-character marking code, the reading by length (weight
// EAN-13, EAN-8, GS1), the GTIN, and the clean-up of camera bytes. Digits
// are ASCII digits only: a scanner or camera may deliver anything.

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelmora::scanning {

inline constexpr char16_t groupSeparator = 0x1D;

// A 37-character code comes from scanners that drop the GS1 application
// identifiers and the group separator: rebuilt as "01" + [2,16) + "21" +
// [18,31) + GS + [31,37). Any other length passes unchanged.
QString rebuildMarkingCode37(const QString& code);

// The lookup keys of a scanned code.
struct ScannedCodeKeys {
  std::optional<QString> itemCode;  // 13 characters: characters [2,7)
  std::optional<qint64> weight;     // 13 characters: [7,12) as an integer (grams)
  std::optional<QString> barcode;   // 13 or 8 characters: the whole code
  std::optional<QString> gtin;      // any other length: the GTIN, when there is one

  bool isMarkingCode() const { return gtin.has_value(); }
  bool hasKey() const { return itemCode || barcode || gtin; }
  // What "not found" names: the GTIN, else the item code, else the code.
  QString notFoundKey(const QString& code) const { return gtin ? *gtin : itemCode ? *itemCode : code; }
};
ScannedCodeKeys readScannedCode(const QString& code);

// "01" + 14 digits after one leading GS, else 14 leading digits, else none.
std::optional<QString> extractGtinFromGs1Code(const QString& code);

// Camera bytes that begin with GS "0" "1" lose the GS.
QByteArray normalizeGs1Bytes(const QByteArray& bytes);
// The text of a camera detection: its raw bytes when the decoder has them,
// else its text with each UTF-16 unit cut to 8 bits; one character per byte.
QString cameraCodeText(const std::optional<QByteArray>& rawBytes, const QString& text);

// The text without the control characters U+0000-U+001F and U+007F.
QString cleanString(const QString& text);

}  // namespace zelmora::scanning
