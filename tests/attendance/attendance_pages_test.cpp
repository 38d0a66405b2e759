#include "attendance/attendance_cloud_fixture.h"

#include "components/date_wheel_picker.h"
#include "components/dialog_manager.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/pin_keypad.h"
#include "components/staff_face_selector.h"
#include "records/organization.h"
#include "screens/attendance/attendance_journal_page.h"
#include "screens/attendance/attendance_page.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "services/shifts/shifts_repository.h"
#include "services/staff/attendance_journal.h"
#include "state/app_state_areas.h"
#include "state/list_load_slot.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/paint_counter.h"
#include "support/screenshot.h"
#include "support/signed_in_admin.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>

namespace zelmora::testing {
namespace {

namespace at = standin::attendance;
using namespace ui;

// Builds a check-in record as the cloud would return it. imageLink stays present as null unless a
// link is given, and each row carries the same staffId, so the tests tell records apart by _id and
// name.
Json row(const char* id, const char* name, const char* when, std::optional<QString> imageLink = std::nullopt) {
  Json r{{"_id", id}, {"type", "checkin"}, {"cloudPrefix", "demo"}, {"staffId", "s"}, {"name", name}, {"roleId", "r"},
         {"imageLink", nullptr}, {"checkinDateTime", when}, {"organizationId", standin::demo::organizationId}};
  if (imageLink) r["imageLink"] = u8(*imageLink);
  return r;
}

class AttendancePagesTest : public AttendanceCloudTest {
 protected:
  void SetUp() override {
    AttendanceCloudTest::SetUp();
    signInKassaAdmin(*state, Json{{"schedule", true}}, "demo-staff-manager", "Мария Управляющая");
    // The cloud stamps records with the test's day.
    at::setRecordTime(QDateTime::fromMSecsSinceEpoch(DateTime::local(2024, 3, 5, 12, 30, 0).millisecondsSinceEpoch(), Qt::UTC));
    at::setAttendances("checkin", Json::array());
    at::setAttendances("checkout", Json::array());
    at::setLates(Json::object());
  }
  // The pages hold a reference to the state object, so the window and its pages go before the base
  // takes the rest down.
  void TearDown() override {
    window.reset();
    AttendanceCloudTest::TearDown();
  }
  // Must run before push(), since navigator is null until then. The callback hands the navigator
  // to DialogManager, so that dialogs open inside this window, where the tests look for them.
  void show(QSize size = QSize(1280, 800)) {
    window = std::make_unique<QWidget>();
    auto [host, nav] = showNavigatorWindow(*window, size, [](Navigator* n) { DialogManager::setNavigator(n); });
    navigator = nav;
  }
  template <typename Page>
  Page* push(Page* page) {
    navigator->push(page, {.name = QStringLiteral("page")});
    return page;
  }
  // Returns whether the condition came true within the limit, so callers wrap it in ASSERT_TRUE.
  // The condition runs many times and has to cope with pages that do not exist yet.
  bool until(const std::function<bool()>& condition, int seconds = 30) {
    return advanceFakeClockUntil(clock, condition, 25, std::chrono::seconds(seconds));
  }
  // The three finders search the window anew on each call and give null when there is no such
  // widget. Pages and popups that the application opens by itself can only be reached this way.
  AttendanceJournalPage* journal() { return window->findChild<AttendanceJournalPage*>(); }
  AttendancePage* attendance() { return window->findChild<AttendancePage*>(); }
  StaffChoicePopup* popup() { return window->findChild<StaffChoicePopup*>(); }
  // The picture as it stands (time does not move: a success view would close).
  void shoot(const QString& name) {
    pumpEvents(std::chrono::milliseconds(40));
    saveScreenshot(window.get(), name);
  }
  // Takes the user's way to a journal: the settings grid, then a press on the card. Returns null
  // if the card or the journal is missing, and the caller has to check that. The outcome of the
  // wait is not reported, so a journal that is still loading would be returned too.
  AttendanceJournalPage* openJournalFromCard(const char* card) {
    show();
    installBuiltInSettingsPages();
    auto* grid = push(new SettingsGrid(*state, nullptr));
    grid->resize(window->size());
    // Lets the grid lay out its cards first, as the press below aims at the middle of the card's
    // rectangle.
    pumpEvents(std::chrono::milliseconds(20));
    SettingsItem* item = grid->itemNamed(QString::fromUtf8(card));
    // ASSERT_NE cannot be used in a function that returns a value, hence the EXPECT followed by an
    // early return.
    EXPECT_NE(item, nullptr);
    if (!item) return nullptr;
    QTest::mousePress(item, Qt::LeftButton, {}, item->rect().center());
    QTest::mouseRelease(item, Qt::LeftButton, {}, item->rect().center());
    until([&] { return journal() && !journal()->isLoading(); });
    return journal();
  }

  std::unique_ptr<QWidget> window;
  // Belongs to the window's widgets; it is valid only while the window from the last show() lives.
  Navigator* navigator = nullptr;
};

TEST_F(AttendancePagesTest, AFaceRecognisedTwiceIsCheckedInWithTheSecondFrameAndTheJournalShowsIt) {
  // The three pictures differ, so the uploaded bytes tell which frame was used. Two matches need
  // two frames; had a separate photo been taken after them, jpeg(13) would have been uploaded and
  // three stills counted.
  stills = {jpeg(11), jpeg(12), jpeg(13)};
  at::scriptIdentify({at::matchedReply("st-anna"), at::matchedReply("st-anna")});
  AttendanceJournalPage* page = openJournalFromCard("ЧЕКИНЫ");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->emptyLabel()->isVisible());
  EXPECT_EQ(page->emptyLabel()->text(), QStringLiteral("Чекинов нет 🤓"));
  EXPECT_EQ(page->latenessPanel()->emptyLabel()->text(), QStringLiteral("Опозданий за этот период нет."));
  shoot(QStringLiteral("checkins_journal_empty"));
  ASSERT_TRUE(page->addButton()->isEnabled());
  QTest::mouseClick(page->addButton(), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return attendance() && attendance()->selector(); }));
  AttendancePage* checkin = attendance();
  EXPECT_EQ(checkin->objectName(), QStringLiteral("CheckinPage"));
  ASSERT_TRUE(until([&] { return checkin->hasSucceeded(); }))
      << checkin->selector()->status().toStdString() << " identify " << requests("/staffFaceIdentify") << " busy "
      << checkin->isBusy() << " failed " << checkin->hasFailed() << " records " << posted("/staffCheckin").size()
      << " keys " << posted("/staffCheckinPhotoGetUploadKey").size() << " puts " << storage.http().requests().size();
  // Read before shoot() lets events run: camera is a QPointer and turns null as soon as its source
  // is deleted, and a successful page closes itself.
  const int stillsTaken = camera->stillsTaken();
  shoot(QStringLiteral("checkin_success"));
  EXPECT_EQ(checkin->resultText()->text(), QStringLiteral("Чекин проведён! Спасибо."));
  EXPECT_EQ(checkin->resultName()->text(), QStringLiteral("Анна Кассир"));

  const auto records = posted("/staffCheckin");
  ASSERT_EQ(records.size(), 1u);
  const auto puts = storage.http().requests();
  ASSERT_EQ(puts.size(), 1);
  EXPECT_EQ(puts[0].body, jpeg(12)) << "the deciding frame, no new picture";
  EXPECT_EQ(puts[0].header("Content-Type"), "image/jpeg");
  EXPECT_EQ(stillsTaken, 2);
  EXPECT_TRUE(posted("/staffFaceEnroll").empty()) << "a face already known is not enrolled";

  // 500 ms later the page closes itself and the journal shows the new card.
  ASSERT_TRUE(until([&] { return !attendance() || !attendance()->isVisible(); }, 5));
  // The test never calls load(), so the card appears only if the journal refreshes itself after
  // the check-in. Its time is the 12:30 that SetUp gave the cloud as record time.
  ASSERT_TRUE(until([&] { return page->cards().size() == 1; }));
  EXPECT_EQ(page->cards()[0]->nameText(), QStringLiteral("Анна Кассир"));
  EXPECT_EQ(page->cards()[0]->timeText(), QStringLiteral("12:30, 05 марта")) << "local time, Russian month";
  shoot(QStringLiteral("checkins_journal_with_record"));
}

TEST_F(AttendancePagesTest, ANameChosenByHandIsRecordedOnceAfterItsPinAndTheFaceIsEnrolled) {
  // A face that is not recognised makes the page offer the list of names, so one reply is enough
  // to reach the popup.
  at::scriptIdentify({at::statusReply("unknown")});
  show();
  int successes = 0;
  AttendancePage* page = push(new CheckoutPage(*state, [&] { ++successes; }));
  ASSERT_TRUE(until([&] { return popup() && popup()->isVisible(); }));
  StaffChoicePopup* p = popup();
  shoot(QStringLiteral("checkout_manual_choice"));
  // Turns the wheel to the name and confirms it. The lambda emits turned itself, so the popup
  // hears of the choice as it would from a user's turn. A name that is not on the wheel leaves the
  // old position, which is then confirmed.
  const auto pick = [&](const QString& name) {
    for (int i = 0; i < p->wheel()->count(); ++i)
      if (p->wheel()->textAt(i) == name) {
        p->wheel()->setCurrentIndex(i);
        Q_EMIT p->wheel()->turned(i);
      }
    QTest::mouseClick(p->selectButton(), Qt::LeftButton);
  };
  pick(QStringLiteral("Анна Кассир"));
  ASSERT_TRUE(p->showsPin());
  // The chosen member's PIN in the fixture's staff list is 1111, so four nines are refused.
  for (int d : {9, 9, 9, 9}) p->pinPad()->tapDigit(d);
  // Nothing visible marks the end of a refusal, so the clock is run on for a while to give an
  // unwanted request the chance to show up.
  settleFakeClock(clock, 60, 25);
  EXPECT_TRUE(posted("/staffCheckoutPhotoGetUploadKey").empty()) << "a wrong PIN records nothing";
  EXPECT_FALSE(page->isBusy());

  // A wrong PIN leads back to the names: the same popup takes the choice again before it takes the
  // next PIN.
  pick(QStringLiteral("Анна Кассир"));
  shoot(QStringLiteral("checkout_pin_step"));
  for (int d : {1, 1, 1, 1}) p->pinPad()->tapDigit(d);
  ASSERT_TRUE(until([&] { return page->hasSucceeded(); }));
  const int stillsTaken = camera->stillsTaken();
  shoot(QStringLiteral("checkout_success"));
  EXPECT_EQ(page->resultText()->text(), QStringLiteral("Чекаут проведён! Спасибо."));
  EXPECT_EQ(successes, 1);
  ASSERT_EQ(posted("/staffCheckout").size(), 1u);
  // Enrolment is waited for separately because it may still be under way when the success view
  // shows. It has to name the id under which the cloud stored the record.
  ASSERT_TRUE(until([&] { return posted("/staffFaceEnroll").size() == 1; }));
  const Json stored = at::attendances("checkout").back();
  EXPECT_EQ(posted("/staffFaceEnroll")[0], (Json{{"kind", "checkout"}, {"attendanceId", stored["_id"]}}));
  EXPECT_EQ(stillsTaken, 2) << "one frame, then the photo of the member chosen by hand";
  // More time after the success must bring neither a second record nor a second enrolment.
  settleFakeClock(clock, 60, 25);
  EXPECT_EQ(posted("/staffCheckout").size(), 1u);
  EXPECT_EQ(posted("/staffFaceEnroll").size(), 1u);
}

TEST_F(AttendancePagesTest, TheCameraViewCarriesThePanelInEachHint) {
  struct Case {
    const char* status;
    const char* hint;
    bool opensChoice;  // the choice is closed again to see the panel
  };
  const Case cases[] = {
      {"no_face", "Посмотрите в камеру", false},
      {"multiple_faces", "В кадре должен быть один человек.", false},
      {"poor_quality", "Посмотрите прямо в камеру и подойдите ближе.", false},
      {"unknown", "Не удалось узнать вас. Выберите имя.", true},
      {"unavailable", "Распознавание недоступно. Выберите имя.", true},
  };
  show();
  AttendancePage* page = push(new CheckinPage(*state, [] {}));
  ASSERT_TRUE(until([&] { return page->selector() != nullptr; }));
  // Every still is the picture the camera shows.
  camera->push(QImage::fromData(standin::ObjectStorageStandIn::demoPortraitJpeg(2, 480)));
  StaffFaceSelector* selector = page->selector();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // A default reply answers every further request, unlike a scripted list, which suits a page
    // that keeps asking while the face is not usable.
    at::setDefaultIdentifyReply(at::statusReply(c.status));
    // The count is taken before the wait so that at least one request made under the new reply is
    // seen. Between the first three cases nothing is pressed: the page asks again by itself.
    const int asked = requests("/staffFaceIdentify");
    if (c.opensChoice) {
      ASSERT_TRUE(until([&] { return popup() && popup()->isVisible(); }));
      QTest::mouseClick(popup()->closeButton(), Qt::LeftButton);
      ASSERT_TRUE(until([&] { return (!popup() || !popup()->isVisible()) && !selector->isChoosing(); }));
      EXPECT_TRUE(selector->refreshButton()->isVisible());
    } else {
      ASSERT_TRUE(until([&] {
        return requests("/staffFaceIdentify") > asked && selector->status() == QLatin1String(c.status) && !selector->isBusy();
      }));
    }
    EXPECT_TRUE(page->cameraView()->isVisible()) << "the camera, not the loading indicator";
    EXPECT_FALSE(page->loadingIndicator()->isVisible());
    EXPECT_TRUE(selector->isVisible());
    EXPECT_TRUE(selector->hintLabel()->isVisible());
    EXPECT_EQ(selector->hintLabel()->text(), QString::fromUtf8(c.hint));
    shoot(QStringLiteral("checkin_camera_") + QString::fromLatin1(c.status));
    // After the choice is closed, the refresh button starts recognition again. Without the press
    // the next case would wait for a popup in vain.
    if (c.opensChoice) QTest::mouseClick(selector->refreshButton(), Qt::LeftButton);
  }
  EXPECT_TRUE(posted("/staffCheckinPhotoGetUploadKey").empty());
}

TEST_F(AttendancePagesTest, ARefusedRecordShowsTheFailureViewWithoutEnrolment) {
  at::scriptIdentify({at::statusReply("unknown")});
  // Only the record itself is refused; the photo's upload key and the upload still work, so the
  // failure comes at the last step before enrolment.
  at::setAttendanceFault(QStringLiteral("/staffCheckin"), {.statusCode = 403});
  show();
  AttendancePage* page = push(new CheckinPage(*state, [] {}));
  ASSERT_TRUE(until([&] { return popup() && popup()->isVisible(); }));
  StaffChoicePopup* p = popup();
  // The PIN typed below, 4321, belongs to the third member by name, so index 3 has to stand on
  // that member.
  p->wheel()->setCurrentIndex(3);
  Q_EMIT p->wheel()->turned(3);
  p->select();
  for (int d : {4, 3, 2, 1}) p->pinPad()->tapDigit(d);
  ASSERT_TRUE(until([&] { return page->hasFailed(); }));
  shoot(QStringLiteral("checkin_failure"));
  EXPECT_EQ(page->resultText()->text(), QStringLiteral("Во время чекина произошла ошибка. Попробуйте снова."));
  // A success would close the page within this time. The failed one must still be there afterwards
  // and must not have enrolled the face.
  settleFakeClock(clock, 60, 25);
  EXPECT_TRUE(posted("/staffFaceEnroll").empty());
  EXPECT_TRUE(page->isVisible()) << "a failed page stays";
}

TEST_F(AttendancePagesTest, TheFrontLensIsChosenAndCameraFailuresShowTheirViews) {
  // Of three cameras the front one has the last index, so a page that simply took the first would
  // give 0 instead of 2.
  cameras = 3;
  frontCamera = 2;
  show();
  AttendancePage* page = push(new CheckinPage(*state, [] {}));
  ASSERT_TRUE(until([&] { return page->selector() != nullptr; }));
  EXPECT_EQ(camera->currentCamera(), 2);
  navigator->pop();
  pumpEvents(std::chrono::milliseconds(20));

  struct Case {
    const char* what;
    int cameras;
    const char* openError;
    const char* dialog;  // null: none
  };
  // A device without a camera fails quietly, with the failure view alone; an error on opening adds
  // a dialog whose text depends on the error code.
  const Case cases[] = {
      {"no camera", 0, "", nullptr},
      {"access refused", 1, "CameraAccessDenied", "Вы не разрешили приложению использовать камеру."},
      {"another error", 1, "CameraError", "Произошла ошибка при открытии камеры."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cameras = c.cameras;
    frontCamera = -1;
    openError = QString::fromLatin1(c.openError);
    AttendancePage* failing = push(new CheckoutPage(*state, [] {}));
    ASSERT_TRUE(until([&] { return failing->hasFailed(); }, 5));
    // The dialog may appear later than the failure view, so time is given before the visible
    // messages are gathered.
    settleFakeClock(clock, 20, 25);
    QStringList texts;
    // Only visible labels count, since a dialog of an earlier case may still be among the window's
    // children.
    for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("dialogMessage")))
      if (l->isVisible()) texts << l->text();
    if (c.dialog)
      EXPECT_TRUE(texts.contains(QString::fromUtf8(c.dialog)))
          << texts.join(u'|').toStdString() << " labels " << window->findChildren<QLabel*>(QStringLiteral("dialogMessage")).size();
    else EXPECT_TRUE(texts.isEmpty()) << texts.join(u'|').toStdString();
    if (std::string(c.what) == "no camera") shoot(QStringLiteral("checkout_failure"));
    // Clears the failed page and its dialog away, so that the next case starts from the root with
    // a camera source of its own.
    navigator->popToRoot();
    pumpEvents(std::chrono::milliseconds(20));
  }
}

TEST_F(AttendancePagesTest, TheJournalAsksForThePeriodWithItsKeysInOrderAndShowsTheLateness) {
  // The first record's time is sent in UTC and the second's as local text without a zone. In
  // Moscow 09:17 goes out as 06:17 and has to read 09:17 on the card again, while 08:55 stays as
  // it is.
  const std::string morning = u8(DateTime::local(2024, 3, 5, 9, 17, 0).toUtc().toText().replace(u' ', u'T'));
  at::setAttendances("checkin", Json::array({row("c1", "Олег Официант", morning.c_str()),
                                             row("c2", "Анна Кассир", "2024-03-05 08:55:00.000")}));
  // The whole number and the fraction are kept apart: 500 is shown as "500" and 500.0 as "500.0".
  // The rows keep the order of the reply, although the second name comes first in the alphabet.
  at::setLates(Json{{"Олег Официант", Json{{"count", 2}, {"fine_amount", 500}}},
                    {"Анна Кассир", Json{{"count", 1}, {"fine_amount", 500.0}}}});
  show();
  auto* page = push(new CheckinsPage(*state));
  ASSERT_TRUE(until([&] { return !page->isLoading() && page->cards().size() == 2; }));
  const auto queries = posted("/checkin");
  ASSERT_FALSE(queries.empty());
  // Without the cloud client's own target prefix.
  const QString query = qs(queries.back()["query"].get<std::string>()).remove(QStringLiteral("targetCloudPrefix=demo&"));
  // Spaces are left out of the percent encoding and then turned into plus signs, as in a form. A
  // real plus in a zone name has become %2B by then, so the two cannot be confused. organizationId
  // is expected as a bare key without an equals sign.
  const QString zone = QUrl::toPercentEncoding(shifts::deviceTimezoneName(), " ").replace(' ', '+');
  EXPECT_EQ(query.toStdString(), QString(QStringLiteral("startDate=2024-03-05+00%3A00%3A00.000&endDate=2024-03-05+23%3A59%3A59.999"
                                                "&organizationId&deviceTimezone=") + zone).toUtf8().toStdString());
  EXPECT_EQ(page->cards()[0]->timeText(), QStringLiteral("09:17, 05 марта")) << "UTC shown in local time";
  EXPECT_EQ(page->cards()[1]->timeText(), QStringLiteral("08:55, 05 марта"));
  const auto& rows = page->latenessPanel()->rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (QStringList{"Олег Официант", "2", "500"}));
  EXPECT_EQ(rows[1], (QStringList{"Анна Кассир", "1", "500.0"}));
  shoot(QStringLiteral("checkins_journal_with_lateness"));

  // A reply with one record that lacks its type is taken as nothing at all.
  Json broken = row("c3", "Вера", "2024-03-05 10:00:00.000");
  broken.erase("type");
  at::setAttendances("checkin", Json::array({row("c1", "Олег Официант", morning.c_str()), broken}));
  // load() enters the loading state before it returns, so the wait below cannot pass on the state
  // left by the first load.
  page->load(true);
  ASSERT_TRUE(until([&] { return !page->isLoading(); }));
  EXPECT_TRUE(page->cards().empty());
  // The lateness set above is still in the cloud; the empty panel shows that the broken record
  // discards it together with the valid record.
  EXPECT_TRUE(page->latenessPanel()->emptyLabel()->isVisible());
}

TEST_F(AttendancePagesTest, ASupersededLoadKeepsTheRecordsAndEndsTheLoadingView) {
  // Fields such as staffId and roleId are left out and the time is null, yet the record still
  // makes a card. Compare the missing type in the test above, which voids the whole reply.
  at::setAttendances("checkout", Json::array({Json{{"_id", "o1"}, {"type", "checkout"}, {"cloudPrefix", "demo"},
                                                   {"name", "Анна Кассир"}, {"checkoutDateTime", nullptr}}}));
  show();
  auto* page = push(new CheckoutsPage(*state));
  ASSERT_TRUE(until([&] { return !page->isLoading() && page->cards().size() == 1; }));
  EXPECT_EQ(page->cards()[0]->timeText(), QString()) << "no time: no time line";
  shoot(QStringLiteral("checkouts_journal_with_record"));
  // Set only after the first load has been answered, so that there is a card to keep. From here on
  // the page's own request can never finish.
  at::setAttendanceFault(QStringLiteral("/checkout"), {.neverAnswer = true});
  page->load(true);
  EXPECT_TRUE(page->isLoading());
  EXPECT_TRUE(page->loadingIndicator()->isVisible());
  // Another list's load takes the shared slot.
  QCoro::Task<ListLoad<staff::CheckinsAnswer>> other = state->loadCheckinsAndLates();
  // Since the page's request gets no answer, it is the other load taking the slot that ends the
  // loading view. The old card must survive, because a superseded load brings no new list.
  ASSERT_TRUE(until([&] { return !page->isLoading(); }, 5));
  EXPECT_EQ(page->cards().size(), 1u);
  EXPECT_FALSE(page->loadingIndicator()->isVisible());
}

TEST_F(AttendancePagesTest, WithoutATerminalTokenTheAddButtonIsGreyAndDoesNothing) {
  // The token is taken away before the page is made, so the button is grey from the start and not
  // only after a notice.
  put("terminalToken", nullptr);
  show();
  auto* page = push(new CheckinsPage(*state));
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_FALSE(page->addButton()->isEnabled());
  QTest::mouseClick(page->addButton(), Qt::LeftButton);
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(attendance(), nullptr);
}


TEST_F(AttendancePagesTest, NoticesThatChangeNothingOfTheJournalPaintNothingOfIt) {
  at::setAttendances("checkin", Json::array({row("c1", "Олег Официант", "2024-03-05 08:40:00.000"),
                                             row("c2", "Анна Кассир", "2024-03-05 08:55:00.000")}));
  show();
  auto* page = push(new CheckinsPage(*state));
  ASSERT_TRUE(until([&] { return !page->isLoading() && page->cards().size() == 2; }));
  PaintCounter paints;
  // QPointers turn null when their widget is deleted, which later shows whether the page rebuilt
  // any part instead of leaving it alone.
  std::vector<QPointer<QWidget>> parts;
  paints.watch(page);
  for (QWidget* w : page->findChildren<QWidget*>()) {
    parts.emplace_back(w);
    paints.watch(w);
  }
  // The first showing may still cause paints for a few turns. The loop ends at the first quiet
  // turn, or after 20, so that these paints are not charged to the first notice.
  for (int turn = 0; turn < 20; ++turn) {
    paints.reset();
    pumpEvents(std::chrono::milliseconds(20));
    if (paints.total() == 0) break;
  }
  const ui::NoticeAreas notices[] = {area::session, area::references, area::staff, area::shifts,
                                     area::checks,  area::sync,       ui::NoticeAreas::all()};
  // Each area is announced alone and at the end all together, with the counter cleared every time,
  // so a failure names the area that caused the paint.
  for (const ui::NoticeAreas areas : notices) {
    paints.reset();
    state->notify(areas);
    pumpEvents(std::chrono::milliseconds(20));
    EXPECT_EQ(paints.total(), 0) << areas.bits;
  }
  int kept = 0;
  for (const auto& w : parts) kept += bool(w);
  EXPECT_EQ(kept, int(parts.size())) << "no widget made anew";
  // The notices included the session area, and the button must still be enabled after it, as the
  // terminal token has not changed.
  EXPECT_TRUE(page->addButton()->isEnabled());
}

}  // namespace
}  // namespace zelmora::testing
