// The assembled terminal's write-off form in real time: a manager signed in
// by phone opens "СПИСАНИЯ", the add button opens the form; two rows of the
// bar's leaf tea, each with a photo from the camera (a camera of pictures:
// the machine has none), the reason chosen, sent: per row an upload key, the
// photo's PUT to the object-storage stand-in and the write-off; the success
// box, the form gone 2 s later and the page loaded again. Then a terminal
// killed after the first of three rows was recorded: the next life opens the
// kept form from the write-offs page and its retry records the other two, so
// the stand-in ends with exactly three new write-offs.

#include "assembled/stock_form_terminal.h"

#include "components/camera_frame_source.h"
#include "components/loading_button.h"
#include "screens/writeoffs/writeoff_item_widget.h"
#include "screens/writeoffs/writeoff_page.h"
#include "screens/writeoffs/writeoffs_page.h"

#include <QBuffer>
#include <QPushButton>

namespace zelmora::testing {
namespace {

class WriteoffFormTerminal : public StockFormTerminal<ui::WriteoffPage> {
 protected:
  WriteoffFormTerminal()
      : StockFormTerminal({.page = QStringLiteral("WriteoffPage"),
                           .picker = QStringLiteral("writeoffItemPicker_%1"),
                           .quantity = QStringLiteral("writeoffAmountField_%1"),
                           .margin = 160,
                           .nameStarts = true}) {}

  void SetUp() override {
    // The camera: pictures of a colour of their own per still.
    ui::CameraFrameSource::setFactory([](QObject* owner) {
      auto* camera = new ui::PictureFrameSource(owner, 1);
      QImage frame(640, 480, QImage::Format_RGB32);
      frame.fill(QColor(0x8D, 0x6E, 0x63));
      camera->push(frame);
      for (int i = 0; i < 6; ++i) {
        QImage still(640, 480, QImage::Format_RGB32);
        still.fill(QColor::fromHsv(i * 50, 160, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        still.save(&buffer, "JPEG");
        camera->queueStill(bytes);
      }
      return camera;
    });
    TouchTerminal::SetUp();
  }
  void TearDown() override {
    TouchTerminal::TearDown();
    ui::CameraFrameSource::setFactory(nullptr);
  }

  Json cloud() { return standIn("GET", QStringLiteral("/standIn/writeoffs")); }
  std::size_t posted(const char* path) {
    const Json c = cloud();
    return c["posted"].contains(path) ? c["posted"][path].size() : 0u;
  }

  bool signInByPhone() {
    // A restarted terminal keeps its staff member signed in.
    if (!waitFor([&] { return _finger->byName(QStringLiteral("loginPage")) || _finger->byName(QStringLiteral("btm_app_bar")); }, 30))
      return false;
    if (!_finger->byName(QStringLiteral("loginPage"))) return true;
    if (!typeInto(QStringLiteral("phoneField"), QStringLiteral("9990000001"))) return false;
    closeKeyboard();
    if (!tapName(QStringLiteral("signInButton")) || !waitForName(QStringLiteral("loginConfirmationPage"), 30)) return false;
    if (!typeInto(QStringLiteral("smsCodeField"), QStringLiteral("246813"))) return false;
    return waitForName(QStringLiteral("btm_app_bar"), 60) != nullptr;
  }
  ui::WriteoffsPage* openWriteoffs() {
    if (!openFromSettings(QStringLiteral("СПИСАНИЯ"), QStringLiteral("WriteoffsPage"), 60)) return nullptr;
    return qobject_cast<ui::WriteoffsPage*>(_finger->byName(QStringLiteral("WriteoffsPage")));
  }
  bool photograph(int row, bool look = false) {
    if (!tapInForm(QStringLiteral("writeoff-photo-%1").arg(row))) return false;
    if (!waitFor([&] { return form()->photoTarget() && !form()->isBusy() && form()->shutterButton()->isVisible(); })) return false;
    pumpEvents(std::chrono::milliseconds(300));
    if (look) shot(QStringLiteral("writeoff-camera"));
    if (!tapName(QStringLiteral("writeoffShutter"))) return false;
    return waitFor([&] { return !form()->photoTarget() && !form()->isBusy(); });
  }
  // Rows of leaf tea (700 g in the bar), each with its photo, and the reason.
  void fill(const std::vector<QString>& grams) {
    ASSERT_TRUE(tapName(QStringLiteral("stockAddButton"))) << screen();
    ASSERT_TRUE(waitFor([&] { return form() && form()->isVisible() && !form()->reportLoading(); }, 30)) << screen();
    ASSERT_TRUE(form()->hasReport()) << screen();
    for (std::size_t i = 0; i < grams.size(); ++i) {
      if (i > 0) {
        ASSERT_TRUE(tapInForm(QStringLiteral("writeoffAddRowButton"))) << screen();
      }
      ASSERT_TRUE(pick(int(i), tr(QStringLiteral("Чай листовой")).front())) << screen();
      ASSERT_TRUE(typeQuantity(int(i), grams[i])) << screen();
      ASSERT_TRUE(photograph(int(i), i == 0)) << screen();
    }
    ASSERT_TRUE(tapInForm(QStringLiteral("writeoffReasonBox"))) << screen();
    ASSERT_TRUE(tapName(QStringLiteral("stockChoice_demo-wc-spoiled"))) << screen();
    ASSERT_TRUE(waitFor([&] { return form()->sendButton()->isEnabled(); })) << screen();
  }
};

TEST_F(WriteoffFormTerminal, DISABLED_TwoRowsWithPhotos) {
  ASSERT_TRUE(signInByPhone()) << screen();
  ui::WriteoffsPage* page = openWriteoffs();
  ASSERT_NE(page, nullptr) << screen();
  ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }, 60)) << screen();
  ASSERT_TRUE(waitFor([&] { return AppStateModel::instance()->warehouses().size() >= 3 &&
                                   !AppStateModel::instance()->writeoffCategories().empty(); }, 60));
  const std::size_t before = cloud()["writeoffs"].size();
  const int loads = page->loadCount();
  ASSERT_NO_FATAL_FAILURE(fill({QStringLiteral("100"), QStringLiteral("200")}));
  // Two rows of one ingredient: each has the stock less the other.
  const auto rows = form()->rowWidgets();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0]->availabilityLine()->text().contains(QStringLiteral("500.00"))) << rows[0]->availabilityLine()->text().toStdString();
  EXPECT_TRUE(rows[1]->availabilityLine()->text().contains(QStringLiteral("600.00"))) << rows[1]->availabilityLine()->text().toStdString();
  scrollTo(rows[1]);
  shot(QStringLiteral("writeoff-two-rows"));
  scrollTo(form()->progressBlock());
  shot(QStringLiteral("writeoff-progress"));
  ASSERT_TRUE(tapInForm(QStringLiteral("writeoffSendButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() && form()->isSuccess(); }, 60)) << screen();
  form()->scrollArea()->ensureWidgetVisible(form()->successBox(), 20, 160);
  pumpEvents(std::chrono::milliseconds(300));
  shot(QStringLiteral("writeoff-success"));
  ASSERT_TRUE(waitFor([&] { return !form(); }, 10)) << "closed 2 s after the success";
  const Json c = cloud();
  EXPECT_EQ(c["writeoffs"].size(), before + 2);
  EXPECT_EQ(c["posted"]["/writeoffPhotoGetUploadKey"].size(), 2u);
  EXPECT_EQ(c["posted"]["/writeoffMake"].size(), 2u);
  const Json last = c["writeoffs"].back();
  EXPECT_TRUE(last["imageLink"].is_string()) << "the photo's public address";
  ASSERT_TRUE(waitFor([&] { return page->loadCount() > loads && !page->isLoading(); }, 30)) << "the page loaded again";
  pumpEvents(std::chrono::milliseconds(1000));
  EXPECT_NE(waitForName(QStringLiteral("WriteoffsPage"), 5), nullptr) << screen();
}

// A life killed once row 1 is recorded and row 2 is on its way ("SENDING").
TEST_F(WriteoffFormTerminal, DISABLED_SendAndDie) {
  ASSERT_TRUE(signInByPhone()) << screen();
  ASSERT_NE(openWriteoffs(), nullptr) << screen();
  ASSERT_TRUE(waitFor([&] { return AppStateModel::instance()->warehouses().size() >= 3 &&
                                   !AppStateModel::instance()->writeoffCategories().empty(); }, 60));
  ASSERT_NO_FATAL_FAILURE(fill({QStringLiteral("50"), QStringLiteral("60"), QStringLiteral("70")}));
  ASSERT_TRUE(tapInForm(QStringLiteral("writeoffSendButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return posted("/writeoffMake") == 2; }, 60));
  sayToHarness("SENDING");
  pumpEvents(std::chrono::milliseconds(60000));
}

// The next life: the kept form opens with row 1 sent; the retry sends the rest.
TEST_F(WriteoffFormTerminal, DISABLED_RetryAfterRestart) {
  standIn("POST", QStringLiteral("/standIn/writeoffFault"), Json{{"path", "/writeoffMake"}, {"clear", true}});
  ASSERT_TRUE(signInByPhone()) << screen();
  ASSERT_NE(openWriteoffs(), nullptr) << screen();
  ASSERT_TRUE(waitFor([&] { return form() && form()->isVisible(); }, 60)) << screen();
  ASSERT_EQ(form()->rows().size(), 3u);
  EXPECT_TRUE(form()->rows()[0]->sent);
  EXPECT_FALSE(form()->rows()[1]->sent);
  ASSERT_TRUE(waitFor([&] { return form()->sendButton()->isEnabled(); }, 60)) << screen();
  scrollTo(form()->sendButton());
  shot(QStringLiteral("writeoff-kept-form"));
  ASSERT_TRUE(tapInForm(QStringLiteral("writeoffSendButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() && form()->isSuccess(); }, 60)) << screen();
  ASSERT_TRUE(waitFor([&] { return !form(); }, 10));
}

constexpr const char* kTwoRows = "WriteoffFormTerminal.DISABLED_TwoRowsWithPhotos";

}  // namespace

TEST(AssembledTerminal, WriteoffFormInRussian) { runInChild(kTwoRows, "ru", "ru_RU.UTF-8", "127.0.0.246"); }
TEST(AssembledTerminal, WriteoffFormInEnglish) { runInChild(kTwoRows, "en", "C.UTF-8", "127.0.0.247"); }

// Killed after row 1 of three was recorded (row 2's answer late and a refusal
// that stores nothing): after the restart the stand-in holds exactly three.
TEST(AssembledTerminal, WriteoffFormKilledAfterTheFirstRow) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  StandInPrograms standIns(QStringLiteral("127.0.0.248"), folder.filePath(QStringLiteral("prints")));
  ASSERT_TRUE(standIns.start());
  const QString screenConfig = writeScreenConfig(folder);
  ASSERT_FALSE(screenConfig.isEmpty());
  const QString documents = folder.filePath(QStringLiteral("documents"));
  const std::size_t before = standInCall(standIns.mobilePort, "GET", QStringLiteral("/standIn/writeoffs"))["writeoffs"].size();
  standInCall(standIns.mobilePort, "POST", QStringLiteral("/standIn/writeoffFault"),
              Json{{"path", "/writeoffMake"}, {"delayMs", 60000}, {"status", 500}, {"passFirst", 1}});
  ASSERT_TRUE(liveInChild(standIns, documents, screenConfig, QStringLiteral("WriteoffFormTerminal.DISABLED_SendAndDie"), "SENDING")) << "killed after row 1";
  EXPECT_EQ(standInCall(standIns.mobilePort, "GET", QStringLiteral("/standIn/writeoffs"))["writeoffs"].size(), before + 1);
  ASSERT_TRUE(liveInChild(standIns, documents, screenConfig, QStringLiteral("WriteoffFormTerminal.DISABLED_RetryAfterRestart"),
                          nullptr));
  const Json cloud = standInCall(standIns.mobilePort, "GET", QStringLiteral("/standIn/writeoffs"));
  EXPECT_EQ(cloud["writeoffs"].size(), before + 3) << "exactly three";
}

}  // namespace zelmora::testing
