#include "checklists/checklists_cloud_fixture.h"

#include "components/app_bar.h"
#include "components/camera_frame_source.h"
#include "components/dialog_manager.h"
#include "components/elided_label.h"
#include "components/navigator.h"
#include "components/pull_to_refresh.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "components/camera_capture_view.h"
#include "screens/checklists/checklist_list_item.h"
#include "screens/checklists/checklist_run.h"
#include "screens/checklists/checklist_runner.h"
#include "screens/checklists/checklist_runner_parts.h"
#include "screens/checklists/checklists_page.h"
#include "services/image_cache/terminal_image_cache.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"
#include "support/paint_counter.h"
#include "support/signed_in_admin.h"
#include "state/app_state_areas.h"
#include "records/organization.h"

#include <qcoro/qcorotask.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace zelmora::testing {
namespace {

namespace cl = standin::checklists;
using namespace ui;
using checklists::Checklist;
using checklists::ChecklistItem;

// openPage() or openRunner() has to run before runner(), dialog() or tap(): they work on `window`
// and `navigator`, which are null until then. A second call replaces the window, so widget
// pointers from the first one must not be used after it.
class ChecklistScreensTest : public ChecklistsCloudTest {
 protected:
  void SetUp() override {
    ChecklistsCloudTest::SetUp();
    // The cards' venue line takes its name from the organizations held by the state, so they are
    // loaded before a page opens.
    runVoidTask(state->loadOrganizations(info()));
    // The terminal's name of the member differs from the cloud's, so a row tells whose it shows.
    signInKassaAdmin(*state, Json{{"checklists", true}}, "demo-staff-manager", "Мария", "demo-role-manager");
    images = std::make_unique<images::TerminalImageCache>(dir.path() + QStringLiteral("/images"));
    images::TerminalImageCache::install(images.get());
    // The factory captures the fixture and reads `cameras` when a source is created, not when it
    // is installed. A test can therefore change the number of cameras up to the moment the runner
    // asks for one.
    CameraFrameSource::setFactory([this](QObject* owner) -> CameraFrameSource* {
      auto* source = new PictureFrameSource(owner, cameras);
      QImage frame(320, 240, QImage::Format_RGB32);
      frame.fill(QColor(0x4A, 0x90, 0xC2));
      // A first frame is pushed at once, so the preview has a picture without the test feeding
      // one.
      source->push(frame);
      camera = source;
      return source;
    });
  }
  // Order matters: the window's widgets go first, while the camera factory and the cache are still
  // in place. The cache is then uninstalled before it is destroyed, so the global pointer does not
  // outlive its object.
  void TearDown() override {
    window.reset();
    CameraFrameSource::setFactory(nullptr);
    DialogManager::setNavigator(nullptr);
    images::TerminalImageCache::install(nullptr);
    images.reset();
    ChecklistsCloudTest::TearDown();
  }

  // Without a language no localization scope is made and the texts are the Russian ones the tests
  // compare with. The scope is a child of the window and has to exist before the page is created
  // under it.
  ChecklistsPage* openPage(QSize size = {1024, 768}, const char* language = nullptr) {
    window = std::make_unique<QWidget>();
    if (language) {
      auto* scope = new l10n::LocalizationScope(window.get());
      scope->setLocale(l10n::Locale(QString::fromLatin1(language), QStringLiteral("GB")));
    }
    // The dialog manager gets this window's navigator, so error dialogs open inside `window`,
    // where dialog() searches for them.
    auto [host, nav] = showNavigatorWindow(*window, size, [](Navigator* shown) { DialogManager::setNavigator(shown); });
    navigator = nav;
    auto* page = new ChecklistsPage(*state);
    nav->push(page, {.name = QStringLiteral("ChecklistsPage")});
    return page;
  }
  // Gives false when the condition does not hold by the deadline. The default of 30 s is too short
  // for an upload that ends at its 60 s bound; the test of that case passes its own deadline.
  bool until(const std::function<bool()>& condition, std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    return advanceFakeClockUntil(clock, condition, 20, deadline);
  }
  // The count alone is not enough, as it already goes up when a load starts. Failed and cancelled
  // loads count too, so `loads` is the number of loads begun since the page opened.
  bool loaded(ChecklistsList* list, int loads = 1) {
    return until([&] { return list->loadCount() >= loads && !list->isLoading() && !list->refresher()->isRefreshing(); });
  }
  // Searches the cards as they are now. A reload may replace them, so look a card up again after
  // one; null when no card has the id.
  ChecklistListItem* card(ChecklistsList* list, const char* id) {
    for (auto* c : list->cards())
      if (c->checklist()->id == QString::fromLatin1(id)) return c;
    return nullptr;
  }
  // Null when the top page is something other than a runner.
  ChecklistRunner* runner() { return qobject_cast<ChecklistRunner*>(navigator->top()->content()); }
  // A default QPoint means the centre of the widget. Callers pass a point near the top edge to hit
  // a row itself. The ASSERT ends only this helper, and the test goes on after a failed one.
  void tap(QWidget* w, QPoint at = {}) {
    ASSERT_TRUE(w && w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    settleFakeClock(clock, 5);
  }
  // A dialog that was closed may still be in the widget tree, so only a visible one counts.
  QWidget* dialog(const char* name) {
    for (QWidget* w : window->findChildren<QWidget*>(QString::fromLatin1(name)))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // Empty both when no error dialog is shown and when it has no message label.
  QString dialogMessage() {
    QWidget* d = dialog("errorDialog");
    if (!d) return {};
    auto* label = d->findChild<QLabel*>(QStringLiteral("dialogMessage"));
    return label ? label->text() : QString();
  }
  void closeError() {
    QWidget* d = dialog("errorDialog");
    ASSERT_TRUE(d);
    // Presses the first button found and no other. The wait below looks for any visible error
    // dialog, so it also fails if a second one is open behind the first.
    for (auto* b : d->findChildren<QPushButton*>()) {
      tap(b);
      break;
    }
    ASSERT_TRUE(until([&] { return dialog("errorDialog") == nullptr; }));
  }
  // Goes the user's way: load the list, expand the card, press its open button. Returns null when
  // the load does not end, the id is not listed or the top page is not a runner, so callers assert
  // on the result first.
  ChecklistRunner* openRunner(const char* id, QSize size = {1024, 768}, const char* language = nullptr) {
    auto* page = openPage(size, language);
    if (!loaded(page->list())) return nullptr;
    auto* c = card(page->list(), id);
    if (!c) return nullptr;
    c->setExpanded(true);
    settleFakeClock(clock, 3);
    QTest::mouseClick(c->openButton(), Qt::LeftButton);
    settleFakeClock(clock, 5);
    return runner();
  }
  // Takes a photo of `row`'s task with the fed camera and waits for its upload.
  bool photograph(ChecklistRunner* r, ChecklistTaskRow* row, const QByteArray& jpeg, bool waitUpload = true) {
    QTest::mouseClick(row->thumbnail(), Qt::LeftButton);
    settleFakeClock(clock, 5);
    // Entering camera mode and having the camera ready are two steps; the shutter is pressed only
    // after both.
    if (!until([&] { return r->inCameraMode() && !r->isBusy(); })) return false;
    // The still has to be queued before the shutter is released, since the release is what takes
    // the picture.
    camera->queueStill(jpeg);
    QTest::mousePress(r->shutter(), Qt::LeftButton);
    QTest::mouseRelease(r->shutter(), Qt::LeftButton);
    // Camera mode ends once the picture is taken, while its upload may still run. With waitUpload
    // false the caller gets control in that state.
    if (!until([&] { return !r->inCameraMode(); })) return false;
    if (!waitUpload) return true;
    // True means the upload has ended, not that it worked: a refused PUT also gives true, and the
    // caller has to look at uploadFailed().
    return until([&] { return !r->run()->isUploading(*row->task()); });
  }
  // The newest body sent to `path`, or a null Json when nothing was sent.
  Json lastPost(const char* path) {
    const auto bodies = posted(path);
    return bodies.empty() ? Json() : bodies.back();
  }

  std::unique_ptr<QWidget> window;
  Navigator* navigator = nullptr;
  std::unique_ptr<images::TerminalImageCache> images;
  // Refers to the source made last and becomes null by itself when its owner deletes it.
  QPointer<PictureFrameSource> camera;
  int cameras = 1;
};

TEST_F(ChecklistScreensTest, TheListLoadsUnderItsIndicatorAndShowsEveryStatusInTheCloudsOrder) {
  // The delay keeps the opening load in flight while the loading state is examined.
  cl::setChecklistFault(QStringLiteral("GET /checklist"), {.delayMs = 300});
  auto* page = openPage();
  ChecklistsList* list = page->list();
  settleFakeClock(clock, 3);
  EXPECT_TRUE(list->isLoading());
  EXPECT_TRUE(list->refresher()->isRefreshing());
  EXPECT_TRUE(list->emptyLabel()->isVisible());
  EXPECT_EQ(list->emptyLabel()->text(), QStringLiteral("На сегодня нет чек-листов."));
  // A pull-down while the opening load runs starts nothing.
  QCoro::Task<void> pulled = list->loadChecklists();
  // Loads are counted as they start, so a second one would already show as 2 here, before any
  // answer.
  EXPECT_EQ(list->loadCount(), 1);
  ASSERT_TRUE(loaded(list));
  EXPECT_EQ(list->loadCount(), 1);
  EXPECT_EQ(mobile.http().requestsTo(QStringLiteral("/checklist")).size(), 1);
  EXPECT_FALSE(list->emptyLabel()->isVisible());

  struct Case {
    const char* id;
    const char* label;
    QRgb colour;
    QStringList lines;
  };
  const auto at = [](const char* id, const char* key) {
    for (const auto& c : cl::checklists())
      if (c.value("_id", std::string()) == id)
        return checklistTimeText(*DateTime::tryParse(qs(c[key].get<std::string>())));
    return QString();
  };
  // Listed in the order the cloud answers, because cards are compared by position. A done
  // checklist has an extra line with its completion time above the creation time; an archived one
  // has no status label but the same grey as one not passed.
  const Case cases[] = {
      {"demo-cl-bar-open", "Ожидает", 0xFFFF3B30, {"Заведение: Демо-бар", "Создан в " + at("demo-cl-bar-open", "createdDateTime")}},
      {"demo-cl-cafe-close", "В процессе", 0xFFFF9500, {"Заведение: Демо-кафе", "Создан в " + at("demo-cl-cafe-close", "createdDateTime")}},
      {"demo-cl-empty", "Ожидает", 0xFFFF3B30, {"Заведение: Демо-кафе", "Создан в " + at("demo-cl-empty", "createdDateTime")}},
      {"demo-cl-bar-morning", "Пройден", 0xFF24AC5C,
       {"Заведение: Демо-бар", "Пройден в " + at("demo-cl-bar-morning", "doneDateTime"),
        "Создан в " + at("demo-cl-bar-morning", "createdDateTime")}},
      {"demo-cl-yesterday", "Не пройден", 0xFF999999, {"Заведение: Демо-кафе", "Создан в " + at("demo-cl-yesterday", "createdDateTime")}},
      {"demo-cl-archived", "", 0xFF999999, {"Заведение: Демо-кафе"}},  // no creation instant, no line
  };
  const auto cards = list->cards();
  // Fatal on purpose: the loop below indexes `cases` by card position.
  ASSERT_EQ(cards.size(), std::size(cases));
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.id);
    ChecklistListItem* item = cards[i];
    EXPECT_EQ(item->checklist()->id, QString::fromLatin1(c.id)) << "the cloud's order";
    EXPECT_EQ(item->statusLabel()->text(), QString::fromUtf8(c.label));
    // name() leaves the alpha out, so 0xFFFF3B30 is looked for as "#ff3b30" in the style sheet.
    EXPECT_TRUE(item->statusLabel()->styleSheet().contains(QColor::fromRgba(c.colour).name()));
    EXPECT_FALSE(item->isExpanded());
    tap(item, QPoint(item->width() / 2, 12));
    EXPECT_TRUE(item->isExpanded());
    EXPECT_EQ(item->detailLines(), c.lines);
    EXPECT_TRUE(item->openButton()->isVisible());
  }
  EXPECT_EQ(card(list, "demo-cl-bar-morning")->staffLabel()->text(), QStringLiteral("Мария Управляющая"));
  saveScreenshot(window.get(), QStringLiteral("checklists-list-expanded"));
  for (auto* item : list->cards()) item->setExpanded(false);
  settleFakeClock(clock, 3);
  saveScreenshot(window.get(), QStringLiteral("checklists-list"));

  // A card taps back to its row; OPEN pushes the runner with the card's object.
  ChecklistListItem* bar = card(list, "demo-cl-bar-open");
  bar->setExpanded(true);
  settleFakeClock(clock, 3);
  tap(bar->openButton());
  ASSERT_TRUE(runner());
  // Compares the pointers, not the contents. This sharing is what lets a card show what the run
  // changed.
  EXPECT_EQ(runner()->checklist(), bar->checklist());
}

TEST_F(ChecklistScreensTest, AnEnglishPhoneHeldUprightShowsSmallerTextsAndAFailedLoadShowsTheEmptyText) {
  // Here the HTTP request itself fails, and the page is expected to end its loading state and keep
  // the empty text.
  cl::setChecklistFault(QStringLiteral("GET /checklist"), {.status = 500});
  auto* page = openPage({400, 800}, "en");
  ASSERT_TRUE(loaded(page->list()));
  EXPECT_EQ(page->list()->emptyLabel()->text(), QStringLiteral("No checklists for today."));
  EXPECT_TRUE(page->list()->emptyLabel()->isVisible());
  cl::clearChecklistFaults();
  QCoro::Task<void> again = page->list()->loadChecklists(true);
  // The failed load counts as the first, so the successful one is number 2.
  ASSERT_TRUE(loaded(page->list(), 2));
  ChecklistListItem* done = card(page->list(), "demo-cl-bar-morning");
  ASSERT_TRUE(done);
  EXPECT_EQ(done->statusLabel()->text(), QStringLiteral("Passed"));
  EXPECT_EQ(page->appBar()->findChild<ElidedLabel*>()->text(), QStringLiteral("Checklists"));
  EXPECT_LT(done->nameLabel()->font().pointSizeF(), 17);
  done->setExpanded(true);
  settleFakeClock(clock, 3);
  saveScreenshot(window.get(), QStringLiteral("checklists-list-phone-en"));
}

TEST_F(ChecklistScreensTest, ALoadTheSharedSlotCancelsKeepsTheCardsAndEndsTheLoadingState) {
  auto* page = openPage();
  ChecklistsList* list = page->list();
  ASSERT_TRUE(loaded(list));
  // Holds the pointers to the objects now shown, so the comparisons below tell the same objects
  // from equal ones.
  const auto shown = list->checklists();
  ASSERT_EQ(shown.size(), 6u);
  cl::setChecklistFault(QStringLiteral("GET /checklist"), {.delayMs = 500});
  QCoro::Task<void> reloading = list->loadChecklists(true);
  EXPECT_TRUE(list->isLoading());
  // Another list's load takes the slot: this page's load never gets its answer.
  QCoro::Task<ListLoad<stock::InventoryChecklistList>> other = state->loadInventoryChecklists();
  // No answer will ever arrive for this load, so both the loading flag and the pull-down indicator
  // have to be ended by the cancellation itself.
  ASSERT_TRUE(until([&] { return !list->isLoading() && !list->refresher()->isRefreshing(); }));
  EXPECT_EQ(list->checklists(), shown) << "the cards shown stay";
  cl::clearChecklistFaults();
  // The next load is not skipped.
  QCoro::Task<void> next = list->loadChecklists(true);
  // Three loads: the opening one, the cancelled one and this one.
  ASSERT_TRUE(loaded(list, 3));
  EXPECT_NE(list->checklists().front(), shown.front()) << "the new answer's objects";
}

TEST_F(ChecklistScreensTest, OnAVenueThatRequiresPhotosEachTaskIsPhotographedUploadedAndCompleted) {
  ChecklistRunner* r = openRunner("demo-cl-bar-open");
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->photosRequired());
  EXPECT_EQ(r->appBar()->findChild<ElidedLabel*>() ? r->appBar()->findChild<ElidedLabel*>()->text() : QString(),
            QStringLiteral("Открытие бара"));
  // Rows are the tasks flattened, each parent followed by its sub-tasks. Three top-level tasks,
  // one of them with two sub-tasks, make five rows, and a parent counts towards the total as well.
  EXPECT_EQ(r->getTotalItems(), 5);
  ASSERT_EQ(r->rows().size(), 5u);
  ChecklistTaskRow* first = r->rows()[0];
  ChecklistTaskRow* fridge = r->rows()[1];
  ChecklistTaskRow* temperature = r->rows()[2];
  ChecklistTaskRow* milk = r->rows()[3];
  ChecklistTaskRow* menu = r->rows()[4];
  EXPECT_FALSE(fridge->thumbnail()->isVisible()) << "a task with sub-tasks takes no photo";
  EXPECT_EQ(first->thumbnail()->side(), 52);
  EXPECT_TRUE(first->hintLabel()->isVisible());
  EXPECT_EQ(first->mark(), QStringLiteral("circle"));
  EXPECT_EQ(r->topProgress()->centreText(), QStringLiteral("0/5"));
  saveScreenshot(window.get(), QStringLiteral("checklist-runner-photos-required"));

  // Without a photo the task is not completed.
  tap(first, QPoint(first->width() / 2, 8));
  ASSERT_TRUE(until([&] { return dialog("errorDialog") != nullptr; }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Добавьте фото перед выполнением задачи."));
  EXPECT_FALSE(first->task()->isDone());
  // The refusal is made on the terminal: no request went out.
  EXPECT_TRUE(posted("/checklist").empty());
  closeError();

  // The photo from the fed camera goes to the storage as taken.
  const QByteArray jpeg = standin::ObjectStorageStandIn::demoPhotoJpeg(0, 96);
  // A click on the thumbnail opens the camera, while a tap elsewhere on the row tries to complete
  // the task.
  QTest::mouseClick(first->thumbnail(), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return r->inCameraMode() && !r->isBusy(); }));
  EXPECT_EQ(r->appBar()->findChild<ElidedLabel*>()->text(), QStringLiteral("Сделать фото"));
  QImage frame(320, 240, QImage::Format_RGB32);
  frame.fill(QColor(0x6A, 0x9E, 0x7B));
  camera->push(frame);
  settleFakeClock(clock, 3);
  saveScreenshot(window.get(), QStringLiteral("checklist-runner-camera"));
  camera->queueStill(jpeg);
  QTest::mousePress(r->shutter(), Qt::LeftButton);
  EXPECT_TRUE(r->shutter()->isHeld());
  QTest::mouseRelease(r->shutter(), Qt::LeftButton);
  EXPECT_EQ(camera->stillsTaken(), 0) << "the picture waits 100 ms after the release";
  ASSERT_TRUE(until([&] { return !r->inCameraMode(); }));
  EXPECT_EQ(camera->stillsTaken(), 1);
  // Read before waiting for the upload: the run forgets the local path once the photo is stored,
  // and the path is needed below to see that the file was deleted.
  const std::optional<QString> local = camera->stillsTaken() ? r->run()->localPhoto(*first->task()) : std::nullopt;
  ASSERT_TRUE(until([&] { return !r->run()->isUploading(*first->task()); }));
  ASSERT_TRUE(first->task()->hasImageLink());
  EXPECT_FALSE(r->run()->localPhoto(*first->task()));
  ASSERT_TRUE(local);
  EXPECT_FALSE(QFile::exists(*local)) << "the uploaded photo's file is gone";
  // The PUTs only: the thumbnail GETs the stored object from the storage soon after, and on a busy
  // machine within this wait.
  std::vector<standin::HttpRequest> puts;
  for (const auto& seen : storage.http().requests())
    if (seen.method == "PUT") puts.push_back(seen);
  // Fatal, as the lines below read puts[0].
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].body, jpeg);
  EXPECT_EQ(puts[0].header("Content-Type"), "image/jpeg");
  EXPECT_EQ(puts[0].header("Content-Length"), QByteArray::number(jpeg.size()));
  EXPECT_EQ(posted("/checklistPhoto").size(), 1u) << "one photo, one record";
  const Json record = lastPost("/checklistPhoto");
  ASSERT_TRUE(record.is_object());
  // Checks the place of the key, not only that it is there: objectKey has to come last in the
  // record.
  EXPECT_EQ(std::prev(record.end()).key(), "objectKey");
  EXPECT_FALSE(first->hintLabel()->isVisible());
  ASSERT_TRUE(until([&] { return first->thumbnail()->shows() == QStringLiteral("uploaded"); }));
  // Besides the one PUT the storage saw only the thumbnail's GETs of the object just stored.
  int putsNow = 0;
  for (const auto& seen : storage.http().requests()) {
    if (seen.method == "PUT") {
      ++putsNow;
      continue;
    }
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, puts[0].path);
  }
  EXPECT_EQ(putsNow, 1);

  // Completed: recorded with the third position's neighbours untouched.
  tap(first, QPoint(first->width() / 2, 8));
  ASSERT_TRUE(until([&] { return first->mark() == QStringLiteral("check"); }));
  EXPECT_TRUE(first->dimmed());
  EXPECT_EQ(r->topProgress()->value(), 1);
  // One done task out of five does not finish the checklist.
  EXPECT_EQ(r->checklist()->status, QStringLiteral("pending"));

  // Both sub-tasks: the last one completes its parent, whose record follows theirs.
  ASSERT_TRUE(photograph(r, temperature, jpeg));
  ASSERT_TRUE(photograph(r, milk, jpeg));
  tap(temperature, QPoint(temperature->width() / 2, 8));
  ASSERT_TRUE(until([&] { return temperature->mark() == QStringLiteral("check"); }));
  // One of two sub-tasks done leaves the parent open.
  EXPECT_FALSE(fridge->task()->isDone());
  tap(milk, QPoint(milk->width() / 2, 8));
  // Checked right after the tap, before any wait: completion is shown first and saved afterwards.
  EXPECT_TRUE(fridge->task()->isDone()) << "the parent turns done at once";
  ASSERT_TRUE(until([&] { return fridge->mark() == QStringLiteral("check") && milk->mark() == QStringLiteral("check"); }));
  // Four: the first task, both sub-tasks and the parent they completed.
  EXPECT_EQ(r->topProgress()->centreText(), QStringLiteral("4/5"));
  const auto bodies = posted("/checklist");
  // The four records in sending order: the first task, the temperature, the milk, and then the
  // fridge, which is the parent.
  ASSERT_EQ(bodies.size(), 4u);
  EXPECT_EQ(bodies[2]["checklistItem"]["itemText"], "Сроки годности молока");
  EXPECT_EQ(bodies[3]["checklistItem"]["itemText"], "Проверить холодильник");
  EXPECT_FALSE(bodies[3].contains("parentItem"));
  // The index is the position among the top-level tasks, not the row. The fridge happens to be 1
  // in both counts.
  EXPECT_EQ(bodies[3]["itemIndex"], 1);
  saveScreenshot(window.get(), QStringLiteral("checklist-runner-in-progress"));

  // The last task completes the checklist and the list loads again.
  ASSERT_TRUE(photograph(r, menu, jpeg));
  tap(menu, QPoint(menu->width() / 2, 8));
  ASSERT_TRUE(until([&] { return r->checklist()->status == QStringLiteral("done"); }));
  // The menu task is row 4 but the third top-level task, hence index 2.
  EXPECT_EQ(lastPost("/checklist")["itemIndex"], 2);
  EXPECT_FALSE(lastPost("/checklist").contains("parentItemIndex"));
  EXPECT_TRUE(r->topProgress()->showsCompleted());
  EXPECT_TRUE(r->bottomProgress()->showsCompleted());
  // SetUp signed the member in as "Мария"; the longer name is the cloud's, so the checklist took
  // it from the answer.
  EXPECT_EQ(r->checklist()->staffName, QStringLiteral("Мария Управляющая"));
  EXPECT_TRUE(r->checklist()->doneDateTime.has_value());
  saveScreenshot(window.get(), QStringLiteral("checklist-runner-completed"));
  EXPECT_EQ(keptChecklist("demo-cl-bar-open")["status"], "done");

  // Back on the list: the card of the new answer (a new object) shows "Пройден" on green.
  const std::shared_ptr<Checklist> worked = r->checklist();
  tap(r->findChild<QPushButton*>(QStringLiteral("backButton")));
  auto* page = qobject_cast<ChecklistsPage*>(navigator->top()->content());
  ASSERT_TRUE(page);
  ASSERT_TRUE(until([&] {
    // The card is searched for again on each try, because the reload replaces it while this wait
    // runs.
    auto* c = card(page->list(), "demo-cl-bar-open");
    return c && c->checklist() != worked && c->statusLabel()->text() == QStringLiteral("Пройден");
  }));
  // The opening load and one more: the run sent five records but had the list loaded again only
  // once.
  EXPECT_EQ(page->list()->loadCount(), 2);
  EXPECT_TRUE(card(page->list(), "demo-cl-bar-open")->statusLabel()->styleSheet().contains(QStringLiteral("#24ac5c")));
}

TEST_F(ChecklistScreensTest, AFailedSubTaskSavePutsBackTheSubTaskAndItsParentAndEachRefusalHasItsMessage) {
  // The venue demo-org-1 has no photo rule, so a tap alone is enough to save. The rows become 0
  // "Плита", 1 "Конфорки" and 2 "Вытяжка".
  Json rows = Json::array({Json{{"_id", "cl-one"}, {"name", "Кухня"}, {"cloudPrefix", "demo"}, {"organizationId", "demo-org-1"},
                                {"cookingPlaceId", "cp-kitchen"}, {"status", "created"},
                                {"items", Json::array({Json{{"itemText", "Плита"},
                                                            {"subItems", Json::array({Json{{"itemText", "Конфорки"}}})}},
                                                       Json{{"itemText", "Вытяжка"}}})}}});
  // Has to precede openRunner(), which loads the list.
  cl::setChecklists(rows);
  ChecklistRunner* r = openRunner("cl-one");
  ASSERT_TRUE(r);
  ASSERT_FALSE(r->photosRequired());
  ChecklistTaskRow* parent = r->rows()[0];
  ChecklistTaskRow* sub = r->rows()[1];
  ChecklistTaskRow* hood = r->rows()[2];
  EXPECT_FALSE(hood->hintLabel()->isVisible()) << "no hint without the venue's rule";
  // A parent with a sub-task not done does nothing, and says nothing.
  tap(parent, QPoint(parent->width() / 2, 8));
  EXPECT_FALSE(parent->task()->isDone());
  EXPECT_EQ(dialog("errorDialog"), nullptr);

  // The delay leaves time to see both tasks marked as done before the answer refuses the sub-task.
  cl::setChecklistFault(QStringLiteral("/checklist"), {.delayMs = 300, .statusCode = 500});
  tap(sub, QPoint(sub->width() / 2, 8));
  EXPECT_TRUE(parent->task()->isDone());
  EXPECT_EQ(sub->mark(), QStringLiteral("spinner"));
  EXPECT_EQ(r->topProgress()->value(), 0) << "both saves run: neither counts yet";
  ASSERT_TRUE(until([&] { return dialog("errorDialog") != nullptr; }));
  // The dialog may appear before the parent's waiting save has ended, so the restored state is
  // read only after both are over.
  ASSERT_TRUE(until([&] { return !r->run()->anySaveRunning(); }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Не удалось сохранить задачу. Попробуйте снова."));
  EXPECT_FALSE(sub->task()->isDone());
  EXPECT_FALSE(parent->task()->isDone());
  EXPECT_FALSE(parent->task()->staffName);
  EXPECT_EQ(r->checklist()->status, QStringLiteral("created"));
  EXPECT_EQ(posted("/checklist").size(), 1u) << "the parent's record is never sent";
  EXPECT_EQ(r->topProgress()->value(), 0);
  closeError();
  EXPECT_EQ(dialog("errorDialog"), nullptr) << "one message only";

  struct Case {
    const char* name;
    cl::ChecklistFault fault;
    const char* message;
  };
  // The two fault fields are different failures: `status` ends in the connection message,
  // `statusCode` in the message for a refused save.
  const Case cases[] = {
      {"no connection", {.status = 500}, "Не удалось установить соединение. Проверьте подключение устройства к сети Интернет."},
      {"refused", {.statusCode = 409}, "Не удалось сохранить задачу. Попробуйте снова."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cl::setChecklistFault(QStringLiteral("/checklist"), c.fault);
    // Each refusal leaves the task not done, which is what allows the next case to tap the same
    // row again.
    tap(hood, QPoint(hood->width() / 2, 8));
    ASSERT_TRUE(until([&] { return dialog("errorDialog") != nullptr && !r->run()->anySaveRunning(); }));
    EXPECT_EQ(dialogMessage(), QString::fromUtf8(c.message));
    EXPECT_FALSE(hood->task()->isDone());
    closeError();
  }
  // A photo the cloud asks for.
  cl::clearChecklistFaults();
  Json kept = cl::checklists();
  // Only the cloud's copy moves to a venue that requires photos. The open runner still holds the
  // old venue and lets the tap through, so this message results from the cloud's refusal.
  kept[0]["organizationId"] = "demo-org-2";
  cl::setChecklists(kept);
  tap(hood, QPoint(hood->width() / 2, 8));
  ASSERT_TRUE(until([&] { return dialog("errorDialog") != nullptr && !r->run()->anySaveRunning(); }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Добавьте фото перед выполнением задачи."));
  closeError();

  // The cloud's staff and time go to the row.
  cl::setChecklists(rows);
  tap(hood, QPoint(hood->width() / 2, 8));
  ASSERT_TRUE(until([&] { return hood->mark() == QStringLiteral("check"); }));
  EXPECT_EQ(hood->task()->staffName, QStringLiteral("Мария Управляющая"));
  // Only the beginning is compared, since the time that follows comes from the answer.
  EXPECT_TRUE(hood->staffLabel()->text().startsWith(QStringLiteral("Мария Управляющая в ")));
}

TEST_F(ChecklistScreensTest, AFailedUploadIsMarkedRetriedByATapAndATaskCompletesBehindARunningUpload) {
  // The window is narrow enough to bring the rows under the width at which thumbnails shrink from
  // 52 to 36.
  ChecklistRunner* r = openRunner("demo-cl-bar-open", {420, 800});
  ASSERT_TRUE(r);
  ChecklistTaskRow* first = r->rows()[0];
  EXPECT_EQ(first->thumbnail()->side(), 36) << "a row narrower than 440";
  const QByteArray jpeg = standin::ObjectStorageStandIn::demoPhotoJpeg(1, 96);

  storage.setPutFault({.status = 403});
  // Passes although the PUT is refused, because the helper waits for the end of the upload,
  // whatever its result.
  ASSERT_TRUE(photograph(r, first, jpeg));
  EXPECT_TRUE(r->run()->uploadFailed(*first->task()));
  EXPECT_EQ(first->thumbnail()->overlay(), ChecklistPhotoThumbnail::Overlay::Failed);
  ASSERT_TRUE(until([&] { return dialog("errorDialog") != nullptr; }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Не удалось загрузить фото. Нажмите на фото, чтобы повторить."));
  saveScreenshot(window.get(), QStringLiteral("checklist-runner-upload-failed"));
  closeError();
  // With a failed photo the row tap repeats the message and does not start a completion.
  tap(first, QPoint(first->width() / 2, 8));
  ASSERT_TRUE(until([&] { return dialog("errorDialog") != nullptr; }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Не удалось загрузить фото. Нажмите на фото, чтобы повторить."));
  closeError();

  // The retry runs slowly; a tap meanwhile completes the task once the upload has stored it.
  storage.setPutFault({.delayMs = 600});
  // After a failure the thumbnail retries the upload of the same picture instead of opening the
  // camera.
  tap(first->thumbnail());
  EXPECT_EQ(first->thumbnail()->overlay(), ChecklistPhotoThumbnail::Overlay::Uploading);
  saveScreenshot(window.get(), QStringLiteral("checklist-runner-uploading"));
  tap(first, QPoint(first->width() / 2, 8));
  // The task looks done at once, although its record is held back until the photo has its link.
  EXPECT_TRUE(first->task()->isDone());
  EXPECT_TRUE(posted("/checklist").empty()) << "the record waits for the upload";
  ASSERT_TRUE(until([&] { return first->mark() == QStringLiteral("check"); }));
  ASSERT_EQ(posted("/checklist").size(), 1u);
  EXPECT_TRUE(first->task()->hasImageLink());

  // A photo of a done task: the dialog offers a new one, which replaces the link and sends no completion.
  storage.clearFaults();
  // A copy of the link, since the new photo overwrites the task's own.
  const QString before = *first->task()->imageLink;
  tap(first->thumbnail());
  ASSERT_TRUE(until([&] { return dialog("checklistPhotoDialog") != nullptr; }));
  saveScreenshot(window.get(), QStringLiteral("checklist-runner-photo-dialog"));
  tap(dialog("checklistPhotoDialog")->findChild<QPushButton*>(QStringLiteral("checklistPhotoRetake")));
  ASSERT_TRUE(until([&] { return r->inCameraMode() && !r->isBusy(); }));
  camera->queueStill(jpeg);
  QTest::mousePress(r->shutter(), Qt::LeftButton);
  QTest::mouseRelease(r->shutter(), Qt::LeftButton);
  // Camera mode ends before the upload does, so both are waited for; the link changes only when
  // the new photo is stored.
  ASSERT_TRUE(until([&] { return !r->inCameraMode() && !r->run()->isUploading(*first->task()); }));
  EXPECT_NE(*first->task()->imageLink, before);
  EXPECT_TRUE(first->task()->isDone());
  // Still the one record from the completion above: a new photo of a done task does not complete
  // it again.
  EXPECT_EQ(posted("/checklist").size(), 1u);
}

TEST_F(ChecklistScreensTest, ACompletionWaitingForAStalledUploadEndsWhenTheUploadFailsAtItsBound) {
  ChecklistRunner* r = openRunner("demo-cl-bar-open");
  ASSERT_TRUE(r);
  ChecklistTaskRow* first = r->rows()[0];
  storage.setPutFault({.stall = true});
  // Does not wait for the upload, which would not end within the default 30 s.
  ASSERT_TRUE(photograph(r, first, standin::ObjectStorageStandIn::demoPhotoJpeg(2, 96), false));
  ASSERT_TRUE(r->run()->isUploading(*first->task()));
  tap(first, QPoint(first->width() / 2, 8));
  EXPECT_TRUE(first->task()->isDone());
  EXPECT_EQ(first->mark(), QStringLiteral("spinner"));
  // The storage never answers: at the upload's 60 s both end.
  const qint64 started = clock.monotonicMs();
  ASSERT_TRUE(until([&] { return !r->run()->anySaveRunning(); }, std::chrono::seconds(60)));
  EXPECT_GE(clock.monotonicMs() - started, 59000);
  // The completion was shown early and has to be taken back, as there is no photo to record it
  // with.
  EXPECT_FALSE(first->task()->isDone());
  EXPECT_TRUE(r->run()->uploadFailed(*first->task()));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Не удалось загрузить фото. Нажмите на фото, чтобы повторить."));
  EXPECT_TRUE(posted("/checklist").empty()) << "no record without the photo";
  // After one successful completion the same checklist reads "pending"; a completion taken back
  // leaves "created".
  EXPECT_EQ(r->checklist()->status, QStringLiteral("created"));
}

TEST_F(ChecklistScreensTest, CameraFailuresAreToldAndTheBackButtonLeavesCameraModeFirst) {
  ChecklistRunner* r = openRunner("demo-cl-bar-open");
  ASSERT_TRUE(r);
  ChecklistTaskRow* first = r->rows()[0];
  QTest::mouseClick(first->thumbnail(), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return r->inCameraMode() && !r->isBusy(); }));
  // The camera opens normally and fails only when the picture is taken.
  camera->setStillError(QStringLiteral("busy"));
  QTest::mousePress(r->shutter(), Qt::LeftButton);
  QTest::mouseRelease(r->shutter(), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return dialog("errorDialog") != nullptr; }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Не удалось сделать фото. Попробуйте снова."));
  EXPECT_TRUE(r->inCameraMode()) << "the user tries again";
  closeError();
  auto* back = r->findChild<QPushButton*>(QStringLiteral("backButton"));
  tap(back);
  EXPECT_FALSE(r->inCameraMode());
  EXPECT_EQ(runner(), r) << "the first back leaves camera mode only";

  // Without any camera.
  window.reset();
  // Set before the new runner opens the camera, because the factory reads it at that moment.
  cameras = 0;
  r = openRunner("demo-cl-bar-open", {1024, 768}, "en");
  ASSERT_TRUE(r);
  tap(r->rows()[0]->thumbnail());
  ASSERT_TRUE(until([&] { return dialog("errorDialog") != nullptr; }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Could not open the camera. Check the camera permission and try again."));
  EXPECT_FALSE(r->inCameraMode());
  // A failed opening has to clear the busy state too, not only stay out of camera mode.
  EXPECT_FALSE(r->isBusy());
}

TEST_F(ChecklistScreensTest, ARunnerWithoutTasksAndOneAlreadyDone) {
  ChecklistRunner* empty = openRunner("demo-cl-empty");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->noTasksLabel()->isVisible());
  EXPECT_EQ(empty->noTasksLabel()->text(), QStringLiteral("В чек-листе нет задач."));
  // With no tasks there is no progress bar at all, so the pointer itself is null.
  EXPECT_EQ(empty->topProgress(), nullptr);
  saveScreenshot(window.get(), QStringLiteral("checklist-runner-no-tasks"));
  window.reset();

  ChecklistRunner* done = openRunner("demo-cl-bar-morning");
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->topProgress()->showsCompleted());
  EXPECT_TRUE(done->bottomProgress()->showsCompleted());
  // A tap on a done task neither undoes it nor sends it again, and shows no message.
  tap(done->rows()[0], QPoint(done->rows()[0]->width() / 2, 8));
  EXPECT_TRUE(posted("/checklist").empty());
  EXPECT_EQ(dialog("errorDialog"), nullptr);
  ASSERT_TRUE(until([&] { return done->rows()[0]->thumbnail()->shows() == QStringLiteral("uploaded"); }));
  saveScreenshot(window.get(), QStringLiteral("checklist-runner-all-done"));
}

TEST_F(ChecklistScreensTest, ASaveThatOutlivesItsPageChangesTheChecklistAndCallsNoUpdate) {
  auto* page = openPage();
  ASSERT_TRUE(loaded(page->list()));
  ChecklistListItem* cafe = card(page->list(), "demo-cl-cafe-close");
  ASSERT_TRUE(cafe);
  // The shared pointer keeps the checklist alive and readable after the runner's page is gone.
  const std::shared_ptr<Checklist> checklist = cafe->checklist();
  int updates = 0;
  // Built directly instead of through the card, so that the test can pass an update callback that
  // counts its calls.
  auto* r = new ChecklistRunner(*state, checklist, [&updates] { ++updates; });
  navigator->push(r, {.name = QStringLiteral("ChecklistRunner")});
  settleFakeClock(clock, 3);
  // Slow answers make sure that the saves are still running when the page is popped.
  cl::setChecklistFault(QStringLiteral("/checklist"), {.delayMs = 400});
  // Row 0 is left alone: these three completions are enough to finish the checklist.
  for (int i : {1, 2, 3}) tap(r->rows()[std::size_t(i)], QPoint(r->rows()[std::size_t(i)]->width() / 2, 8));
  navigator->pop();
  settleFakeClock(clock, 3);
  ASSERT_TRUE(until([&] { return posted("/checklist").size() == 3u; }));
  ASSERT_TRUE(until([&] { return checklist->status == QStringLiteral("done"); }));
  for (const auto& task : checklist->items) EXPECT_TRUE(task->isDone()) << task->itemText.toStdString();
  EXPECT_EQ(checklist->status, QStringLiteral("done"));
  // The checklist was finished, but the callback belongs to a page that is gone and must not run.
  EXPECT_EQ(updates, 0);
}


// Notices that name each area, none of them changing what a card or a task row shows.
const NoticeAreas quietNotices[] = {area::session, area::references, area::shifts, area::catalog,
                                    area::checks,  area::sync,       area::queue,  NoticeAreas::all()};

TEST_F(ChecklistScreensTest, NoticesThatChangeNoCardOrTaskRowPaintNoneAndTheRunsChangesShowOnReturn) {
  auto* page = openPage();
  ChecklistsList* list = page->list();
  ASSERT_TRUE(loaded(list));
  // Expanded cards have their detail lines on screen, so an unwanted repaint of those would be
  // seen too.
  for (auto* item : list->cards()) item->setExpanded(true);
  settleFakeClock(clock, 5);
  PaintCounter paints;
  // QPointers turn null when their widget is deleted, which is how a removed card or a part made
  // anew is noticed without touching freed memory.
  std::map<QString, QPointer<ChecklistListItem>> cards;
  std::map<QString, std::vector<QPointer<QWidget>>> parts;
  for (auto* item : list->cards()) {
    cards[item->checklist()->id.value_or(QString())] = item;
    paints.watch(item);
    // Children are watched separately, because a label can repaint without its card being counted.
    for (QWidget* w : item->findChildren<QWidget*>()) {
      parts[item->checklist()->id.value_or(QString())].push_back(w);
      paints.watch(w);
    }
  }
  ASSERT_EQ(cards.size(), 6u);
  // What changed since the last look: a card gone, a part of it made anew, a paint.
  auto changed = [&](bool paintsToo = true) {
    QStringList out;
    for (const auto& [id, item] : cards) {
      // Gone means deleted, or that another widget now stands for the same id.
      if (!item || card(list, qPrintable(id)) != item.data()) {
        out << id + QStringLiteral(" gone");
        continue;
      }
      int painted = paints.count(item);
      bool rebuilt = false;
      for (const auto& w : parts[id]) {
        // A null pointer here is a part that was deleted, so the card's content was built again.
        // That outranks a mere paint in the report.
        rebuilt = rebuilt || !w;
        if (w) painted += paints.count(w);
      }
      if (rebuilt) out << id + QStringLiteral(" rebuilt");
      else if (painted && paintsToo) out << id + QStringLiteral(" painted");
    }
    return out.join(u' ').toStdString();
  };
  // Lets paints left over from opening and expanding die down, for at most 20 rounds, so they are
  // not blamed on the first notice.
  for (int turn = 0; turn < 20; ++turn) {
    paints.reset();
    settleFakeClock(clock, 5);
    if (changed().empty()) break;
  }
  for (const NoticeAreas areas : quietNotices) {
    // Counts start from zero for each notice, so a failure names the areas that caused it.
    paints.reset();
    state->notify(areas);
    settleFakeClock(clock, 5);
    EXPECT_EQ(changed(), "") << areas.bits;
  }

  // The bar renamed: its cards say so, the café's stay as they were.
  for (const auto& organization : state->organizations())
    if (organization->spotName == QStringLiteral("Демо-бар")) organization->spotName = QStringLiteral("Бар у моря");
  paints.reset();
  state->notify(area::references);
  settleFakeClock(clock, 5);
  EXPECT_EQ(card(list, "demo-cl-bar-open")->detailLines().value(0), QStringLiteral("Заведение: Бар у моря"));
  // (A card laid out again may repaint the ones below it; none of them is made again.)
  EXPECT_EQ(changed(false), "demo-cl-bar-morning rebuilt demo-cl-bar-open rebuilt");

  // The runner's task rows: no notice paints them.
  ChecklistListItem* bar = card(list, "demo-cl-bar-open");
  tap(bar->openButton());
  ChecklistRunner* r = runner();
  ASSERT_TRUE(r);
  settleFakeClock(clock, 10);
  PaintCounter rowPaints;
  const auto rows = r->findChildren<ChecklistTaskRow*>();
  ASSERT_FALSE(rows.isEmpty());
  for (ChecklistTaskRow* row : rows) {
    rowPaints.watch(row);
    for (QWidget* w : row->findChildren<QWidget*>()) rowPaints.watch(w);
  }
  // The same settling as for the cards: the opening of the runner has to finish painting before
  // notices are judged.
  for (int turn = 0; turn < 20; ++turn) {
    rowPaints.reset();
    settleFakeClock(clock, 5);
    if (rowPaints.total() == 0) break;
  }
  for (const NoticeAreas areas : quietNotices) {
    rowPaints.reset();
    state->notify(areas);
    settleFakeClock(clock, 5);
    EXPECT_EQ(rowPaints.total(), 0) << areas.bits;
  }

  // The run changes its checklist in place and tells nobody: the card shows it once back on screen.
  bar->checklist()->status = Checklist::doneStatus();
  navigator->pop();
  // The list stayed below the runner, so `bar` is still the same card and only has to become
  // visible again.
  ASSERT_TRUE(until([&] { return bar->isVisible(); }));
  settleFakeClock(clock, 5);
  EXPECT_EQ(bar->statusLabel()->text(), QStringLiteral("Пройден"));
}

}  // namespace
}  // namespace zelmora::testing
