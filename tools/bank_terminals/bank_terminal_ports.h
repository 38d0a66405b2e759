#pragma once
// The ports the bank-terminal stand-in program listens on; the demo venue's
// bank-terminal and kiosk rows give the same ports.

#include <QtGlobal>

namespace zelmora::standin {

inline constexpr quint16 sberTerminalPort = 19110;
inline constexpr quint16 inPasTerminalPort = 19111;
inline constexpr quint16 pbfTerminalPort = 19112;
inline constexpr quint16 kioskPort = 19113;
// The program's control port: GET /standIn/operations lists what the terminals did.
inline constexpr quint16 bankControlPort = 19114;

}  // namespace zelmora::standin
