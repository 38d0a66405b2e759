#pragma once
// The order card's actions: accept, decline (refunding an online payment
// first), close a cancelled order, create the check later, take the order
// over to the terminal's organization, and the courier steps. The guards are
// plain functions over the order and what the card knows of the app, so
// tests can run them as tables; the footer lays the shown controls out.

#include "records/order.h"
#include "services/orders/orders_repository.h"
#include "state/app_state_model_fwd.h"
#include "utils/date_time.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zelmora::ui {

class OrderWidget;

namespace order_card {

// What the guards read of the card and the app at a build.
struct ActionFacts {
  bool busy = false;
  bool sameOrganization = false;
  bool ordersActionsRight = false;
  bool kitchenFinished = false;
  bool staffToken = false;  // a staff member's own phone sign-in
  bool tablet = true;       // layout class neither "phonePortrait" nor "phoneLandscape"
  bool pendingCheckCreation = false;
  bool inFuture = false;
  std::optional<QString> terminalOrganization;
  QString staffId;  // the signed-in staff member's id (empty: none)
  bool courierActions = false;
  bool courierAssign = false;
  bool courierSelfAssign = false;
};

bool canShowCreateCheckButton(const sales::Order& order, const ActionFacts& f);
bool canShowAcceptDeclineButtons(const sales::Order& order, const ActionFacts& f);
// A kiosk order is accepted only.
bool canShowDeclineButton(const sales::Order& order);
bool canShowCloseCanceledOrderButton(const sales::Order& order, const ActionFacts& f);
bool canShowChangeOrganizationButton(const sales::Order& order, const ActionFacts& f);

// A cancelled order, or a marketplace order the marketplace delivers itself.
bool closedToCourierSteps(const sales::Order& order);
bool canShowCourierActionButtons(const sales::Order& order, const ActionFacts& f);
bool canShowCourierSelfAssignButton(const sales::Order& order, const ActionFacts& f);
bool canShowCourierAssignButton(const sales::Order& order, const ActionFacts& f);
bool canShowCourierGrabButton(const sales::Order& order, const ActionFacts& f);
bool canShowCourierStartButton(const sales::Order& order, const ActionFacts& f);
bool canShowCourierEndButton(const sales::Order& order, const ActionFacts& f);

// Whether a decline refunds first, and how much: (round(totalCost × 100) − gift cents) ÷ 100.
bool refundDue(const sales::Order& order);
double refundAmount(const sales::Order& order);

bool isConnectionError(const orders::OrderUpdateAnswer& reply);
// The reply's `updatedDate` read as UTC ("Z" added when missing); none when absent, empty or unreadable.
std::optional<DateTime> parseUpdatedDate(const orders::OrderUpdateAnswer& reply);
std::optional<DateTime> parseUpdatedDate(const Json& reply);

}  // namespace order_card

// Haptic taps have no counterpart on the terminal's hardware: one call, so
// their places stay visible.
inline void lightHapticTap() {}

class OrderCardActions final {
 public:
  static order_card::ActionFacts factsOf(OrderWidget& card, AppStateModel& model);
  // The footer of the card (never null).
  static QWidget* buildButtonsFooter(OrderWidget& card, AppStateModel& model);

  // The taps. Each completes when its action has.
  static QCoro::Task<bool> acceptOrder(OrderWidget* card, AppStateModel& model);
  static QCoro::Task<void> pushCheck(OrderWidget* card, AppStateModel& model);
  static QCoro::Task<void> confirmAndDecline(OrderWidget* card, AppStateModel& model);
  static QCoro::Task<void> declineOrder(OrderWidget* card, AppStateModel& model);
  static QCoro::Task<void> changeOrganization(OrderWidget* card, AppStateModel& model);
  static QCoro::Task<void> selfAssignCourier(OrderWidget* card, AppStateModel& model);
  static void openCourierAssignment(OrderWidget* card, AppStateModel& model);
  enum class CourierStep { grab, start, end };
  static QCoro::Task<void> courierStep(OrderWidget* card, AppStateModel& model, CourierStep step);

  // The opener of the courier-assignment sheet (set by the screen that has it).
  static std::function<void(QWidget* context, AppStateModel& model, std::shared_ptr<sales::Order> order)>& courierSheet();
};

}  // namespace zelmora::ui
