#pragma once
// Whether a TTK reply's refusal is one the codec names: a reader of outside
// bytes ends in one of these, never in another exception.

#include <QString>
#include <QStringList>

namespace zelmora::testing {

inline bool isNamedTtkError(const QString& message) {
  static const QStringList exact = {QStringLiteral("TTK2 response is shorter than header"),
                                    QStringLiteral("Incomplete BER tag"), QStringLiteral("Missing BER tag length"),
                                    QStringLiteral("Invalid BER extended length"),
                                    QStringLiteral("Incomplete BER tag data"),
                                    QStringLiteral("TTK2 response has trailing bytes")};
  return exact.contains(message) || message.startsWith(QStringLiteral("TTK2 response length mismatch: expected="));
}

}  // namespace zelmora::testing
