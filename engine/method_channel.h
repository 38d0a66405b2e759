#pragma once
// A named channel of method calls on one side of the engine's messenger, with
// the standard method codec.

#include "engine/binary_messenger.h"
#include "engine/standard_codec.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace zelmora::engine {

// The handler's way to answer one call. Copies share one answer; the first
// answer counts, later ones are ignored; a call that is never answered gets
// the not-implemented reply when the last copy goes.
class MethodResult {
 public:
  explicit MethodResult(BinaryReply reply);

  void success(const EncodableValue& value = {});
  void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
             const EncodableValue& details = {});
  void notImplemented();

 private:
  struct State;
  std::shared_ptr<State> _state;
};

using MethodCallHandler = std::function<void(const MethodCall& call, MethodResult result)>;
using MethodReplyHandler = std::function<void(const MethodResponse& response)>;

class MethodChannel {
 public:
  MethodChannel(BinaryMessenger* messenger, QString name);

  const QString& name() const { return _name; }

  // Calls `method` on the other side; `onReply`, when given, gets the reply later.
  void invokeMethod(const QString& method, const EncodableValue& arguments = {}, MethodReplyHandler onReply = {}) const;

  // Sets, or with an empty function removes, the handler of calls from the other side.
  void setMethodCallHandler(MethodCallHandler handler) const;

 private:
  QPointer<BinaryMessenger> _messenger;
  QString _name;
};

}  // namespace zelmora::engine
