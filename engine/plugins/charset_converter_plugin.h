#pragma once
// Text in legacy code pages (866 for receipt printers, Windows-1251 for bank
// terminals), on ICU's converters.

#include "engine/plugin.h"

#include <QByteArray>

#include <optional>

namespace zelmora::engine {

class CharsetConverterPlugin final : public Plugin {
  Q_OBJECT
 public:
  static QString staticPluginName() { return QStringLiteral("CharsetConverterPlugin"); }
  explicit CharsetConverterPlugin(QObject* parent = nullptr);

  // nullopt for an unknown charset; characters the charset lacks become its substitute byte.
  std::optional<QByteArray> encode(const QString& text, const QString& charset) const;
  std::optional<QString> decode(const QByteArray& bytes, const QString& charset) const;
  bool isAvailable(const QString& charset) const;
};

}  // namespace zelmora::engine
