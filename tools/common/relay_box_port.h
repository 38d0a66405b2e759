#pragma once
// The port the relay-box stand-in program listens on; the demo venue's
// relay-box row gives the same port, so the terminal finds the box.

#include <QtGlobal>

namespace zelmora::standin {

inline constexpr quint16 relayBoxPort = 5001;

}  // namespace zelmora::standin
