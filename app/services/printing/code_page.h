#pragma once
// Text to the bytes of a named code page through ICU. Unlike a display
// converter it stops at the first character the code page cannot hold: a
// receipt must not print a substitute in place of a name or an amount.

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelmora::printing {

// nullopt when the converter is unknown or a character cannot be encoded.
std::optional<QByteArray> encodeToCodePage(const QString& text, const QByteArray& converterName);

}  // namespace zelmora::printing
