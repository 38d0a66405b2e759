#include "services/printing/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace zelmora::printing {

namespace {
struct CodePageConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
}  // namespace

std::optional<QByteArray> encodeToCodePage(const QString& text, const QByteArray& converterName) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, CodePageConverterCloser> converter(ucnv_open(converterName.constData(), &status));
  if (U_FAILURE(status) || !converter) return std::nullopt;
  status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  if (text.isEmpty()) return QByteArray();
  const auto* source = reinterpret_cast<const UChar*>(text.utf16());
  const auto length = static_cast<int32_t>(text.size());
  status = U_ZERO_ERROR;
  const int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, source, length, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  QByteArray out(needed, Qt::Uninitialized);
  status = U_ZERO_ERROR;
  ucnv_resetFromUnicode(converter.get());
  ucnv_fromUChars(converter.get(), out.data(), needed, source, length, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

}  // namespace zelmora::printing
