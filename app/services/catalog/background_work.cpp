#include "services/catalog/background_work.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QThreadPool>

namespace zelmora::catalog::detail {

namespace {
QThreadPool& pool() {
  static QThreadPool* p = [] {
    auto* created = new QThreadPool;  // lives for the process; threads end when idle
    created->setMaxThreadCount(2);
    created->setExpiryTimeout(30000);
    return created;
  }();
  return *p;
}
}  // namespace

void startInPool(std::function<void()> job) { pool().start(QRunnable::create(std::move(job))); }

QObject* resultContext() { return QCoreApplication::instance(); }

}  // namespace zelmora::catalog::detail
