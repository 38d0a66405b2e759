/*
 * The check form wraps newTechnicalName, whose random UUID keeps names made in the same
 * millisecond apart.
 */
#include "utils/technical_name.h"

#include "utils/clock.h"

#include <QUuid>

namespace zelmora {

QString uuidV4() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString newTechnicalName() { return uuidV4() + u'_' + QString::number(appClock().nowMs()); }

QString newCheckTechnicalName(const QString& cloudPrefix) { return cloudPrefix + u'_' + newTechnicalName(); }

}  // namespace zelmora
