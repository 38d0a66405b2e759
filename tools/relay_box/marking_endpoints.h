#pragma once
// The relay box's local marking module: answers per code. A code listed in
// `answers` gets that entry of `codesResponse` as scripted; any other code
// the default answer (sold for "SOLD…", blocked for "BLOCK…", checked
// offline for "OFF…", else valid and in circulation).

#include "relay_box/relay_box_stand_in.h"

#include <map>
#include <vector>

namespace zelmora::standin {

struct RelayBoxMarking {
  using Json = nlohmann::ordered_json;
  std::map<QByteArray, Json> answers;  // the code's bytes → its answer
  std::vector<QByteArray> checked;     // the codes asked, in order
};

RelayBoxMarking& relayBoxMarking(RelayBoxStandIn& box);

}  // namespace zelmora::standin
