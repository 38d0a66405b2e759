#pragma once
// The program's About data (file and product version, product name).

#include <QString>

namespace zelmora::host {

inline QString productVersion() { return QStringLiteral("17.7.2+581"); }
inline QString productName() { return QStringLiteral("Zelmora"); }

}  // namespace zelmora::host
