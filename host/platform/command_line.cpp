/*
 * Turns argv into texts while keeping positions: argv[i] lands at index i - 1, because a null or
 * badly encoded entry still adds an empty text.
 */
#include "host/platform/platform.h"

#include <QStringDecoder>

#include <cstring>

namespace zelmora::host {

QStringList CommandLineArgumentsUtf8(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 1; i < argc && argv; ++i) {
    if (!argv[i]) {
      arguments << QString();
      continue;
    }
    // A new decoder for each argument keeps one's error from marking the next.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(argv[i], static_cast<qsizetype>(std::strlen(argv[i]))));
    arguments << (decoder.hasError() ? QString() : text);
  }
  return arguments;
}

}  // namespace zelmora::host
