/*
 * Wraps an ICU converter so that encode gives either the complete bytes or nullopt, never part of
 * a text. A constructor that fails leaves _converter null, and encode tests for that first.
 */
#include "services/printing/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

namespace zelmora::printing {

CodePageConverter::CodePageConverter(const QByteArray& converterName) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(converterName.constData(), &status);
  if (U_FAILURE(status) || !converter) return;
  status = U_ZERO_ERROR;
  // ICU's default callback writes a substitute character. With STOP, an unmappable one becomes an
  // error status that encode sees.
  ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) {
    ucnv_close(converter);
    return;
  }
  _converter = converter;
}

CodePageConverter::~CodePageConverter() {
  if (_converter) ucnv_close(_converter);
}

std::optional<QByteArray> CodePageConverter::encode(const QString& text) const {
  if (!_converter) return std::nullopt;
  // Comes after the null check, so an unknown converter fails the empty text too.
  if (text.isEmpty()) return QByteArray();
  const auto* source = reinterpret_cast<const UChar*>(text.utf16());
  const auto length = static_cast<int32_t>(text.size());
  // Single-byte code pages: a byte a UTF-16 unit is always enough.
  QByteArray out(qsizetype(length) * ucnv_getMaxCharSize(_converter), Qt::Uninitialized);
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetFromUnicode(_converter);
  const int32_t written = ucnv_fromUChars(_converter, out.data(), int32_t(out.size()), source, length, &status);
  // An exactly filled buffer has no room for a terminating NUL. ICU reports that as a warning,
  // which U_FAILURE does not count.
  if (U_FAILURE(status)) return std::nullopt;
  out.truncate(written);
  return out;
}

std::optional<QByteArray> encodeToCodePage(const QString& text, const QByteArray& converterName) {
  const CodePageConverter converter(converterName);
  return converter.encode(text);
}

}  // namespace zelmora::printing
