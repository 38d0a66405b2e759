#pragma once
// A phone number as printed and shown after a "+": guests' orders carry it
// with its "+" already, the terminal's own records without one.

#include <QString>

namespace zelmora {

// `phone` with one leading "+": as it is when it starts with one.
QString phoneWithPlus(const QString& phone);

}  // namespace zelmora
