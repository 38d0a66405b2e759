#pragma once
// The relay box's Sber card payments as the stand-in runs them:
// POST /payWithSberTerminal starts (or, for a known session id, repeats the
// start of) a session; GET /sberPaymentStatus?sessionId=… answers the
// session's next scripted status. Every start body and every status ask is
// recorded. A session follows the script given for its id, else `script`.
//
//   auto relay = installSberPaymentEndpoints(box);
//   relay->script.startAnswer = Json{{"status", "queued"}};
//   relay->script.statuses = {Json{{"status", "processing"}}, Json{{"status", "success"}, {"rrn", "123"}}};

#include "relay_box/relay_box_stand_in.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zelmora::standin {

struct SberPaymentRelay {
  using Json = nlohmann::ordered_json;

  struct Script {
    // The answer to a start: the first one, and to every later start of the same session.
    Json startAnswer = Json{{"status", "queued"}, {"statusText", "Операция поставлена в очередь"}};
    Json repeatedStartAnswer = Json();  // null: the session's current state
    // Status answers in order; the last one repeats.
    std::vector<Json> statuses = {Json{{"status", "processing"}, {"statusText", "Ожидаем оплату клиента"}}};
    // Status answers "not_found" until this many starts came (a lost session).
    int notFoundUntilStarts = 1;
    int startHttpStatus = 200;   // 500: the relay box fails
    int statusHttpStatus = 200;
    bool silentStart = false;    // take the start and never answer
    bool silentStatus = false;
  };

  struct Session {
    int starts = 0;
    std::size_t nextStatus = 0;
    Json last;  // the state last told
  };

  Script script;
  std::map<std::string, Script> scripts;  // by session id
  std::map<std::string, Session> sessions;
  std::vector<Json> starts;                // every start body, in order
  std::vector<std::string> statusAsks;    // the session id of every status ask

  int startsOf(const std::string& sessionId) const;
  int statusAsksOf(const std::string& sessionId) const;
};

std::shared_ptr<SberPaymentRelay> installSberPaymentEndpoints(RelayBoxStandIn& box);

}  // namespace zelmora::standin
