#pragma once
// The one number-to-text form of the app (stored values, JSON bodies, texts):
// shortest digits that read back to the same double, fixed notation unless the
// decimal exponent is below -6 or 21 and above, and ".0" on whole reals.

#include <QString>

#include <string>

namespace zelmora {

QString numberText(double value);
// The same text appended to `out` (the JSON writer's path: no QString in between).
void appendNumberText(std::string& out, double value);
QString numberText(qint64 value);
// The number as a person types it into a field: the same digits without the
// ".0" of a whole value ("500", "2.5").
QString typedNumberText(double value);
inline QString numberText(int value) { return numberText(qint64(value)); }

}  // namespace zelmora
