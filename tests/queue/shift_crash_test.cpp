/*
 * Runs a separate worker process for 30 rounds over one folder and one cloud host, kills it after
 * a random delay, then starts the same program in a mode that prints what was left behind. The
 * folder outlives the rounds, so each check sees the result of all kills so far. The printed lines
 * are sorted into open shifts and queued operations by type, and the two sides are compared by
 * shift name.
 */
#include "queue_fixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <map>
#include <set>

namespace zelmora::testing {
namespace {

class ShiftCrashTest : public QueueFixture {};

// Kills a worker that opens and closes shifts at random moments. After every
// restart the store and the queue agree: each open shift has its OPEN_SHIFT,
// and no queued CLOSE_SHIFT leaves its shift open.
TEST_F(ShiftCrashTest, OpenAndCloseSurviveKills) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // A fixed seed repeats the same delays on every run, though where a kill lands still depends on
  // process timing.
  QRandomGenerator random(20261216);
  const QStringList base = {folder.path(), cloudApi.host(), standin::CloudStandIn::certificatePath()};
  const QString worker = QString::fromUtf8(QUEUE_CRASH_WORKER);
  int kills = 0;
  int opened = 0;
  int closed = 0;
  for (int round = 0; round < 30; ++round) {
    QProcess running;
    running.start(worker, base + QStringList{QStringLiteral("shifts")});
    ASSERT_TRUE(running.waitForStarted(5000));
    QByteArray out;
    // The kill waits for the first reported shift change; otherwise a slow start could leave a
    // round that interrupts nothing but startup.
    ASSERT_TRUE(waitUntil(
        [&] {
          out += running.readAllStandardOutput();
          return out.contains("opened ") || out.contains("closed ");
        },
        std::chrono::seconds(20)))
        << "round " << round << running.readAllStandardError().toStdString();
    pumpEvents(std::chrono::milliseconds(random.bounded(5, 250)));
    running.kill();
    ASSERT_TRUE(waitUntil([&] { return running.state() == QProcess::NotRunning; }, std::chrono::seconds(5)));
    if (running.exitStatus() == QProcess::CrashExit) ++kills;
    // Text written just before the kill may still be in the pipe, and without this read those
    // openings and closings would go uncounted.
    out += running.readAllStandardOutput();
    opened += int(out.count("opened "));
    closed += int(out.count("closed "));

    QProcess check;
    check.start(worker, base + QStringList{QStringLiteral("shift-state")});
    ASSERT_TRUE(check.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return check.state() == QProcess::NotRunning; }, std::chrono::seconds(20)));
    ASSERT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
    std::set<std::string> open;
    std::map<std::string, std::set<std::string>> queued;  // type → shift names
    for (const QByteArray& line : check.readAllStandardOutput().split('\n')) {
      const QList<QByteArray> parts = line.split(' ');
      if (parts.size() == 2 && parts[0] == "open") open.insert(parts[1].toStdString());
      if (parts.size() == 3 && parts[0] == "op") queued[parts[1].toStdString()].insert(parts[2].toStdString());
    }
    for (const std::string& name : open)
      EXPECT_TRUE(queued["OPEN_SHIFT"].count(name)) << "round " << round << ": open shift without OPEN_SHIFT " << name;
    for (const std::string& name : queued["CLOSE_SHIFT"])
      EXPECT_FALSE(open.count(name)) << "round " << round << ": CLOSE_SHIFT queued, shift still open " << name;
  }
  // With no kill, opening or closing seen, the rounds above would pass without having tested
  // anything.
  EXPECT_GT(kills, 0);
  EXPECT_GT(opened, 0);
  EXPECT_GT(closed, 0);
  std::printf("%d openings, %d closings, %d kills\n", opened, closed, kills);
}

}  // namespace
}  // namespace zelmora::testing
