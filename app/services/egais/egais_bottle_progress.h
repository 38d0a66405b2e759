#pragma once
// What happened to the bottles of one waybill position, counted from its mark
// sets and quantities: the counts behind the bottle rows and the groups of
// bottles to draw (written off, accepted, waiting), each with the mark texts
// known for its bottles.

#include "records/egais_ttn_position.h"

#include <QString>

#include <vector>

namespace zelmora::egais {

enum class EgaisBottleState { accepted, rejected, waiting, writtenOff };

struct EgaisBottleGroup {
  EgaisBottleState state = EgaisBottleState::waiting;
  int count = 0;
  std::vector<QString> marks;  // of the first bottles of the group; fewer than `count` when unknown
};

class EgaisBottleProgress {
 public:
  EgaisBottleProgress(const EgaisTTNPosition& position, const QString& status);

  bool unpacked = false;
  bool countable = false;
  int total = 0;
  bool tracked = false;
  bool unmarked = false;
  int writtenOff = 0;
  int accepted = 0;
  int waiting = 0;
  std::vector<EgaisBottleGroup> groups;  // counts above 0, in the order written off, accepted, waiting
};

// Product kind codes of goods that carry no excise mark (beer and the like).
bool egaisUnmarkedKindCode(const QString& vCode);

}  // namespace zelmora::egais
