// The stickers of a recorded production on TSPL printer stand-ins: the job
// bytes, one copy per item and printer, the name line of a portion row, and
// what the run says when a printer cannot be reached.

#include "label_jobs/label_jobs_fixture.h"

#include "records/measurement_item.h"
#include "records/preparation.h"
#include "records/production.h"
#include "screens/labels/sticker_form.h"
#include "screens/production/production_sticker_printing.h"
#include "services/labels/production_stickers.h"
#include "services/labels/sticker_printer_connection.h"
#include "services/labels/sticker_texts.h"
#include "support/screenshot.h"

#include <QDir>
#include <QTcpServer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace zelmora::testing {
namespace {

// Gives the state one measurement unit and one preparation, which the rows of threeItems name by
// id. The sticker texts checked below are built from these two records, so changing a value in
// SetUp changes the expected titles and dates.
class ProductionStickersTest : public LabelVenueTest {
 protected:
  void SetUp() override {
    LabelVenueTest::SetUp();
    auto gram = std::make_shared<sales::MeasurementItem>();
    gram->id = QStringLiteral("g");
    gram->name = QStringLiteral("гр");
    state->setMeasurementItems({gram});
    state->setPreparations({sales::Preparation::fromJson(
        Json{{"cloudPrefix", "demo"}, {"name", "Бульон"}, {"outputWeight", 600}, {"outputPortions", 4},
             {"consumeUntil", 24}, {"holdingTemperature", "cold"}},
        QStringLiteral("prep1"))});
  }

  // A label printer of the organization on a port where nothing listens.
  void addRefusingPrinter(const QString& name) {
    // Port 0 lets the system choose a free port. The server is destroyed when the function
    // returns, so the port stored on the device is a real one that nobody listens on any more.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    auto device = std::make_shared<sales::PrinterDevice>();
    device->type = QStringLiteral("STICKER_PRINTER");
    device->name = name;
    device->ipAddress = QStringLiteral("127.0.0.1");
    device->port = server.serverPort();
    device->organizationId = QStringLiteral("org1");
    // The list is read, extended and set as a whole, so printers added earlier stay in it and keep
    // their order.
    auto devices = state->devices();
    devices.push_back(device);
    state->setDevices(devices);
  }

  // One row for each way a title is formed: a portion row (2 portions of 150 give 300), a weighed
  // row with a unit but no portions, and a product row with neither.
  stock::Production threeItems() {
    stock::Production p;
    p.cloudPrefix = QStringLiteral("demo");
    p.organizationId = QStringLiteral("org1");
    p.createdDateTime = DateTime::local(2024, 3, 5, 10, 0, 0);
    p.producedItems = Json::array(
        {Json::parse(R"({"itemId":"prep1","itemName":"Бульон","measurementItemId":"g","quantity":300.0,)"
                     R"("quantityUnit":"portion","portionQuantity":2,"portionWeight":150.0,"type":"preparation"})"),
         Json::parse(R"({"itemId":"prep1","itemName":"Бульон","measurementItemId":"g","quantity":450,)"
                     R"("quantityUnit":null,"portionQuantity":null,"portionWeight":null,"type":"preparation"})"),
         Json::parse(R"({"itemId":"p1","itemName":"Салат","measurementItemId":null,"quantity":2,)"
                     R"("quantityUnit":null,"portionQuantity":null,"portionWeight":null,"type":"product"})")});
    return p;
  }

  // The inner optional is the run's message, and nullopt there means a clean run. A run that never
  // finishes gets a text of its own, so it cannot pass for a clean one.
  std::optional<QString> print(const stock::Production& p) {
    auto connection = std::make_shared<labels::StickerPrinterConnection>();
    auto result = drive(ui::printProductionStickers(QPointer<QWidget>(window.get()), *state, connection, p));
    // The connection object outlives the run here, which makes it possible to see that the run
    // left no connection open in it.
    EXPECT_FALSE(connection->holdsConnection());
    return result.value_or(QStringLiteral("did not finish"));
  }
};

TEST_F(ProductionStickersTest, EachPrinterGetsOneJobPerItemWithHomeAndNoStatusQuery) {
  openWindow();
  auto& first = addPrinter(QStringLiteral("Цех"));
  auto& second = addPrinter(QStringLiteral("Кухня"));
  const stock::Production p = threeItems();
  EXPECT_EQ(print(p), std::nullopt) << "a clean run says nothing";

  // The stickers are built a second time from the same document, to serve as the expected content
  // of the printed jobs.
  const auto stickers = ui::productionStickers(window.get(), *state, p);
  ASSERT_EQ(stickers.size(), 3u);
  // The portion row shows its portion count with the weight in brackets, the weighed row its
  // quantity with the unit name, and the product row the bare number because it has no unit.
  EXPECT_EQ(stickers[0].title, QStringLiteral("Бульон, 2 порц. (300 гр.)"));
  EXPECT_EQ(stickers[1].title, QStringLiteral("Бульон, 450гр."));
  EXPECT_EQ(stickers[2].title, QStringLiteral("Салат, 2"));
  EXPECT_EQ(stickers[0].storage, QStringLiteral("Усл. хранения: от +2 до +6°C"));
  EXPECT_EQ(stickers[2].storage, QStringLiteral("Усл. хранения: от +2 до +6°C"));
  EXPECT_EQ(stickers[0].useBy, QStringLiteral("Годен до: 10:00, 06.03.24"));

  // The bitmap is 48 bytes wide and 230 rows high, and 48 × 230 = 11040 is the size checked below.
  // TSPL reads exactly that many raw bytes after the last comma, so a wrong size would shift the
  // commands behind it.
  const QByteArray header = "SIZE 58 mm,30 mm\r\nDENSITY 8\r\nDIRECTION 1\r\nREFERENCE 0,0\r\nCLS\r\nHOME\r\n"
                            "BITMAP 0,0,48,230,0,";
  for (standin::TsplPrinter* printer : {&first, &second}) {
    ASSERT_EQ(printer->labels().size(), 3);
    EXPECT_EQ(printer->connections(), 3) << "a connection of its own for each sticker";
    EXPECT_EQ(printer->statusQueries(), 0);
    for (int i = 0; i < 3; ++i) {
      const QByteArray bitmap = labels::productionStickerBitmap(stickers[std::size_t(i)]);
      ASSERT_EQ(bitmap.size(), 11040);
      // The whole stream is compared byte by byte, so an extra command, a missing HOME or a second
      // copy would fail here.
      EXPECT_EQ(printer->labels()[i].stream, header + bitmap + "\r\nPRINT 1,1\r\n") << i;
    }
  }
  if (const QString dir = qEnvironmentVariable("ZELMORA_SCREENSHOT_DIR"); !dir.isEmpty()) {
    QDir().mkpath(dir);
    for (int i = 0; i < 3; ++i) first.savePng(i, QDir(dir).filePath(QStringLiteral("production_sticker_%1.png").arg(i + 1)));
  }
}

// Three printers belong to org1 and there are three items, so nine stickers are due. The reachable
// printer gives three of them, and the two failing printers are named in the order of the device
// list.
TEST_F(ProductionStickersTest, APrinterOutOfReachCostsOnlyItsStickersAndIsNamed) {
  openWindow();
  addRefusingPrinter(QStringLiteral("Цех"));
  auto& reachable = addPrinter(QStringLiteral("Кухня"));
  auto noAddress = std::make_shared<sales::PrinterDevice>();
  noAddress->type = QStringLiteral("STICKER_PRINTER");
  noAddress->name = QStringLiteral("Без адреса");
  noAddress->organizationId = QStringLiteral("org1");
  // A copy, so renaming it leaves the first device as it was. Its organization is org2, so it must
  // neither be named in the message nor raise the total from 9 to 12.
  auto other = std::make_shared<sales::PrinterDevice>(*noAddress);
  other->name = QStringLiteral("Чужой");
  other->organizationId = QStringLiteral("org2");
  auto devices = state->devices();
  devices.push_back(noAddress);
  devices.push_back(other);
  state->setDevices(devices);

  EXPECT_EQ(print(threeItems()),
            QStringLiteral("Нет связи с принтером этикеток: Цех, Без адреса. Напечатано 3 из 9."));
  EXPECT_EQ(reachable.labels().size(), 3);
}

TEST_F(ProductionStickersTest, NoLabelPrinterOrNoItemsPrintsNothingAndSaysNothing) {
  openWindow();
  // This run has to come before addPrinter, while the organization has no label printer yet.
  EXPECT_EQ(print(threeItems()), std::nullopt);
  auto& printer = addPrinter(QStringLiteral("Цех"));
  stock::Production empty = threeItems();
  empty.producedItems = Json::array();
  EXPECT_EQ(print(empty), std::nullopt);
  // With no items the printer is not even connected to, which is stricter than finding no labels
  // on it.
  EXPECT_EQ(printer.connections(), 0);
  EXPECT_FALSE(ui::stickerPrintersAvailable(*state, QStringLiteral("org2")));
  EXPECT_TRUE(ui::stickerPrintersAvailable(*state, QStringLiteral("org1")));

  // A document without a creation time still prints, with its dates unknown.
  stock::Production undated = threeItems();
  undated.createdDateTime.reset();
  EXPECT_EQ(print(undated), std::nullopt);
  // These three labels come from the undated run alone, since the two runs before it printed
  // nothing.
  EXPECT_EQ(printer.labels().size(), 3);
  const auto stickers = ui::productionStickers(window.get(), *state, undated);
  EXPECT_EQ(stickers[0].manufactured, QStringLiteral("Дата изготовления: -"));
  EXPECT_EQ(stickers[0].useBy, QStringLiteral("Годен до: -"));
}

}  // namespace
}  // namespace zelmora::testing
