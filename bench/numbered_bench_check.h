#pragma once
// A check of org1 on cloud "demo" by its number: the number is its human
// name and, as 24 hex digits, its id; the benchmark gives its technical name.

#include "records/check.h"

#include <QChar>
#include <QString>

#include <memory>

namespace zelmora::bench {

inline std::shared_ptr<sales::Check> numberedBenchCheck(int number, const QString& technicalName,
                                                        const QString& openedById) {
  auto c = std::make_shared<sales::Check>();
  c->checkHumanName = QString::number(number);
  c->checkTechnicalName = technicalName;
  c->id = QStringLiteral("%1").arg(number, 24, 16, QChar(u'0'));
  c->cloudPrefix = QStringLiteral("demo");
  c->organizationId = QStringLiteral("org1");
  c->openedById = openedById;
  return c;
}

}  // namespace zelmora::bench
