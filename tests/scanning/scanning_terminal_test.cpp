// The whole terminal against the demo venue's stand-ins, with an engine
// context that carries the scanner channel: codes sent as the host sends them
// add lines (an EAN-13, a weight code of the weighed salad), a dialog over the
// page swallows them, a marked product opens the selector and its code is
// checked through the relay box with the verdict shown, and the camera sheet
// fed a picture of an EAN-13 adds the line and closes.

#include "ui/demo_venue_relay_box_test.h"

#include "cloud/demo_venue.h"
#include "components/camera_frame_source.h"
#include "components/sound_player.h"
#include "engine/binary_messenger.h"
#include "engine/engine_api.h"
#include "engine/method_channel.h"
#include "engine/plugins/audio_player_plugin.h"
#include "engine/plugins/video_player_plugin.h"
#include "engine_bridge.h"
#include "records/check.h"
#include "records/product.h"
#include "records/shift.h"
#include "relay_box/marking_endpoints.h"
#include "relay_box/register_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "screens/order_menu/categories_and_products_grid.h"
#include "screens/order_menu/quick_order_menu.h"
#include "screens/product_selector/product_details_selection_widget.h"
#include "screens/scanning/barcode_product_scan_sheet.h"
#include "screens/scanning/marking_code_check.h"
#include "screens/scanning/marking_panel.h"
#include "services/scanning/scanner_channel.h"
#include "services/store/value.h"
#include "support/screenshot.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QScrollArea>

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;

QImage terminalPictureOfEan(const std::string& text) {
  ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::EAN13);
  writer.setMargin(10);
  const ZXing::BitMatrix matrix = writer.encode(text, 400, 160);
  QImage picture(640, 360, QImage::Format_RGB32);
  picture.fill(Qt::white);
  for (int y = 0; y < matrix.height(); ++y)
    for (int x = 0; x < matrix.width(); ++x)
      if (matrix.get(x, y)) picture.setPixel(120 + x, 100 + y, qRgb(0, 0, 0));
  return picture;
}

class ScanningTerminalTest : public DemoVenueRelayBoxTest {
 protected:
  void SetUp() override {
    DemoVenueRelayBoxTest::SetUp();
    setAppEngine(&host);
    CameraFrameSource::setFactory([this](QObject* owner) {
      camera = new PictureFrameSource(owner);
      return static_cast<CameraFrameSource*>(camera);
    });
    // The scan beep only: a venue's order notification may play meanwhile.
    SoundPlayer::setPlayObserver([this](const QUrl& sound) {
      if (sound.toString().contains(QStringLiteral("scan_beep"))) ++beeps;
    });
  }
  void TearDown() override {
    DemoVenueRelayBoxTest::TearDown();
    SoundPlayer::setPlayObserver(nullptr);
    CameraFrameSource::setFactory(nullptr);
    setAppEngine(nullptr);
  }

  QuickOrderMenu* openMenu() {
    till = openTillWithNewCheck([&] { return state->getProductByRealId(QStringLiteral("prod-26")) != nullptr; });
    return till ? menuOf(till) : nullptr;
  }
  void hostScan(const QString& code) {
    engine::MethodChannel(&host.hostSide, QLatin1String(scanning::barcodeChannelName))
        .invokeMethod(QLatin1String(scanning::barcodeScannedMethod), engine::EncodableValue(code.toStdString()));
    settle();
  }
  std::vector<std::shared_ptr<sales::Product>> lines() {
    auto check = state->getCurrentCheck();
    return check ? check->productsOrdered : std::vector<std::shared_ptr<sales::Product>>{};
  }
  std::shared_ptr<sales::Product> lineOf(const char* realId) {
    for (const auto& l : lines())
      if (l->realId == QString::fromLatin1(realId)) return l;
    return nullptr;
  }

  DemoHostContext host;
  // Declared after the host: they go before it, once the app has closed.
  std::unique_ptr<engine::VideoPlayerPlugin> video;
  std::unique_ptr<engine::AudioPlayerPlugin> audio;
  SpotOrdersPage* till = nullptr;
  QPointer<PictureFrameSource> camera;
  int beeps = 0;
};

TEST_F(ScanningTerminalTest, HardwareScansAddLinesAndADialogSwallowsThem) {
  QuickOrderMenu* menu = openMenu();
  ASSERT_TRUE(menu);
  hostScan(u"4607001234562\r"_qs);  // the orange juice's EAN-13, with the scanner's terminator
  ASSERT_TRUE(waitWhileTicking([&] { return lineOf("prod-25") != nullptr; }));
  EXPECT_EQ(lineOf("prod-25")->quantityValue(), 1);
  hostScan(u"2200123005004"_qs);  // 500 g on the scale's label
  ASSERT_TRUE(waitWhileTicking([&] { return lineOf("prod-15") != nullptr; }));
  EXPECT_EQ(lineOf("prod-15")->quantityValue(), 500);
  EXPECT_GE(beeps, 2);
  shot("scanning_terminal_lines");

  hostScan(u"012345678905"_qs);
  ASSERT_TRUE(waitWhileTicking([&] { return topDialog() != nullptr; }));
  EXPECT_EQ(dialogMessage(), u"Товар с артикулом 012345678905 не найден."_qs);
  const std::size_t before = lines().size();
  hostScan(u"4607001234562"_qs);
  advance(1000);
  EXPECT_EQ(lines().size(), before) << "the dialog over the page swallows the scan";
  EXPECT_EQ(lineOf("prod-25")->quantityValue(), 1);
}

// The beep on the host's own audio plug-in (no observer), on a machine without an
// audio output: nothing plays, the terminal lives and every scan is taken.
TEST_F(ScanningTerminalTest, AScanOnAMachineWithoutSoundTakesTheCodeSilently) {
  // A sound server that is not there (a machine with sound would have one).
  qputenv("PULSE_SERVER", "unix:/nonexistent/zelmora-no-sound");
  // The plug-ins as the host registers them: the video one picks the media backend too.
  video = std::make_unique<engine::VideoPlayerPlugin>();
  audio = std::make_unique<engine::AudioPlayerPlugin>();
  host.plugins = {audio.get(), video.get()};
  SoundPlayer::setPlayObserver(nullptr);
  const bool noOutput = QMediaDevices::audioOutputs().isEmpty();
  QuickOrderMenu* menu = openMenu();
  ASSERT_TRUE(menu);
  hostScan(u"4607001234562\r"_qs);
  ASSERT_TRUE(waitWhileTicking([&] { return lineOf("prod-25") != nullptr; }));
  // Time for a media backend's render thread to start (and fall) on its own.
  zelmora::testing::pumpEvents(std::chrono::milliseconds(500));
  if (noOutput) {
    EXPECT_FALSE(audio->hasPlayer()) << "no output: no player is opened";
  }
  hostScan(u"2200123005004"_qs);  // and the next one: 500 g of the weighed salad
  ASSERT_TRUE(waitWhileTicking([&] { return lineOf("prod-15") != nullptr; }));
  zelmora::testing::pumpEvents(std::chrono::milliseconds(200));
  EXPECT_EQ(beeps, 0);
  qunsetenv("PULSE_SERVER");
}

TEST_F(ScanningTerminalTest, AMarkedProductOpensTheSelectorAndItsCodeIsChecked) {
  QuickOrderMenu* menu = openMenu();
  ASSERT_TRUE(menu);
  const QString code = u"0104600000000015215wat001"_qs + QChar(0x1D) + u"93dGVz"_qs;
  hostScan(code);
  ASSERT_TRUE(waitWhileTicking([&] { return menu->selector() != nullptr; }));
  EXPECT_EQ(menu->selector()->productBeingEdited()->realId, u"prod-26"_qs);
  MarkingCodeCheck* marking = menu->selector()->markingCheck();
  ASSERT_TRUE(marking);
  ASSERT_TRUE(waitWhileTicking([&] { return marking->codeCheckPassed.has_value() && !marking->isCheckingCode; }));
  EXPECT_EQ(marking->codeCheckPassed, true) << marking->codeCheckMessage.value_or(QString()).toStdString();
  EXPECT_EQ(standin::relayBoxMarking(relay).checked, std::vector<QByteArray>{code.toUtf8()});
  settle();
  auto* list = menu->selector()->findChild<CheckedCodesList*>();
  ASSERT_TRUE(list && list->isVisible());
  EXPECT_EQ(list->rowCount(), 1);
  EXPECT_FALSE(state->processingScannedQr());
  shot("scanning_terminal_marked_selector");

  // A code the relay box reports sold: the verdict is shown in the selector's panel.
  const QString sold = u"0104600000000015215wat002"_qs + QChar(0x1D) + u"93dGVz"_qs;
  standin::relayBoxMarking(relay).answers[sold.toUtf8()] =
      Json{{"code", 0},
           {"codes", Json::array({{{"valid", true}, {"found", true}, {"utilised", true}, {"verified", true},
                                   {"realizable", true}, {"sold", true}, {"isBlocked", false}}})},
           {"reqId", "r"}, {"reqTimestamp", 1}};
  hostScan(sold);
  ASSERT_TRUE(waitWhileTicking([&] { return marking->codeCheckPassed == false && !marking->isCheckingCode; }));
  settle();
  auto* panel = menu->selector()->findChild<MarkingPanel*>();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->statusLine()->text(), u"Ошибка: Марка уже была РЕАЛИЗОВАНА. Продажа товара будет НЕЗАКОННОЙ."_qs);
  shot("scanning_terminal_marked_failed");

  // Closing the selector gives the scans back to the grid.
  menu->selector()->close();
  ASSERT_TRUE(waitWhileTicking([&] { return menu->selector() == nullptr; }));
  settle();
  hostScan(u"4607001234562"_qs);
  ASSERT_TRUE(waitWhileTicking([&] { return lineOf("prod-25") != nullptr; }));
}

TEST_F(ScanningTerminalTest, TheCameraSheetFedAPictureOfAnEan13AddsTheLineAndCloses) {
  QuickOrderMenu* menu = openMenu();
  ASSERT_TRUE(menu);
  // The grid fills once the categories are in, which on a slow machine comes after the products.
  ASSERT_TRUE(waitWhileTicking([&] {
    const CategoriesAndProductsGrid* g = menu->grid();
    return g && g->content().barcodeTile && !g->content().categories.empty();
  })) << "the home grid shows no categories and scan tile";
  CategoriesAndProductsGrid* grid = menu->grid();
  const int tile = grid->tileCount() - 1;  // the scan tile comes last at home
  const QRect cell = grid->tileRect(tile);
  grid->scrollArea()->ensureVisible(cell.center().x(), cell.center().y(), 0, cell.height());
  settle();
  grid = menu->grid();
  ASSERT_TRUE(grid && grid->content().barcodeTile);
  QTest::mouseClick(grid->scrollArea()->widget(), Qt::LeftButton, {}, grid->tileRect(grid->tileCount() - 1).center());
  settle();
  ASSERT_TRUE(waitWhileTicking([&] { return page<BarcodeProductScanSheet>() != nullptr; }, 50));
  ASSERT_TRUE(camera && camera->running());
  camera->push(terminalPictureOfEan("4607001234562"));
  ASSERT_TRUE(waitFor([&] { return lineOf("prod-25") != nullptr; }));
  // The sheet closes a while after the line is stored, not when the check shows it: on a slow
  // machine the store's write comes late in real time, so the clock waits for it.
  ASSERT_TRUE(waitFor([&] {
    const BarcodeProductScanSheet* sheet = page<BarcodeProductScanSheet>();
    return !sheet || !sheet->isProcessing();
  })) << "the scanned line was never stored";
  settle();
  shot("scanning_terminal_camera_found");
  advance(600);
  EXPECT_EQ(page<BarcodeProductScanSheet>(), nullptr) << "the sheet closed itself";
  EXPECT_EQ(lineOf("prod-25")->quantityValue(), 1);
}

}  // namespace
}  // namespace zelmora::ui::testing
