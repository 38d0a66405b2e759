// Hardware scans on the product grid: routing on the scanner channel, the
// weight code, the exact barcode before an item code, scans in arrival
// order, the add guards, dialogs that swallow scans and the hand-over of
// marked goods and gift certificates.
#include "scan_screen_fixture.h"

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "records/pending_operation.h"
#include "screens/scanning/grid_scanner.h"
#include "services/scanning/scanner_channel.h"

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using Json = nlohmann::ordered_json;

// Records one call of the grid's hand-over callback. The barcode is set when the page has a
// marking code to work with and stays empty when the product was found by a plain barcode.
struct Handed {
  std::shared_ptr<sales::Product> product;
  std::optional<QString> barcode;
  bool startCheckMark = false;
};

class GridScanTest : public ScanScreenFixture {
 protected:
  // The messenger is set before the scanner is built, because building GridScanner already
  // installs it as the receiver of host scans; no test needs initBarcodeListener() for its first
  // scan.
  void SetUp() override {
    ScanScreenFixture::SetUp();
    engine::BinaryMessenger::connectSides(hostSide, appSide);
    scanning::ScannerChannel::setMessenger(&appSide);
    salad = catalogProduct("salad", "Салат весовой", {"00123"});
    // The item code 00123 is what a weight barcode carries inside it: 2200123005004 holds 00123 in
    // characters 3 to 7 and the weight 00500 in the next five.
    salad->sellByWeight = true;
    juice = catalogProduct("juice", "Сок", {"4601234567890"});
    certificate = catalogProduct("gift", "Сертификат 1000", {"4600000001000"});
    certificate->giftCertificate = true;
    state->setProducts({salad, juice, milk, water, certificate});
    grid = new QObject(home);
    scanner = new ui::GridScanner(*state, grid, [this](auto product, auto barcode, bool start) {
      handed.push_back({product, barcode, start});
    });
  }
  void TearDown() override {
    // The channel keeps a pointer to appSide, a member of this fixture. It is cleared here so that
    // the static channel does not point at a destroyed messenger once the test object goes.
    scanning::ScannerChannel::setMessenger(nullptr);
    ScanScreenFixture::TearDown();
  }
  // The host's call, as the host program makes it.
  void hostScan(const QString& code) {
    engine::MethodChannel(&hostSide, QLatin1String(scanning::barcodeChannelName))
        .invokeMethod(QLatin1String(scanning::barcodeScannedMethod), engine::EncodableValue(code.toStdString()));
  }
  // Waits for scans that are already being processed. pending() is also 0 before a scan has been
  // delivered, so a test that expects no line pumps events first, and one that expects lines waits
  // for them.
  void settle() {
    waitUntil([this] { return scanner->pending() == 0; }, std::chrono::seconds(20));
    pumpEvents(std::chrono::milliseconds(20));
  }
  int addOperations() {
    int n = 0;
    for (const auto& op : state->getPendingOperations())
      if (op.type == u"ADD_PRODUCT_TO_CHECK") ++n;
    return n;
  }

  engine::BinaryMessenger hostSide;
  engine::BinaryMessenger appSide;
  std::shared_ptr<sales::Product> salad, juice, certificate;
  QObject* grid = nullptr;
  ui::GridScanner* scanner = nullptr;
  std::vector<Handed> handed;
};

TEST_F(GridScanTest, CodesFromTheHostAddLinesAWeightCodeGivesGrams) {
  // The space in front and the line end after the digits must not get in the way of recognising
  // the weight code.
  hostScan(u" 2200123005004\r\n"_qs);
  hostScan(u"4601234567890"_qs);
  waitUntil([this] { return currentLines().size() == 2; }, std::chrono::seconds(20));
  settle();
  const auto lines = currentLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->realId, u"salad"_qs);
  // The weight becomes the quantity in grams: 00500 gives 500. It is one line and one operation,
  // not 500 units.
  EXPECT_EQ(lines[0]->quantityValue(), 500);
  EXPECT_EQ(lines[1]->realId, u"juice"_qs);
  EXPECT_EQ(lines[1]->quantityValue(), 1);
  EXPECT_EQ(addOperations(), 2);
  EXPECT_FALSE(played.empty());
  EXPECT_TRUE(played.front().endsWith(u"scan_beep.wav"_qs));
}

TEST_F(GridScanTest, TwoFastScansGiveTwoLinesAndTwoOperations) {
  // Both start before either has written anything.
  auto first = scanner->onBarcodeScanned(u"4601234567890"_qs);
  // The second call is made before the first task is awaited, so the two overlap. If the second
  // worked from the check as it was at its start, it would overwrite the first one's line.
  auto second = scanner->onBarcodeScanned(u"4601234567890"_qs);
  ASSERT_TRUE(runVoidTask(std::move(first), std::chrono::seconds(20)));
  ASSERT_TRUE(runVoidTask(std::move(second), std::chrono::seconds(20)));
  const auto lines = currentLines();
  double units = 0;
  // Units are summed instead of counting lines, so the total is 2 whether the check holds one line
  // of two or two lines of one.
  for (const auto& l : lines) units += l->quantityValue();
  EXPECT_EQ(units, 2) << "the second scan saw the check the first one left";
  EXPECT_EQ(addOperations(), 2);
  // Each add raises the number by one. From an unset number, taken as 0, two scans must reach 2;
  // an add based on a stale check would leave it at 1.
  EXPECT_EQ(state->getCurrentCheck()->checkOperationNumber->toInt(), 2 + check->checkOperationNumber.value_or(0).toInt());
}

TEST_F(GridScanTest, AnExactBarcodeWinsOverAnEarlierItemCode) {
  auto exact = catalogProduct("exact", "Торт целый", {"2200123005004"});
  state->setProducts({salad, exact});  // the weighed salad comes first in the catalog
  // The lookup gets both readings of the scan: the item code 00123, which fits the salad, and the
  // full digits, which fit the cake. The full match must win even though the salad is met first.
  EXPECT_EQ(state->getProductByBarcode(u"00123"_qs, u"2200123005004"_qs, std::nullopt)->realId, u"exact"_qs);
  ASSERT_TRUE(runVoidTask(scanner->onBarcodeScanned(u"2200123005004"_qs), std::chrono::seconds(20)));
  const auto lines = currentLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->realId, u"exact"_qs);
  EXPECT_EQ(lines[0]->quantityValue(), 1) << "not sold by weight";
}

TEST_F(GridScanTest, AScanHonoursTheAddGuards) {
  auto printed = check->makeCopy();
  printed->precheckPrintedDateTime = clock.now();
  // The count of operations is taken after this call, so an operation queued by replacing the
  // check cannot be mistaken for one made by the scan.
  runVoidTask(state->setCurrentCheck(printed, true));
  const int before = int(state->getPendingOperations().size());
  // The task ends while the refusal is still on screen, so a scan does not stay pending until the
  // user closes the dialog.
  ASSERT_TRUE(runVoidTask(scanner->onBarcodeScanned(u"4601234567890"_qs), std::chrono::seconds(20)));
  pumpEvents();
  EXPECT_EQ(dialogMessage(), u"Изменение чека запрещено"_qs);
  EXPECT_TRUE(currentLines().empty());
  EXPECT_EQ(int(state->getPendingOperations().size()), before);
}

TEST_F(GridScanTest, ADialogOverThePageSwallowsScans) {
  // The unknown code opens a dialog that stays up for the next step. Its leading zero must survive
  // into the message.
  ASSERT_TRUE(runVoidTask(scanner->onBarcodeScanned(u"012345678905"_qs)));
  pumpEvents();
  EXPECT_EQ(dialogMessage(), u"Товар с артикулом 012345678905 не найден."_qs);
  hostScan(u"4601234567890"_qs);
  // Gives the scan time to arrive while the dialog is up; settle() alone could return before it
  // was delivered.
  pumpEvents(std::chrono::milliseconds(50));
  settle();
  EXPECT_TRUE(currentLines().empty());
  closeDialog();
  hostScan(u"4601234567890"_qs);
  // Only the scan sent after closing gives a line. A swallowed scan is dropped, not kept for
  // later, or there would be two units or lines here.
  waitUntil([this] { return currentLines().size() == 1; }, std::chrono::seconds(20));
  EXPECT_EQ(currentLines().size(), 1u);
}

TEST_F(GridScanTest, MarkedGoodsAndGiftCertificatesGoToThePage) {
  // The GTIN inside this code is 04601234567890, which is juice's barcode with a zero in front.
  // The code must still lead to milk.
  const QString code = milkCode("grid1");
  ASSERT_TRUE(runVoidTask(scanner->onBarcodeScanned(code)));
  milk->barcodes.push_back(u"4605555555555"_qs);
  state->setProducts({salad, juice, milk, water, certificate});
  ASSERT_TRUE(runVoidTask(scanner->onBarcodeScanned(u"4605555555555"_qs)));  // milk's EAN-13
  ASSERT_TRUE(runVoidTask(scanner->onBarcodeScanned(u"4600000001000"_qs)));
  ASSERT_EQ(handed.size(), 3u);
  EXPECT_EQ(handed[0].product->realId, u"milk"_qs);
  // A full marking code is passed on together with the request to check it at once. The EAN-13
  // below names the same product but holds no code to check, so the page gets neither a barcode
  // nor the start flag.
  EXPECT_TRUE(handed[0].startCheckMark);
  EXPECT_EQ(handed[0].barcode, code);
  EXPECT_EQ(handed[1].product->realId, u"milk"_qs);
  EXPECT_FALSE(handed[1].startCheckMark);
  EXPECT_FALSE(handed[1].barcode);
  EXPECT_EQ(handed[2].product->realId, u"gift"_qs);
  EXPECT_FALSE(handed[2].startCheckMark);
  EXPECT_TRUE(currentLines().empty());
}

TEST_F(GridScanTest, TheLastInstalledHandlerTakesScansAndAGoneScreenIgnoresThem) {
  std::vector<QString> selectorGot;
  auto* selector = new QObject(home);
  // There is one receiver at a time: installing the selector's handler replaces the grid's instead
  // of adding to it.
  scanning::ScannerChannel::install(selector, [&](const QString& c) { selectorGot.push_back(c); });
  hostScan(u"4601234567890"_qs);
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(selectorGot, std::vector<QString>{u"4601234567890"_qs});
  EXPECT_TRUE(currentLines().empty()) << "the grid's handler was replaced";
  // The handler goes with its owner. The next scan then reaches nobody, and the grid gets scans
  // again only after initBarcodeListener() below.
  delete selector;
  hostScan(u"4601234567890"_qs);
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(selectorGot.size(), 1u);
  EXPECT_TRUE(currentLines().empty()) << "nobody installs again when the selector goes";
  // A call without a text is answered and dropped.
  engine::MethodChannel(&hostSide, QLatin1String(scanning::barcodeChannelName))
      .invokeMethod(QLatin1String(scanning::barcodeScannedMethod), engine::EncodableValue());
  scanner->initBarcodeListener();
  hostScan(u"4601234567890"_qs);
  waitUntil([this] { return currentLines().size() == 1; }, std::chrono::seconds(20));
  EXPECT_EQ(currentLines().size(), 1u);
}

// A sheet that takes the scans for a while gives them back to the grid when it goes.
TEST_F(GridScanTest, ASheetGivesTheScansBackToWhoeverHadThem) {
  // The previous receiver has to be remembered before install() replaces it, since this value is
  // what handBack() restores.
  const scanning::ScannerChannel::Installed before = scanning::ScannerChannel::installed();
  ASSERT_EQ(before.owner.data(), static_cast<QObject*>(scanner));
  std::vector<QString> sheetGot;
  auto* sheet = new QObject(home);
  scanning::ScannerChannel::install(sheet, [&](const QString& c) { sheetGot.push_back(c); });
  hostScan(u"4601234567890"_qs);
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(sheetGot.size(), 1u);
  scanning::ScannerChannel::handBack(sheet, before);
  EXPECT_EQ(scanning::ScannerChannel::installedOwner(), static_cast<QObject*>(scanner));
  hostScan(u"4601234567890"_qs);
  waitUntil([this] { return currentLines().size() == 1; }, std::chrono::seconds(20));
  EXPECT_EQ(currentLines().size(), 1u);
  EXPECT_EQ(sheetGot.size(), 1u);
  // Once someone else holds the scans, a late hand-back changes nothing.
  scanning::ScannerChannel::handBack(sheet, before);
  EXPECT_EQ(scanning::ScannerChannel::installedOwner(), static_cast<QObject*>(scanner));
  delete sheet;
}

}  // namespace
}  // namespace zelmora::testing
