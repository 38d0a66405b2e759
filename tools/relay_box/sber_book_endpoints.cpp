/*
 * Records well-formed Sber stop and totals requests and answers each with the value held in the
 * shared state at that moment, so changing an answer affects the next request.
 */
#include "relay_box/sber_book_endpoints.h"

namespace zelmora::standin {

std::shared_ptr<SberBookRelay> installSberBookEndpoints(RelayBoxStandIn& box) {
  auto state = std::make_shared<SberBookRelay>();
  box.http().on("POST", QStringLiteral("/stopPaymentWithSberTerminal"), [state](const HttpRequest& r) {
    // With exceptions off, malformed JSON parses to a discarded value that is no object, so it
    // gets the 400 and is not recorded.
    const auto body = SberBookRelay::Json::parse(r.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("sessionId")) return HttpAnswer::json(R"({"error":"BAD_REQUEST"})", 400);
    state->stops.push_back(body);
    return jsonAnswer(state->stopAnswer);
  });
  box.http().on("POST", QStringLiteral("/sberCheckTotals"), [state](const HttpRequest& r) {
    const auto body = SberBookRelay::Json::parse(r.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("bankTerminal")) return HttpAnswer::json(R"({"error":"BAD_REQUEST"})", 400);
    state->totals.push_back(body);
    return jsonAnswer(state->totalsAnswer);
  });
  return state;
}

namespace {
// The returned pointer can be dropped: the route handlers hold the state too.
void installSberBooksRegistered(RelayBoxStandIn& box) { installSberBookEndpoints(box); }
const RelayBoxRegistration sberBooksRegistration("sber books", &installSberBooksRegistered);
}  // namespace

}  // namespace zelmora::standin
