// The camera layer and the camera scan sheet, fed pictures of real codes made
// with zxing-cpp's writer: decoding with raw bytes, the view without a camera,
// a line added and the sheet closed, marked goods and gift certificates handed
// back, and lookup mode.
#include "scan_screen_fixture.h"

#include "components/camera_code_decoder.h"
#include "components/camera_scanner_view.h"
#include "screens/scanning/barcode_product_scan_sheet.h"

#include <QFile>
#include <QFileInfo>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using Json = nlohmann::ordered_json;

// One call of the product sheet's onProductScanned, with its arguments kept as they came, so a
// test can tell a barcode that was not given from one that was.
struct HandedBack {
  std::shared_ptr<sales::Product> product;
  bool startCheckMark = false;
  std::optional<QString> barcode;
};

// Runs the product sheet over a catalogue in which each kind of scan has its product: juice adds a
// line, milk goes back to the caller with its code, and the certificate goes back without one.
// Tests push pictures through the fixture's lastSource and then look at the check's lines, the
// route on top and `handed`.
class CameraSheetTest : public ScanScreenFixture {
 protected:
  void SetUp() override {
    ScanScreenFixture::SetUp();
    juice = catalogProduct("juice", "Сок яблочный", {"4601234567893"});
    certificate = catalogProduct("gift", "Сертификат 1000", {"4600000001005"});
    // Set before setProducts, so the state gets a product that is already a gift certificate.
    certificate->giftCertificate = true;
    state->setProducts({juice, milk, water, certificate});
  }
  ui::BarcodeProductScanSheet* openProductSheet() {
    ui::BarcodeProductScanSheetInputs inputs;
    inputs.onProductScanned = [this](auto product, bool start, auto barcode) { handed.push_back({product, start, barcode}); };
    auto* sheet = ui::BarcodeProductScanSheet::show(*state, std::move(inputs));
    pumpEvents();
    return sheet;
  }
  // Looks at the top route only, so a route of another kind pushed over the sheet makes this false
  // as well.
  bool sheetOpen() const { return nav->top() && nav->top()->kind() == ui::RouteKind::Sheet; }
  // Shows `picture` to the camera and waits for its detection to be handled.
  void showToCamera(const QImage& picture, const std::function<bool()>& until) {
    // A failed ASSERT leaves only this helper and the calling test runs on, so the checks after a
    // call may fail as a consequence of this one.
    ASSERT_TRUE(lastSource);
    lastSource->push(picture);
    ASSERT_TRUE(waitUntil(until, std::chrono::seconds(20)));
    pumpEvents(std::chrono::milliseconds(20));
  }

  std::shared_ptr<sales::Product> juice, certificate;
  // Grows in the order of the calls and is not emptied when a second sheet is opened: the second
  // hand-back of a test is handed[1].
  std::vector<HandedBack> handed;
};

TEST(CameraCodeDecoder, ReadsTheAskedFormatsWithRawBytes) {
  // The literal is cut after \x1d because a hex escape takes every hex digit that follows: joined,
  // the 93d of the next part would be read into the escape. The byte 0x1D is the GS1 group
  // separator, and it has to survive both in the raw bytes and in the text.
  const std::string gs1 = "0104601234567890215abcdef\x1d" "93dGVz";
  const QImage matrix = pictureOfCode(ZXing::BarcodeFormat::DataMatrix, gs1);
  const QImage ean = pictureOfCode(ZXing::BarcodeFormat::EAN13, "4601234567893");
  auto codes = ui::decodeCameraCodes(matrix, ui::CameraCodeFormat::dataMatrix);
  ASSERT_EQ(codes.size(), 1u);
  ASSERT_TRUE(codes[0].rawBytes);
  EXPECT_EQ(*codes[0].rawBytes, QByteArray::fromStdString(gs1));
  EXPECT_EQ(scanning::cameraCodeText(codes[0].rawBytes, codes[0].text), QString::fromLatin1(gs1.c_str()));
  EXPECT_TRUE(ui::decodeCameraCodes(ean, ui::CameraCodeFormat::dataMatrix).empty()) << "not a format asked for";
  // Formats are joined with |, while the result names the one that was read: EAN-13 or EAN-8 is
  // asked for, and ean13 comes back.
  codes = ui::decodeCameraCodes(ean, ui::CameraCodeFormat::ean13 | ui::CameraCodeFormat::ean8);
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0].text, u"4601234567893"_qs);
  EXPECT_EQ(codes[0].format, ui::CameraCodeFormat::ean13);
  // A null picture gives an empty list.
  EXPECT_TRUE(ui::decodeCameraCodes(QImage(), ui::CameraCodeFormat::ean13).empty());
}

// Stills: the queued bytes as they are, else the last frame as a JPEG; a
// stopped source or an error gives no file; a source deleted while a still
// is pending answers "unavailable" rather than leaving its caller waiting.
TEST(CameraStill, GivesAJpegFileOrAReason) {
  ui::PictureFrameSource source;
  auto stopped = runTask(source.takeStill());
  ASSERT_TRUE(stopped);
  EXPECT_FALSE(stopped->ok());
  EXPECT_EQ(stopped->error, u"unavailable");

  source.start();
  // Only the first and last two bytes are JPEG markers and the middle is plain text, so equal
  // bytes in the file show that nothing was decoded or encoded again.
  source.queueStill(QByteArray("\xFF\xD8queued\xFF\xD9"));
  auto queued = runTask(source.takeStill());
  ASSERT_TRUE(queued && queued->ok());
  QFile first(queued->path);
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  EXPECT_EQ(first.readAll(), QByteArray("\xFF\xD8queued\xFF\xD9"));
  first.close();
  EXPECT_TRUE(QFileInfo(queued->path).fileName().startsWith(u"CAP"));
  // The file outlives the task, so whoever asked for the still removes it.
  QFile::remove(queued->path);

  QImage frame(40, 30, QImage::Format_RGB32);
  frame.fill(Qt::red);
  // The one queued still is used up by now, so the next one has to come from this frame.
  source.push(frame);
  auto encoded = runTask(source.takeStill());
  ASSERT_TRUE(encoded && encoded->ok());
  EXPECT_NE(encoded->path, queued->path);
  QImage back(encoded->path, "JPEG");
  // JPEG is lossy, so the size, 40 by 30, is compared and not the pixels.
  EXPECT_EQ(back.size(), frame.size());
  QFile::remove(encoded->path);

  source.setStillError(QStringLiteral("busy"));
  auto failed = runTask(source.takeStill());
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->error, u"busy");
  // Four stills were asked for so far: the queued and the encoded one count, the stopped and the
  // busy one do not.
  EXPECT_EQ(source.stillsTaken(), 2);

  auto* doomed = new ui::PictureFrameSource;
  // Started but given no frame and no queued bytes, so the still has nothing to be made from and
  // is pending when the source is deleted.
  doomed->start();
  auto task = doomed->takeStill();
  delete doomed;
  auto orphan = runTask(std::move(task));
  ASSERT_TRUE(orphan);
  EXPECT_EQ(orphan->error, u"unavailable");
}

TEST_F(CameraSheetTest, AnEan13AddsTheLineAndTheSheetClosesItself) {
  auto* sheet = openProductSheet();
  ASSERT_TRUE(sheetOpen());
  ASSERT_TRUE(lastSource && lastSource->running());
  lastSource->push(counterScene());
  pumpEvents(std::chrono::milliseconds(100));
  EXPECT_TRUE(currentLines().empty()) << "a picture without a code adds nothing";
  saveScreenshot(sheet, QStringLiteral("camera_sheet_product"));
  showToCamera(pictureOfCode(ZXing::BarcodeFormat::EAN13, "4601234567893"), [&] { return currentLines().size() == 1; });
  EXPECT_EQ(currentLines()[0]->realId, u"juice"_qs);
  ASSERT_TRUE(sheetOpen()) << "closes only after 500 ms";
  EXPECT_TRUE(sheet->scannedProduct());
  // The 500 ms start once the line is stored, not when the check shows it: a slow machine's store
  // writes late in real time, and the clock waits for it.
  ASSERT_TRUE(waitUntil([&] { return !sheet->isProcessing(); }, std::chrono::seconds(20))) << "the line was never stored";
  saveScreenshot(sheet, QStringLiteral("camera_sheet_found"));
  // The camera's repeated reports of one code are not taken again.
  lastSource->push(pictureOfCode(ZXing::BarcodeFormat::EAN13, "4601234567893"));
  pumpEvents(std::chrono::milliseconds(200));
  EXPECT_EQ(currentLines().size(), 1u);
  advance(500);
  EXPECT_FALSE(sheetOpen());
  EXPECT_TRUE(!lastSource || !lastSource->running()) << "the camera stopped";
  // Longer than the 300 ms after which a marked product is handed back, so an empty `handed` is
  // not just a check made too early.
  advance(400);
  EXPECT_TRUE(handed.empty()) << "a plain product is not handed back";
}

TEST_F(CameraSheetTest, AMarkedProductsDataMatrixAndAGiftCertificateGoBackToTheCaller) {
  openProductSheet();
  const std::string code = "0104601234567890215cam001\x1d" "93dGVz";
  // The clock is not advanced here: a marked product closes the sheet without the 500 ms that
  // follow an added line.
  showToCamera(pictureOfCode(ZXing::BarcodeFormat::DataMatrix, code), [&] { return !sheetOpen(); });
  EXPECT_TRUE(handed.empty()) << "handed back 300 ms after closing";
  advance(300);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].product->realId, u"milk"_qs);
  EXPECT_TRUE(handed[0].startCheckMark);
  EXPECT_EQ(handed[0].barcode, QString::fromLatin1(code.c_str()));
  EXPECT_TRUE(currentLines().empty());

  openProductSheet();
  showToCamera(pictureOfCode(ZXing::BarcodeFormat::EAN13, "4600000001005"), [&] { return !sheetOpen(); });
  advance(300);
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[1].product->realId, u"gift"_qs);
  EXPECT_FALSE(handed[1].startCheckMark);
  // Tests that the optional holds nothing; even an empty string in it would fail.
  EXPECT_FALSE(handed[1].barcode);
  EXPECT_TRUE(currentLines().empty()) << "no certificate is sold without its buyer's data";
}

TEST_F(CameraSheetTest, ABlockedOrRefusedCheckGetsADialogAndTheCameraComesBack) {
  auto printed = check->makeCopy();
  printed->precheckPrintedDateTime = clock.now();
  // The copy with its precheck time becomes the current check before the sheet opens, so the scan
  // meets a check that may not be changed.
  runVoidTask(state->setCurrentCheck(printed, true));
  auto* sheet = openProductSheet();
  showToCamera(pictureOfCode(ZXing::BarcodeFormat::EAN13, "4601234567893"),
               [&] { return !dialogMessage().isEmpty(); });
  EXPECT_EQ(dialogMessage(), u"Изменение чека запрещено"_qs);
  EXPECT_TRUE(currentLines().empty());
  closeDialog();
  // With the dialog closed the sheet is ready for another code and stays open.
  EXPECT_FALSE(sheet->isProcessing());
  EXPECT_TRUE(sheet->cameraView()->isVisible());
}

TEST_F(CameraSheetTest, LookupModeShowsTheAnswerAndSkipsTheSameCode) {
  std::vector<QString> asked;
  ui::BarcodeProductScanSheetInputs inputs;
  inputs.title = u"Отсканируйте марку кега"_qs;
  // The returned text is shown and keeps the sheet open, while nullopt closes it. The code is
  // added before the size is tested, so the first call sees 1 and answers with the text, and the
  // second sees 2 and accepts. `code` is taken by value, which gives the coroutine its own copy.
  inputs.onCodeScanned = [&](QString code) -> QCoro::Task<std::optional<QString>> {
    asked.push_back(code);
    if (asked.size() == 1) co_return u"Нет подходящего кега для этой марки."_qs;
    co_return std::nullopt;
  };
  auto* sheet = ui::BarcodeProductScanSheet::show(*state, std::move(inputs));
  pumpEvents();
  const std::string keg = "0104601111111111215keg001\x1d" "93abcd";
  showToCamera(pictureOfCode(ZXing::BarcodeFormat::DataMatrix, keg), [&] { return sheet->lookupMessage().has_value(); });
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(sheetOpen());
  saveScreenshot(sheet, QStringLiteral("camera_sheet_lookup"));
  lastSource->push(pictureOfCode(ZXing::BarcodeFormat::DataMatrix, keg));
  pumpEvents(std::chrono::milliseconds(300));
  EXPECT_EQ(asked.size(), 1u) << "the same code again is not looked up";
  lastSource->push(pictureOfCode(ZXing::BarcodeFormat::EAN13, "4601234567893"));
  // Nothing is expected to happen, so there is no condition to wait for and the events are run for
  // a fixed time.
  pumpEvents(std::chrono::milliseconds(300));
  EXPECT_EQ(asked.size(), 1u) << "lookup mode reads DataMatrix only";
  // Differs from the first code in one digit, keg002 against keg001, which is enough for it to be
  // looked up.
  showToCamera(pictureOfCode(ZXing::BarcodeFormat::DataMatrix, "0104601111111111215keg002\x1d" "93abcd"),
               [&] { return !sheetOpen(); });
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(CameraSheetTest, WithoutACameraTheViewSaysSo) {
  cameras = 0;
  ui::CameraScannerView view(ui::CameraCodeFormat::ean13);
  view.resize(320, 220);
  EXPECT_FALSE(view.hasCamera());
  // The view itself is never shown, so isVisible() would be false for any button; isVisibleTo
  // tells whether the button would show along with its view.
  EXPECT_FALSE(view.switchButton()->isVisibleTo(&view));
  saveScreenshot(&view, QStringLiteral("camera_view_no_camera"));
  // Changed before the second view is built, so that one finds two cameras and one click makes one
  // switch.
  cameras = 2;
  ui::CameraScannerView two(ui::CameraCodeFormat::ean13);
  two.start();
  QTest::mouseClick(two.switchButton(), Qt::LeftButton);
  EXPECT_EQ(static_cast<ui::PictureFrameSource*>(two.source())->switches(), 1);
}

}  // namespace
}  // namespace zelmora::testing
