// The assembled terminal's attendance in real time: signed in by touch, the
// manager opens "ЧЕКИНЫ" from the settings grid: the demo's check-ins of this
// morning with their photos and the lateness, and none for yesterday. "+"
// opens the camera (fed with JPEG pictures) with the face panel in each of its
// hints; the cloud stand-in recognises Анна twice, the photo of the second
// frame reaches the object-storage stand-in, the check-in is recorded without
// an enrolment, the page closes and the journal shows her card; a refused
// check-in shows the failure view. Then "ЧЕКАУТЫ", empty: recognition fails,
// Анна is chosen on the wheel and proven by her PIN (a wrong one first records
// nothing); the check-out is recorded once and her face enrolled once; a
// check-out whose upload key fails shows the failure view.

#include "assembled/assembled_terminal.h"

#include "components/camera_frame_source.h"
#include "components/date_wheel_picker.h"
#include "components/loading_widget.h"
#include "components/menu_top.h"
#include "components/pin_keypad.h"
#include "components/round_number_box_widget.h"
#include "components/simple_glass.h"
#include "components/staff_face_selector.h"
#include "object_storage/object_storage_stand_in.h"
#include "screens/attendance/attendance_journal_page.h"
#include "screens/attendance/attendance_page.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"

#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollArea>

namespace zelmora::testing {
namespace {

// The whole body of a request to a stand-in (their certificate is their own).
QByteArray standInBody(const QUrl& url, const QByteArray& method = "GET", const Json& body = Json()) {
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  QNetworkReply* reply =
      manager.sendCustomRequest(request, method, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
  reply->ignoreSslErrors();
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const QByteArray answer = reply->readAll();
  reply->deleteLater();
  return answer;
}

Json attendanceCall(quint16 port, const QByteArray& method, const QString& path, const Json& body = Json()) {
  const QByteArray answer = standInBody(QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path)), method, body);
  return Json::parse(answer.toStdString(), nullptr, false);
}

// A member's face; each still differs in its bytes.
QByteArray attendanceStill(int variant) { return standin::ObjectStorageStandIn::demoPortraitJpeg(variant, 320 + variant); }

Json identifyReply(const char* status) { return Json{{"statusCode", 200}, {"status", status}}; }
Json matchedAnna() { return Json{{"statusCode", 200}, {"status", "matched"}, {"staff", {{"_id", "demo-staff-cashier"}}}}; }

class AttendanceTerminal : public TouchTerminal {
 protected:
  void SetUp() override {
    // The camera shows given pictures; each still is the next one.
    ui::CameraFrameSource::setFactory([this](QObject* owner) -> ui::CameraFrameSource* {
      auto* source = new ui::PictureFrameSource(owner, 2);
      source->setFrontCamera(1);
      for (int i = 1; i <= 60; ++i) source->queueStill(attendanceStill(_stillBase + i));
      _camera = source;
      return source;
    });
    TouchTerminal::SetUp();
  }
  void TearDown() override {
    TouchTerminal::TearDown();
    ui::CameraFrameSource::setFactory(nullptr);
  }
  Json standIn(const QByteArray& method, const QString& path, const Json& body = Json()) {
    return attendanceCall(_standIns->mobilePort, method, path, body);
  }
  Json posted(const char* path) {
    return standIn("GET", QStringLiteral("/standIn/attendancePosted?path=") + QString::fromLatin1(path))["bodies"];
  }
  // The next identify replies, then `then` for every later one.
  void script(Json replies, Json then) {
    standIn("POST", QStringLiteral("/standIn/staffFaceScript"), Json{{"replies", std::move(replies)}, {"defaultReply", std::move(then)}});
  }
  // {} clears the path's fault.
  void fault(const char* path, Json fault) {
    fault["path"] = path;
    standIn("POST", QStringLiteral("/standIn/attendanceFault"), fault);
  }
  // `step`: a shot of the grid with the card in view first.
  bool openFromSettings(const QString& card, const QString& page, const QString& step = QString()) {
    if (!_finger->byName(QStringLiteral("settingsGrid")) && !tapName(QStringLiteral("settingsButton"))) return false;
    auto* grid = qobject_cast<ui::SettingsGrid*>(waitForName(QStringLiteral("settingsGrid")));
    if (!grid) return false;
    ui::SettingsItem* item = nullptr;
    waitFor([&] { return (item = grid->itemNamed(card)) && item->isVisible(); }, 60);
    if (!item) return false;
    if (auto* scroll = grid->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(item);
    pumpEvents(std::chrono::milliseconds(400));
    if (!step.isEmpty()) shot(step);
    return TouchTerminal::openFromSettings(card, page);
  }
  ui::AttendancePage* openAttendance(const QString& name) {
    if (!tapName(QStringLiteral("attendanceAddButton"))) return nullptr;
    auto* page = qobject_cast<ui::AttendancePage*>(waitForName(name));
    if (!page || !waitFor([&] { return page->selector() != nullptr && _camera && _camera->running(); }, 10)) return nullptr;
    // What the opened camera sees.
    _camera->push(QImage::fromData(standin::ObjectStorageStandIn::demoPortraitJpeg(_stillBase, 960)));
    return page;
  }
  // The camera view (not the loading indicator) with the panel showing `hint`.
  bool cameraShows(ui::AttendancePage* page, const QString& hint) {
    const QStringList texts = tr(hint);
    const bool shown = waitFor([&] {
      ui::StaffFaceSelector* s = page->selector();
      return s && page->cameraView()->isVisible() && !page->loadingIndicator()->isVisible() && s->isVisible() &&
             s->hintLabel()->isVisible() && texts.contains(s->hintLabel()->text());
    }, 20);
    pumpEvents(std::chrono::milliseconds(200));
    return shown;
  }
  bool journalShowsPhotos(ui::AttendanceJournalPage* journal) {
    return waitFor([&] {
      if (journal->isLoading() || journal->cards().empty()) return false;
      for (ui::AttendanceCard* card : journal->cards())
        if (!card->showsPhoto()) return false;
      return true;
    }, 30);
  }
  ui::StaffChoicePopup* popup() { return qobject_cast<ui::StaffChoicePopup*>(_finger->byName(QStringLiteral("staffChoice"))); }
  bool popupOpens() { return waitFor([&] { return popup() && popup()->isVisible(); }, 20); }
  bool closePopup() {
    return tapFound([&]() -> QWidget* { return popup() ? popup()->closeButton() : nullptr; }) &&
           waitFor([&] { return !popup() || !popup()->isVisible(); }, 5);
  }
  bool pickOnWheel(const QString& name) {
    ui::StaffChoicePopup* p = popup();
    if (!p) return false;
    for (int i = 0; i < p->wheel()->count(); ++i)
      if (p->wheel()->textAt(i) == name) {
        p->wheel()->setCurrentIndex(i);
        Q_EMIT p->wheel()->turned(i);
      }
    return tapFound([&]() -> QWidget* { return popup() ? popup()->selectButton() : nullptr; }) &&
           waitFor([&] { return popup() && popup()->showsPin(); }, 5);
  }
  bool typePin(const char* pin) {
    ui::StaffChoicePopup* p = popup();
    if (!p) return false;
    for (const char* d = pin; *d; ++d) {
      if (!_finger->tap(p->pinPad()->digitKey(*d - '0'))) return false;
      QTest::qWait(120);
    }
    return true;
  }
  // Opens the page, has Анна recognised twice, and sees the failure view with its text.
  bool failsWhenAnnaIsRecognised(const QString& name, const QString& step, const QString& failureText) {
    script(Json::array({matchedAnna(), matchedAnna()}), identifyReply("no_face"));
    ui::AttendancePage* page = openAttendance(name);
    if (!page || !waitFor([&] { return page->hasFailed(); }, 30)) return false;
    pumpEvents(std::chrono::milliseconds(300));
    shot(step);
    return tr(failureText).contains(page->resultText()->text());
  }
  bool goBack() {
    pumpEvents(std::chrono::milliseconds(300));
    return tapName(QStringLiteral("backButton"));
  }

  int _stillBase = 0;
  QPointer<ui::PictureFrameSource> _camera;
};

TEST_F(AttendanceTerminal, DISABLED_CheckInByFaceAndOutByName) {
  standIn("POST", QStringLiteral("/standIn/attendanceReset"));
  script(Json::array(), identifyReply("no_face"));
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("ЧЕКИНЫ"), QStringLiteral("CheckinsPage"), QStringLiteral("settings-attendance-cards")))
      << screen();
  auto* journal = qobject_cast<ui::AttendanceJournalPage*>(waitForName(QStringLiteral("CheckinsPage")));
  ASSERT_NE(journal, nullptr);
  // The demo's check-ins of this morning, their photos from the storage stand-in, and Олег's lateness.
  ASSERT_TRUE(journalShowsPhotos(journal)) << screen();
  const std::size_t before = journal->cards().size();
  EXPECT_EQ(journal->latenessPanel()->rows().size(), 1u);
  pumpEvents(std::chrono::milliseconds(500));
  shot(QStringLiteral("checkins-journal"));
  // Yesterday had neither check-ins nor lateness.
  ASSERT_GE(journal->menuTop()->buttons().size(), 2u);
  const auto day = [&](std::size_t i) -> QWidget* {
    return journal->menuTop()->buttons().size() > i ? journal->menuTop()->buttons()[i] : nullptr;
  };
  ASSERT_TRUE(tapFound([&] { return day(1); })) << screen();
  ASSERT_TRUE(waitFor([&] { return !journal->isLoading() && journal->cards().empty() && journal->emptyLabel()->isVisible(); }, 20))
      << screen();
  EXPECT_TRUE(journal->latenessPanel()->emptyLabel()->isVisible());
  pumpEvents(std::chrono::milliseconds(500));
  shot(QStringLiteral("checkins-journal-yesterday"));
  ASSERT_TRUE(tapFound([&] { return day(0); })) << screen();
  ASSERT_TRUE(waitFor([&] { return !journal->isLoading() && journal->cards().size() == before; }, 20)) << screen();

  // The camera with the panel in each hint that keeps scanning, then Анна twice.
  ui::AttendancePage* page = openAttendance(QStringLiteral("CheckinPage"));
  ASSERT_NE(page, nullptr) << screen();
  EXPECT_EQ(_camera->currentCamera(), 1) << "the front lens";
  ASSERT_TRUE(waitFor([&] { return posted("/staffFaceIdentify").size() >= 1; }, 10)) << screen();
  ASSERT_TRUE(cameraShows(page, QStringLiteral("Посмотрите в камеру"))) << screen();
  shot(QStringLiteral("checkin-camera-look"));
  script(Json::array(), identifyReply("multiple_faces"));
  ASSERT_TRUE(cameraShows(page, QStringLiteral("В кадре должен быть один человек."))) << screen();
  shot(QStringLiteral("checkin-camera-one-person"));
  script(Json::array(), identifyReply("poor_quality"));
  ASSERT_TRUE(cameraShows(page, QStringLiteral("Посмотрите прямо в камеру и подойдите ближе."))) << screen();
  shot(QStringLiteral("checkin-camera-closer"));
  script(Json::array({matchedAnna(), matchedAnna()}), identifyReply("no_face"));
  ASSERT_TRUE(waitFor([&] { return page->hasSucceeded(); }, 30)) << screen();
  shot(QStringLiteral("checkin-success"));
  const Json records = posted("/staffCheckin");
  ASSERT_EQ(records.size(), 1u);
  ASSERT_TRUE(records[0]["staffMember"].is_string());
  const Json member = Json::parse(records[0]["staffMember"].get<std::string>());
  EXPECT_EQ(member["_id"], "demo-staff-cashier");
  EXPECT_FALSE(member.contains("terminalCodeHash")) << "the PIN hash stays on the terminal";
  EXPECT_TRUE(posted("/staffFaceEnroll").empty());
  const Json asked = posted("/staffFaceIdentify");
  const QByteArray secondMatch =
      QByteArray::fromBase64(QByteArray::fromStdString(asked.back()["image"].get<std::string>()));
  // The page closes itself; the journal shows the new card with its photo from the storage stand-in.
  ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("CheckinPage")); }, 10)) << screen();
  ASSERT_TRUE(waitFor([&] { return journal->cards().size() == before + 1; }, 30)) << screen();
  ui::AttendanceCard* card = journal->cards().back();
  EXPECT_EQ(card->nameText(), QStringLiteral("Анна Кассир"));
  {
    // The local time of the record, with the month spelled in the interface language.
    static const char* const russianMonths[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                                "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    const QDateTime now = QDateTime::currentDateTime();
    const QString month = language() == u"ru" ? QString::fromUtf8(russianMonths[now.date().month() - 1])
                                              : QLocale::c().monthName(now.date().month());
    EXPECT_TRUE(card->timeText().startsWith(now.toString(QStringLiteral("HH:mm"))) ||
                card->timeText().startsWith(now.addSecs(-60).toString(QStringLiteral("HH:mm"))))
        << card->timeText().toStdString();
    EXPECT_TRUE(card->timeText().endsWith(u' ' + month)) << card->timeText().toStdString();
  }
  ASSERT_FALSE(card->photoUrl().isEmpty());
  EXPECT_EQ(standInBody(QUrl(card->photoUrl())), secondMatch) << "the second recognised frame was uploaded";
  ASSERT_TRUE(journalShowsPhotos(journal)) << screen();
  pumpEvents(std::chrono::milliseconds(1000));
  shot(QStringLiteral("checkins-journal-after"));

  // A refused check-in: the failure view, the journal as it was.
  fault("/staffCheckin", Json{{"statusCode", 403}});
  ASSERT_TRUE(failsWhenAnnaIsRecognised(QStringLiteral("CheckinPage"), QStringLiteral("checkin-failure"),
                                        QStringLiteral("Во время чекина произошла ошибка. Попробуйте снова.")))
      << screen();
  fault("/staffCheckin", Json::object());
  ASSERT_TRUE(goBack()) << screen();
  ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("CheckinPage")); }, 10)) << screen();
  EXPECT_EQ(journal->cards().size(), before + 1);

  // Check-out by name: a wrong PIN records nothing; the right one records once and enrols once.
  ASSERT_TRUE(goBack()) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("ЧЕКАУТЫ"), QStringLiteral("CheckoutsPage"))) << screen();
  auto* checkouts = qobject_cast<ui::AttendanceJournalPage*>(waitForName(QStringLiteral("CheckoutsPage")));
  ASSERT_NE(checkouts, nullptr);
  ASSERT_TRUE(waitFor([&] { return !checkouts->isLoading() && checkouts->emptyLabel()->isVisible(); }, 20)) << screen();
  pumpEvents(std::chrono::milliseconds(500));
  shot(QStringLiteral("checkouts-journal-empty"));
  script(Json::array({identifyReply("unknown")}), identifyReply("unavailable"));
  _stillBase = 100;
  ui::AttendancePage* checkout = openAttendance(QStringLiteral("CheckoutPage"));
  ASSERT_NE(checkout, nullptr) << screen();
  ASSERT_TRUE(popupOpens()) << screen();
  pumpEvents(std::chrono::milliseconds(300));
  shot(QStringLiteral("checkout-manual-choice"));
  ASSERT_TRUE(closePopup()) << screen();
  ASSERT_TRUE(cameraShows(checkout, QStringLiteral("Не удалось узнать вас. Выберите имя."))) << screen();
  EXPECT_TRUE(checkout->selector()->refreshButton()->isVisible());
  shot(QStringLiteral("checkout-camera-unknown"));
  ASSERT_TRUE(tapFound([&]() -> QWidget* { return checkout->selector() ? checkout->selector()->refreshButton() : nullptr; })) << screen();
  ASSERT_TRUE(popupOpens()) << screen();
  ASSERT_TRUE(closePopup()) << screen();
  ASSERT_TRUE(cameraShows(checkout, QStringLiteral("Распознавание недоступно. Выберите имя."))) << screen();
  shot(QStringLiteral("checkout-camera-unavailable"));
  ASSERT_TRUE(tapFound([&]() -> QWidget* { return checkout->selector() ? checkout->selector()->nameButton() : nullptr; })) << screen();
  ASSERT_TRUE(popupOpens()) << screen();
  ASSERT_TRUE(pickOnWheel(QStringLiteral("Анна Кассир"))) << screen();
  shot(QStringLiteral("checkout-pin"));
  ASSERT_TRUE(typePin("2222")) << screen();
  ASSERT_TRUE(waitFor([&] { return popup() && !popup()->showsPin(); }, 5)) << screen();
  pumpEvents(std::chrono::milliseconds(1000));
  EXPECT_TRUE(posted("/staffCheckoutPhotoGetUploadKey").empty()) << "a wrong PIN records nothing";
  EXPECT_TRUE(posted("/staffFaceEnroll").empty());
  ASSERT_TRUE(pickOnWheel(QStringLiteral("Анна Кассир"))) << screen();
  ASSERT_TRUE(typePin("1111")) << screen();
  ASSERT_TRUE(waitFor([&] { return checkout->hasSucceeded(); }, 30)) << screen();
  shot(QStringLiteral("checkout-success"));
  ASSERT_TRUE(waitFor([&] { return posted("/staffFaceEnroll").size() == 1; }, 20)) << screen();
  const Json enrolment = posted("/staffFaceEnroll")[0];
  EXPECT_EQ(enrolment["kind"], "checkout");
  EXPECT_TRUE(enrolment["attendanceId"].is_string());
  EXPECT_EQ(posted("/staffCheckout").size(), 1u);
  ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("CheckoutPage")); }, 10)) << screen();
  ASSERT_TRUE(journalShowsPhotos(checkouts)) << screen();
  pumpEvents(std::chrono::milliseconds(1000));
  shot(QStringLiteral("checkouts-journal-after"));
  EXPECT_EQ(posted("/staffCheckout").size(), 1u) << "once";

  // A check-out whose upload key fails: the failure view.
  fault("/staffCheckoutPhotoGetUploadKey", Json{{"status", 500}});
  ASSERT_TRUE(failsWhenAnnaIsRecognised(QStringLiteral("CheckoutPage"), QStringLiteral("checkout-failure"),
                                        QStringLiteral("При чекауте произошла ошибка. Попробуйте ещё раз.")))
      << screen();
  EXPECT_EQ(posted("/staffCheckout").size(), 1u);
}

constexpr const char* kAttendance = "AttendanceTerminal.DISABLED_CheckInByFaceAndOutByName";

}  // namespace

TEST(AssembledTerminal, AttendanceInRussian) { runInChild(kAttendance, "ru", "ru_RU.UTF-8", "127.0.0.235"); }
TEST(AssembledTerminal, AttendanceInEnglish) { runInChild(kAttendance, "en", "C.UTF-8", "127.0.0.236"); }

}  // namespace zelmora::testing
