#pragma once
// Text to the bytes of a named code page through ICU. Unlike a display
// converter it stops at the first character the code page cannot hold: a
// receipt must not print a substitute in place of a name or an amount.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct UConverter;

namespace zelmora::printing {

// One open converter, reused for every text of a job.
class CodePageConverter final {
 public:
  // An unknown converter name gives a converter that fails every text.
  explicit CodePageConverter(const QByteArray& converterName);
  ~CodePageConverter();
  CodePageConverter(const CodePageConverter&) = delete;
  CodePageConverter& operator=(const CodePageConverter&) = delete;

  bool isValid() const { return _converter != nullptr; }
  // nullopt when a character cannot be encoded.
  std::optional<QByteArray> encode(const QString& text) const;

 private:
  UConverter* _converter = nullptr;
};

// nullopt when the converter is unknown or a character cannot be encoded.
std::optional<QByteArray> encodeToCodePage(const QString& text, const QByteArray& converterName);

}  // namespace zelmora::printing
