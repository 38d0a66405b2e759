/*
 * Plays scripted Sber card payments over two routes that share one relay state. A start creates or
 * repeats a session, and status asks then step that session through its script. Scripts are looked
 * up at every request, so a change to one takes effect midway through a session.
 */
#include "relay_box/sber_payment_endpoints.h"

#include <algorithm>

namespace zelmora::standin {

int SberPaymentRelay::startsOf(const std::string& sessionId) const {
  const auto it = sessions.find(sessionId);
  return it == sessions.end() ? 0 : it->second.starts;
}

int SberPaymentRelay::statusAsksOf(const std::string& sessionId) const {
  return int(std::count(statusAsks.begin(), statusAsks.end(), sessionId));
}

namespace {

// A session's own script replaces the common one whole; fields are not merged.
const SberPaymentRelay::Script& sberPayScriptOf(const SberPaymentRelay& relay, const std::string& sessionId) {
  const auto it = relay.scripts.find(sessionId);
  return it == relay.scripts.end() ? relay.script : it->second;
}

HttpAnswer sberPaySilence() {
  HttpAnswer answer;
  answer.neverAnswer = true;
  return answer;
}

}  // namespace

std::shared_ptr<SberPaymentRelay> installSberPaymentEndpoints(RelayBoxStandIn& box) {
  auto relay = std::make_shared<SberPaymentRelay>();
  box.http().on("POST", QStringLiteral("/payWithSberTerminal"), [relay](const HttpRequest& r) {
    const auto body = SberPaymentRelay::Json::parse(r.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("sessionId") || !body["sessionId"].is_string()) {
      return HttpAnswer::json(R"({"error":"BAD_REQUEST"})", 400);
    }
    // Recorded and counted before the script can silence or fail the answer, so unanswered starts
    // still show up in the counts.
    relay->starts.push_back(body);
    const std::string sessionId = body["sessionId"].get<std::string>();
    const SberPaymentRelay::Script& script = sberPayScriptOf(*relay, sessionId);
    SberPaymentRelay::Session& session = relay->sessions[sessionId];
    ++session.starts;
    if (script.silentStart) return sberPaySilence();
    if (script.startHttpStatus != 200) return HttpAnswer::json(R"({"error":"INTERNAL"})", script.startHttpStatus);
    // A null state means no earlier start or status was answered from the script: after a failed
    // first start, the second still gets the first-start answer.
    if (session.starts == 1 || session.last.is_null()) {
      session.last = script.startAnswer;
      return jsonAnswer(script.startAnswer);
    }
    // A scripted repeat answer leaves the session's state unchanged.
    return jsonAnswer(script.repeatedStartAnswer.is_null() ? session.last : script.repeatedStartAnswer);
  });
  box.http().on("GET", QStringLiteral("/sberPaymentStatus"), [relay](const HttpRequest& r) {
    const std::string sessionId = r.query.queryItemValue(QStringLiteral("sessionId")).toStdString();
    relay->statusAsks.push_back(sessionId);
    const SberPaymentRelay::Script& script = sberPayScriptOf(*relay, sessionId);
    if (script.silentStatus) return sberPaySilence();
    if (script.statusHttpStatus != 200) return HttpAnswer::json(R"({"error":"INTERNAL"})", script.statusHttpStatus);
    const auto it = relay->sessions.find(sessionId);
    // With notFoundUntilStarts = 2, asks after one start get "not_found" and use up no scripted
    // status; the second start opens the sequence.
    if (it == relay->sessions.end() || it->second.starts < script.notFoundUntilStarts) {
      return jsonAnswer(SberPaymentRelay::Json{{"status", "not_found"}});
    }
    SberPaymentRelay::Session& session = it->second;
    if (script.statuses.empty()) return jsonAnswer(session.last);
    // With two statuses, successive asks read index 0, 1, 1. The empty case has returned above,
    // else size() - 1 would wrap around.
    const std::size_t at = std::min(session.nextStatus, script.statuses.size() - 1);
    if (session.nextStatus < script.statuses.size()) ++session.nextStatus;
    session.last = script.statuses[at];
    return jsonAnswer(session.last);
  });
  return relay;
}

namespace {
void installSberPaymentsRegistered(RelayBoxStandIn& box) { installSberPaymentEndpoints(box); }
const RelayBoxRegistration sberPaymentsRegistration("sber payments", &installSberPaymentsRegistered);
}  // namespace

}  // namespace zelmora::standin
