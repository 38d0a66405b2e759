// The waiting view shown in place of a check while its card payment settles.

#include "components/loading_widget.h"
#include "screens/bank/pending_check_payment.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zelmora::bank::testing {
namespace {

TEST(PendingCheckPaymentTest, ASmallSpinnerAboveTheCentredText) {
  QWidget page;
  page.resize(360, 160);
  auto* column = new QVBoxLayout(&page);
  auto* view = new PendingCheckPayment(&page);
  column->addWidget(view);
  column->addStretch(1);
  page.show();
  zelmora::testing::pumpEvents(std::chrono::milliseconds(10));
  EXPECT_EQ(view->spinner()->spinnerSize(), 24);
  EXPECT_EQ(view->text()->text(), QStringLiteral("Проверяем оплату и сохраняем заказ..."));
  EXPECT_EQ(view->text()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
  EXPECT_EQ(view->layout()->contentsMargins(), QMargins(20, 20, 20, 20));
  EXPECT_EQ(view->text()->geometry().top() - view->spinner()->geometry().bottom() - 1, 12);
  EXPECT_LE(view->height(), view->sizeHint().height() + 1) << "a compact column";
  zelmora::testing::saveScreenshot(&page, QStringLiteral("pending_check_payment"));
}

}  // namespace
}  // namespace zelmora::bank::testing
