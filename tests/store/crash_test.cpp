#include "services/store/store.h"
#include "store_test_util.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <map>

namespace zelmora::store {
namespace {

using namespace zelmora::store::testing;

constexpr int kKeys = 97;  // as in the writer

// Kills the writer at random moments; every write it saw acknowledged must be
// there when the box is opened again (the key holds that write or a later one).
TEST(StoreCrash, AcknowledgedWritesSurviveAKill) {
  QTemporaryDir dir;
  QRandomGenerator random(20261215);
  std::map<int, qint64> acked;  // key -> newest acknowledged n
  qint64 next = 0;
  int rounds = 0, kills = 0;
  for (; rounds < 12; ++rounds) {
    QProcess writer;
    writer.setProcessChannelMode(QProcess::SeparateChannels);
    writer.start(STORE_CRASH_WRITER, {dir.path(), QString::number(next), QStringLiteral("100000")});
    ASSERT_TRUE(writer.waitForStarted(5000));
    // Kill only once it is writing (start-up time varies with the machine).
    QByteArray output;
    while (!output.contains("ack ") && writer.waitForReadyRead(10000)) output += writer.readAllStandardOutput();
    ASSERT_TRUE(output.contains("ack ")) << "round " << rounds;
    QThread::msleep(random.bounded(300));
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(5000));
    if (writer.exitStatus() == QProcess::CrashExit) ++kills;
    output += writer.readAllStandardOutput();
    const QList<QByteArray> lines = output.split('\n');
    qint64 last = next - 1;
    for (const QByteArray& line : lines) {
      if (!line.startsWith("ack ")) continue;
      const qint64 n = line.mid(4).toLongLong();
      acked[int(n % kKeys)] = std::max(acked[int(n % kKeys)], n);
      last = std::max(last, n);
    }
    next = last + 1000;  // later rounds never reuse numbers of unacknowledged writes

    Store store(dir.path());
    Box* box = open(store, "pendingOperationsBox");
    ASSERT_TRUE(box) << "round " << rounds;
    for (const auto& [key, n] : acked) {
      const Value v = box->get(QStringLiteral("op_%1").arg(key));
      ASSERT_TRUE(v.isMap()) << "round " << rounds << " key " << key;
      EXPECT_GE(v.find("n")->toInt(), n) << "round " << rounds << " key " << key;
      EXPECT_EQ(v.find("n")->toInt() % kKeys, key);
    }
    run(box->close());
  }
  EXPECT_GT(kills, 0);
  EXPECT_FALSE(acked.empty());
  std::printf("acknowledged up to %lld, %d kills\n", static_cast<long long>(next - 1000), kills);
}

}  // namespace
}  // namespace zelmora::store
