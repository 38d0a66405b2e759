#pragma once
// The relay box's check store as the stand-in keeps it: the organization's
// checks (JSON records), the batch limit, the busy switch, the active check
// of each terminal and the current-check marks it received. Tests change it
// directly; scripted answers (HttpStandIn::queue) still come first, so a
// silent or slow relay box is one queued answer away.

#include "relay_box/relay_box_stand_in.h"

#include <map>
#include <optional>
#include <vector>

namespace zelmora::standin {

struct RelayBoxChecks {
  using Json = nlohmann::ordered_json;

  std::vector<Json> checks;  // in the order they were put
  int batchLimit = 50;
  bool manifestSupported = true;  // false: /localChecksManifest answers 405
  bool busy = false;              // answers "doNotSyncAtAll": true
  std::map<QString, Json> activeCheckByTerminal;
  std::vector<std::pair<QString, Json>> currentMarks;  // terminal id, technical name or null

  // Replaces the check of the same technical name, else appends it.
  void put(Json check);
  const Json* find(const QString& technicalName) const;
};

// The check store of a started stand-in (one per relay box).
RelayBoxChecks& relayBoxChecks(RelayBoxStandIn& box);

}  // namespace zelmora::standin
