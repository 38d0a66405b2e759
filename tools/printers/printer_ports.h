#pragma once
// The ports the printer stand-in program listens on; the demo venue's printer
// rows give the same ports, so the terminal prints on the stand-ins.

#include <QtGlobal>

namespace zelmora::standin {

inline constexpr quint16 receiptPrinterPort = 19100;
inline constexpr quint16 labelPrinterPort = 19101;

}  // namespace zelmora::standin
