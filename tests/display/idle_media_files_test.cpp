// The display media files: each medium is fetched once and found afterwards,
// a legacy file is moved instead of fetched, and a download that stalls, is
// cut, is refused or is too large leaves no file under the medium's name.

#include "common/http_stand_in.h"
#include "services/display/idle_media_files.h"
#include "services/store/storage_cleanup.h"
#include "support/fake_clock_drive.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelmora::display {
namespace {

using store::StorageCleanup;
using zelmora::testing::pumpEvents;

class IdleMediaFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_NE(server.start(), 0);
    // Read before the override below, since TearDown restores exactly this value.
    saved = idleMediaSettings();
    IdleMediaSettings s;
    s.folder = dir.path() + QStringLiteral("/media");
    s.downloadTimeoutMs = 2000;
    // 65536 bytes: the 5000-byte picture and the 3000-byte video fit, while the 204800-byte answer
    // for /huge.jpg does not.
    s.maxDownloadBytes = 64 * 1024;
    setIdleMediaSettings(s);
    setClock(&clock);
  }
  void TearDown() override {
    // The fake clock is a member and dies with the fixture, so it must be uninstalled while it
    // still exists.
    setClock(nullptr);
    setIdleMediaSettings(saved);
  }

  QString url(const char* path) const { return server.baseUrl() + QLatin1String(path); }
  // Runs one fetch to its end while driving both the event loop and the fake clock. An empty
  // result stands for a failed fetch, and a fetch that never ends fails the test through the check
  // on done.
  std::optional<QString> fetch(IdleMediaType kind, const QString& link) {
    bool done = false;
    std::optional<QString> result;
    // The closure needs a name that lives as long as the coroutine: after each suspension the body
    // still reaches done, result, kind and link through it.
    auto task = [&]() -> QCoro::Task<void> {
      QCoro::Task<std::optional<QString>> fetching = IdleMediaFiles::fetch(files, kind, link);
      result = co_await std::move(fetching);
      done = true;
    };
    QCoro::Task<void> running = task();
    // The clock moves so the download's time-out can come due.
    for (int i = 0; i < 400 && !done; ++i) {
      pumpEvents(std::chrono::milliseconds(5));
      zelmora::testing::awaitCallsBeforeFakeStep();
      // Steps of 20 ms bring the 2000 ms time-out due after about 100 rounds; the 400 rounds allow
      // 8000 ms in all.
      clock.advanceMs(20);
    }
    EXPECT_TRUE(done);
    return result;
  }
  // Hidden files are listed too, so a leftover under a dot name would also be seen. A folder that
  // was never created gives an empty list.
  QStringList mediaFolderEntries() const {
    return QDir(dir.path() + QStringLiteral("/media")).entryList(QDir::Files | QDir::Hidden);
  }

  QTemporaryDir dir;
  FakeClock clock;
  standin::HttpStandIn server;
  // Created with the fixture, before SetUp changes the settings, so the tests rely on a fetch
  // using the settings in force when it runs.
  std::shared_ptr<IdleMediaFiles> files = IdleMediaFiles::create();
  IdleMediaSettings saved;
};

TEST_F(IdleMediaFilesTest, EachMediumIsDownloadedOnceUnderItsName) {
  const QByteArray bytes(5000, 'x');
  server.on("GET", QStringLiteral("/p.png"), standin::HttpAnswer::text(bytes));
  const QString link = url("/p.png");
  const auto first = fetch(IdleMediaType::image, link);
  ASSERT_TRUE(first);
  EXPECT_EQ(QFileInfo(*first).fileName(), StorageCleanup::mediaFileName(link, false));
  const auto second = fetch(IdleMediaType::image, link);
  EXPECT_EQ(second, first);
  EXPECT_EQ(server.requestsTo(QStringLiteral("/p.png")).size(), 1);
  QFile f(*first);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), bytes);
  // The exact list also proves that no second or temporary file stayed beside the finished one.
  EXPECT_EQ(mediaFolderEntries(), QStringList{QFileInfo(*first).fileName()});
}

TEST_F(IdleMediaFilesTest, TwoCallersOfOneMediumShareOneDownload) {
  standin::HttpAnswer slow = standin::HttpAnswer::text(QByteArray(3000, 'v'));
  // The delay keeps the first download open while the second caller joins it.
  slow.delayMs = 100;
  server.on("GET", QStringLiteral("/v.avi"), slow);
  const QString link = url("/v.avi");
  std::optional<QString> a;
  std::optional<QString> b;
  // Counts ends instead of looking at the results, because an empty result could mean either still
  // running or failed.
  int finished = 0;
  auto one = [&](std::optional<QString>& out) -> QCoro::Task<void> {
    QCoro::Task<std::optional<QString>> fetching = IdleMediaFiles::fetch(files, IdleMediaType::video, link);
    out = co_await std::move(fetching);
    ++finished;
  };
  QCoro::Task<void> first = one(a);
  QCoro::Task<void> second = one(b);
  zelmora::testing::waitUntil([&] { return finished == 2; });
  ASSERT_EQ(finished, 2);
  // Without this check two failed fetches would compare equal below.
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(server.requestsTo(QStringLiteral("/v.avi")).size(), 1);
}

TEST_F(IdleMediaFilesTest, LegacyFileIsMovedNotDownloaded) {
  const QString link = url("/legacy.jpg");
  ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/media")));
  const QString legacy = dir.path() + QStringLiteral("/media/") + StorageCleanup::mediaFileName(link, false, true);
  QFile f(legacy);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("old picture");
  // Closing writes the buffered bytes out and frees the file before the fetch moves it.
  f.close();
  const auto path = fetch(IdleMediaType::image, link);
  ASSERT_TRUE(path);
  EXPECT_EQ(QFileInfo(*path).fileName(), StorageCleanup::mediaFileName(link, false));
  EXPECT_FALSE(QFileInfo::exists(legacy));
  EXPECT_TRUE(server.requestsTo(QStringLiteral("/legacy.jpg")).isEmpty());
}

TEST_F(IdleMediaFilesTest, FailedDownloadsLeaveNoFile) {
  standin::HttpAnswer stalled;
  stalled.neverAnswer = true;
  server.on("GET", QStringLiteral("/stalled.jpg"), stalled);
  server.on("GET", QStringLiteral("/missing.jpg"), standin::HttpAnswer::text("no", 404));
  server.on("GET", QStringLiteral("/huge.jpg"), standin::HttpAnswer::text(QByteArray(200 * 1024, 'h')));
  standin::HttpAnswer dropped;
  dropped.dropConnection = true;
  server.on("GET", QStringLiteral("/dropped.jpg"), dropped);
  // All four share one files object, so each failure must also clear its partial name before the
  // next begins.
  for (const char* path : {"/stalled.jpg", "/missing.jpg", "/huge.jpg", "/dropped.jpg"}) {
    EXPECT_FALSE(fetch(IdleMediaType::image, url(path))) << path;
    EXPECT_TRUE(mediaFolderEntries().isEmpty()) << path << ": " << mediaFolderEntries().join(u',').toStdString();
    EXPECT_TRUE(files->partialNames().isEmpty()) << path;
  }
  // A refused medium is asked again on the next call (the page asks only when its record comes back).
  EXPECT_FALSE(fetch(IdleMediaType::image, url("/missing.jpg")));
  // One request came from the loop above and one from the repeated call: a failure is not
  // remembered.
  EXPECT_EQ(server.requestsTo(QStringLiteral("/missing.jpg")).size(), 2);
}

TEST_F(IdleMediaFilesTest, DownloadCutInTheMiddleLeavesNoFile) {
  // A server that promises 200 KB, sends 40 KB and hangs up.
  QTcpServer cutter;
  ASSERT_TRUE(cutter.listen(QHostAddress::LocalHost, 0));
  QObject::connect(&cutter, &QTcpServer::newConnection, &cutter, [&cutter] {
    QTcpSocket* socket = cutter.nextPendingConnection();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
      socket->readAll();
      // The announced 60000 bytes stay under the 65536 limit, so the size check cannot be what
      // refuses this file; the missing 20000 bytes are.
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 60000\r\n\r\n");
      socket->write(QByteArray(40000, 'c'));
      socket->flush();
      // Qt sends what is still waiting to be written before it closes the socket, so the client
      // gets a partial body and then the end of the connection.
      socket->disconnectFromHost();
    });
  });
  const QString link = QStringLiteral("http://127.0.0.1:%1/cut.jpg").arg(cutter.serverPort());
  EXPECT_FALSE(fetch(IdleMediaType::image, link));
  EXPECT_TRUE(mediaFolderEntries().isEmpty()) << mediaFolderEntries().join(u',').toStdString();
}

}  // namespace
}  // namespace zelmora::display
