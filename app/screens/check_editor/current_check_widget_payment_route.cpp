/*
 * Opens a payment page for a check and finishes once that page has been closed. Callers go through
 * a replaceable function object, whose default looks for the application state: with a model it
 * fills the payment inputs and awaits the payment page, without one it awaits a plain placeholder
 * page. The placeholder's button emits a signal, the signal pops the page's route, and the route's
 * result lets the waiting coroutine end.
 */
#include "screens/check_editor/current_check_widget_payment_route.h"

#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "screens/payment/payment_page.h"
#include "state/app_state_model.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// Takes its arguments by value because a coroutine outlives the call expression that started it.
// The navigator around the context is preferred and the root one is the fallback, also for a null
// context. With no navigator or no check it finishes at once and shows nothing.
QCoro::Task<void> pushPaymentPlaceholder(QWidget* context, std::shared_ptr<sales::Check> check, QString method) {
  Navigator* navigator = context ? Navigator::of(context) : nullptr;
  if (!navigator) navigator = Navigator::root();
  if (!navigator || !check) co_return;
  auto* page = new PaymentPlaceholderPage(check->checkHumanName, method);
  Route* route = navigator->push(page, {.name = QStringLiteral("/payment")});
  QPointer<Navigator> nav(navigator);
  // The route is captured so that closing removes this page's own route rather than whichever one
  // is on top.
  QObject::connect(page, &PaymentPlaceholderPage::closeRequested, navigator, [nav, route] {
    if (nav) nav->popRoute(route);
  });
  auto closed = route->result();
  co_await std::move(closed);
}

QCoro::Task<void> pushPayment(QWidget* context, std::shared_ptr<sales::Check> check, QString method) {
  AppStateModel* model = AppStateModel::instance();
  if (!model) {
    auto placeholder = pushPaymentPlaceholder(context, std::move(check), std::move(method));
    co_await std::move(placeholder);
    co_return;
  }
  payment::PaymentPageInputs inputs;
  inputs.check = std::move(check);
  // The method only preselects a choice on the payment page, as its default.
  inputs.defaultPaymentMethod = method;
  auto run = pushPaymentPage(context, *model, std::move(inputs));
  co_await std::move(run);
}

}  // namespace

PaymentPageRoute& paymentPageRoute() {
  // Built on the first call and returned by reference, so assigning to the result replaces the
  // route for later callers.
  static PaymentPageRoute route = pushPayment;
  return route;
}

PaymentPlaceholderPage::PaymentPlaceholderPage(const QString& checkHumanName, const QString& paymentMethod,
                                               QWidget* parent)
    : QWidget(parent), _paymentMethod(paymentMethod) {
  setObjectName(QStringLiteral("paymentPlaceholderPage"));
  setAutoFillBackground(true);
  const auto& t = l10n::l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->addStretch(1);
  auto* title = new QLabel(t.terminalf076d3b3c1(), this);  // "Оплата"
  title->setFont(theme::font(theme::dialogTitleSize, QFont::Bold));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* number = new QLabel(t.terminal77ed661fc3(checkHumanName), this);  // "Чек № {0}"
  number->setObjectName(QStringLiteral("paymentCheckNumber"));
  number->setFont(theme::font(theme::bodyTextSize));
  number->setAlignment(Qt::AlignCenter);
  column->addWidget(number);
  column->addSpacing(16);
  auto* close = new QPushButton(t.closeAction(), this);  // "Закрыть"
  close->setObjectName(QStringLiteral("paymentCloseButton"));
  close->setMinimumHeight(44);
  close->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:8px;"
                                      "padding:0 24px;font-weight:bold;}")
                           .arg(theme::green.name(), theme::white.name()));
  column->addWidget(close, 0, Qt::AlignHCenter);
  column->addStretch(1);
  connect(close, &QPushButton::clicked, this, &PaymentPlaceholderPage::closeRequested);
}

}  // namespace zelmora::ui
