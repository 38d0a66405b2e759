#pragma once
// The one error the assistant's client raises: a refusal of the server, a
// failed PUT or download, or an "error" event of a streamed answer. It may
// carry the server's error text or code.

#include <QString>

#include <optional>
#include <stdexcept>

namespace zelmora::assistant {

class AssistantException : public std::runtime_error {
 public:
  explicit AssistantException(std::optional<QString> text = std::nullopt)
      : std::runtime_error(text ? text->toStdString() : std::string("AssistantException")), _text(std::move(text)) {}
  const std::optional<QString>& text() const { return _text; }

 private:
  std::optional<QString> _text;
};

// A reply that is not what the client reads (not a JSON object, malformed
// UTF-8 in a stream).
class AssistantDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zelmora::assistant
