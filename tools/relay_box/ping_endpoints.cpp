// The relay box's discovery answer: GET /ping gives {"result": "pong"}.

#include "relay_box/relay_box_stand_in.h"

namespace zelmora::standin {

namespace {

void installPingEndpoints(RelayBoxStandIn& box) {
  box.http().on("GET", QStringLiteral("/ping"), HttpAnswer::json(R"({"result":"pong"})"));
}

const RelayBoxRegistration pingRegistration("ping", &installPingEndpoints);

}  // namespace

}  // namespace zelmora::standin
