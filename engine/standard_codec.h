#pragma once
// The engine's standard codec: values as tagged bytes, method calls as a name
// and one argument, replies as a success envelope, an error envelope (code,
// message, details) or no bytes at all (not implemented).

#include "engine/encodable_value.h"

#include <QByteArray>

#include <optional>
#include <string>

namespace zelmora::engine {

class StandardMessageCodec {
 public:
  static QByteArray encode(const EncodableValue& value);
  // nullopt when the bytes are not one whole value.
  static std::optional<EncodableValue> decode(const QByteArray& bytes);
};

struct MethodCall {
  QString method;
  EncodableValue arguments;
};

// One reply of a method call, as the caller sees it.
struct MethodResponse {
  enum class Kind { success, error, notImplemented };
  Kind kind = Kind::notImplemented;
  EncodableValue value;  // success
  std::string errorCode;
  std::optional<std::string> errorMessage;
  EncodableValue errorDetails;

  bool isSuccess() const { return kind == Kind::success; }
  bool isError() const { return kind == Kind::error; }
  bool isNotImplemented() const { return kind == Kind::notImplemented; }

  static MethodResponse success(EncodableValue value = {});
  static MethodResponse error(std::string code, std::optional<std::string> message = std::nullopt,
                              EncodableValue details = {});
  static MethodResponse notImplemented();
};

class StandardMethodCodec {
 public:
  static QByteArray encodeMethodCall(const MethodCall& call);
  static std::optional<MethodCall> decodeMethodCall(const QByteArray& bytes);
  static QByteArray encodeSuccess(const EncodableValue& value);
  static QByteArray encodeError(const std::string& code, const std::optional<std::string>& message,
                                const EncodableValue& details);
  // Empty bytes are the not-implemented reply.
  static QByteArray encodeResponse(const MethodResponse& response);
  // A reply that cannot be read becomes an error with code "malformed_reply".
  static MethodResponse decodeResponse(const QByteArray& bytes);
};

}  // namespace zelmora::engine
