#pragma once
// One value put into a parameterised catalog text. Texts are inserted as they
// are; integers as plain decimal digits; reals in the app's number form
// ("2.0", "0.5"), never with the locale's grouping or decimal comma.

#include <QString>
#include <QStringBuilder>
#include <QStringView>

#include <concepts>

#include "utils/number_text.h"

namespace zelmora::l10n {

class L10nArg {
 public:
  L10nArg(const QString& text) : _text(text) {}
  L10nArg(QString&& text) : _text(std::move(text)) {}
  L10nArg(QStringView text) : _text(text.toString()) {}
  L10nArg(QLatin1StringView text) : _text(text) {}
  L10nArg(const char16_t* text) : _text(QString::fromUtf16(text)) {}
  L10nArg(const char* utf8) : _text(QString::fromUtf8(utf8)) {}
  template <typename A, typename B>
  L10nArg(const QStringBuilder<A, B>& text) : _text(text) {}
  template <std::signed_integral T>
    requires(!std::same_as<T, char>)
  L10nArg(T value) : _text(numberText(qint64(value))) {}
  template <std::unsigned_integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  L10nArg(T value) : _text(QString::number(value)) {}
  L10nArg(double value) : _text(numberText(value)) {}
  L10nArg(float value) : _text(numberText(double(value))) {}
  L10nArg(bool) = delete;

  const QString& text() const { return _text; }

 private:
  QString _text;
};

}  // namespace zelmora::l10n
