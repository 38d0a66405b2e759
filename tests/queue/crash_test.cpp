#include "queue_fixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <set>

namespace zelmora::testing {
namespace {

// The worker runs in a child process; the cloud stand-in runs here, so the
// event loop must turn while we wait for the child.
bool waitForOutput(QProcess& p, QByteArray& out, const QByteArray& needle, int ms) {
  return waitUntil(
      [&] {
        out += p.readAllStandardOutput();
        return out.contains(needle);
      },
      std::chrono::milliseconds(ms));
}

class QueueCrashTest : public QueueFixture {};

// Kills the worker at random moments while it adds and delivers; every
// operation it saw acknowledged must reach the cloud, in creation order, and
// a repeat after a kill is recognisable by its technical name.
TEST_F(QueueCrashTest, AcknowledgedOperationsSurviveKillsAndArriveInOrder) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QRandomGenerator random(20261215);
  std::set<std::string> acked;
  int kills = 0;
  const QStringList base = {folder.path(), cloudApi.host(), standin::CloudStandIn::certificatePath()};
  for (int round = 0; round < 8; ++round) {
    QProcess worker;
    worker.start(QString::fromUtf8(QUEUE_CRASH_WORKER), base + QStringList{QStringLiteral("add")});
    ASSERT_TRUE(worker.waitForStarted(5000));
    QByteArray out;
    ASSERT_TRUE(waitForOutput(worker, out, "ack ", 20000)) << "round " << round << worker.readAllStandardError().toStdString();
    pumpEvents(std::chrono::milliseconds(random.bounded(50, 1200)));
    worker.kill();
    ASSERT_TRUE(waitUntil([&] { return worker.state() == QProcess::NotRunning; }, std::chrono::seconds(5)));
    if (worker.exitStatus() == QProcess::CrashExit) ++kills;
    out += worker.readAllStandardOutput();
    for (const QByteArray& line : out.split('\n')) {
      if (line.startsWith("ack ")) acked.insert(line.mid(4).toStdString());
    }
  }
  QProcess drainer;
  drainer.start(QString::fromUtf8(QUEUE_CRASH_WORKER), base + QStringList{QStringLiteral("drain")});
  ASSERT_TRUE(drainer.waitForStarted(5000));
  QByteArray out;
  ASSERT_TRUE(waitForOutput(drainer, out, "drained", 120000)) << drainer.readAllStandardError().toStdString();
  ASSERT_TRUE(waitUntil([&] { return drainer.state() == QProcess::NotRunning; }, std::chrono::seconds(10)));

  EXPECT_GT(kills, 0);
  ASSERT_FALSE(acked.empty());
  for (const std::string& name : acked) EXPECT_TRUE(cloudReceiver->names.count(name)) << name;
  // First arrivals follow the creation order.
  qint64 previous = 0;
  for (const Json& op : cloudReceiver->received) {
    const auto created = DateTime::tryParse(qs(op["localCreatedDateTime"].get<std::string>()));
    ASSERT_TRUE(created);
    EXPECT_LT(previous, created->microsecondsSinceEpoch());
    previous = created->microsecondsSinceEpoch();
  }
  std::printf("%zu acknowledged, %zu received, %d repeats recognised, %d kills\n", acked.size(),
              cloudReceiver->received.size(), cloudReceiver->duplicates, kills);
}

}  // namespace
}  // namespace zelmora::testing
