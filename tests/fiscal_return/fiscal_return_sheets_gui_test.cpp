// The two sheets and the receipt-code scan page on screen: tapping lines,
// quantities and the return against the stand-ins, the correction form's
// rules, and the scan page fed pictures of receipt QR codes.

#include "fiscal_return_fixture.h"

#include "components/camera_frame_source.h"
#include "components/camera_scanner_view.h"
#include "components/loading_button.h"
#include "components/sound_player.h"
#include "keyboard/text_controller.h"
#include "screens/check_scan/check_scan_page.h"
#include "screens/fiscal_return/fiscal_correction_sheet.h"
#include "screens/fiscal_return/fiscal_return_entry.h"
#include "screens/fiscal_return/fiscal_return_sheet.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace zelmora::fiscal_return::testing {
namespace {

// The matrix is drawn at its own size on a white plate over a coloured ground, so the decoder has
// to find the code inside a scene. The plate reaches 20 pixels past the code on the left and
// right: with a code 300 pixels wide in a picture of 640 by 480, it spans x 150 to 490 and the
// code starts at 170, 90.
QImage receiptQrPicture(const std::string& text, QSize size = QSize(640, 480)) {
  ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
  writer.setMargin(4);
  const ZXing::BitMatrix matrix = writer.encode(text, 300, 300);
  QImage code(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
  // A set cell of the matrix is a dark module and becomes black. Swapping the two colours would
  // give an inverted code.
  for (int y = 0; y < matrix.height(); ++y)
    for (int x = 0; x < matrix.width(); ++x) code.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(QColor(200, 190, 170));
  QPainter p(&picture);
  p.fillRect(QRect(QPoint((size.width() - code.width()) / 2 - 20, 20), QSize(code.width() + 40, size.height() - 40)),
             Qt::white);
  p.drawImage(QPoint((size.width() - code.width()) / 2, (size.height() - code.height()) / 2), code);
  return picture;
}

class FiscalSheetsGuiTest : public FiscalReturnFixture {
 protected:
  void SetUp() override {
    FiscalReturnFixture::SetUp();
    openWindow();
    check = closedCheck();
  }
  // The sheets are opened on this same object, so a test can read what a return recorded straight
  // from the check's lines.
  std::shared_ptr<sales::Check> check;
};

TEST_F(FiscalSheetsGuiTest, TheReturnSheetTapsLinesAndQuantitiesAndReturns) {
  // A third line sold by parts: 1.5 kg of cheese at 10.
  auto cheese = line("Сыр весовой", 10, 1.5);
  cheese->sellByParts = true;
  // The serving number is shown as it is, while the guest number counts from zero: 2 and 0 give
  // the headers "Подача №2" and "Гость 1:" below.
  cheese->servingNumber = sales::Number(2);
  cheese->tablePersonNumber = sales::Number(0);
  check->productsOrdered.push_back(cheese);
  // Adding a line to the list changes no totals, so the group's money is set by hand. The cheese
  // is worth 1.5 x 10 = 15 of the 115 paid.
  check->fiscalGroups[0]->paidTotal = sales::Number(115.0);
  check->fiscalGroups[0]->paymentMethods->set(QStringLiteral("cash"), sales::Number(45.0));
  ASSERT_TRUE(openFiscalReturnSheet(nullptr, *state, check));
  pumpEvents(std::chrono::milliseconds(50));
  auto* sheet = shownSheet<FiscalReturnSheet>();
  ASSERT_TRUE(sheet);
  QStringList headers;
  for (auto* h : sheet->headers()) headers << h->text();
  // The first serving has no guest header, and the business unit is named again under the second
  // serving.
  EXPECT_EQ(headers, (QStringList{QStringLiteral("Подача №1"), QStringLiteral("ООО «Ромашка»"),
                                  QStringLiteral("Подача №2"), QStringLiteral("Гость 1:"),
                                  QStringLiteral("ООО «Ромашка»")}));
  ASSERT_EQ(sheet->rows().size(), 3u);
  // Rows follow the order on screen, not the order in the check: the cheese was added last, yet it
  // stands before the tea because С sorts before Ч.
  EXPECT_EQ(sheet->rows()[1].line->name, QStringLiteral("Сыр весовой")) << "sorted by name under one guest";
  EXPECT_FALSE(sheet->returnButton()->isEnabled());
  shot("fiscal_return_sheet_opened");

  const auto& cheeseRow = sheet->rows()[1];
  // Ticking a line selects a quantity of 1, not the whole 1.5 that was sold.
  cheeseRow.check->click();
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(cheeseRow.quantity->text(), QStringLiteral("1"));
  EXPECT_TRUE(cheeseRow.plus->isVisible());
  // A step adds 1 but stops at what was sold: 1 + 1 is cut to 1.5, and the plus disappears because
  // nothing more can be added.
  cheeseRow.plus->click();
  EXPECT_EQ(cheeseRow.quantity->text(), QStringLiteral("1.5"));
  EXPECT_FALSE(cheeseRow.plus->isVisible());
  EXPECT_TRUE(cheeseRow.minus->isVisible());
  // The step down is a whole 1 as well, so 1.5 becomes 0.5 and the selection ends on a fraction.
  cheeseRow.minus->click();
  EXPECT_EQ(cheeseRow.quantity->text(), QStringLiteral("0.5"));

  const auto& teaRow = sheet->rows()[2];
  teaRow.name->click();  // the name toggles too
  teaRow.plus->click();
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(teaRow.quantity->text(), QStringLiteral("2"));
  EXPECT_TRUE(sheet->returnButton()->isEnabled());
  // Two teas at 25 and half a unit of cheese at 10 make 50 + 5 = 55.
  EXPECT_EQ(sheet->returnButtonText(), QStringLiteral("ВЕРНУТЬ 55.00 ₽"));
  shot("fiscal_return_sheet_selected");

  sheet->returnButton()->click();
  // The card part: the bank sheet over the return sheet.
  ASSERT_TRUE(advanceUntil([&] { return bankRefunds() > 0; }, 5));
  shot("fiscal_return_sheet_bank");
  // The sheet closes itself at the end of the run, so its disappearance is the signal that the
  // receipt and the recorded return can be checked.
  ASSERT_TRUE(advanceUntil([&] { return shownSheet<FiscalReturnSheet>() == nullptr; }));
  EXPECT_EQ(bankRefunds(), 1u);
  ASSERT_EQ(receipts("/printFiscalReturn").size(), 1u);
  // The register command carries its lines as JSON text inside the JSON body, which is why the
  // field is parsed a second time.
  const Json lines = parseJson(receipts("/printFiscalReturn")[0].body["productsOrdered"].get<std::string>());
  ASSERT_EQ(lines.size(), 2u);
  // The tea comes first on the receipt although the cheese was ticked first and stands higher on
  // the sheet. The line left unticked is not sent.
  EXPECT_EQ(lines[0]["quantity"], 2);
  EXPECT_EQ(lines[1]["quantity"], 0.5);
  EXPECT_EQ(returnOperations().size(), 1u);
  // Index 2 is the cheese, appended to the check after its two original lines.
  EXPECT_DOUBLE_EQ(check->productsOrdered[2]->fiscalReturnQuantity->toDouble(), 0.5);
}

TEST_F(FiscalSheetsGuiTest, TheCorrectionSheetFollowsItsFormAndCorrects) {
  ASSERT_TRUE(openFiscalCorrectionSheet(nullptr, *state, check));
  pumpEvents(std::chrono::milliseconds(50));
  auto* sheet = shownSheet<FiscalCorrectionSheet>();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->onlinePartShown());
  // The form opens with the full online amount filled in, so it can be sent without typing
  // anything.
  EXPECT_EQ(sheet->amountText()->text(), QStringLiteral("30.0"));
  EXPECT_EQ(sheet->maximumLabel()->text(), QStringLiteral("Максимум: 30.0"));
  EXPECT_TRUE(sheet->button()->isEnabled());
  EXPECT_FALSE(sheet->taxOrderField()->isVisible());
  shot("fiscal_correction_sheet_opened");

  sheet->typeText()->setText(QStringLiteral("1"));
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_TRUE(sheet->taxOrderField()->isVisible());
  EXPECT_FALSE(sheet->button()->isEnabled()) << "type 1 needs the order number";
  // Type 2 keeps the order number in view but locked, unlike the starting type, which hides the
  // field.
  sheet->typeText()->setText(QStringLiteral("2"));
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_TRUE(sheet->taxOrderField()->isVisible());
  EXPECT_FALSE(sheet->taxOrderField()->isEnabled());
  sheet->typeText()->setText(QStringLiteral("1"));
  // With the order number filled in, the amount is the one thing left that can disable the button:
  // 30.01 is a hundredth over the maximum of 30.0.
  sheet->taxOrderText()->setText(QStringLiteral("77"));
  sheet->amountText()->setText(QStringLiteral("30.01"));
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_FALSE(sheet->button()->isEnabled()) << "above the maximum";
  EXPECT_TRUE(sheet->maximumLabel()->styleSheet().contains(QStringLiteral("#ff3b30"), Qt::CaseInsensitive));
  shot("fiscal_correction_sheet_above_maximum");
  // Switching the online refund off takes the amount out of the form's check, so the button works
  // again even though 30.01 had been typed.
  sheet->refundSwitch()->click();
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_TRUE(sheet->button()->isEnabled());
  EXPECT_EQ(sheet->amountText()->text(), QStringLiteral("30.0")) << "the maximum goes back into the hidden field";
  // Switching it on again brings the refund back with the restored 30.0, and the single online
  // request below depends on that.
  sheet->refundSwitch()->click();
  pumpEvents(std::chrono::milliseconds(20));
  shot("fiscal_correction_sheet_filled");

  sheet->button()->click();
  ASSERT_TRUE(advanceUntil([&] { return shownSheet<FiscalCorrectionSheet>() == nullptr; }));
  ASSERT_EQ(online->requests.size(), 1u);
  ASSERT_EQ(receipts("/printFiscalCorrection").size(), 1u);
  EXPECT_EQ(receipts("/printFiscalCorrection")[0].body["correctionFnsNumber"], "77");
  EXPECT_EQ(returnOperations().size(), 1u);
}

class CheckScanPageTest : public FiscalReturnFixture {
 protected:
  void SetUp() override {
    FiscalReturnFixture::SetUp();
    // The factory has to be in place before a page opens, because the page gets its frame source
    // from it. The test keeps a pointer to that source to push pictures through.
    ui::CameraFrameSource::setFactory([this](QObject* owner) {
      camera = new ui::PictureFrameSource(owner, 2);
      return static_cast<ui::CameraFrameSource*>(camera);
    });
    // The scan beep only: a venue's order notification may play meanwhile.
    ui::SoundPlayer::setPlayObserver([this](const QUrl& sound) {
      if (sound.toString().contains(QStringLiteral("scan_beep"))) ++beeps;
    });
  }
  // Both hooks are static and their lambdas capture this fixture, so they are removed before it
  // goes. Left in place, a later test would call into a destroyed object.
  void TearDown() override {
    ui::CameraFrameSource::setFactory(nullptr);
    ui::SoundPlayer::setPlayObserver(nullptr);
    FiscalReturnFixture::TearDown();
  }
  check_scan::CheckScanPage* open() {
    check_scan::openCheckScanPage(nullptr, *state, [this](const QString& code) { handed << code; });
    pumpEvents(std::chrono::milliseconds(30));
    // Null when nothing was opened or when the top page holds something other than the scan page,
    // so the tests assert on the result first.
    return nav->top() ? qobject_cast<check_scan::CheckScanPage*>(nav->top()->content()) : nullptr;
  }
  // The source belongs to the owner given to the factory and is deleted with it. The pointer then
  // turns null, which is why the waiting loops test it before pushing.
  QPointer<ui::PictureFrameSource> camera;
  QStringList handed;
  int beeps = 0;
};

TEST_F(CheckScanPageTest, AStreamOfFramesHandsOverOneCodeAndShowsItsBanner) {
  openWindow(480, 800);
  QPointer<check_scan::CheckScanPage> page = open();
  ASSERT_TRUE(page);
  ASSERT_TRUE(camera && camera->running());
  EXPECT_EQ(page->scanner()->quarterTurns(), 0);
  const std::string receipt = "t=20240305T0130&s=100.00&fn=9999078900012345&i=17&fp=123456789&n=1";
  const QImage picture = receiptQrPicture(receipt);
  // The picture is pushed again on each turn of the wait, as a live camera would, until the page
  // shows the code.
  ASSERT_TRUE(advanceUntil([&] {
    if (camera) camera->push(picture);
    return page && page->shownCode().has_value();
  }, 5));
  EXPECT_EQ(*page->shownCode(), QString::fromStdString(receipt));
  // More frames of the same code and, during the wait, another receipt.
  for (int i = 0; i < 5; ++i) {
    camera->push(picture);
    spinRealMs(20);
  }
  EXPECT_TRUE(page->banner()->isVisible());
  shot("check_scan_page_banner");
  const QImage other = receiptQrPicture("t=20240305T0131&s=5.00&fn=1&i=18&fp=2&n=1");
  // The page may close by itself before it reads the second receipt, so its going away ends this
  // wait too.
  ASSERT_TRUE(advanceUntil([&] {
    if (camera) camera->push(other);
    return !page || page->shownCode() != QString::fromStdString(receipt);
  }, 5));
  ASSERT_TRUE(advanceUntil([&] { return page.isNull(); }, 50));
  // The time after the page has closed lets a late second hand-over arrive and be counted.
  settle(100, 50);
  EXPECT_EQ(handed.size(), 1) << "one hand-over per opening";
  // The first receipt and the other one beep once apiece; the five repeated frames add nothing.
  EXPECT_EQ(beeps, 2) << "one beep per new code";
}

TEST_F(CheckScanPageTest, LeavingByBackMakesNoCallAndALandscapeTabletTurnsThePicture) {
  openWindow(1280, 800);
  QPointer<check_scan::CheckScanPage> page = open();
  ASSERT_TRUE(page);
  // Three quarter turns are 270 degrees; the portrait window of the test above needs none.
  EXPECT_EQ(page->scanner()->quarterTurns(), 3);
  EXPECT_FALSE(camera->hasTorch());
  page->torchButton()->click();  // no torch: nothing happens
  page->switchButton()->click();
  EXPECT_EQ(camera->switches(), 1);
  // A readable code is put before the camera just before leaving, so a hand-over could be under
  // way when the page is popped.
  camera->push(receiptQrPicture("plain receipt text"));
  shot("check_scan_page_landscape");
  nav->pop();
  settle(100, 50);
  EXPECT_TRUE(handed.isEmpty());
}

}  // namespace
}  // namespace zelmora::fiscal_return::testing
