#pragma once
// Technical names of new records: a version-4 UUID, "_" and the epoch
// milliseconds of the injectable clock. A check puts its cloud prefix and "_"
// in front.

#include <QString>

namespace zelmora {

QString newTechnicalName();
QString newCheckTechnicalName(const QString& cloudPrefix);
QString uuidV4();

}  // namespace zelmora
