#pragma once
// A venue's colour text ("#2196F3", "802196F3") as a colour. Six or seven
// characters get full opacity; the first "#" is dropped; any other length is
// read unchanged, so a short text gives alpha 0. A text that is not
// hexadecimal (an empty colour, a colour name) gives no colour.

#include <QColor>
#include <QString>

#include <optional>

namespace zelmora {

struct HexColor {
  static std::optional<QColor> fromHex(const QString& text);
};

}  // namespace zelmora
