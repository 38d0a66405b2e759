/*
 * Converts between UTF-16 text and a named charset through ICU. Each call opens its own converter,
 * measures the output in a first pass and fills an exact buffer in a second; nullopt means an
 * unknown charset or a failed conversion.
 */
#include "engine/plugins/charset_converter_plugin.h"

#include <unicode/ucnv.h>

#include <memory>

namespace zelmora::engine {

namespace {
struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(const QString& charset) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(charset.toLatin1().constData(), &status));
  if (U_FAILURE(status)) return nullptr;
  return converter;
}
}  // namespace

CharsetConverterPlugin::CharsetConverterPlugin(QObject* parent) : Plugin(staticPluginName(), parent) {}

bool CharsetConverterPlugin::isAvailable(const QString& charset) const { return openConverter(charset) != nullptr; }

// Characters the charset lacks do not fail the call: ICU's default is to write a substitution
// character.
std::optional<QByteArray> CharsetConverterPlugin::encode(const QString& text, const QString& charset) const {
  Converter converter = openConverter(charset);
  if (!converter) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const auto* source = reinterpret_cast<const UChar*>(text.utf16());
  // With no buffer ICU returns the length and reports an overflow, which is expected here.
  const int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, source, static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  QByteArray out(needed, Qt::Uninitialized);
  // ICU functions return at once on a failed status, so the overflow must be cleared first.
  status = U_ZERO_ERROR;
  // The buffer has no room for ICU's terminator, which yields only a warning; QByteArray keeps its
  // own.
  ucnv_fromUChars(converter.get(), out.data(), needed, source, static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;
  return out;
}

std::optional<QString> CharsetConverterPlugin::decode(const QByteArray& bytes, const QString& charset) const {
  Converter converter = openConverter(charset);
  if (!converter) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // Counts UTF-16 units, not characters: a four-byte UTF-8 emoji needs 2.
  const int32_t needed =
      ucnv_toUChars(converter.get(), nullptr, 0, bytes.constData(), static_cast<int32_t>(bytes.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  QString out(needed, Qt::Uninitialized);
  status = U_ZERO_ERROR;
  ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(out.data()), needed, bytes.constData(),
                static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;
  return out;
}

}  // namespace zelmora::engine
