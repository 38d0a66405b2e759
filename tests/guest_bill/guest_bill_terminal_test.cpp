// The bill button of the whole terminal's check editor against the stand-in
// cloud's demo venue: a quick check sent to the kitchen, then billed on the
// venue's receipt printer (a stand-in on a port of the test's own), with its
// CHECK_PRINT_PRECHECK at the relay box.

#include "ui/demo_venue_relay_box_test.h"

#include "cloud/demo_venue.h"
#include "printers/escpos_printer.h"
#include "printers/escpos_reading.h"
#include "records/check.h"
#include "records/product.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/check_editor/current_check_widget_state.h"
#include "screens/orders/spot_orders_page.h"
#include "support/screenshot.h"

#include <QPushButton>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;

// Adds a receipt printer to the demo venue and helpers to press the editor's buttons. The editor
// pointer stays null until the test has opened a check, and tap() needs it set.
class GuestBillTerminalTest : public DemoVenueRelayBoxTest {
 protected:
  void SetUp() override {
    DemoVenueRelayBoxTest::SetUp();
    ASSERT_NE(printer.listen(), 0);
    // The port can be given to the demo venue only after listen() has chosen it. The setting lives
    // outside the fixture, so TearDown() sets it back to 0 for later tests.
    demo::setDevicePort("POS_PRINTER", printer.port());
  }
  void TearDown() override {
    DemoVenueRelayBoxTest::TearDown();
    demo::setDevicePort("POS_PRINTER", 0);
  }

  QPushButton* visibleButton(const char* name) const {
    if (!editor) return nullptr;
    // More than one button may carry the name, so the one not hidden within the window is taken.
    for (auto* b : editor->findChildren<QPushButton*>(QString::fromLatin1(name)))
      if (b->isVisibleTo(window.get())) return b;
    return nullptr;
  }
  // Repaints the editor on each try and clicks only once the button is both visible and enabled,
  // as a click on a disabled button would do nothing.
  void tap(const char* name) {
    ASSERT_TRUE(waitWhileTicking([&] {
      editor->repaintNow();
      auto* b = visibleButton(name);
      return b && b->isEnabled();
    })) << name;
    QTest::mouseClick(visibleButton(name), Qt::LeftButton);
    settle();
  }

  standin::EscPosPrinter printer;
  CurrentCheckWidget* editor = nullptr;
};

TEST_F(GuestBillTerminalTest, TheEditorsBillButtonPrintsTheBillAndQueuesIt) {
  storeOpenShifts();
  // A fatal failure inside the helper would only leave the helper; the macro ends the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
  SpotOrdersPage* till = openTill();
  ASSERT_TRUE(till);
  // The check is made only when the product has arrived and the state reports nothing that stands
  // against a new check.
  ASSERT_TRUE(waitWhileTicking(
      [&] { return state->getProductByRealId(QStringLiteral("prod-01")) && !state->getCheckCreationIssue(); }));
  auto created = zelmora::testing::runTask(state->createNewCheck());
  ASSERT_TRUE(created && *created);
  ASSERT_TRUE(waitWhileTicking([&] { return !till->showsTableMode() && till->checkEditor(); }));
  editor = till->checkEditor();

  // A soup for the first guest of the first serving, as the menu puts it into the check.
  const auto product = state->getProductByRealId(QStringLiteral("prod-01"));
  // A copy, so that quantity, serving and guest are not written into the catalog's own product.
  auto line = product->makeCopy();
  line->quantity = sales::Number(qint64(1));
  line->servingNumber = sales::Number(qint64(1));
  line->tablePersonNumber = sales::Number(qint64(1));
  const auto check = state->getCurrentCheck();
  ASSERT_TRUE(check);
  ASSERT_FALSE(check->fiscalGroups.empty());
  // Fiscal group and business unit are taken from the check itself, so the line belongs to a group
  // that exists there.
  line->fiscalGroupNumber = check->fiscalGroups[0]->fiscalGroupNumber;
  line->businessUnitId = check->fiscalGroups[0]->businessUnitId;
  zelmora::testing::runVoidTask(state->upsertProductInCheck(check, line, QStringLiteral("prod-01_bill")));
  settle();
  tap("sendToKitchenButton");
  ASSERT_TRUE(reached("SEND_CHECK_TO_KITCHEN"));
  ASSERT_TRUE(waitWhileTicking([&] { return printer.finishedJobs() >= 1 && !editor->editorState().loading(); }));
  // The kitchen send prints on this printer too. Its jobs are counted once the editor is idle, so
  // the bill is known by a higher count: after 1 kitchen job the wait is for a second.
  const int kitchenJobs = printer.finishedJobs();
  shot("guest_bill_terminal_sent");

  tap("precheckButton");
  ASSERT_TRUE(reached("CHECK_PRINT_PRECHECK"));
  // The job, the print time on the check and the end of loading may come in any order, so all are
  // awaited. The current check is fetched anew on each try and may be null.
  ASSERT_TRUE(waitWhileTicking([&] {
    const auto current = state->getCurrentCheck();
    return printer.finishedJobs() > kitchenJobs && current && current->precheckPrintedDateTime &&
           !state->getPrecheckLoading();
  }));
  const QList<QByteArray> jobs = printer.jobs();
  // The last job is the bill, as the wait above saw the count rise past the kitchen's.
  const standin::EscPosReading bill = standin::readEscPos(jobs.back());
  EXPECT_NE(bill.find(product->name), nullptr);
  EXPECT_TRUE(bill.cut);
  const auto queued = received("CHECK_PRINT_PRECHECK");
  // One tap must give one operation, and it has to name this check.
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0]["operationData"]["checkTechnicalName"], u8(check->checkTechnicalName));
  // Billed: the footer offers the payment now.
  ASSERT_TRUE(waitWhileTicking([&] {
    editor->repaintNow();
    return visibleButton("payButton") != nullptr;
  }));
  settle();
  shot("guest_bill_terminal_billed");
}

}  // namespace
}  // namespace zelmora::ui::testing
