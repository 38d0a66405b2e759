#include "queue_fixture.h"
#include "support/kill_worker_runs.h"

#include <QTemporaryDir>

namespace zelmora::testing {
namespace {

class OrderCheckCrashTest : public QueueFixture {};

// A request that asks for an order's check is stored before it goes out: a
// kill right after the POST leaves it, and the next run, with a tag and a
// request id of its own, sends the first body again byte for byte.
TEST_F(OrderCheckCrashTest, ARequestKilledAfterItsPostIsResentByteForByte) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = QStringLiteral("/order");
  const QStringList arguments = {folder.path(), cloudApi.host(), standin::CloudStandIn::certificatePath(),
                                 QStringLiteral("order-check")};
  standin::HttpAnswer silence;
  silence.neverAnswer = true;
  cloudApi.http().queue("POST", path, silence);
  WorkerKill kill;
  kill.now = [&](const QStringList&) { return cloudApi.http().requestsTo(path).size() == 1; };
  const WorkerRun first = runKillableWorker(QString::fromUtf8(QUEUE_CRASH_WORKER), arguments, kill, 30000);
  ASSERT_TRUE(first.killed) << first.lines.join(u'\n').toStdString();
  ASSERT_EQ(cloudApi.http().requestsTo(path).size(), 1);
  const QByteArray firstBody = cloudApi.http().requestsTo(path).front().body;
  EXPECT_TRUE(parseJson(firstBody.toStdString())["createCheck"] == true);

  cloudApi.http().queue("POST", path,
                        standin::HttpAnswer::json(R"({"statusCode":200,"terminalLocalCheckCreated":true})"));
  const WorkerRun second = runKillableWorker(QString::fromUtf8(QUEUE_CRASH_WORKER), arguments, WorkerKill{}, 30000);
  ASSERT_FALSE(second.killed);
  EXPECT_EQ(second.exitCode, 0);
  const auto requests = cloudApi.http().requestsTo(path);
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests.back().body, firstBody);
  EXPECT_TRUE(second.lines.contains(QStringLiteral("pending false"))) << second.lines.join(u'\n').toStdString();
}

}  // namespace
}  // namespace zelmora::testing
