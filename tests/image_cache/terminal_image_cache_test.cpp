#include "services/image_cache/terminal_image_cache.h"
#include "support/fake_clock_drive.h"
#include "support/run_task.h"
#include "tools/common/http_stand_in.h"
#include "utils/clock.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelmora::images {
namespace {

constexpr qint64 MiB = 1024 * 1024;

// Ages count back in milliseconds from the fake clock's now. The default modification age of one
// hour keeps the file's own date from sparing it, so only the touch time matters unless a case
// sets both.
struct Seed {
  QString key;
  qint64 size;
  std::optional<qint64> touchedAgoMs;  // absent: no touch time
  qint64 modifiedAgoMs = 3600000;
};

class TerminalImageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { setClock(&clock); }
  // The cache has timers on the fake clock, so it is destroyed while that clock is still
  // installed.
  void TearDown() override {
    cache.reset();
    setClock(nullptr);
  }

  // Writes sparse files and an index, then opens the cache on them.
  void seed(const std::vector<Seed>& seeds) {
    Json entries = Json::array();
    for (const auto& s : seeds) {
      const QString rel = s.key + ".jpg";
      QFile f(dir.path() + "/" + rel);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      ASSERT_TRUE(f.resize(s.size));
      // Set after the resize, which would itself stamp the file with the current time.
      ASSERT_TRUE(f.setFileTime(QDateTime::fromMSecsSinceEpoch(clock.nowMs() - s.modifiedAgoMs),
                                QFileDevice::FileModificationTime));
      Json e = Json::object();
      e["key"] = u8(s.key);
      e["relativePath"] = u8(rel);
      // A missing touch time is written as null, not left out.
      e["touched"] = s.touchedAgoMs ? Json(clock.nowMs() - *s.touchedAgoMs) : Json();
      entries.push_back(e);
    }
    Json root = Json::object();
    root["entries"] = entries;
    QFile index(dir.path() + "/index.json");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(jsonBytes(root));
    // Closing flushes the index before the cache is opened on the directory.
    index.close();
    cache = std::make_unique<TerminalImageCache>(dir.path());
  }

  // Looks at the disk, not at the index, so it shows what a pass really deleted.
  bool cached(const QString& key) const { return QFileInfo::exists(dir.path() + "/" + key + ".jpg"); }
  void trim() { ASSERT_TRUE(zelmora::testing::runVoidTask(cache->trim())); }

  // Starts at the real time, given in microseconds, so that ages agree with the dates the file
  // system puts on files the cache writes itself.
  FakeClock clock{QDateTime::currentMSecsSinceEpoch() * 1000};
  QTemporaryDir dir;
  std::unique_ptr<TerminalImageCache> cache;
};

TEST_F(TerminalImageCacheTest, TrimsOldestFirstDownToTheCap) {
  std::vector<Seed> seeds;
  // old00 is the oldest and old19 the youngest of this group. Four removals would leave 260 MiB,
  // still above the cap, so the fifth is needed.
  for (int i = 0; i < 20; ++i) seeds.push_back({QString("old%1").arg(i, 2, 10, QChar('0')), 10 * MiB, 3600000 - i * 1000});
  for (int i = 0; i < 10; ++i) seeds.push_back({QString("new%1").arg(i), 10 * MiB, 1000 + i * 1000});
  seed(seeds);
  trim();
  // 300 MiB - 5 * 10 MiB = 250 MiB <= 256 MiB
  for (int i = 0; i < 20; ++i) EXPECT_EQ(cached(QString("old%1").arg(i, 2, 10, QChar('0'))), i >= 5) << i;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(cached(QString("new%1").arg(i)));
  EXPECT_FALSE(cache->isTrimming());
}

TEST_F(TerminalImageCacheTest, Edges) {
  // shownNow holds the keys looked up just before the pass; stays runs parallel to seeds.
  struct Case {
    const char* name;
    std::vector<Seed> seeds;
    std::vector<QString> shownNow;
    std::vector<bool> stays;
  };
  // In the third case the total is 300 MiB: b goes although a has the older touch time, and the
  // remaining 200 MiB end the pass. In the last two, the spared file leaves the other one to be
  // removed.
  const Case cases[] = {
      {"exactly the cap removes nothing", {{"a", 128 * MiB, 600000}, {"b", 128 * MiB, 500000}}, {}, {true, true}},
      {"a picture shown in the last minute stays above the cap",
       {{"a", 200 * MiB, 600000}, {"b", 200 * MiB, 500000}}, {"a", "b"}, {true, true}},
      {"no touch time goes first",
       {{"a", 100 * MiB, 600000}, {"b", 100 * MiB, std::nullopt}, {"c", 100 * MiB, 500000}}, {}, {true, false, true}},
      {"a file modified within the minute is spared",
       {{"a", 200 * MiB, 600000, 1000}, {"b", 200 * MiB, 500000}}, {}, {true, false}},
      {"an entry touched within the minute is spared",
       {{"a", 200 * MiB, 600000}, {"b", 200 * MiB, 30000}}, {}, {false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Leftover files of the previous case would count towards the next total. The cache was
    // already reset at the end of that case, so nothing has the directory in use.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    seed(c.seeds);
    for (const QString& key : c.shownNow) EXPECT_TRUE(cache->getFileFromCache(key));
    trim();
    for (size_t i = 0; i < c.seeds.size(); ++i) EXPECT_EQ(cached(c.seeds[i].key), c.stays[i]) << i;
    cache.reset();
  }
}

TEST_F(TerminalImageCacheTest, APassWhileOneRunsDoesNothingAndShownImagesAreSpared) {
  seed({{"a", 200 * MiB, 600000}, {"b", 200 * MiB, 500000}});
  auto first = cache->trim();  // waits on the disk now
  EXPECT_TRUE(cache->isTrimming());
  auto second = cache->trim();
  EXPECT_TRUE(second.isReady());
  // The oldest entry would be the first to go, but a lookup after the pass began still protects
  // it, so the pass takes b to get from 400 to 200 MiB.
  EXPECT_TRUE(cache->getFileFromCache("a"));  // shown while the pass runs
  ASSERT_TRUE(zelmora::testing::runVoidTask(std::move(first)));
  EXPECT_TRUE(cached("a"));
  EXPECT_FALSE(cached("b"));
}

TEST_F(TerminalImageCacheTest, RecentUseIsPrunedToTheLastMinute) {
  seed({});
  // Nothing is seeded, so the lookups find no file, yet they are recorded as use all the same.
  cache->getFileFromCache("x");
  zelmora::testing::awaitCallsBeforeFakeStep();
  // 61 seconds put x just outside the minute; y is looked up after the step and stays.
  clock.advanceMs(61000);
  cache->getFileFromCache("y");
  trim();
  EXPECT_EQ(cache->recentUse().size(), 1u);
  EXPECT_EQ(cache->recentUse().count("y"), 1u);
}

TEST_F(TerminalImageCacheTest, CleanupRunsNowAndEveryMinute) {
  seed({{"a", 300 * MiB, 600000}});
  // The first pass starts at once, without any step of the clock, and removes the single file that
  // is larger than the cap.
  cache->startCleanup();
  zelmora::testing::waitUntil([&] { return !cache->isTrimming(); }, std::chrono::seconds(5));
  EXPECT_FALSE(cached("a"));
  auto file = cache->putFile("late", QByteArray(10, 'x'), ".png");
  cache->startCleanup();  // a second call adds no second timer
  EXPECT_EQ(clock.pendingTimers(), 2);  // the cleanup timer and the index save
  zelmora::testing::awaitCallsBeforeFakeStep();
  // The next pass falls due after one minute. The ten bytes of the new file are far below the cap,
  // so it stays.
  clock.advanceMs(60000);
  zelmora::testing::waitUntil([&] { return !cache->isTrimming(); }, std::chrono::seconds(5));
  EXPECT_TRUE(QFileInfo::exists(file.path));
}

TEST_F(TerminalImageCacheTest, DownloadsOnceThenServesFromTheCache) {
  standin::HttpStandIn server;
  ASSERT_NE(server.start(), 0);
  server.on("GET", "/img/p.png", standin::HttpAnswer{200, {{"Content-Type", "image/png"}}, "PNGDATA"});
  seed({});
  const QString url = server.baseUrl() + "/img/p.png";
  // The outer optional tells whether the task finished, the inner one whether there is a file.
  auto first = zelmora::testing::runTask(cache->getSingleFile(url));
  ASSERT_TRUE(first && *first);
  EXPECT_TRUE((*first)->path.endsWith(".png"));
  QFile f((*first)->path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "PNGDATA");
  auto second = zelmora::testing::runTask(cache->getSingleFile(url));
  ASSERT_TRUE(second && *second);
  EXPECT_EQ(server.requestsTo("/img/p.png").size(), 1);
  EXPECT_EQ(cache->recentUse().count(url), 1u);
  // A failed download finishes normally with an empty inner result.
  auto missing = zelmora::testing::runTask(cache->getSingleFile(server.baseUrl() + "/none.png"));
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
}

}  // namespace
}  // namespace zelmora::images
