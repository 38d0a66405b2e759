#include "attendance/attendance_cloud_fixture.h"

#include "components/date_wheel_picker.h"
#include "components/navigator.h"
#include "components/pin_keypad.h"
#include "components/staff_face_selector.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace zelmora::testing {
namespace {

namespace at = standin::attendance;
using namespace ui;

// One call of the selector's callback. `bytes` holds the deciding picture after a face match and
// is empty when the name was chosen by hand.
struct Selection {
  Json entry;
  bool byHand = false;
  std::optional<QByteArray> bytes;
};

class StaffFaceSelectorTest : public AttendanceCloudTest {
 protected:
  void SetUp() override {
    AttendanceCloudTest::SetUp();
    // Answers frames beyond a test's script. "no_face" selects nobody and opens no choice, so
    // extra ticks don't disturb the result.
    at::setDefaultIdentifyReply(at::statusReply("no_face"));
  }
  void TearDown() override {
    delete selector.data();
    window.reset();
    AttendanceCloudTest::TearDown();
  }
  // A selector over a camera whose stills are jpeg(1), jpeg(2), … in turn.
  StaffFaceSelector* open(Json list = staffList(), int stillCount = 8) {
    // Replaces the window of an earlier `open` in the same test, and with it the old page and
    // camera source.
    window = std::make_unique<QWidget>();
    auto [host, nav] = showNavigatorWindow(*window, QSize(900, 700));
    navigator = nav;
    auto* page = new QWidget;
    nav->push(page, {.name = QStringLiteral("page")});
    source = new PictureFrameSource(page);
    source->start();
    // Each still has its own number, so a test can tell from the bytes which frame was handed
    // over.
    for (int i = 1; i <= stillCount; ++i) source->queueStill(jpeg(i));
    selector = new StaffFaceSelector(source, mobile.host(), references::protectTerminalStaffList(list),
                                     [this](Json entry, bool byHand, std::optional<QByteArray> bytes) {
                                       selections.push_back({std::move(entry), byHand, std::move(bytes)});
                                     },
                                     page);
    selector->setGeometry(20, 20, 520, 130);
    selector->show();
    pumpEvents(std::chrono::milliseconds(5));
    return selector;
  }
  // Moves time on until `frames` identify requests were answered and processed.
  bool framesDone(int frames) {
    // A frame that opened the manual choice stays in progress while the choice is open.
    return advanceFakeClockUntilAnswered(
        clock, [&] { return requests("/staffFaceIdentify") >= frames && (!selector->isBusy() || selector->isChoosing()); }, 25);
  }
  // Looked up afresh on each call, because the popup exists only after a frame has opened it; null
  // before that.
  StaffChoicePopup* popup() { return window->findChild<StaffChoicePopup*>(); }
  bool popupShown() {
    return advanceFakeClockUntil(clock, [&] { return popup() && popup()->isVisible(); }, 25, std::chrono::seconds(5));
  }
  // Turns characters into digits, so "4321" taps 4, 3, 2, 1. The popup must already be open on its
  // PIN step.
  void typePin(const char* pin) {
    for (const char* d = pin; *d; ++d) popup()->pinPad()->tapDigit(*d - '0');
  }
  // The `turned` signal is emitted by hand after the index is set, as a turn of the wheel would
  // report it. A failed ASSERT in here leaves only this helper, and the calling test goes on.
  void chooseName(const QString& name) {
    StaffChoicePopup* p = popup();
    for (int i = 0; i < p->wheel()->count(); ++i) {
      if (p->wheel()->textAt(i) == name) {
        p->wheel()->setCurrentIndex(i);
        Q_EMIT p->wheel()->turned(i);
      }
    }
    ASSERT_TRUE(p->selectButton()->isEnabled());
    p->select();
    ASSERT_TRUE(p->showsPin());
  }

  std::unique_ptr<QWidget> window;
  Navigator* navigator = nullptr;
  // Owned by the page, like the selector below, so the QPointers turn null when the window is
  // destroyed.
  QPointer<PictureFrameSource> source;
  QPointer<StaffFaceSelector> selector;
  std::vector<Selection> selections;
};

Json matched(const char* id) { return at::matchedReply(id); }
Json status(const char* s) { return at::statusReply(s); }

TEST_F(StaffFaceSelectorTest, FrameSequencesSelectOnlyOnTwoConsecutiveMatchesOfOneMember) {
  struct Case {
    const char* what;
    std::vector<Json> replies;
    const char* selectedId;  // null: nobody
    bool choiceOpens;
  };
  // In "A, B, B" the second reply names someone else, so the run starts again at B and the third
  // reply completes it. A reply without a match breaks the run too: in "two faces, A, poor, A, A"
  // the first A is lost and the last two decide. A match that can't be tied to a listed member
  // opens the choice at once, without waiting for a second frame.
  const Case cases[] = {
      {"A, A", {matched("st-anna"), matched("st-anna")}, "st-anna", false},
      {"A, B, B", {matched("st-anna"), matched("st-vera"), matched("st-vera")}, "st-vera", false},
      {"A, no face, A", {matched("st-anna"), status("no_face"), matched("st-anna")}, nullptr, false},
      {"two faces, A, poor, A, A",
       {status("multiple_faces"), matched("st-anna"), status("poor_quality"), matched("st-anna"), matched("st-anna")},
       "st-anna", false},
      {"a member the list lacks", {matched("st-nobody")}, nullptr, true},
      {"matched without a member", {status("matched")}, nullptr, true},
      {"unknown", {status("unknown")}, nullptr, true},
      {"invalid image", {status("invalid_image")}, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    at::resetAttendance();
    at::setDefaultIdentifyReply(status("no_face"));
    at::scriptIdentify(c.replies);
    // Has to come before `open`: `framesDone` and the request count below both assume that the
    // list starts empty.
    mobile.http().clearRequests();
    selections.clear();
    // Removes the last case's selector while its camera source is still alive; `open` then
    // replaces the window around it.
    delete selector.data();
    open();
    ASSERT_TRUE(framesDone(int(c.replies.size())));
    if (c.selectedId) {
      ASSERT_EQ(selections.size(), 1u);
      EXPECT_EQ(selections[0].entry["_id"], c.selectedId);
      EXPECT_FALSE(selections[0].byHand);
      ASSERT_TRUE(selections[0].bytes);
      // The picture of the deciding frame: the one sent with the identification that gave the second match.
      // (Which still that is depends on stills a restart of the scan left unsent, so it is read off the request.)
      const auto asked = mobile.http().requestsTo(QStringLiteral("/staffFaceIdentify"));
      // An exact count also shows that scanning ended with the deciding frame.
      ASSERT_EQ(asked.size(), qsizetype(c.replies.size()));
      const auto sentImage = [&](qsizetype i) {
        const Json body = Json::parse(asked[i].body.toStdString());
        return QByteArray::fromBase64(QByteArray::fromStdString(body["image"].get<std::string>()));
      };
      EXPECT_EQ(*selections[0].bytes, sentImage(asked.size() - 1));
      // The picture before it matched the same member, so this rules out handing over the first of
      // the two matches.
      EXPECT_NE(*selections[0].bytes, sentImage(asked.size() - 2));
      EXPECT_TRUE(selector->isStopped());
    } else {
      EXPECT_TRUE(selections.empty());
    }
    EXPECT_EQ(popup() != nullptr && popup()->isVisible(), c.choiceOpens);
    if (c.choiceOpens) {
      EXPECT_TRUE(selector->isChoosing());
      const bool invalid = std::string(c.what) == "invalid image";
      // An invalid image keeps its own status and hint. The other cases that open the choice, even
      // the two whose reply said "matched", show "unknown".
      EXPECT_EQ(selector->status(), invalid ? QStringLiteral("invalid_image") : QStringLiteral("unknown"));
      EXPECT_EQ(selector->hintLabel()->text(), invalid ? QStringLiteral("Распознавание недоступно. Выберите имя.")
                                                       : QStringLiteral("Не удалось узнать вас. Выберите имя."));
      // Closes the choice so that the ticks below run without it.
      navigator->popRoute(navigator->routeOf(popup()));
    }
    // Further ticks select nobody else.
    settleFakeClock(clock, 120, 25);
    // The 120 turns of 25 ms make 3000 ms, four full scan intervals, in which a second selection
    // would have shown up.
    EXPECT_LE(selections.size(), 1u);
  }
}

TEST_F(StaffFaceSelectorTest, TicksComeEvery750MsAndAFrameIsProcessedOnlyAfterAFullInterval) {
  open();
  EXPECT_EQ(requests("/staffFaceIdentify"), 0);
  zelmora::testing::awaitCallsBeforeFakeStep();
  // Stops one millisecond short of the interval. The events pumped next give a tick that came too
  // early the chance to send its request.
  clock.advanceMs(749);
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(requests("/staffFaceIdentify"), 0);
  zelmora::testing::awaitCallsBeforeFakeStep();
  // 749 + 1 = 750 ms, the first moment at which a frame is due.
  clock.advanceMs(1);
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return requests("/staffFaceIdentify") == 1 && !selector->isBusy(); }, 1));
  // A tick that comes sooner than 750 ms after the frame began is skipped.
  const int before = source->stillsTaken();
  // Calls the tick handler directly, just after the first frame. The unchanged still count shows
  // that an early tick is dropped before the camera is asked, not merely before the request.
  selector->onFrame();
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(source->stillsTaken(), before);
  // The skipped tick must not hold up the regular ones, so a second request still has to arrive.
  ASSERT_TRUE(framesDone(2));
  EXPECT_EQ(selector->status(), QStringLiteral("no_face"));
  EXPECT_EQ(selector->hintLabel()->text(), QStringLiteral("Посмотрите в камеру"));
}

TEST_F(StaffFaceSelectorTest, TheHintFollowsTheStatus) {
  struct Case {
    const char* status;
    const char* hint;
  };
  // "unavailable" has to stay last, since it opens the manual choice and no further frame would
  // follow. "something_new" stands for a status the selector doesn't know, which gets the same
  // hint as "no_face".
  const Case cases[] = {
      {"multiple_faces", "В кадре должен быть один человек."},
      {"poor_quality", "Посмотрите прямо в камеру и подойдите ближе."},
      {"no_face", "Посмотрите в камеру"},
      {"something_new", "Посмотрите в камеру"},
      {"unavailable", "Распознавание недоступно. Выберите имя."},
  };
  std::vector<Json> replies;
  for (const Case& c : cases) replies.push_back(status(c.status));
  at::scriptIdentify(replies);
  open();
  int frame = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // The count runs on through the loop: the third case waits for three requests in total.
    ASSERT_TRUE(framesDone(++frame));
    EXPECT_EQ(selector->hintLabel()->text(), QString::fromUtf8(c.hint));
    saveScreenshot(window.get(), QStringLiteral("staff_face_panel_") + QString::fromLatin1(c.status));
  }
  ASSERT_TRUE(popupShown()) << "unavailable opens the manual choice";
}

TEST_F(StaffFaceSelectorTest, ANameChosenByHandIsHandedOverOnlyAfterItsPin) {
  at::scriptIdentify({status("unknown")});
  open();
  ASSERT_TRUE(framesDone(1));
  ASSERT_TRUE(popupShown());
  // The pointer is kept for the whole test, because a wrong PIN or the back button returns to the
  // names in the same popup.
  StaffChoicePopup* p = popup();
  // A blank first row, then the names in order; Select waits for a name.
  ASSERT_EQ(p->wheel()->count(), 4);
  EXPECT_EQ(p->wheel()->textAt(0), QString());
  EXPECT_EQ(p->wheel()->textAt(1), QStringLiteral("Анна Кассир"));
  EXPECT_EQ(p->wheel()->textAt(2), QStringLiteral("Борис Повар"));
  EXPECT_EQ(p->wheel()->textAt(3), QStringLiteral("Вера Бариста"));
  EXPECT_EQ(p->selectButton()->text(), QStringLiteral("ВЫБРАТЬ"));
  EXPECT_FALSE(p->selectButton()->isEnabled());
  saveScreenshot(window.get(), QStringLiteral("staff_face_manual_choice"));

  // A wrong PIN hands nobody over and brings the names back.
  chooseName(QStringLiteral("Вера Бариста"));
  EXPECT_EQ(p->pinTitle()->text(), QStringLiteral("Вера Бариста"));
  saveScreenshot(window.get(), QStringLiteral("staff_face_pin_step"));
  typePin("1111");  // Анна's PIN, not Вера's
  // 40 turns of 25 ms give the PIN check 1000 ms to finish. Without them the empty list below
  // would prove nothing.
  settleFakeClock(clock, 40, 25);
  EXPECT_TRUE(selections.empty());
  EXPECT_FALSE(p->showsPin());
  // The counter belongs to a shared instance, not to the popup. It is checked again below, where
  // the right PIN sets it back to 0.
  EXPECT_EQ(signin::PinAttemptThrottle::instance().failures(), 1);

  // Abandoning the PIN step records nothing either.
  chooseName(QStringLiteral("Анна Кассир"));
  QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("staffPinBack")), Qt::LeftButton);
  EXPECT_FALSE(p->showsPin());
  EXPECT_TRUE(selections.empty());

  // A member without a PIN cannot be chosen by hand.
  chooseName(QStringLiteral("Борис Повар"));
  // Boris has no PIN, so whatever is typed must be refused; a missing PIN must not count as a
  // match.
  typePin("0000");
  settleFakeClock(clock, 40, 25);
  EXPECT_TRUE(selections.empty());

  chooseName(QStringLiteral("Вера Бариста"));
  typePin("4321");
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !selections.empty(); }, 25, std::chrono::seconds(5)));
  ASSERT_EQ(selections.size(), 1u);
  EXPECT_EQ(selections[0].entry["_id"], "st-vera");
  EXPECT_TRUE(selections[0].byHand);
  // No frame decided this choice, so there is no picture to pass on.
  EXPECT_FALSE(selections[0].bytes);
  EXPECT_EQ(signin::PinAttemptThrottle::instance().failures(), 0) << "a right PIN ends the series";
  EXPECT_EQ(selector->nameButton()->text(), QStringLiteral("Вера Бариста"));
  EXPECT_FALSE(selector->hintLabel()->isVisible());
  settleFakeClock(clock, 120, 25);
  EXPECT_EQ(selections.size(), 1u);
  // A direct start after a selection must have no effect. Otherwise a later match could call the
  // callback again for the same person.
  selector->start();
  settleFakeClock(clock, 120, 25);
  EXPECT_EQ(selections.size(), 1u) << "nothing restarts a finished selector";
}

TEST_F(StaffFaceSelectorTest, ClosingTheChoiceLeavesScanningStoppedUntilRefresh) {
  // The first reply opens the choice; the two matches wait in the script and are used only if
  // scanning starts again.
  at::scriptIdentify({status("unavailable"), matched("st-anna"), matched("st-anna")});
  open();
  ASSERT_TRUE(framesDone(1));
  ASSERT_TRUE(popupShown());
  QTest::mouseClick(popup()->closeButton(), Qt::LeftButton);
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !selector->isChoosing(); }, 25, std::chrono::seconds(5)));
  EXPECT_TRUE(selector->isStopped());
  EXPECT_TRUE(selector->refreshButton()->isVisibleTo(selector));
  settleFakeClock(clock, 120, 25);
  EXPECT_EQ(requests("/staffFaceIdentify"), 1) << "stopped";
  QTest::mouseClick(selector->refreshButton(), Qt::LeftButton);
  EXPECT_FALSE(selector->refreshButton()->isVisibleTo(selector));
  // Three in total: the frame before the choice was closed and the two matches after the refresh.
  ASSERT_TRUE(framesDone(3));
  ASSERT_EQ(selections.size(), 1u);
  // The stills went out in order: jpeg(1) got "unavailable", jpeg(2) the first match and jpeg(3)
  // the second, which decides.
  EXPECT_EQ(*selections[0].bytes, jpeg(3));
}

TEST_F(StaffFaceSelectorTest, TheBackgroundStopsScanningAndAbortsTheRequestAndResumingRestarts) {
  // Keeps the first frame in flight, so that the stop meets a request that is still open.
  at::setAttendanceFault(QStringLiteral("/staffFaceIdentify"), {.neverAnswer = true});
  open();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return requests("/staffFaceIdentify") == 1; }, 25));
  const qint64 stopped = clock.monotonicMs();
  selector->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_TRUE(selector->isStopped());
  // Steps of 1 ms keep the measured time fine enough to tell an abort from the 5000 ms bound.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !selector->isBusy(); }, 1, std::chrono::seconds(5)));
  EXPECT_LT(clock.monotonicMs() - stopped, 5000) << "aborted at once, not at the identify bound";
  EXPECT_FALSE(popup()) << "a frame overtaken by the stop is dropped";
  at::setAttendanceFault(QStringLiteral("/staffFaceIdentify"), {});
  // Scripted before the application becomes active again, so the restarted scan finds its replies
  // ready.
  at::scriptIdentify({matched("st-anna"), matched("st-anna")});
  selector->applicationStateChanged(Qt::ApplicationActive);
  // One aborted request plus the two matches. The aborted frame leaves nothing behind that would
  // count as a match.
  ASSERT_TRUE(framesDone(3));
  ASSERT_EQ(selections.size(), 1u);
  EXPECT_EQ(selections[0].entry["_id"], "st-anna");
}

TEST_F(StaffFaceSelectorTest, AFailedStillIsHandledAsUnavailable) {
  open();
  source->setStillError(QStringLiteral("busy"));
  // Waits for the popup and not with `framesDone`, which counts requests: a failed still leaves no
  // picture to send.
  ASSERT_TRUE(popupShown());
  EXPECT_EQ(selector->status(), QStringLiteral("unavailable"));
  EXPECT_EQ(requests("/staffFaceIdentify"), 0);
}

TEST_F(StaffFaceSelectorTest, AnEmptyStaffListOffersOnlyTheBlankRow) {
  at::scriptIdentify({matched("st-anna")});
  open(Json::array());
  ASSERT_TRUE(framesDone(1));
  ASSERT_TRUE(popupShown());
  // The cloud did recognise someone, but an empty list has no entry for that id, so the match is
  // treated as "unknown".
  EXPECT_EQ(selector->status(), QStringLiteral("unknown"));
  EXPECT_EQ(popup()->wheel()->count(), 1);
  EXPECT_FALSE(popup()->selectButton()->isEnabled());
}

}  // namespace
}  // namespace zelmora::testing
