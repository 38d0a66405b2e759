// A check paid from the whole terminal's check editor against the stand-in
// cloud's demo venue, its relay box and its receipt printer: sent to the
// kitchen, billed, paid in cash on the payment screen, and the till back on
// its floor plan with the page, the editor and the menu alive.

#include "ui/demo_venue_relay_box_test.h"

#include "cloud/demo_venue.h"
#include "printers/escpos_printer.h"
#include "records/check.h"
#include "records/product.h"
#include "relay_box/operation_endpoints.h"
#include "relay_box/register_endpoints.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/check_editor/current_check_widget_state.h"
#include "screens/order_menu/quick_order_menu.h"
#include "screens/orders/spot_orders_page.h"
#include "screens/payment/payment_page.h"
#include "services/payment/payment_page_state.h"
#include "support/screenshot.h"

#include <QPushButton>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;

class PaidCheckTerminalTest : public DemoVenueRelayBoxTest, public ::testing::WithParamInterface<QSize> {
 protected:
  void SetUp() override {
    DemoVenueRelayBoxTest::SetUp();
    ASSERT_NE(printer.listen(), 0);
    demo::setDevicePort("POS_PRINTER", printer.port());
    auto& registers = standin::relayBoxRegisters(relay);
    registers.printsReceipts = true;
    registers.find(QString::fromLatin1(demoRegisterSerial))->shiftOpen = true;
  }
  void TearDown() override {
    DemoVenueRelayBoxTest::TearDown();
    demo::setDevicePort("POS_PRINTER", 0);
  }

  // Taps the editor's footer button of that name once it shows and is enabled.
  void tapFooter(const char* name) {
    ASSERT_TRUE(waitWhileTicking([&] {
      if (!editor) return false;
      editor->repaintNow();
      auto* b = visibleIn<QPushButton>(editor, QString::fromLatin1(name));
      return b && b->isEnabled();
    })) << name;
    QTest::mouseClick(visibleIn<QPushButton>(editor, QString::fromLatin1(name)), Qt::LeftButton);
    settle();
  }

  standin::EscPosPrinter printer;
  QPointer<CurrentCheckWidget> editor;
};

// On the tablet the editor leaves the paid check; on the phone it also turns back to the menu.
TEST_P(PaidCheckTerminalTest, APaymentFromTheEditorEndsWithTheTillAlive) {
  const bool phone = GetParam().width() < GetParam().height();
  const QString tag = phone ? QStringLiteral("phone") : QStringLiteral("tablet");
  QPointer<SpotOrdersPage> till = openTillWithNewCheck(
      [&] { return state->getProductByRealId(QStringLiteral("prod-01")) != nullptr; }, GetParam());
  ASSERT_TRUE(till);
  ASSERT_TRUE(waitWhileTicking([&] { return !till->showsTableMode() && till->checkEditor(); }));
  editor = till->checkEditor();
  QPointer<QuickOrderMenu> menu = till->quickOrderMenu();
  if (phone) {
    ASSERT_TRUE(waitWhileTicking([&] { return menu->showCheckButton()->isVisible(); }));
    QTest::mouseClick(menu->showCheckButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(till->checkPane()->isVisible());
  }

  const auto check = state->getCurrentCheck();
  ASSERT_TRUE(check);
  auto line = state->getProductByRealId(QStringLiteral("prod-01"))->makeCopy();
  line->quantity = sales::Number(qint64(1));
  line->servingNumber = sales::Number(qint64(1));
  line->tablePersonNumber = sales::Number(qint64(1));
  ASSERT_NO_FATAL_FAILURE(putInUnitGroup(*line));
  zelmora::testing::runVoidTask(state->upsertProductInCheck(check, line, QStringLiteral("prod-01_paid")));
  settle();
  ASSERT_NO_FATAL_FAILURE(tapFooter("sendToKitchenButton"));
  ASSERT_TRUE(reached("SEND_CHECK_TO_KITCHEN"));
  ASSERT_NO_FATAL_FAILURE(tapFooter("precheckButton"));
  ASSERT_TRUE(reached("CHECK_PRINT_PRECHECK"));
  ASSERT_NO_FATAL_FAILURE(tapFooter("payButton"));

  QPointer<PaymentPage> payment;
  ASSERT_TRUE(waitWhileTicking([&] {
    payment = page<PaymentPage>();
    return payment && payment->view() == PaymentPage::View::payment && payment->payButton() &&
           payment->payButton()->isEnabled();
  }));
  EXPECT_EQ(payment->paymentState().selectedPaymentMethod, QStringLiteral("cash"));
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("paid_check_terminal_payment_") + tag);
  QTest::mouseClick(payment->payButton(), Qt::LeftButton);
  settle();

  // The screen closes after the receipt; the editor then leaves the paid check, which
  // hands the editor new inputs from inside the callbacks it runs.
  ASSERT_TRUE(waitWhileTicking([&] { return !payment && page<PaymentPage>() == nullptr; }));
  ASSERT_TRUE(waitWhileTicking([&] { return till && till->showsTableMode(); }));
  for (int i = 0; i < 5; ++i) settle();
  ASSERT_TRUE(till) << "the till page went";
  EXPECT_TRUE(editor);
  EXPECT_TRUE(menu);
  EXPECT_EQ(received("CHECK_PAY").size(), 1u);
  const auto receipts = standin::relayBoxRegisters(relay).receiptsOf(check->checkTechnicalName);
  ASSERT_EQ(receipts.size(), 1u);
  EXPECT_EQ(receipts[0].body["paymentMethods"]["cash"], 390.0);
  EXPECT_EQ(topDialog(), nullptr) << dialogMessage().toStdString();
  const auto paid = state->getLocalCheckByTechnicalName(check->checkTechnicalName);
  ASSERT_TRUE(paid);
  EXPECT_TRUE(paid->closedDateTime);
  EXPECT_EQ(state->getCurrentCheck(), nullptr);
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("paid_check_terminal_back_on_plan_") + tag);

  // The till goes on taking orders: the next check opens the order screen again.
  auto created = zelmora::testing::runTask(state->createNewCheck());
  ASSERT_TRUE(created && *created);
  ASSERT_TRUE(waitWhileTicking([&] { return till && !till->showsTableMode() && till->checkEditor(); }));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PaidCheckTerminalTest, ::testing::Values(QSize(1280, 800), QSize(400, 860)));

}  // namespace
}  // namespace zelmora::ui::testing
