// The assembled terminal's attendance in real time: signed in by touch, the
// manager opens "ЧЕКИНЫ" from the settings grid, then "+": the camera (fed
// with JPEG pictures) shows the face panel; the cloud stand-in recognises
// Анна twice, the photo of the second frame reaches the object-storage
// stand-in, the check-in is recorded without an enrolment, the page closes
// and the journal shows her card. Then "ЧЕКАУТЫ": recognition fails, Анна
// is chosen on the wheel and proven by her PIN (a wrong one first records
// nothing); the check-out is recorded once and her face enrolled once.

#include "assembled/assembled_terminal.h"

#include "components/camera_frame_source.h"
#include "components/date_wheel_picker.h"
#include "components/pin_keypad.h"
#include "components/round_number_box_widget.h"
#include "components/staff_face_selector.h"
#include "object_storage/object_storage_stand_in.h"
#include "screens/attendance/attendance_journal_page.h"
#include "screens/attendance/attendance_page.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollArea>

namespace zelmora::testing {
namespace {

Json attendanceCall(quint16 port, const QByteArray& method, const QString& path, const Json& body = Json()) {
  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  QNetworkReply* reply =
      manager.sendCustomRequest(request, method, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
  reply->ignoreSslErrors();
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const QByteArray answer = reply->readAll();
  reply->deleteLater();
  return Json::parse(answer.toStdString(), nullptr, false);
}

QByteArray attendanceStill(int variant) { return standin::ObjectStorageStandIn::demoPhotoJpeg(variant, 320); }

class AttendanceTerminal : public TouchTerminal {
 protected:
  void SetUp() override {
    // The camera shows given pictures; each still is the next one.
    ui::CameraFrameSource::setFactory([this](QObject* owner) -> ui::CameraFrameSource* {
      auto* source = new ui::PictureFrameSource(owner, 2);
      source->setFrontCamera(1);
      for (int i = 1; i <= 12; ++i) source->queueStill(attendanceStill(_stillBase + i));
      source->push(QImage::fromData(attendanceStill(_stillBase)));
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
  bool openFromSettings(const QString& card, const QString& page) {
    if (!_finger->byName(QStringLiteral("settingsGrid")) && !tapName(QStringLiteral("settingsButton"))) return false;
    auto* grid = qobject_cast<ui::SettingsGrid*>(waitForName(QStringLiteral("settingsGrid")));
    if (!grid) return false;
    ui::SettingsItem* item = nullptr;
    waitFor([&] { return (item = grid->itemNamed(card)) && item->isVisible(); }, 60);
    if (!item) return false;
    if (auto* scroll = grid->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(item);
    pumpEvents(std::chrono::milliseconds(400));
    return _finger->tap(item) && waitForName(page, 20) != nullptr;
  }
  ui::StaffChoicePopup* popup() { return qobject_cast<ui::StaffChoicePopup*>(_finger->byName(QStringLiteral("staffChoice"))); }
  bool pickOnWheel(const QString& name) {
    ui::StaffChoicePopup* p = popup();
    if (!p) return false;
    for (int i = 0; i < p->wheel()->count(); ++i)
      if (p->wheel()->textAt(i) == name) {
        p->wheel()->setCurrentIndex(i);
        Q_EMIT p->wheel()->turned(i);
      }
    pumpEvents(std::chrono::milliseconds(200));
    return _finger->tap(p->selectButton()) && waitFor([&] { return popup() && popup()->showsPin(); }, 5);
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

  int _stillBase = 0;
  QPointer<ui::PictureFrameSource> _camera;
};

TEST_F(AttendanceTerminal, DISABLED_CheckInByFaceAndOutByName) {
  standIn("POST", QStringLiteral("/standIn/attendanceReset"));
  standIn("POST", QStringLiteral("/standIn/staffFaceScript"),
          Json{{"replies", Json::array({Json{{"statusCode", 200}, {"status", "no_face"}},
                                        Json{{"statusCode", 200}, {"status", "matched"}, {"staff", {{"_id", "demo-staff-cashier"}}}},
                                        Json{{"statusCode", 200}, {"status", "matched"}, {"staff", {{"_id", "demo-staff-cashier"}}}}})},
               {"defaultReply", Json{{"statusCode", 200}, {"status", "no_face"}}}});
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("ЧЕКИНЫ"), QStringLiteral("CheckinsPage"))) << screen();
  auto* journal = qobject_cast<ui::AttendanceJournalPage*>(waitForName(QStringLiteral("CheckinsPage")));
  ASSERT_NE(journal, nullptr);
  ASSERT_TRUE(waitFor([&] { return !journal->isLoading(); }, 30)) << screen();
  const std::size_t before = journal->cards().size();
  pumpEvents(std::chrono::milliseconds(500));
  shot(QStringLiteral("checkins-journal"));

  ASSERT_TRUE(tapName(QStringLiteral("attendanceAddButton"))) << screen();
  auto* page = qobject_cast<ui::AttendancePage*>(waitForName(QStringLiteral("CheckinPage")));
  ASSERT_NE(page, nullptr) << screen();
  ASSERT_TRUE(waitFor([&] { return page->selector() != nullptr; }, 10)) << screen();
  EXPECT_EQ(_camera->currentCamera(), 1) << "the front lens";
  ASSERT_TRUE(waitFor([&] { return posted("/staffFaceIdentify").size() >= 1; }, 10)) << screen();
  shot(QStringLiteral("checkin-camera"));
  ASSERT_TRUE(waitFor([&] { return page->hasSucceeded(); }, 30)) << screen();
  shot(QStringLiteral("checkin-success"));
  const Json records = posted("/staffCheckin");
  ASSERT_EQ(records.size(), 1u);
  ASSERT_TRUE(records[0]["staffMember"].is_string());
  const Json member = Json::parse(records[0]["staffMember"].get<std::string>());
  EXPECT_EQ(member["_id"], "demo-staff-cashier");
  EXPECT_FALSE(member.contains("terminalCodeHash")) << "the PIN hash stays on the terminal";
  EXPECT_TRUE(posted("/staffFaceEnroll").empty());
  // The page closes itself; the journal shows the new card with its photo from the storage stand-in.
  ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("CheckinPage")); }, 10)) << screen();
  ASSERT_TRUE(waitFor([&] { return journal->cards().size() == before + 1; }, 30)) << screen();
  ui::AttendanceCard* card = journal->cards().back();
  EXPECT_EQ(card->nameText(), QStringLiteral("Анна Кассир"));
  EXPECT_FALSE(card->timeText().isEmpty());
  ASSERT_FALSE(card->photoUrl().isEmpty());
  {
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(card->photoUrl())));
    reply->ignoreSslErrors();
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(reply->readAll(), attendanceStill(3)) << "the second recognised frame was uploaded";
    reply->deleteLater();
  }
  pumpEvents(std::chrono::milliseconds(1500));
  shot(QStringLiteral("checkins-journal-after"));

  // Check-out by name: a wrong PIN records nothing; the right one records once and enrols once.
  standIn("POST", QStringLiteral("/standIn/staffFaceScript"),
          Json{{"replies", Json::array({Json{{"statusCode", 200}, {"status", "unknown"}}})}});
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("ЧЕКАУТЫ"), QStringLiteral("CheckoutsPage"))) << screen();
  _stillBase = 20;
  ASSERT_TRUE(tapName(QStringLiteral("attendanceAddButton"))) << screen();
  auto* checkout = qobject_cast<ui::AttendancePage*>(waitForName(QStringLiteral("CheckoutPage")));
  ASSERT_NE(checkout, nullptr) << screen();
  ASSERT_TRUE(waitFor([&] { return popup() && popup()->isVisible(); }, 20)) << screen();
  shot(QStringLiteral("checkout-manual-choice"));
  ASSERT_TRUE(pickOnWheel(QStringLiteral("Анна Кассир"))) << screen();
  shot(QStringLiteral("checkout-pin"));
  ASSERT_TRUE(typePin("2222")) << screen();
  ASSERT_TRUE(waitFor([&] { return popup() && !popup()->showsPin(); }, 5)) << screen();
  pumpEvents(std::chrono::milliseconds(1000));
  EXPECT_TRUE(posted("/staffCheckoutPhotoGetUploadKey").empty()) << "a wrong PIN records nothing";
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
  pumpEvents(std::chrono::milliseconds(2000));
  shot(QStringLiteral("checkouts-journal-after"));
  EXPECT_EQ(posted("/staffCheckout").size(), 1u) << "once";
  EXPECT_NE(waitForName(QStringLiteral("CheckoutsPage"), 5), nullptr) << screen();
}

constexpr const char* kAttendance = "AttendanceTerminal.DISABLED_CheckInByFaceAndOutByName";

}  // namespace

TEST(AssembledTerminal, AttendanceInRussian) { runInChild(kAttendance, "ru", "ru_RU.UTF-8", "127.0.0.191"); }
TEST(AssembledTerminal, AttendanceInEnglish) { runInChild(kAttendance, "en", "C.UTF-8", "127.0.0.192"); }

}  // namespace zelmora::testing
