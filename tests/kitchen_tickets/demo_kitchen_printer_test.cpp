// The demo venue's kitchen printer serves every cooking place of the menu
// that prints tickets, so the terminal started by scripts/run.sh prints them.

#include "kitchen_ticket_fixtures.h"
#include "cloud/demo_venue.h"
#include "printers/escpos_printer.h"
#include "printers/escpos_reading.h"
#include "support/run_task.h"

#include "records/printer_device.h"
#include "services/kitchen/kitchen_tickets.h"

#include <nlohmann/json.hpp>

#include <QFile>

#include <gtest/gtest.h>

namespace zelmora::kitchen {
namespace {

TEST(DemoKitchenPrinter, ServesTheMenusCookingPlacesAndPrints) {
  std::shared_ptr<sales::PrinterDevice> kitchen;
  for (const Json& row : standin::demo::rows("devices"))
    if (row.value("_id", "") == "demo-device-kitchen") kitchen = sales::PrinterDevice::fromRow(row);
  ASSERT_TRUE(kitchen);
  EXPECT_EQ(kitchen->organizationId, QString::fromLatin1(standin::demo::organizationId));
  EXPECT_TRUE(kitchen->isBoundToTerminal(QString::fromLatin1(standin::demo::terminalId)));

  QFile file(QStringLiteral(ZELMORA_DEMO_MENU_FILE));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const Json menu = Json::parse(file.readAll().toStdString());
  // Counts the places that print tickets. Without the check after the loop, a menu with none of
  // them would pass with nothing compared.
  int printing = 0;
  for (const Json& place : menu.at("cookingPlaces")) {
    if (!place.value("printChecks", false)) continue;
    ++printing;
    EXPECT_TRUE(kitchen->cookingPlaces.contains(QString::fromStdString(place.at("_id").get<std::string>())))
        << place.dump();
  }
  EXPECT_GT(printing, 0);

  // The row prints as it stands on a stand-in of its own.
  standin::EscPosPrinter printer;
  kitchen->port = printer.listen();
  ASSERT_NE(*kitchen->port, 0);
  KitchenTicketContext context;
  auto check = std::make_shared<sales::Check>();
  check->checkHumanName = QStringLiteral("1");
  context.check = check;
  auto printingTask = printKitchenCheck(*kitchen, context, std::nullopt, {testing::line("Борщ", 1)}, std::nullopt);
  EXPECT_TRUE(zelmora::testing::runTask(std::move(printingTask))->printed);
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return printer.finishedJobs() == 1; }));
  const standin::EscPosReading read = standin::readEscPos(printer.jobs().value(0));
  EXPECT_TRUE(read.find(QStringLiteral("1  Борщ")));
  // Table 17 is CP866, which the Cyrillic name needs to print legibly.
  EXPECT_EQ(read.find(QStringLiteral("1  Борщ"))->codeTable, 17);
}

}  // namespace
}  // namespace zelmora::kitchen
