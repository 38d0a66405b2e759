/*
 * Answers method calls from a table of scripted answers, with fixed defaults for methods not in
 * it. Each call is recorded first, then answered at once, after a delay, or not at all. Scripts
 * and recorded calls are cleared separately.
 */
#include "host/printing_channel_stub.h"

#include "host/channel_host.h"

#include <QTimer>

namespace zelmora::host {

PrintingChannelStub::Answer PrintingChannelStub::reply(engine::EncodableValue value, int delayMs) {
  Answer a;
  a.value = std::move(value);
  a.delayMs = delayMs;
  return a;
}

PrintingChannelStub::Answer PrintingChannelStub::error(std::string code, int delayMs) {
  Answer a;
  a.kind = Answer::Kind::error;
  a.errorCode = std::move(code);
  a.delayMs = delayMs;
  return a;
}

PrintingChannelStub::Answer PrintingChannelStub::silence() {
  Answer a;
  a.kind = Answer::Kind::silence;
  return a;
}

// Also lets go of the results held for silent calls; the recorded calls stay until clearCalls.
void PrintingChannelStub::clearScripts() {
  _scripted.clear();
  _unanswered.clear();
}

void PrintingChannelStub::handle(const engine::MethodCall& call, engine::MethodResult result) {
  _calls.push_back({call.method, call.arguments});
  const auto scripted = _scripted.find(call.method);
  if (scripted == _scripted.end()) {
    // The argument is never read: no register is reached from here.
    if (call.method == QLatin1String("getBondedDevices")) {
      result.success(engine::EncodableList{});
    } else if (call.method.startsWith(QLatin1String("connectRegistrator"))) {
      result.success(engine::EncodableValue("FAIL"));
    } else {
      result.success(engine::EncodableValue(printingStubFailureText()));
    }
    return;
  }
  // A copy, so changing or clearing the script does not alter an answer still waiting for its
  // delay.
  const Answer answer = scripted->second;
  if (answer.kind == Answer::Kind::silence) {
    _unanswered.push_back(std::move(result));
    return;
  }
  auto send = [answer, result]() mutable {
    if (answer.kind == Answer::Kind::error) {
      result.error(answer.errorCode);
    } else {
      result.success(answer.value);
    }
  };
  if (answer.delayMs > 0) {
    // With `this` as context, the timer does not fire into a stub that has been destroyed.
    QTimer::singleShot(answer.delayMs, this, send);
  } else {
    send();
  }
}

}  // namespace zelmora::host
