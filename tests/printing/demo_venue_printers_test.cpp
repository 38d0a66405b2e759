#include "bill_reading.h"
#include "cloud/demo_venue.h"
#include "printers/escpos_printer.h"
#include "printers/printer_ports.h"
#include "support/run_task.h"

#include "records/check.h"
#include "records/printer_device.h"
#include "services/printing/capability_profile.h"
#include "services/printing/pos_printing.h"

#include <gtest/gtest.h>

namespace zelmora::printing {
namespace {

std::shared_ptr<sales::PrinterDevice> demoDevice(const char* type) {
  for (const Json& row : standin::demo::rows("devices"))
    if (row.value("type", "") == type) return sales::PrinterDevice::fromRow(row);
  return nullptr;
}

// The demo venue's printers are the stand-ins', and its receipt printer's
// encoding is one the printer profile knows.
TEST(DemoVenuePrinters, PointAtTheStandInsAndPrintInCp866) {
  const auto receipt = demoDevice("POS_PRINTER");
  ASSERT_TRUE(receipt);
  EXPECT_EQ(receipt->port, standin::receiptPrinterPort);
  EXPECT_EQ(receipt->deviceEncoding, QStringLiteral("CP866"));
  EXPECT_NE(CapabilityProfile::load().codeTable(*receipt->deviceEncoding), nullptr);
  const auto label = demoDevice("STICKER_PRINTER");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->port, standin::labelPrinterPort);
  EXPECT_EQ(label->ipAddress, QStringLiteral("127.0.0.1"));

  // The row prints as it stands, on a stand-in of its own port's kind.
  standin::EscPosPrinter printer;
  receipt->port = printer.listen();
  ASSERT_NE(*receipt->port, 0);
  auto printing = printDiscountReportOnPosPrinter(*receipt, QStringLiteral(R"([{"type":"pair","text":"Итого","value":"100.00"}])"));
  EXPECT_EQ(zelmora::testing::runTask(std::move(printing)).value_or(QString()), QStringLiteral(R"({"success":true})"));
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return printer.finishedJobs() == 1; }));
  EXPECT_EQ(testing::readJob(printer.jobs().value(0)).codeTables, std::vector<int>{17});
}

}  // namespace
}  // namespace zelmora::printing
