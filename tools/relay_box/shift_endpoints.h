#pragma once
// The relay box's cash shifts as the stand-in keeps them: what the OPEN_SHIFT,
// CLOSE_SHIFT and EXECUTE_TRANSACTION operations it received say, with what a
// test puts on top (a shift of another terminal, a closed one, a
// transaction). Scripted answers (HttpStandIn::queue) still come first, so an
// error or a silent relay box is one queued answer away.

#include "relay_box/relay_box_stand_in.h"

#include <QString>

#include <vector>

namespace zelmora::standin {

struct RelayBoxShifts {
  using Json = nlohmann::ordered_json;

  std::vector<Json> shifts;        // put by tests; one with closedDateTime is closed
  std::vector<Json> transactions;  // put by tests
  std::vector<QString> doNotSyncIds;
  bool doNotSyncAtAll = false;

  // Replaces the entry of the same technical name, else appends it.
  void putShift(Json shift);
  void putTransaction(Json transaction);
};

// The shifts of a started stand-in (one per relay box).
RelayBoxShifts& relayBoxShifts(RelayBoxStandIn& box);

}  // namespace zelmora::standin
