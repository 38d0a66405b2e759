#pragma once
// The host's answers on the printing channel. This host reaches no register
// itself: by default every call is answered at once as a success, "FAIL" for
// a register connection, an empty list of bonded devices, and the text that
// sends the cashier to the relay box for everything else. A test may script
// the answer of a method (a reply, an error, a delay or silence) and reads
// back every call it got.

#include "engine/method_channel.h"

#include <QObject>

#include <map>
#include <vector>

namespace zelmora::host {

class PrintingChannelStub final : public QObject {
 public:
  struct Answer {
    enum class Kind { reply, error, silence };
    Kind kind = Kind::reply;
    engine::EncodableValue value;  // the reply
    std::string errorCode;         // the error
    int delayMs = 0;               // before the reply or the error
  };
  struct Call {
    QString method;
    engine::EncodableValue arguments;
  };

  static Answer reply(engine::EncodableValue value, int delayMs = 0);
  static Answer error(std::string code, int delayMs = 0);
  static Answer silence();

  // The answer of `method` from now on, until cleared.
  void script(const QString& method, Answer answer) { _scripted[method] = std::move(answer); }
  void clearScripts();

  const std::vector<Call>& calls() const { return _calls; }
  void clearCalls() { _calls.clear(); }

  void handle(const engine::MethodCall& call, engine::MethodResult result);

 private:
  std::map<QString, Answer> _scripted;
  std::vector<Call> _calls;
  std::vector<engine::MethodResult> _unanswered;  // silent calls stay open while the stub lives
};

}  // namespace zelmora::host
