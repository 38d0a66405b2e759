// The customer display signed in to the demo cloud against the stand-ins: the
// welcome screen until the first sync, the mirrored check of the cashier
// terminal, the idle playlist with its pictures and video, the fallback of a
// medium that never comes, and a one-record playlist that settles.

#include "ui/demo_venue_relay_box_test.h"

#include "cloud/display_endpoints.h"
#include "records/translation.h"
#include "relay_box/check_endpoints.h"
#include "relay_box/display_check_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "screens/check_editor/current_check_item_widget.h"
#include "screens/display/display_page.h"
#include "screens/display/display_product_item.h"
#include "services/display/idle_media_files.h"
#include "services/image_cache/terminal_image_cache.h"
#include "services/store/storage_cleanup.h"
#include "state/app_state_areas.h"
#include "support/screenshot.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QPointer>

#include <random>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;
using display::DisplayPage;
using ::zelmora::display::IdleMediaType;
using Json = nlohmann::ordered_json;

class DisplayTerminalTest : public DemoVenueAppTest {
 protected:
  void SetUp() override {
    DemoVenueAppTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(startDemoRelayBox(relay));
    savedMedia = ::zelmora::display::idleMediaSettings();
    ::zelmora::display::IdleMediaSettings media;
    media.folder = mediaFolder();
    media.downloadTimeoutMs = 5000;
    ::zelmora::display::setIdleMediaSettings(media);
    images = std::make_unique<images::TerminalImageCache>(dir.path() + QStringLiteral("/images"));
    images::TerminalImageCache::install(images.get());
  }
  void TearDown() override {
    DemoVenueAppTest::TearDown();
    images::TerminalImageCache::install(nullptr);
    images.reset();
    ::zelmora::display::setIdleMediaSettings(savedMedia);
    demo::setDevicePort("TRELLION", 0);
  }

  QString mediaFolder() const { return dir.path() + QStringLiteral("/media"); }

  // The session the display terminal's sign-in leaves.
  void startDisplay(QSize size = {1280, 800}) {
    put("terminalToken", demo::displayTerminalToken);
    put("cloudPrefix", demo::cloudPrefix);
    put("terminalId", demo::displayTerminalId);
    put("terminalOrganization", demo::organizationId);
    put("terminalDisplayMode", true);
    put("displayModeTerminalId", demo::terminalId);
    startApp(size);
    ASSERT_TRUE(waitFor([&] { return page<DisplayPage>() != nullptr; }));
  }
  DisplayPage* display() { return page<DisplayPage>(); }

  void setActiveCheck(Json check) {
    standin::setActiveCheckForTerminal(relay, QString::fromLatin1(demo::terminalId), std::move(check));
  }
  // Display-media requests of the playlist (the tiles' pictures carry a line number).
  int playlistRequests(const char* file) {
    int n = 0;
    for (const auto& r : mobile.http().requestsTo(QStringLiteral("/displayMedia/") + QLatin1String(file)))
      if (!r.query.hasQueryItem(QStringLiteral("line"))) ++n;
    return n;
  }
  void serveTranslations(Json rows) {
    for (Json& row : rows) {
      row["cloudPrefix"] = demo::cloudPrefix;
      row["name"] = row["_id"];
    }
    mobile.route("GET", QStringLiteral("/translation"), [rows](const standin::HttpRequest&) {
      return standin::jsonAnswer(Json{{"statusCode", 200}, {"translations", rows}});
    });
  }
  // The same wait bounded by real time: the venue's lists come once the first pass's store writes and
  // reads are done, which a loaded machine finishes late in real time while the steps run out.
  template <typename F>
  bool waitAnsweredUpTo(F condition, std::chrono::milliseconds real = std::chrono::seconds(60)) {
    const QDeadlineTimer deadline(real);
    while (!tickStepsAnswered(condition, 10)) {
      if (deadline.hasExpired()) return false;
      zelmora::testing::pumpEvents(std::chrono::milliseconds(20));
    }
    return true;
  }
  // Moves the clock while the loop answers the network (the sync tick's relay-box call).
  void tickFor(qint64 ms) { tickStepsAnswered([] { return false; }, int((ms + 99) / 100)); }
  // A picture of the window once the idle screen's cross-fade is over.
  void shot(const char* name) {
    if (auto* p = display()) waitFor([&] { return !p->idleCrossFading(); }, std::chrono::seconds(3));
    zelmora::testing::saveScreenshot(window.get(), QString::fromLatin1(name));
  }

  standin::RelayBoxStandIn relay;
  std::unique_ptr<images::TerminalImageCache> images;
  ::zelmora::display::IdleMediaSettings savedMedia;
};

TEST_F(DisplayTerminalTest, WelcomeUntilTheFirstActiveCheckSync) {
  // The page alone on the state object, before any sync tick.
  put("terminalToken", demo::displayTerminalToken);
  put("cloudPrefix", demo::cloudPrefix);
  put("terminalOrganization", demo::organizationId);
  put("terminalDisplayMode", true);
  put("displayModeTerminalId", demo::terminalId);
  put("interfaceLanguage", "ru");
  state->loadInterfaceLanguageFromStorage();
  window = std::make_unique<QWidget>();
  window->resize(1280, 800);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* p = new DisplayPage(*state);
  layout->addWidget(p);
  window->show();
  zelmora::testing::pumpEvents();
  EXPECT_EQ(p->shown(), DisplayPage::Shown::noOrganization);
  EXPECT_EQ(p->welcomeText(), QStringLiteral("Добро пожаловать!"));
  ASSERT_TRUE(zelmora::testing::runVoidTask(state->initializeApiEndpoints()));
  ASSERT_TRUE(zelmora::testing::runVoidTask(state->loadOrganizations(state->getCloudInformation())));
  state->notify();
  ASSERT_TRUE(waitFor([&] { return p->shown() == DisplayPage::Shown::welcome; }, std::chrono::seconds(5)));
  const auto org = state->getOrganizationById(QString::fromLatin1(demo::organizationId));
  ASSERT_NE(org, nullptr);
  EXPECT_EQ(p->welcomeText(), u"Добро пожаловать в " + org->spotName + u"!");
  shot("display_welcome");
  // The first sync, even one without an answer, ends the welcome.
  ASSERT_TRUE(zelmora::testing::runVoidTask(state->_syncActiveCheck()));
  state->notify();
  ASSERT_TRUE(waitFor([&] { return p->shown() == DisplayPage::Shown::idle; }, std::chrono::seconds(5)));
}

TEST_F(DisplayTerminalTest, IdleBeforeThePlaylistIsReadKeepsTheStoredMedia) {
  const std::string origin = mobile.origin().toStdString();
  const std::string stored = origin + "/displayMedia/coffee.jpg";
  serveTranslations(Json::array({Json{{"_id", "only"}, {"typePhoto", true}, {"imageLink", stored}}}));
  ASSERT_TRUE(QDir().mkpath(mediaFolder()));
  const QString storedName = store::StorageCleanup::mediaFileName(QString::fromStdString(stored), false);
  const QString foreign = QStringLiteral("idle_media_image_0000.jpg");
  for (const QString& name : {storedName, foreign}) {
    QFile f(mediaFolder() + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  // The page alone on the state object: idle once the first sync began, the translations not read yet
  // (a full pass notices each catalog step before it reaches them).
  put("terminalToken", demo::displayTerminalToken);
  put("cloudPrefix", demo::cloudPrefix);
  put("terminalOrganization", demo::organizationId);
  put("terminalDisplayMode", true);
  put("displayModeTerminalId", demo::terminalId);
  window = std::make_unique<QWidget>();
  window->resize(1280, 800);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  QPointer<DisplayPage> p = new DisplayPage(*state);
  layout->addWidget(p);
  window->show();
  ASSERT_TRUE(zelmora::testing::runVoidTask(state->initializeApiEndpoints()));
  ASSERT_TRUE(zelmora::testing::runVoidTask(state->loadOrganizations(state->getCloudInformation())));
  ASSERT_TRUE(zelmora::testing::runVoidTask(state->_syncActiveCheck()));
  state->notify(area::catalog);
  ASSERT_TRUE(waitFor([&] { return p && p->shown() == DisplayPage::Shown::idle; }, std::chrono::seconds(5)));
  state->notify();
  tickFor(1000);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->cleanupsStarted(), 0);
  EXPECT_EQ(p->idleSyncsRun(), 0);
  EXPECT_TRUE(QFileInfo::exists(mediaFolder() + u'/' + storedName)) << "an unread list names no media";
  EXPECT_TRUE(QFileInfo::exists(mediaFolder() + u'/' + foreign));
  // Once read, the playlist plays the stored file and only the foreign one goes.
  ASSERT_TRUE(zelmora::testing::runVoidTask(state->loadTranslations(CloudInformation::fromJson(demo::cloudInformation()))));
  state->notify(area::references);
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return p && !QFileInfo::exists(mediaFolder() + u'/' + foreign); }, 50));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(QFileInfo::exists(mediaFolder() + u'/' + storedName));
  EXPECT_EQ(p->cleanupsStarted(), 1);
}

TEST_F(DisplayTerminalTest, MirrorsTheCashiersCheckThenPlaysThePlaylist) {
  standin::display::serveDemoMediaFromHere(mobile);
  startDisplay();
  DisplayPage* p = display();
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p->shown(), DisplayPage::Shown::check);

  // A check without lines is no check to show.
  ASSERT_TRUE(waitAnsweredUpTo([&] { return p->shown() == DisplayPage::Shown::idle; }))
      << "shows " << int(p->shown()) << ", venues known: " << state->organizations().size();
  Json empty = standin::demoDisplayCheck(mobile.origin(), 0);
  setActiveCheck(empty);
  const int rebuilds = p->rebuildCount();
  // Bounded by real time: while the first pass's store work runs the ticks that would read the check
  // are skipped, and a loaded machine ends that work late in real time while the steps run out.
  ASSERT_TRUE(waitAnsweredUpTo([&] { return p->rebuildCount() > rebuilds + 1; }))
      << "rebuilds " << p->rebuildCount() - rebuilds << ", a pass running " << state->fullSyncRunning();
  EXPECT_EQ(p->shown(), DisplayPage::Shown::idle);

  // The cashier has a check open: tiles, rows and the footer.
  setActiveCheck(standin::demoDisplayCheck(mobile.origin(), 3));
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return p->shown() == DisplayPage::Shown::check; }));
  ASSERT_EQ(p->tiles().size(), 3u);
  ASSERT_EQ(p->rows().size(), 3u);
  EXPECT_EQ(p->tileColumns(), 3);
  EXPECT_EQ(p->tiles()[0]->labelText(), QStringLiteral("<b>3 x </b>Капучино"));
  EXPECT_EQ(p->tiles()[1]->labelText(), QStringLiteral("Сырники со сметаной"));
  EXPECT_TRUE(p->rows()[0]->inputs().displayMode);
  EXPECT_TRUE(p->rows()[0]->inputs().firstLine);
  EXPECT_FALSE(p->rows()[1]->inputs().firstLine);
  EXPECT_TRUE(p->totalText().startsWith(QStringLiteral("Итого:  "))) << p->totalText().toStdString();
  EXPECT_TRUE(p->totalText().endsWith(QStringLiteral(" ₽"))) << p->totalText().toStdString();
  EXPECT_EQ(p->discountText(), QStringLiteral("Скидка: -132.00 ₽"));
  EXPECT_EQ(p->bonusText(), QStringLiteral("Баллами: 50.00 ₽"));
  // Kept tiles are neither made again nor faded again on the next notices.
  const int built = p->tilesBuilt();
  const int rowsBuilt = p->rowsBuilt();
  advance(3000);
  EXPECT_EQ(p->tilesBuilt(), built);
  EXPECT_EQ(p->rowsBuilt(), rowsBuilt);
  for (auto* tile : p->tiles()) EXPECT_EQ(tile->fadeStarts(), 1);
  // Notices of areas the display does not show run nothing of it; one of every area sets no font,
  // sheet or text of the frame again and keeps every row.
  {
    struct StyleChanges final : QObject {
      int count = 0;
      bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) ++count;
        return QObject::eventFilter(watched, event);
      }
    } changes;
    auto* total = p->findChild<QLabel*>(QStringLiteral("displayTotal"));
    auto* heading = p->findChild<QLabel*>(QStringLiteral("displayHeading"));
    ASSERT_TRUE(total && heading);
    total->installEventFilter(&changes);
    heading->installEventFilter(&changes);
    zelmora::testing::pumpEvents();
    const std::vector<CurrentCheckItemWidget*> rows = p->rows();
    // The rebuilds one notice ran, read on a turn that no notice of the app's own passes came in;
    // a rebuild such a notice left queued runs before.
    auto rebuildsOf = [&](NoticeAreas areas) {
      for (int turn = 0; turn < 50; ++turn) {
        QCoreApplication::sendPostedEvents(p, QEvent::MetaCall);
        const int before = p->rebuildCount();
        int others = 0;
        {
          state->notify(areas);
          const Subscription heard = listen(*state, [&others] { ++others; });
          zelmora::testing::pumpEvents();
        }
        if (others == 0) return p->rebuildCount() - before;
      }
      return -1;
    };
    EXPECT_EQ(rebuildsOf(area::kitchen | area::orders | area::floorPlan | area::queue), 0);
    EXPECT_GE(rebuildsOf(NoticeAreas::all()), 1);
    EXPECT_EQ(changes.count, 0) << "the frame's sheets or fonts were set again";
    EXPECT_EQ(p->rows(), rows);
    EXPECT_EQ(p->rowsBuilt(), rowsBuilt);
    total->removeEventFilter(&changes);
    heading->removeEventFilter(&changes);
  }
  waitFor([&] {
    for (auto* tile : p->tiles())
      if (!tile->hasPicture() || tile->isFading()) return false;
    return true;
  }, std::chrono::seconds(10));
  shot("display_check_landscape");

  window->resize(800, 1280);
  zelmora::testing::pumpEvents();
  advance(1000);
  EXPECT_EQ(p->tileColumns(), 2);
  shot("display_check_portrait");
  window->resize(1280, 800);
  zelmora::testing::pumpEvents();

  // An online check shows no discount line; the tiles stay as they were.
  Json online = standin::demoDisplayCheck(mobile.origin(), 3);
  online["online"] = true;
  setActiveCheck(online);
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return p->discountText().isEmpty(); }, 20));
  EXPECT_EQ(p->bonusText(), QStringLiteral("Баллами: 50.00 ₽"));
  EXPECT_EQ(p->tilesBuilt(), built);

  // The check is cleared: the playlist from its first record within a tick.
  setActiveCheck(Json());
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return p->shown() == DisplayPage::Shown::idle; }, 15));
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return p->idleMediaType() == IdleMediaType::image && p->switchTimerActive(); }, 30));
  ASSERT_EQ(p->idlePlaylist().size(), 3u);
  EXPECT_EQ(p->idlePlaylist()[0]->id, QStringLiteral("demo-media-1"));
  EXPECT_TRUE(p->idleScreenKey().startsWith(QStringLiteral("image_0_")));
  EXPECT_TRUE(p->switchTimerActive());
  shot("display_idle_picture");

  // 10 s to the second picture, 8 s to the video. The second picture counts once its own file shows
  // and its 8 s run: until its download ends the first file stands under the second index, and on a
  // loaded machine the download can outlast the clock's hold.
  const QString firstFile = p->idleScreenKey().section(u'_', 2, -1);
  advance(10000);
  ASSERT_TRUE(waitFor([&] {
    const QString key = p->idleScreenKey();
    return key.startsWith(QStringLiteral("image_1_")) && key.section(u'_', 2, -1) != firstFile && p->switchTimerActive();
  })) << "shows " << p->idleScreenKey().toStdString() << ", clock " << clock.monotonicMs();
  const int syncsBefore = p->idleSyncsRun();
  advance(8000);
  ASSERT_TRUE(waitFor([&] { return p->idleMediaType() == IdleMediaType::video && p->idleVideoReady(); }))
      << "shows " << p->idleScreenKey().toStdString() << ", medium " << int(p->idleMediaType()) << ", player "
      << (p->idleVideoPlayer() ? int(p->idleVideoPlayer()->mediaStatus()) : -1) << ", clock " << clock.monotonicMs()
      << ", video requests " << playlistRequests("welcome.avi") << ", index " << p->idleIndex() << ", switch timer "
      << (p->switchTimerActive() ? "on" : "off") << ", syncs " << syncsBefore << " then " << p->idleSyncsRun() << ", downloads "
      << p->mediaFiles()->downloadsStarted() << ", check shown " << (p->shown() == DisplayPage::Shown::check);
  ASSERT_NE(p->idleVideoPlayer(), nullptr);
  EXPECT_TRUE(waitFor([&] { return p->idleVideoPlayer()->position() > 300; }));
  EXPECT_TRUE(p->idleScreenKey().startsWith(QStringLiteral("video_2_")));
  shot("display_idle_video");

  // Round to the first record again: the files are found, nothing is fetched twice.
  advance(6000);
  ASSERT_TRUE(waitFor([&] { return p->idleScreenKey().startsWith(QStringLiteral("image_0_")); }));
  EXPECT_EQ(playlistRequests("breakfast.jpg"), 1);
  EXPECT_EQ(playlistRequests("coffee.jpg"), 1);
  EXPECT_EQ(playlistRequests("welcome.avi"), 1);
  EXPECT_EQ(p->mediaFiles()->downloadsStarted(), 3);

  // A check comes and goes: the playlist starts at its first record again.
  advance(10000);
  ASSERT_TRUE(waitFor([&] { return p->idleIndex() == 1; }));
  setActiveCheck(standin::demoDisplayCheck(mobile.origin(), 2));
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return p->shown() == DisplayPage::Shown::check; }));
  EXPECT_FALSE(p->switchTimerActive());
  setActiveCheck(Json());
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return p->shown() == DisplayPage::Shown::idle; }));
  ASSERT_TRUE(waitFor([&] { return p->idleScreenKey().startsWith(QStringLiteral("image_0_")); }));
  EXPECT_EQ(p->idleIndex(), 0);
}

// While the next picture downloads the shown one stays what it is: a notice meanwhile neither names
// it as the next record nor fades it into itself.
TEST_F(DisplayTerminalTest, ANoticeWhileTheNextPictureDownloadsLeavesTheShownOne) {
  standin::display::serveDemoMediaFromHere(mobile);
  const auto hold = standin::AnswerHold::make();
  standin::HttpAnswer second;
  second.body = standin::display::demoMediaFile(QStringLiteral("coffee.jpg"));
  second.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/jpeg")));
  mobile.http().queue("GET", QStringLiteral("/displayMedia/coffee.jpg"), hold->held(second));
  startDisplay();
  QPointer<DisplayPage> p = display();
  ASSERT_TRUE(p);
  ASSERT_TRUE(waitAnsweredUpTo([&] {
    return p && p->shown() == DisplayPage::Shown::idle && p->idleMediaType() == IdleMediaType::image &&
           p->switchTimerActive();
  }));
  ASSERT_TRUE(waitFor([&] { return p && !p->idleCrossFading(); }));
  const QString first = p->idleScreenKey();
  ASSERT_TRUE(first.startsWith(QStringLiteral("image_0_"))) << first.toStdString();
  advance(10000);
  ASSERT_TRUE(waitFor([&] { return p && p->idleIndex() == 1 && hold->waiting() == 1; }));
  state->notify(NoticeAreas::all());
  zelmora::testing::pumpEvents();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->idleScreenKey().toStdString(), first.toStdString());
  EXPECT_FALSE(p->idleCrossFading());
  hold->release();
  ASSERT_TRUE(waitFor([&] {
    if (!p) return false;
    const QString key = p->idleScreenKey();
    return key.startsWith(QStringLiteral("image_1_")) && key.section(u'_', 2, -1) != first.section(u'_', 2, -1) &&
           p->switchTimerActive();
  })) << (p ? p->idleScreenKey().toStdString() : std::string("no page"));
}

TEST_F(DisplayTerminalTest, MediumThatNeverComesShowsTheFallbackAndThePlaylistMovesOn) {
  standin::HttpAnswer silent;
  silent.neverAnswer = true;
  mobile.route("GET", QStringLiteral("/displayMedia/stalled.jpg"), silent);
  const std::string origin = mobile.origin().toStdString();
  serveTranslations(Json::array(
      {Json{{"_id", "stalled"}, {"typePhoto", true}, {"imageLink", origin + "/displayMedia/stalled.jpg"}, {"order", 1},
            {"switchPeriod", 4}},
       Json{{"_id", "fine"}, {"typePhoto", true}, {"imageLink", origin + "/displayMedia/coffee.jpg"}, {"order", 2}}}));
  startDisplay();
  DisplayPage* p = display();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return p->shown() == DisplayPage::Shown::idle && p->idlePlaylist().size() == 2; }));
  // Held by the silent server: the record shows the fallback while its download waits.
  EXPECT_EQ(p->idleMediaType(), IdleMediaType::none);
  EXPECT_EQ(p->idleScreenKey(), QStringLiteral("idle_fallback"));
  shot("display_idle_fallback");
  // The download gives up after its time-out (5 s here) and leaves nothing behind.
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return p->mediaFiles()->partialNames().isEmpty(); }, 60));
  const QString stalledName =
      store::StorageCleanup::mediaFileName(QString::fromStdString(origin + "/displayMedia/stalled.jpg"), false);
  EXPECT_TRUE(QDir(mediaFolder()).entryList(QDir::Files | QDir::Hidden).filter(stalledName).isEmpty())
      << QDir(mediaFolder()).entryList(QDir::Files).join(u',').toStdString();
  // The playlist moves on and comes back to the silent record, which is asked afresh (a
  // download without an end would still hold its name) and given up again.
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return p->idleScreenKey().startsWith(QStringLiteral("image_1_")); }, 100));
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return p->idleIndex() == 0; }, 150));
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return p->idleIndex() == 1; }, 150));
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return p->mediaFiles()->partialNames().isEmpty(); }, 60));
  EXPECT_EQ(mobile.http().requestsTo(QStringLiteral("/displayMedia/stalled.jpg")).size(), 2);
  EXPECT_EQ(p->mediaFiles()->downloadsStarted(), 3);
  EXPECT_EQ(playlistRequests("coffee.jpg"), 1);
}

TEST_F(DisplayTerminalTest, AVideoThatCannotPlayShowsTheWelcomeFallback) {
  // A few KB of garbage under a video's name: the player takes it as loaded, with no picture and no length.
  QByteArray garbage;
  std::mt19937 random(7);
  for (int i = 0; i < 4096; ++i) garbage.append(char(random()));
  standin::HttpAnswer damaged;
  damaged.headers = {{"Content-Type", "video/mp4"}};
  damaged.body = garbage;
  mobile.route("GET", QStringLiteral("/displayMedia/damaged.mp4"), damaged);
  const std::string origin = mobile.origin().toStdString();
  serveTranslations(Json::array(
      {Json{{"_id", "damaged"}, {"typeVideo", true}, {"videoLink", origin + "/displayMedia/damaged.mp4"}}}));
  startDisplay();
  DisplayPage* p = display();
  ASSERT_NE(p, nullptr);
  // The file is in and the player has given its verdict.
  ASSERT_TRUE(waitWhileTickingAnswered([&] {
    return p->mediaFiles()->downloadsStarted() == 1 && p->mediaFiles()->partialNames().isEmpty() && p->idleVideoPlayer() &&
           p->idleVideoPlayer()->mediaStatus() != QMediaPlayer::LoadingMedia;
  }));
  tickFor(1000);
  EXPECT_EQ(p->idleScreenKey().toStdString(), "idle_fallback");
  EXPECT_EQ(p->idleMediaType(), IdleMediaType::none);
  EXPECT_FALSE(p->idleVideoReady());
  shot("display_idle_damaged_video");
  // Its key stays taken: the same record is not fetched again.
  tickFor(6000);
  EXPECT_EQ(p->idleScreenKey().toStdString(), "idle_fallback");
  EXPECT_EQ(playlistRequests("damaged.mp4"), 1);
}

TEST_F(DisplayTerminalTest, OneRecordHasNoTimerSettlesAndCleansOnlyForeignFiles) {
  const std::string origin = mobile.origin().toStdString();
  const std::string kept = origin + "/displayMedia/breakfast.jpg";
  serveTranslations(Json::array(
      {Json{{"_id", "only"}, {"typePhoto", true}, {"imageLink", origin + "/displayMedia/coffee.jpg"}},
       // Not playable (no kind set): its file stays all the same.
       Json{{"_id", "unplayable"}, {"imageLink", kept}, {"order", 2}}}));
  ASSERT_TRUE(QDir().mkpath(mediaFolder()));
  const QString keptName = store::StorageCleanup::mediaFileName(QString::fromStdString(kept), false);
  const QString foreign = QStringLiteral("idle_media_image_0000.jpg");
  const QString other = QStringLiteral("notes.txt");
  for (const QString& name : {keptName, foreign, other}) {
    QFile f(mediaFolder() + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  startDisplay();
  DisplayPage* p = display();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return p->idleMediaType() == IdleMediaType::image; }));
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return !QFileInfo::exists(mediaFolder() + u'/' + foreign); }, 50));
  EXPECT_TRUE(QFileInfo::exists(mediaFolder() + u'/' + keptName));
  EXPECT_TRUE(QFileInfo::exists(mediaFolder() + u'/' + other));
  EXPECT_FALSE(p->switchTimerActive());
  // Every later notice repaints only: no new synchronisation, no new clean-up.
  const int syncs = p->idleSyncsRun();
  const int cleanups = p->cleanupsStarted();
  const int rebuilds = p->rebuildCount();
  tickFor(6000);
  // The active-check sync's notice: late on a loaded machine.
  EXPECT_TRUE(waitWhileTickingAnswered([&] { return p->rebuildCount() > rebuilds; }, 1));
  EXPECT_EQ(p->idleSyncsRun(), syncs);
  EXPECT_EQ(p->cleanupsStarted(), cleanups);
  EXPECT_EQ(p->idleIndex(), 0);
  EXPECT_EQ(playlistRequests("coffee.jpg"), 1);
}

}  // namespace
}  // namespace zelmora::ui::testing
