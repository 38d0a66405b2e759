#pragma once
// The active check of a terminal as a customer display mirrors it: tests set
// and clear it in the relay box's check store; a script does the same with
//   POST /standIn/activeCheckForTerminal {"terminalId": …, "activeCheck": {…} | null | "demo"}
// ("demo" puts the sample check below).

#include "relay_box/relay_box_stand_in.h"

#include <QString>

namespace zelmora::standin {

// The check that "/localCheckActiveForTerminal" answers for `terminalId`; null clears it.
void setActiveCheckForTerminal(RelayBoxStandIn& box, const QString& terminalId, RelayBoxStandIn::Json check);

// A check of the demo venue with `lines` lines (pictures on `mediaOrigin`),
// the demo catalog's 20 % staff discount on its first line and 50 paid in bonus points.
RelayBoxStandIn::Json demoDisplayCheck(const QString& mediaOrigin, int lines = 3);

}  // namespace zelmora::standin
