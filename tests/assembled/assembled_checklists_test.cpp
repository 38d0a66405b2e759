// The assembled terminal's staff checklists in real time: signed in by touch
// as the manager, the settings grid's "ЧЕК-ЛИСТЫ" card opens the list of the
// demo venue's checklists (every status); the bar's opening checklist, whose
// venue requires photos, is opened; a task without a photo is refused, each
// task is photographed with the fed camera and uploaded to the object-storage
// stand-in, then completed (the last sub-task completes its parent), and the
// last task completes the checklist: the list loads again and shows it done.
// Checked at the peers: the cloud's records and the stored photo bytes.

#include "assembled/assembled_terminal.h"

#include "components/camera_capture_view.h"
#include "components/camera_frame_source.h"
#include "screens/checklists/checklist_list_item.h"
#include "screens/checklists/checklist_run.h"
#include "screens/checklists/checklist_runner.h"
#include "screens/checklists/checklist_runner_parts.h"
#include "screens/checklists/checklists_page.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QScrollArea>
#include <QSslConfiguration>

namespace zelmora::testing {
namespace {

// A still of its own per task: a coloured square with its number.
QByteArray stillJpeg(int n) {
  // For the four tasks n runs from 1 to 4, giving hues 70, 140, 210 and 280, so no two stills have
  // the same bytes and a photo stored under the wrong task fails the comparison at the end.
  QImage image(240, 180, QImage::Format_RGB32);
  image.fill(QColor::fromHsv((n * 70) % 360, 120, 220));
  QPainter p(&image);
  p.setPen(Qt::black);
  p.setFont(QFont(QStringLiteral("DejaVu Sans"), 64, QFont::Bold));
  p.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
  // Painting ends here so that the image is no longer held by an active painter when it is encoded
  // below.
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  return bytes;
}

// Downloads in a blocking way: a local event loop runs until the reply has finished. Any network
// or TLS error comes back as an empty array, which cannot equal a still's JPEG bytes.
QByteArray fetch(const QString& url, const QString& certificate) {
  QNetworkRequest request{QUrl(url)};
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  // This replaces the default authorities for this request alone, so the server's certificate has
  // to be vouched for by the given file.
  tls.setCaCertificates(QSslCertificate::fromPath(certificate));
  request.setSslConfiguration(tls);
  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.get(request);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
  reply->deleteLater();
  return body;
}

// GoogleTest leaves a test with the DISABLED_ prefix out of an ordinary run; the two tests at the
// end pass its full name to runInChild, once per language.
TEST_F(TouchTerminal, DISABLED_Checklists) {
  // Set anew by the factory each time a source is created, and turned null by QPointer when that
  // source is destroyed, so it never dangles between two photographs.
  QPointer<ui::PictureFrameSource> camera;
  ui::CameraFrameSource::setFactory([&camera](QObject* owner) -> ui::CameraFrameSource* {
    auto* source = new ui::PictureFrameSource(owner);
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(QColor(0x5B, 0x8D, 0x6E));
    source->push(frame);
    camera = source;
    return source;
  });
  // The page and the runner are looked up afresh at each call, because both come and go during the
  // test; the result is null while the widget is not there.
  const auto page = [this] { return qobject_cast<ui::ChecklistsPage*>(_finger->byName(QStringLiteral("ChecklistsPage"))); };
  const auto runner = [this] { return qobject_cast<ui::ChecklistRunner*>(_finger->byName(QStringLiteral("ChecklistRunner"))); };
  // Null while the page is absent or has no card with that id. Loading the list again can replace
  // the cards, so callers look the card up again and don't keep the pointer.
  const auto card = [&](const char* id) -> ui::ChecklistListItem* {
    auto* p = page();
    if (!p) return nullptr;
    for (auto* c : p->list()->cards())
      if (c->checklist()->id == QString::fromLatin1(id)) return c;
    return nullptr;
  };
  const auto errorShown = [&](const QString& russian) {
    return waitFor([&] {
      QWidget* d = _finger->byName(QStringLiteral("errorDialog"));
      auto* label = d ? d->findChild<QLabel*>(QStringLiteral("dialogMessage")) : nullptr;
      return label && tr(russian).contains(label->text());
    }, 30);
  };
  const auto closeError = [&] {
    // Waiting for the dialog to go matters as much as the tap: the next tap is meant for the
    // runner beneath it.
    return tapText(QStringLiteral("ОК")) && waitFor([&] { return _finger->byName(QStringLiteral("errorDialog")) == nullptr; });
  };

  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("ЧЕК-ЛИСТЫ"), QStringLiteral("ChecklistsPage"), 60)) << screen();
  // The page can be present before its data is, so the wait covers the page, the end of loading
  // and the six cards together.
  ASSERT_TRUE(waitFor([&] { return page() && !page()->list()->isLoading() && page()->list()->cards().size() == 6; }, 60)) << screen();
  pumpEvents(std::chrono::milliseconds(800));
  shot(QStringLiteral("checklists"));
  for (const char* id : {"demo-cl-cafe-close", "demo-cl-bar-morning", "demo-cl-archived"}) {
    // A card above opening moves this one: a tap the move took is made again (it opens, never shuts).
    ASSERT_TRUE(tapUntil([&] { return card(id); }, [&] { return card(id) && card(id)->isExpanded(); })) << id;
  }
  EXPECT_EQ(card("demo-cl-bar-morning")->statusLabel()->text(), tr(QStringLiteral("Пройден")).front());
  EXPECT_EQ(card("demo-cl-archived")->detailLines().size(), 1) << "no creation instant, no line";
  pumpEvents(std::chrono::milliseconds(400));
  shot(QStringLiteral("checklists-expanded"));

  ASSERT_TRUE(tapUntil([&] { return card("demo-cl-bar-open"); },
                       [&] { return card("demo-cl-bar-open") && card("demo-cl-bar-open")->isExpanded(); }))
      << screen();
  ASSERT_TRUE(tapFound([&]() -> QWidget* { return card("demo-cl-bar-open") ? card("demo-cl-bar-open")->openButton() : nullptr; }))
      << screen();
  ASSERT_TRUE(waitFor([&] { return runner() != nullptr; }, 20)) << screen();
  // This raw pointer is used only while the runner is open. Once the back button has been tapped,
  // the code asks runner() again.
  ui::ChecklistRunner* r = runner();
  // The rows are flat: 0 is the first task, 1 the parent, 2 and 3 its sub-tasks, and 4 the last
  // task. The row numbers below rely on this order.
  ASSERT_EQ(r->rows().size(), 5u);
  ASSERT_TRUE(r->photosRequired());
  pumpEvents(std::chrono::milliseconds(600));
  shot(QStringLiteral("runner"));

  // No photo yet: refused with the venue's rule.
  const auto rowAt = [&](std::size_t i) -> QWidget* { return runner() && runner()->rows().size() > i ? runner()->rows()[i] : nullptr; };
  ASSERT_TRUE(tapFound([&] { return rowAt(0); })) << screen();
  ASSERT_TRUE(errorShown(QStringLiteral("Добавьте фото перед выполнением задачи."))) << screen();
  shot(QStringLiteral("runner-photo-required"));
  ASSERT_TRUE(closeError()) << screen();

  // Each task without sub-tasks photographed with the fed camera.
  std::map<std::string, QByteArray> stills;
  int n = 0;
  for (std::size_t row : {0u, 2u, 3u, 4u}) {
    ui::ChecklistTaskRow* taskRow = runner()->rows()[row];
    ASSERT_TRUE(tapFound([&]() -> QWidget* { return runner() ? runner()->rows()[row]->thumbnail() : nullptr; })) << screen();
    // The source is made by the factory when the runner needs a camera, so the pointer is checked
    // only after camera mode is on and no longer busy.
    ASSERT_TRUE(waitFor([&] { return r->inCameraMode() && !r->isBusy(); }, 20)) << screen();
    ASSERT_TRUE(camera);
    const QByteArray bytes = stillJpeg(++n);
    // Keyed by the task's text, which the cloud's record carries too; the texts must therefore
    // differ between tasks.
    stills[taskRow->task()->itemText.toStdString()] = bytes;
    // The still is queued before the shutter is tapped. These bytes, not the frame pushed below,
    // are what the stored photo is compared with.
    camera->queueStill(bytes);
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(QColor::fromHsv((n * 70) % 360, 90, 200));
    camera->push(frame);
    pumpEvents(std::chrono::milliseconds(500));
    if (n == 1) shot(QStringLiteral("camera"));
    ASSERT_TRUE(tapFound([&]() -> QWidget* { return runner() ? runner()->shutter() : nullptr; })) << screen();
    ASSERT_TRUE(waitFor([&] { return !r->inCameraMode(); }, 20)) << screen();
    // Leaving camera mode doesn't mean the upload is over: the task must have its link and the run
    // must have stopped uploading it before the next photo starts.
    ASSERT_TRUE(waitFor([&] { return taskRow->task()->hasImageLink() && !r->run()->isUploading(*taskRow->task()); }, 90))
        << screen();
  }
  ASSERT_TRUE(waitFor([&] { return r->rows()[0]->thumbnail()->shows() == QStringLiteral("uploaded"); }, 30)) << screen();
  shot(QStringLiteral("runner-photos"));

  // Completed one after the other; the last sub-task completes its parent.
  for (std::size_t i : {0u, 2u, 3u}) {
    ASSERT_TRUE(tapFound([&] { return rowAt(i); })) << i;
    // Waiting for each mark before the next tap fixes the order in which completions reach the
    // cloud, which the checks by index below depend on.
    ASSERT_TRUE(waitFor([&] { return r->rows()[i]->mark() == QStringLiteral("check"); }, 60)) << screen();
  }
  ASSERT_TRUE(waitFor([&] { return r->rows()[1]->mark() == QStringLiteral("check"); }, 60)) << screen();
  // The parent counts as a task of its own: rows 0, 2 and 3 were tapped and row 1 followed, so
  // four of five are done.
  ASSERT_TRUE(waitFor([&] { return r->topProgress()->centreText() == QStringLiteral("4/5"); }, 10));
  pumpEvents(std::chrono::milliseconds(1200));  // the ring's move
  shot(QStringLiteral("runner-in-progress"));
  ASSERT_TRUE(tapFound([&] { return rowAt(4); })) << screen();
  ASSERT_TRUE(waitFor([&] { return r->topProgress()->showsCompleted(); }, 60)) << screen();
  EXPECT_NE(byText(tr(QStringLiteral("Чек-лист пройден."))), nullptr) << screen();
  pumpEvents(std::chrono::milliseconds(600));
  shot(QStringLiteral("runner-completed"));

  // The list loaded again behind the runner: back on it, the checklist is done.
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitFor([&] {
    auto* c = card("demo-cl-bar-open");
    return runner() == nullptr && c && tr(QStringLiteral("Пройден")).contains(c->statusLabel()->text());
  }, 30)) << screen();
  shot(QStringLiteral("checklists-done"));

  // At the peers.
  const Json cloud = _standIns->cloudJson(QStringLiteral("/standIn/checklistPosts"));
  ASSERT_TRUE(cloud.is_object()) << cloud.dump();
  const Json& completions = cloud["posts"]["/checklist"];
  // Four taps and the parent's own completion make five, in the order of rows 0, 2, 3, 1, 4. So
  // index 1 is the first sub-task, index 3 the parent and the last entry the third top-level task,
  // whose itemIndex is 2.
  ASSERT_EQ(completions.size(), 5u) << completions.dump() << " (the refused tap sends nothing)";
  const Json& third = completions.back();
  EXPECT_EQ(third["checklistItem"]["itemText"], "Выставить меню на столы");
  EXPECT_EQ(third["itemIndex"], 2);
  EXPECT_FALSE(third.contains("parentItem"));
  const Json& parent = completions[3];
  EXPECT_EQ(parent["checklistItem"]["itemText"], "Проверить холодильник");
  EXPECT_EQ(parent["itemIndex"], 1);
  const Json& sub = completions[1];
  EXPECT_EQ(sub["parentItem"]["itemText"], "Проверить холодильник");
  // For a sub-task, itemIndex counts within its parent, while parentItemIndex is the parent's
  // place among the top-level tasks.
  EXPECT_EQ(sub["itemIndex"], 0);
  EXPECT_EQ(sub["parentItemIndex"], 1);
  const Json& records = cloud["posts"]["/checklistPhoto"];
  ASSERT_EQ(records.size(), 4u);
  for (const Json& record : records) EXPECT_EQ(std::prev(record.end()).key(), "objectKey") << record.dump();
  Json kept;
  for (const Json& c : cloud["checklists"])
    if (c.value("_id", std::string()) == "demo-cl-bar-open") kept = c;
  EXPECT_EQ(kept["status"], "done");
  const QString certificate = buildDir() + QStringLiteral("/tools/cloud/standin_cloud.crt");
  // The same four tasks as rows 0, 2, 3 and 4; the parent is left out because no photo was taken
  // for it.
  std::vector<Json> leaves{kept["items"][0], kept["items"][1]["subItems"][0], kept["items"][1]["subItems"][1], kept["items"][2]};
  for (const Json& task : leaves) {
    SCOPED_TRACE(task.dump());
    ASSERT_TRUE(task["imageLink"].is_string());
    EXPECT_EQ(fetch(QString::fromStdString(task["imageLink"].get<std::string>()), certificate),
              stills[task["itemText"].get<std::string>()])
        << "the stored bytes are the camera's";
  }
  // The factory's lambda refers to the local camera pointer, so it is removed before that variable
  // goes out of scope.
  ui::CameraFrameSource::setFactory(nullptr);
  pumpEvents(std::chrono::milliseconds(2000));
  EXPECT_NE(waitForName(QStringLiteral("ChecklistsPage"), 5), nullptr) << screen();
}

// Must match the fixture and test name above exactly; being a plain string, it isn't checked by
// the compiler when either is renamed.
constexpr const char* kChecklists = "TouchTerminal.DISABLED_Checklists";

}  // namespace

// Each language runs with its own locale and its own loopback address, so the two runs don't share
// one.
TEST(AssembledTerminal, ChecklistsInRussian) { runInChild(kChecklists, "ru", "ru_RU.UTF-8", "127.0.0.181"); }
TEST(AssembledTerminal, ChecklistsInEnglish) { runInChild(kChecklists, "en", "C.UTF-8", "127.0.0.182"); }

}  // namespace zelmora::testing
