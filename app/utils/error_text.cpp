/*
 * Rethrows the stored exception, which must not be null, to read its message as UTF-8.
 */
#include "utils/error_text.h"

#include <stdexcept>

namespace zelmora {

QString errorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace zelmora
