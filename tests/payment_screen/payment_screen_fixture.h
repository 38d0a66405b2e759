#pragma once
// The payment screen in a window of its own (tablet or phone size) over the
// payment tests' venue: a real state object and store on a fake clock and a
// relay-box stand-in that prints the receipts of the venue's two registers.

#include "payment/payment_fixture.h"

#include "components/navigator.h"
#include "components/overlay_host.h"
#include "components/payment_method_item.h"
#include "screens/payment/payment_keypad.h"
#include "screens/payment/payment_page.h"
#include "screens/payment/payment_switch.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"

#include <QPushButton>
#include <QTest>

#include <tuple>

namespace zelmora::payment::testing {

inline const QSize tabletSize{1280, 800};
inline const QSize phoneSize{400, 860};

class PaymentScreenTest : public PaymentTest {
 protected:
  void SetUp() override {
    PaymentTest::SetUp();
    window = std::make_unique<QWidget>();
    // The empty root page stands for the check editor under the screen.
    std::tie(overlay, nav) = zelmora::testing::showNavigatorWindow(*window, tabletSize);
    settle(2);
  }
  void TearDown() override {
    window.reset();
    ui::Navigator::setRootNavigator(nullptr);
    PaymentTest::TearDown();
  }

  void keep(const std::shared_ptr<sales::Check>& check) {
    ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(check)));
  }
  // Pushes the payment page as the check editor does.
  ui::PaymentPage* openPage(const std::shared_ptr<sales::Check>& check, QSize size = tabletSize,
                            bool paymentMethodChange = false, QString method = {}) {
    window->resize(size);
    settle(2);
    PaymentPageInputs inputs;
    inputs.check = check;
    inputs.paymentMethodChange = paymentMethodChange;
    inputs.defaultPaymentMethod =
        method.isEmpty() ? defaultPaymentMethodFor(*check, state->getPaymentMethods()) : method;
    auto* page = new ui::PaymentPage(*state, std::move(inputs));
    nav->push(page, {.name = QStringLiteral("/payment")});
    settle(5);
    return page;
  }
  ui::PaymentPage* shownPage() const {
    auto* top = nav->top();
    return top ? qobject_cast<ui::PaymentPage*>(top->content()) : nullptr;
  }

  template <typename T>
  T* child(QWidget* in, const QString& name) {
    for (T* w : in->findChildren<T*>(name))
      if (w->isVisible()) return w;
    return nullptr;
  }
  void tap(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    settle(3);
  }
  void tapRow(ui::PaymentPage* page, const char* technicalName) {
    tap(child<QWidget>(page, QStringLiteral("paymentMethod_") + QString::fromLatin1(technicalName)));
  }
  // Keys by their label: digits, "." the separator, "<" backspace, "C" clear.
  void typeKeys(ui::PaymentPage* page, const char* keys) {
    for (const char* k = keys; *k; ++k) {
      QString name;
      if (*k >= '0' && *k <= '9') name = QStringLiteral("numberKey%1").arg(*k - '0');
      if (*k == '.') name = QStringLiteral("decimalSeparatorKey");
      if (*k == '<') name = QStringLiteral("backspaceKey");
      if (*k == 'C') name = QStringLiteral("clearKey");
      tap(child<QWidget>(page, name));
    }
  }
  QString rowAmount(ui::PaymentPage* page, const char* technicalName) {
    auto* row = child<ui::PaymentMethodItem>(page, QStringLiteral("paymentMethod_") + QString::fromLatin1(technicalName));
    return row ? row->amountText() : QStringLiteral("none");
  }
  QString rowChange(ui::PaymentPage* page, const char* technicalName) {
    auto* row = child<ui::PaymentMethodItem>(page, QStringLiteral("paymentMethod_") + QString::fromLatin1(technicalName));
    return row ? row->changeText() : QStringLiteral("none");
  }
  // The pay press, its 50 ms pause and the whole pay action.
  void pressPayAndWait(ui::PaymentPage* page) {
    ASSERT_TRUE(page->payButton()->isEnabled()) << page->payCaptionText().toStdString();
    tap(page->payButton());
    QPointer<ui::PaymentPage> guard(page);
    QDeadlineTimer timer(std::chrono::seconds(30));
    settle(5);
    while (guard && guard->paymentState().paymentInProgress && !timer.hasExpired()) settle(1);
    settle(10);
  }
  void shot(const QString& name) { zelmora::testing::saveScreenshot(window.get(), name); }

  std::unique_ptr<QWidget> window;
  ui::OverlayHost* overlay = nullptr;
  ui::Navigator* nav = nullptr;
};

}  // namespace zelmora::payment::testing
