/*
 * Puts method calls on top of the byte messenger. invokeMethod encodes a call and decodes its
 * reply; setMethodCallHandler does the reverse, giving the handler a MethodResult whose copies
 * share one State.
 */
#include "engine/method_channel.h"

namespace zelmora::engine {

struct MethodResult::State {
  BinaryReply reply;
  bool answered = false;

  void answer(const QByteArray& bytes) {
    // The flag is set before the reply runs, so the destructor finds the call answered and sends
    // nothing more.
    if (answered) return;
    answered = true;
    if (reply) reply(bytes);
  }
  ~State() { answer({}); }
};

MethodResult::MethodResult(BinaryReply reply) : _state(std::make_shared<State>()) {
  _state->reply = std::move(reply);
}

void MethodResult::success(const EncodableValue& value) { _state->answer(StandardMethodCodec::encodeSuccess(value)); }

void MethodResult::error(const std::string& code, const std::optional<std::string>& message,
                         const EncodableValue& details) {
  _state->answer(StandardMethodCodec::encodeError(code, message, details));
}

// Sends the same empty bytes as a channel without a handler, so the caller cannot tell the two
// apart.
void MethodResult::notImplemented() { _state->answer({}); }

MethodChannel::MethodChannel(BinaryMessenger* messenger, QString name)
    : _messenger(messenger), _name(std::move(name)) {}

void MethodChannel::invokeMethod(const QString& method, const EncodableValue& arguments,
                                 MethodReplyHandler onReply) const {
  // In this case onReply runs inside the call itself, not on a later turn.
  if (!_messenger) {
    if (onReply) onReply(MethodResponse::notImplemented());
    return;
  }
  BinaryReply reply;
  if (onReply) {
    reply = [onReply = std::move(onReply)](const QByteArray& bytes) {
      onReply(StandardMethodCodec::decodeResponse(bytes));
    };
  }
  _messenger->send(_name, StandardMethodCodec::encodeMethodCall({method, arguments}), std::move(reply));
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const {
  if (!_messenger) return;
  if (!handler) {
    _messenger->setMessageHandler(_name, {});
    return;
  }
  // The lambda captures only the handler, so the MethodChannel may be a temporary.
  _messenger->setMessageHandler(_name, [handler = std::move(handler)](const QByteArray& message, BinaryReply reply) {
    // Built before decoding, so an unreadable call gets an answer too.
    MethodResult result(std::move(reply));
    const std::optional<MethodCall> call = StandardMethodCodec::decodeMethodCall(message);
    if (!call) {
      result.error("malformed_call", "The method call could not be read");
      return;
    }
    handler(*call, result);
  });
}

}  // namespace zelmora::engine
