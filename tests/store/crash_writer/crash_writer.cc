// Writes to a box until it is killed, printing "ack <n>" for every write
// whose wait ended (the write is on disk). The crash test kills it at random
// moments and checks that every acknowledged write survived.
//
//   store_crash_writer <folder> <first n> <count>

#include "services/store/store.h"
#include "support/worker_process_main.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <vector>

using namespace zelmora::store;

namespace {

constexpr int kKeys = 97;

Value payload(qint64 n) {
  // Every 25th value is large, so that kills land inside long writes too.
  const int size = n % 25 == 0 ? 200000 : 200;
  return Value::map({{Value("n"), Value(n)}, {Value("body"), Value(QString(size, QChar(u'a' + int(n % 26))))}});
}

QCoro::Task<int> run(QString folder, qint64 first, qint64 count) {
  Store store(folder);
  QCoro::Task<Box*> opening = store.openBox("pendingOperationsBox");
  Box* box = co_await opening;
  qint64 n = first;
  while (n < first + count) {
    // A few writes in flight at once share one file write.
    std::vector<std::pair<qint64, Write>> writes;
    for (int i = 0; i < 4 && n < first + count; ++i, ++n) {
      writes.emplace_back(n, box->put(QStringLiteral("op_%1").arg(n % kKeys), payload(n)));
    }
    for (auto& [number, write] : writes) {
      co_await write;
      std::printf("ack %lld\n", static_cast<long long>(number));
      std::fflush(stdout);
    }
  }
  QCoro::Task<void> closing = box->close();
  co_await closing;
  co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zelmora::testing::runWorkerMain<QCoreApplication>(argc, argv, 3, [](const QStringList& args) {
    return run(args[0], args[1].toLongLong(), args[2].toLongLong());
  });
}
