/*
 * Decides which actions an order card offers, builds the footer with their buttons and carries the
 * actions out. The predicates in order_card look only at the order and at an ActionFacts snapshot
 * from factsOf, and buildButtonsFooter turns their answers into widgets. An action that updates
 * the order changes a copy, raises its version, sends it through updateOrder and touches the shown
 * order only after the answer. The card's busy flag keeps its actions from overlapping; accepting
 * an order and creating a check also share one flag in the model.
 */
#include "components/order_item/order_card_actions.h"

#include "components/dialog_manager.h"
#include "components/loading_widget.h"
#include "components/order_item/order_widget.h"
#include "components/rebuild_events.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/staff_member.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"
#include "utils/json.h"
#include "utils/money.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace s = zelmora::sales;

namespace order_card {

namespace {

// A null pointer, a JSON value that isn't an object and an empty object all count as no courier.
bool actionsCourierAssigned(const s::Order& order) {
  return order.courierApplied && order.courierApplied->is_object() && !order.courierApplied->empty();
}

QString actionsCourierId(const s::Order& order) {
  // A missing id, or one that isn't a string, comes out empty. The start and end buttons need a
  // match with a non-empty staffId, so they stay away for such a record.
  if (!actionsCourierAssigned(order)) return {};
  const Json* id = json::member(*order.courierApplied, "id");
  return id && id->is_string() ? qs(id->get<std::string>()) : QString();
}

// Any state but created, paid and declined counts, so cooking, with courier and done all pass
// here.
bool actionsPastAcceptance(const s::Order& order) {
  return order.orderState != s::Order::stateCreated && order.orderState != s::Order::statePaid &&
         order.orderState != s::Order::stateDeclined;
}

// The conditions shared by the courier buttons. Since busy is tested here, none of them is offered
// while an action of this card runs.
bool actionsCourierBase(const s::Order& order, const ActionFacts& f) {
  return !f.busy && !closedToCourierSteps(order) && order.takeawayKind() == 2;
}

}  // namespace

// A pending check creation lifts two bars: the flag that says the check exists, and the order
// lying in the future. An order with terminalLocalCheckCreated set therefore still gets the button
// while its creation is pending, and the creation can be tried again. The rights, the state and
// the other conditions hold in both cases.
bool canShowCreateCheckButton(const s::Order& order, const ActionFacts& f) {
  return (!order.terminalLocalCheckCreated || f.pendingCheckCreation) && !order.canceledByClient &&
         (!f.inFuture || f.pendingCheckCreation) && !f.busy && f.sameOrganization && !f.staffToken &&
         f.ordersActionsRight &&
         (order.orderState == s::Order::stateCooking || order.orderState == s::Order::stateWithCourier) &&
         !order.internal;
}

bool canShowAcceptDeclineButtons(const s::Order& order, const ActionFacts& f) {
  return !f.busy && !order.canceledByClient && f.sameOrganization && !f.staffToken && f.ordersActionsRight &&
         order.waitsForAcceptance();
}

bool canShowDeclineButton(const s::Order& order) { return !order.kioskApiKey || order.kioskApiKey->isEmpty(); }

// The button runs declineOrder, which sets stateDeclined, and with that state this condition ends.
bool canShowCloseCanceledOrderButton(const s::Order& order, const ActionFacts& f) {
  return order.canceledByClient && !f.busy && order.orderState != s::Order::stateDeclined;
}

// The last test ends the offer once the order has this terminal's organization as its spot, which
// is what changeOrganization sets.
bool canShowChangeOrganizationButton(const s::Order& order, const ActionFacts& f) {
  return f.tablet && !f.busy && !order.canceledByClient && order.orderState != s::Order::stateDone && !f.staffToken &&
         f.ordersActionsRight && order.spot != f.terminalOrganization;
}

// An order with a yandexEatsOrderId is closed unless its discriminator is exactly "marketplace". A
// missing discriminator is read as an empty text, so it closes the order too.
bool closedToCourierSteps(const s::Order& order) {
  if (order.canceledByClient) return true;
  return order.yandexEatsOrderId && !order.yandexEatsOrderId->isEmpty() &&
         order.yandexEatsDiscriminator.value_or(QString()) != QStringLiteral("marketplace");
}

// Asks only whether an unassigned order is open to courier steps. The staff member's rights are
// tested in the two predicates that build on it.
bool canShowCourierActionButtons(const s::Order& order, const ActionFacts& f) {
  return actionsCourierBase(order, f) && !actionsCourierAssigned(order);
}

bool canShowCourierSelfAssignButton(const s::Order& order, const ActionFacts& f) {
  return canShowCourierActionButtons(order, f) && (f.courierSelfAssign || f.courierActions) &&
         actionsPastAcceptance(order);
}

bool canShowCourierAssignButton(const s::Order& order, const ActionFacts& f) {
  return canShowCourierActionButtons(order, f) && f.courierAssign && actionsPastAcceptance(order);
}

// Offers to take the order over from another courier: one must be assigned, and the id must differ
// from staffId. An order that is already on its way can be taken over too.
bool canShowCourierGrabButton(const s::Order& order, const ActionFacts& f) {
  return actionsCourierBase(order, f) && f.courierActions &&
         (order.orderState == s::Order::stateWithCourier || order.orderState == s::Order::stateCooking) &&
         actionsCourierAssigned(order) && actionsCourierId(order) != f.staffId;
}

// Only the assigned courier may set off. The start step stores the answer's date in
// finishedDateTime, which rules this button out and is what canShowCourierEndButton waits for.
bool canShowCourierStartButton(const s::Order& order, const ActionFacts& f) {
  return actionsCourierBase(order, f) && f.kitchenFinished && !order.finishedDateTime &&
         order.orderState != s::Order::stateWithCourier && actionsCourierAssigned(order) && !f.staffId.isEmpty() &&
         actionsCourierId(order) == f.staffId;
}

// Follows the start step: finishedDateTime must be set and courierDeliveredDateTime must not be.
// The end step stores the latter and so ends the offer.
bool canShowCourierEndButton(const s::Order& order, const ActionFacts& f) {
  return actionsCourierBase(order, f) && f.kitchenFinished && f.courierActions && order.finishedDateTime &&
         !order.courierDeliveredDateTime && actionsCourierAssigned(order) && !f.staffId.isEmpty() &&
         actionsCourierId(order) == f.staffId;
}

// Orders that weren't paid, third-party orders and orders with a yandexEatsOrderId are declined
// without a refund request.
bool refundDue(const s::Order& order) {
  return order.paid && !order.thirdPartyOrder && (!order.yandexEatsOrderId || order.yandexEatsOrderId->isEmpty());
}

double refundAmount(const s::Order& order) {
  const std::optional<qint64> cents = money::roundHalfAwayFromZero(order.totalCost * 100.0);
  if (!cents) return 0;
  return double(*cents - order.appliedGiftCents) / 100.0;
}

// Anything but a JSON object counts as an error, be it a text answer or a bare JSON value such as
// true. Once this returns false, std::get<Json> on the same reply can't throw.
bool isConnectionError(const orders::OrderUpdateAnswer& reply) {
  const Json* map = std::get_if<Json>(&reply);
  return !map || !map->is_object();
}

std::optional<DateTime> parseUpdatedDate(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  const Json* date = json::member(reply, "updatedDate");
  if (!date || !date->is_string()) return std::nullopt;
  QString text = qs(date->get<std::string>());
  if (text.isEmpty()) return std::nullopt;
  // Z marks UTC in ISO 8601: a text ending in T10:00:00 becomes T10:00:00Z, so that it isn't taken
  // for local time.
  if (!text.endsWith(u'Z')) text += u'Z';
  // A text that can't be parsed gives no date. acceptOrder and pushCheck then keep the date the
  // copy has, while declineOrder and the courier actions store none.
  const auto parsed = DateTime::tryParse(text);
  if (!parsed) return std::nullopt;
  return parsed->toUtc();
}

std::optional<DateTime> parseUpdatedDate(const orders::OrderUpdateAnswer& reply) {
  const Json* map = std::get_if<Json>(&reply);
  return map ? parseUpdatedDate(*map) : std::nullopt;
}

}  // namespace order_card

namespace {

using order_card::ActionFacts;

const QString kActionsOtherTerminal = QStringLiteral("Этот заказ обрабатывается на другом терминале. Ожидайте.");

void actionsShowError(const QString& text) { DialogManager::showErrorDialog(text); }

// Only a JSON true counts. A missing key, the text "true" and the number 1 all give false.
bool actionsReplyTrue(const Json& reply, const char* key) {
  const Json* v = reply.is_object() ? json::member(reply, key) : nullptr;
  return v && v->is_boolean() && v->get<bool>();
}

// Gives nothing when the field is missing or isn't a number; callers then stay with the version
// they raised themselves.
std::optional<s::Number> actionsUpdatedVersion(const Json& reply) {
  const Json* v = reply.is_object() ? json::member(reply, "updatedVersion") : nullptr;
  if (!v || !v->is_number()) return std::nullopt;
  return s::Number::fromJson(*v);
}

// Each update is sent with a version one above that of the order it was copied from: 7 goes out as
// 8. Where the reply's updatedVersion is read, it takes the place of this number.
s::Number actionsRaised(const s::Number& version) { return s::Number(version.toInt() + 1); }

// Callers pass a QPointer after a wait, and it turns into null when the card was deleted
// meanwhile, hence the test. The rebuild makes the footer follow the new flag.
void actionsSetBusy(OrderWidget* card, bool busy) {
  if (!card) return;
  card->state().isBusy = busy;
  card->rebuild();
}

// buildButtonsFooter reads this flag to disable the accept and create-check buttons, so the
// model's listeners are notified of each change.
void actionsSetAcceptanceFlag(AppStateModel& model, bool value) {
  model.setOrderAcceptanceAlreadyInProgress(value);
  model.notify();
}

// With nobody signed in both keys are still there, with empty texts.
Json actionsCourierMap(AppStateModel& model) {
  Json map = Json::object();
  const auto& staff = model.getAuthenticatedStaffMember();
  map["name"] = u8(staff ? staff->name : QString());
  map["id"] = u8(staff ? staff->id : QString());
  return map;
}

// Busy flag, last-edit stamp and the failure dialog around one action; none
// when the card was busy or the action threw.
QCoro::Task<std::optional<bool>> actionsRunOrderAction(QPointer<OrderWidget> card, AppStateModel& model,
                                                std::function<QCoro::Task<bool>()> action) {
  // There is no co_await between this test and setting the flag, so of two quick taps on the same
  // card only the first gets through.
  if (!card || card->state().isBusy) co_return std::nullopt;
  actionsSetBusy(card, true);
  model.setLastUpdateTime(appClock().now());
  try {
    // action is a by-value parameter and lives in this coroutine's frame. The lambda's coroutine
    // reads its captures from that object, so they stay valid until the awaited task has ended.
    QCoro::Task<bool> running = action();
    const bool result = co_await std::move(running);
    actionsSetBusy(card, false);
    co_return result;
  } catch (...) {
    // An exception ends here: it is logged, shown in a dialog and turned into an empty result,
    // which callers can tell from an action that answered false.
    debugLog(u"Order action failed: " + errorText(std::current_exception()));
    actionsShowError(QStringLiteral("При выполнении операции произошла ошибка. Попробуйте ещё раз."));
    actionsSetBusy(card, false);
    co_return std::nullopt;
  }
}

QPushButton* actionsButton(const QString& text, const char* name, const QColor& color, std::function<void()> onTap,
                          bool enabled = true) {
  auto* b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(name));
  b->setFont(theme::font(14, QFont::Bold));
  b->setMinimumHeight(40);
  b->setCursor(Qt::PointingHandCursor);
  b->setEnabled(enabled);
  // The numbers, not the places in the text, pick the arguments: %4 is the white text of the
  // enabled button, %2 and %3 are the colours of the disabled one.
  b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%4;border:none;border-radius:8px;padding:6px 12px;}"
                                  "QPushButton:disabled{background:%2;color:%3;}")
                       .arg(color.name(), theme::lightGrey.name(), theme::paleGrey.name(), theme::white.name()));
  // Queued: an action rebuilds the card, and so deletes this button, at once.
  QObject::connect(b, &QPushButton::clicked, b, [onTap = std::move(onTap)] { onTap(); }, Qt::QueuedConnection);
  return b;
}

QLabel* actionsRedText(const QString& text, const char* name) {
  auto* l = new QLabel(text);
  l->setObjectName(QString::fromLatin1(name));
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignCenter);
  l->setFont(theme::font(13, QFont::DemiBold));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, theme::red);
  l->setPalette(pal);
  return l;
}

// With spaced the widgets share the width equally; without it they keep their own width and stand
// centred between two stretches. Null entries are skipped, so a caller may pass a button that
// isn't offered.
QWidget* actionsRow(std::initializer_list<QWidget*> widgets, const char* name, bool spaced) {
  auto* w = new QWidget;
  w->setObjectName(QString::fromLatin1(name));
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(8);
  if (!spaced) h->addStretch();
  for (QWidget* x : widgets)
    if (x) h->addWidget(x, spaced ? 1 : 0);
  if (!spaced) h->addStretch();
  return w;
}

}  // namespace

// Takes one snapshot of the card and the model, so the predicates of one footer all judge by the
// same facts. It must be called again for a new footer, as busy, the rights and the staff member
// can change in between.
ActionFacts OrderCardActions::factsOf(OrderWidget& card, AppStateModel& model) {
  ActionFacts f;
  // The order must not be null; buildButtonsFooter tests that before it calls this.
  const s::Order& order = *card.order();
  f.busy = card.state().isBusy;
  f.sameOrganization = card.facts().sameOrganization;
  f.ordersActionsRight = card.facts().ordersActionsRight;
  f.kitchenFinished = card.facts().kitchenFinished;
  const auto token = model.getStaffToken();
  f.staffToken = token && !token->isEmpty();
  QWidget* window = card.window();
  // Without a window to measure, the size is taken as 1280 x 800.
  const QString mode = AppStateModel::getDeviceMode(window ? window->width() : 1280, window ? window->height() : 800);
  // Any mode but the two phone ones counts as a tablet, a desktop-sized window included.
  f.tablet = mode != QStringLiteral("phonePortrait") && mode != QStringLiteral("phoneLandscape");
  f.pendingCheckCreation = card.state().ordersRepository().hasPendingCheckCreation(order);
  f.inFuture = model.isOrderInFuture(order);
  f.terminalOrganization = model.getTerminalOrganization();
  if (const auto& staff = model.getAuthenticatedStaffMember()) f.staffId = staff->id;
  f.courierActions = model.staffHasAccessToCourierActions();
  f.courierAssign = model.staffHasAccessToCourierAssign();
  f.courierSelfAssign = model.staffHasAccessToCourierSelfAssign();
  return f;
}

// Builds a new footer from the state at the time of the call. The blocks are independent and stand
// in a fixed order, and a predicate that fails leaves its button out. The caller owns the returned
// widget, which has no parent yet.
QWidget* OrderCardActions::buildButtonsFooter(OrderWidget& card, AppStateModel& model) {
  const auto& t = l10n::l10n(&card);
  auto* footer = new QWidget;
  footer->setObjectName(QStringLiteral("orderActionsFooter"));
  auto* column = new QVBoxLayout(footer);
  column->setContentsMargins(0, 4, 0, 0);
  column->setSpacing(8);
  if (!card.order()) return footer;
  const s::Order& order = *card.order();
  // Without the cloud the notice stands in place of all the actions, and the predicates aren't
  // asked.
  if (!card.facts().cloudReachable) {
    column->addWidget(actionsRedText(t.terminal528658de53(), "orderNoConnection"));  // "Действия с онлайн-заказами возможны только при активном интернет-подключении."
    return footer;
  }
  const ActionFacts f = factsOf(card, model);
  const bool shiftOpen = !model.getCurrentShifts().empty();
  const bool accepting = model.orderAcceptanceAlreadyInProgress();
  // The handlers run queued, after the click, so they hold the card weakly. Each action tests the
  // pointer before it uses the card. The model is held by a plain pointer and must outlive the
  // footer.
  QPointer<OrderWidget> self(&card);
  AppStateModel* m = &model;
  if (order_card::canShowCreateCheckButton(order, f)) {
    // A closed shift swaps the button for a notice, so the staff member sees why the action isn't
    // there. The accept and decline pair below works the same way.
    if (!shiftOpen) {
      column->addWidget(actionsRedText(t.terminal22f891c80d(), "orderCreateCheckNoShift"));  // "Выбить чек можно только после открытия смены."
    } else {
      column->addWidget(actionsRow({actionsButton(t.terminal76825723ba(), "orderCreateCheck", theme::green,  // "ВЫБИТЬ ЧЕК"
                                          [self, m] { pushCheck(self, *m); }, !accepting)},
                            "orderCreateCheckRow", true));
    }
  }
  if (order_card::canShowAcceptDeclineButtons(order, f)) {
    if (!shiftOpen) {
      column->addWidget(actionsRedText(t.terminalf9878b23e3(), "orderAcceptNoShift"));  // "Принять/отклонить онлайн-заказ можно только после открытия смены."
    } else {
      // Null when declining isn't allowed. actionsRow skips it, and the accept button then gets
      // the whole width.
      QWidget* decline = order_card::canShowDeclineButton(order)
                             ? actionsButton(t.terminal8a171ef791(), "orderDecline", theme::red,  // "ОТКЛОНИТЬ"
                                            [self, m] { confirmAndDecline(self, *m); })
                             : nullptr;
      // Disabled while any acceptance or check creation marked in the model is under way, on this
      // card or another. The decline button doesn't depend on that flag.
      QWidget* accept = actionsButton(t.terminalc478a28006(), "orderAccept", theme::green,  // "ПРИНЯТЬ"
                                     [self, m] { acceptOrder(self, *m); }, !accepting);
      column->addWidget(actionsRow({decline, accept}, "orderAcceptDeclineRow", true));
    }
  }
  if (order_card::canShowCloseCanceledOrderButton(order, f)) {
    // Closing an order the client has canceled calls declineOrder directly, without the question
    // that confirmAndDecline asks.
    column->addWidget(actionsRow({actionsButton(t.terminal5d5d86549e(), "orderClose", theme::red,  // "ЗАКРЫТЬ"
                                        [self, m] { declineOrder(self, *m); })},
                          "orderCloseRow", true));
  }
  if (order_card::canShowCourierActionButtons(order, f)) {
    QWidget* take = order_card::canShowCourierSelfAssignButton(order, f)
                        ? actionsButton(t.terminal128226c0b8(), "orderCourierSelfAssign", theme::orange,  // "ПРИНЯТЬ ЗАЯВКУ"
                                       [self, m] { selfAssignCourier(self, *m); })
                        : nullptr;
    QWidget* assign = order_card::canShowCourierAssignButton(order, f)
                          ? actionsButton(t.terminal43de9132c5(), "orderCourierAssign", theme::orange,  // "НАЗНАЧИТЬ"
                                         [self, m] { openCourierAssignment(self, *m); })
                          : nullptr;
    column->addWidget(actionsRow({take, assign}, "orderCourierTakeAssignRow", true));
  }
  {
    // At most one of these three exists. Grab needs an assigned courier other than this staff
    // member, start and end need the same one, and start wants finishedDateTime empty where end
    // wants it set.
    QWidget* grab = order_card::canShowCourierGrabButton(order, f)
                        ? actionsButton(t.terminalc6c43bc538(), "orderCourierGrab", theme::orange,  // "ЗАБРАТЬ"
                                       [self, m] { courierStep(self, *m, CourierStep::grab); })
                        : nullptr;
    QWidget* start = order_card::canShowCourierStartButton(order, f)
                         ? actionsButton(t.terminal207425f041(), "orderCourierStart", theme::green,  // "В ПУТЬ!"
                                        [self, m] { courierStep(self, *m, CourierStep::start); })
                         : nullptr;
    QWidget* end = order_card::canShowCourierEndButton(order, f)
                       ? actionsButton(t.terminal76ea566080(), "orderCourierEnd", theme::green,  // "ЗАКАЗ ДОСТАВЛЕН"
                                      [self, m] { courierStep(self, *m, CourierStep::end); })
                       : nullptr;
    column->addWidget(actionsRow({grab, start, end}, "orderCourierRow", false));
  }
  // While busy is set the predicates offer no button, so the spinner shows that an action is
  // running.
  if (f.busy) {
    auto* spinner = new LoadingWidget(32);
    spinner->setObjectName(QStringLiteral("orderBusy"));
    column->addWidget(spinner, 0, Qt::AlignHCenter);
  }
  // The 55 pixels are kept for every order of another organization, whether or not the button is
  // offered.
  if (!f.sameOrganization) {
    auto* space = new QWidget;
    space->setObjectName(QStringLiteral("orderOrganizationSpace"));
    space->setFixedHeight(55);
    column->addWidget(space);
    if (order_card::canShowChangeOrganizationButton(order, f)) {
      // Laid over the body's lower edge, centred, in the space kept for it.
      auto* take = actionsButton(t.terminalc6c43bc538(), "orderChangeOrganization", theme::green,  // "ЗАБРАТЬ"
                                [self, m] { changeOrganization(self, *m); });
      auto* h = new QHBoxLayout(space);
      h->setContentsMargins(0, 0, 0, 0);
      h->addStretch();
      h->addWidget(take, 0, Qt::AlignBottom);
      h->addStretch();
    }
  }
  return footer;
}

// Marks an acceptance as running in the model, sends the accepted copy, creates the check when one
// is due, and then carries the result over to the shown order. True comes back only when all of
// these steps went through; a refused, failed or skipped run gives false.
QCoro::Task<bool> OrderCardActions::acceptOrder(OrderWidget* cardPtr, AppStateModel& model) {
  lightHapticTap();
  QPointer<OrderWidget> card(cardPtr);
  // Nothing is awaited between this test and setting the flag, so a second tap, even on another
  // card, finds the flag set and leaves.
  if (!card || card->state().isBusy || model.orderAcceptanceAlreadyInProgress()) co_return false;
  actionsSetAcceptanceFlag(model, true);
  // Taken before the first wait. The shared pointers keep the order and the repository alive even
  // if the card is deleted during the request.
  const std::shared_ptr<s::Order> shown = card->order();
  const std::shared_ptr<orders::OrdersRepository> repo = card->state().sharedOrdersRepository();
  const QString host = model.mobileApiHost();
  std::optional<bool> result;
  try {
    QCoro::Task<std::optional<bool>> running = actionsRunOrderAction(card, model, [card, shown, repo, host, &model]() -> QCoro::Task<bool> {
      // Working on a copy leaves the shown order as it was when the update is refused or the
      // connection fails.
      std::shared_ptr<s::Order> copy = shown->makeCopy();
      if (copy->waitsForAcceptance()) copy->orderState = s::Order::stateCooking;
      copy->acceptedSpot = model.getTerminalOrganization();
      copy->acceptedDateTime = appClock().now();
      copy->version = actionsRaised(copy->version);
      // The check is left for later only when the order lies in the future, isn't paid and has no
      // pending creation. A paid order for tomorrow gets its check now, an unpaid one doesn't.
      const bool createCheck = repo->hasPendingCheckCreation(*shown) || !model.isOrderInFuture(*shown) || shown->paid;
      // Set before sending, so that the update already carries the claim on the check. It is taken
      // back below when the creation fails.
      if (createCheck) copy->terminalLocalCheckCreated = true;
      QCoro::Task<orders::OrderUpdateAnswer> updating =
          repo->updateOrder(host, *copy, QStringLiteral("updateAcceptedDateTime"), std::nullopt, createCheck, std::nullopt);
      const orders::OrderUpdateAnswer reply = co_await std::move(updating);
      // No confirmation means that nothing is written locally and no check is created, so the
      // staff member can repeat the acceptance later.
      if (order_card::isConnectionError(reply)) {
        model.setCloudConnectionAlive(false);
        model.notify();
        actionsShowError(QStringLiteral(
            "Не удалось получить подтверждение. Повторите принятие заказа после восстановления связи."));
        co_return false;
      }
      const Json& map = std::get<Json>(reply);
      // Either flag means that the order is handled elsewhere. Going on would create a second
      // check for it, so the action stops before any local change.
      if (actionsReplyTrue(map, "acceptanceLock") || actionsReplyTrue(map, "terminalLocalCheckCreated")) {
        actionsShowError(kActionsOtherTerminal);
        co_return false;
      }
      if (const auto v = actionsUpdatedVersion(map)) copy->version = *v;
      // The date from the reply replaces the one taken from this device's clock; without a
      // readable date the local one stays.
      if (const auto at = order_card::parseUpdatedDate(map)) copy->acceptedDateTime = *at;
      if (createCheck) {
        QCoro::Task<bool> creating = model.createCheckForAcceptedOrder(*copy);
        const bool created = co_await std::move(creating);
        // The update has gone through but the check is missing. The local list gets the order as
        // accepted with the check flag off, the value canShowCreateCheckButton looks for, so the
        // check can be made later by its own button. The action still counts as failed.
        if (!created) {
          copy->terminalLocalCheckCreated = false;
          model.updateInLocalOrders(copy);
          actionsShowError(QStringLiteral(
              "Произошла ошибка при создании чека. Попробуйте ещё раз с помощью кнопки ВЫБИТЬ ЧЕК."));
          co_return false;
        }
        // Reached only after the check was created; a failed creation returns above and leaves
        // this step out.
        QCoro::Task<void> completing = repo->completeCheckCreation(*copy);
        co_await std::move(completing);
      }
      model.updateInLocalOrders(copy);
      // The card's order is a separate object from the copy just put into the local list, so the
      // changed fields are carried over one by one while the card still exists.
      if (card) {
        shown->orderState = copy->orderState;
        shown->acceptedSpot = copy->acceptedSpot;
        shown->acceptedDateTime = copy->acceptedDateTime;
        shown->terminalLocalCheckCreated = copy->terminalLocalCheckCreated;
        shown->version = copy->version;
      }
      co_return true;
    });
    result = co_await std::move(running);
  } catch (...) {
    // The flag must fall on this path too, or the accept and create-check buttons of all cards
    // would stay disabled.
    actionsSetAcceptanceFlag(model, false);
    throw;
  }
  actionsSetAcceptanceFlag(model, false);
  // An empty result, from a busy card or a caught exception, counts as not accepted.
  const bool accepted = result.value_or(false);
  if (accepted) {
    // The index refers to the filtered list, where a tab's position depends on what was filtered
    // out, so the tab is looked up by name. When no item has that name the current tab stays.
    const auto& items = model.getNavigationItemsFiltered();
    for (int i = 0; i < int(items.size()); ++i) {
      if (items[size_t(i)].name == QStringLiteral("Касса")) {
        model.setCurrentTabIndex(i);
        break;
      }
    }
    if (card && card->rebuildEvents()) card->rebuildEvents()->add(QString::fromLatin1(kRebuildAuthenticatedWithPinTrue));
  }
  co_return accepted;
}

// Creates the check for an order that has been accepted already. It first claims the check by
// sending terminalLocalCheckCreated as true, then creates it, and on failure takes the flag back
// in the local list only. It shares the model's flag with acceptOrder, so the two can't run at the
// same time.
QCoro::Task<void> OrderCardActions::pushCheck(OrderWidget* cardPtr, AppStateModel& model) {
  QPointer<OrderWidget> card(cardPtr);
  if (!card || card->state().isBusy || model.orderAcceptanceAlreadyInProgress()) co_return;
  actionsSetAcceptanceFlag(model, true);
  const std::shared_ptr<s::Order> shown = card->order();
  const std::shared_ptr<orders::OrdersRepository> repo = card->state().sharedOrdersRepository();
  const QString host = model.mobileApiHost();
  try {
    QCoro::Task<std::optional<bool>> running = actionsRunOrderAction(card, model, [card, shown, repo, host, &model]() -> QCoro::Task<bool> {
      // The shown order keeps its old flag and version until the check exists; a failure leaves it
      // untouched.
      std::shared_ptr<s::Order> copy = shown->makeCopy();
      copy->terminalLocalCheckCreated = true;
      copy->version = actionsRaised(copy->version);
      QCoro::Task<orders::OrderUpdateAnswer> updating =
          repo->updateOrder(host, *copy, std::nullopt, std::nullopt, true, std::nullopt);
      const orders::OrderUpdateAnswer reply = co_await std::move(updating);
      if (order_card::isConnectionError(reply)) {
        model.setCloudConnectionAlive(false);
        model.notify();
        actionsShowError(QStringLiteral("Не удалось получить подтверждение. Повторите создание чека после восстановления связи."));
        co_return false;
      }
      const Json& map = std::get<Json>(reply);
      // Tested before the creation, as in acceptOrder: when another terminal holds the order or
      // its check, no second one is made here.
      if (actionsReplyTrue(map, "acceptanceLock") || actionsReplyTrue(map, "terminalLocalCheckCreated")) {
        actionsShowError(kActionsOtherTerminal);
        co_return false;
      }
      if (const auto at = order_card::parseUpdatedDate(map)) copy->acceptedDateTime = *at;
      if (const auto v = actionsUpdatedVersion(map)) copy->version = *v;
      // Unlike acceptOrder, this stores the claimed order in the local list before the check is
      // created, so a failure needs a second entry to undo it.
      model.updateInLocalOrders(copy);
      QCoro::Task<bool> creating = model.createCheckForAcceptedOrder(*copy);
      const bool created = co_await std::move(creating);
      if (created) {
        QCoro::Task<void> completing = repo->completeCheckCreation(*copy);
        co_await std::move(completing);
        if (card) {
          shown->terminalLocalCheckCreated = true;
          shown->version = copy->version;
        }
        co_return true;
      }
      // A second copy, because the first was handed to the local list as a shared pointer. Its
      // version is raised once more: shown 7, sent 8, failed 9, when the reply gives no version of
      // its own.
      std::shared_ptr<s::Order> failed = copy->makeCopy();
      failed->terminalLocalCheckCreated = false;
      failed->version = actionsRaised(failed->version);  // local only
      model.updateInLocalOrders(failed);
      actionsShowError(QStringLiteral("Произошла ошибка при создании чека для заказа. Попробуйте снова."));
      co_return false;
    });
    co_await std::move(running);
  } catch (...) {
    actionsSetAcceptanceFlag(model, false);
    throw;
  }
  actionsSetAcceptanceFlag(model, false);
}

// Asks first and declines only on a yes. The callback passed to the dialog is empty because the
// awaited result carries the answer.
QCoro::Task<void> OrderCardActions::confirmAndDecline(OrderWidget* cardPtr, AppStateModel& model) {
  lightHapticTap();
  QPointer<OrderWidget> card(cardPtr);
  if (!card) co_return;
  QCoro::Task<bool> asking = DialogManager::showMaterialConfirmationDialog(
      card, QStringLiteral("Вы уверены, что хотите отклонить заказ? Это действие необратимо."), [] {});
  const bool yes = co_await std::move(asking);
  // The card may have been deleted while the dialog was open, so it is tested again.
  if (!yes || !card) co_return;
  QCoro::Task<void> declining = declineOrder(card, model);
  co_await std::move(declining);
}

// Refunds first and declines second. A failed refund stops the action with the order unchanged, so
// it can be declined again. If the refund went through but the update didn't, the next attempt
// finds the registered refund, skips that step and only sends the new state.
QCoro::Task<void> OrderCardActions::declineOrder(OrderWidget* cardPtr, AppStateModel& model) {
  QPointer<OrderWidget> card(cardPtr);
  if (!card) co_return;
  const std::shared_ptr<s::Order> shown = card->order();
  const std::shared_ptr<orders::OrdersRepository> repo = card->state().sharedOrdersRepository();
  const QString host = model.mobileApiHost();
  QCoro::Task<std::optional<bool>> running = actionsRunOrderAction(card, model, [card, shown, repo, host, &model]() -> QCoro::Task<bool> {
    const QString orderId = shown->id.value_or(QString());
    // A refund registered by an earlier decline of this order stands: never ask for it twice.
    if (order_card::refundDue(*shown) && !repo->hasRegisteredRefund(orderId)) {
      const double amount = order_card::refundAmount(*shown);
      // A refund of 0 is never requested. This also catches the 0 that refundAmount gives when the
      // total can't be rounded.
      if (amount <= 0) {
        actionsShowError(QStringLiteral("Не удалось определить сумму возврата."));
        co_return false;
      }
      QCoro::Task<bool> refunding = repo->orderReturnOnlinePayment(host, orderId, amount);
      const bool refunded = co_await std::move(refunding);
      if (!refunded) {
        actionsShowError(QStringLiteral("При возврате онлайн-платежа клиенту произошла ошибка. Попробуйте позже."));
        co_return false;
      }
    }
    // The copy is made after the refund, so an early return above leaves no half-changed order
    // behind.
    std::shared_ptr<s::Order> copy = shown->makeCopy();
    copy->orderState = s::Order::stateDeclined;
    copy->version = actionsRaised(copy->version);
    QCoro::Task<orders::OrderUpdateAnswer> updating =
        repo->updateOrder(host, *copy, QStringLiteral("updateFinishedDateTime"), std::nullopt, false, std::nullopt);
    const orders::OrderUpdateAnswer reply = co_await std::move(updating);
    if (order_card::isConnectionError(reply)) {
      model.setCloudConnectionAlive(false);
      model.notify();
      co_return false;
    }
    // A reply without a readable date leaves finishedDateTime empty; the order is still stored as
    // declined.
    copy->finishedDateTime = order_card::parseUpdatedDate(reply);
    model.updateInLocalOrders(copy);
    if (card) {
      shown->orderState = copy->orderState;
      shown->version = copy->version;
      shown->finishedDateTime = copy->finishedDateTime;
    }
    co_return true;
  });
  co_await std::move(running);
}

// Moves the order to this terminal's organization. It sets and clears the busy flag itself instead
// of going through actionsRunOrderAction, and it writes the new spot to the shown order only when
// a JSON answer came.
QCoro::Task<void> OrderCardActions::changeOrganization(OrderWidget* cardPtr, AppStateModel& model) {
  QPointer<OrderWidget> card(cardPtr);
  if (!card || card->state().isBusy) co_return;
  const std::shared_ptr<s::Order> shown = card->order();
  std::shared_ptr<s::Order> copy = shown->makeCopy();
  copy->spot = model.getTerminalOrganization();
  copy->version = actionsRaised(copy->version);
  actionsSetBusy(card, true);
  model.setLastUpdateTime(appClock().now());
  const std::shared_ptr<orders::OrdersRepository> repo = card->state().sharedOrdersRepository();
  QCoro::Task<orders::OrderUpdateAnswer> updating =
      repo->updateOrder(model.mobileApiHost(), *copy, std::nullopt, std::nullopt, false, std::nullopt);
  const orders::OrderUpdateAnswer reply = co_await std::move(updating);
  // Only this exact text marks the cloud as unreachable. Any other text answer changes neither the
  // connection state nor the order.
  if (const QString* text = std::get_if<QString>(&reply); text && *text == QStringLiteral("CONNECTION_ERROR")) {
    model.setCloudConnectionAlive(false);
    model.notify();
  } else if (const Json* map = std::get_if<Json>(&reply)) {
    shown->spot = copy->spot;
    // With 7 shown and 8 sent, a reply without updatedVersion gives 8; one with 12 gives 12.
    shown->version = actionsUpdatedVersion(*map).value_or(copy->version);
  }
  // The card may be gone by now, which actionsSetBusy allows for. The order was still updated, as
  // shown shares ownership of it.
  actionsSetBusy(card, false);
  model.notify();
}

QCoro::Task<void> OrderCardActions::selfAssignCourier(OrderWidget* cardPtr, AppStateModel& model) {
  lightHapticTap();
  QPointer<OrderWidget> card(cardPtr);
  if (!card) co_return;
  // Without this test actionsCourierMap would give an empty name and id, and the order would go
  // out with a courier nobody can match.
  if (!model.getAuthenticatedStaffMember()) {
    actionsShowError(QStringLiteral("Не удалось определить текущего сотрудника."));
    co_return;
  }
  // Taken once before the request, so the courier written afterwards is the one that was sent,
  // even if another staff member signs in meanwhile.
  const Json courier = actionsCourierMap(model);
  const std::shared_ptr<s::Order> shown = card->order();
  const std::shared_ptr<orders::OrdersRepository> repo = card->state().sharedOrdersRepository();
  const QString host = model.mobileApiHost();
  QCoro::Task<std::optional<bool>> running =
      actionsRunOrderAction(card, model, [card, shown, repo, host, courier, &model]() -> QCoro::Task<bool> {
        std::shared_ptr<s::Order> copy = shown->makeCopy();
        copy->courierApplied = std::make_shared<Json>(courier);
        copy->version = actionsRaised(copy->version);
        QCoro::Task<orders::OrderUpdateAnswer> updating = repo->updateOrder(
            host, *copy, QStringLiteral("updateCourierAppliedDateTime"), std::nullopt, false, std::nullopt);
        const orders::OrderUpdateAnswer reply = co_await std::move(updating);
        if (order_card::isConnectionError(reply)) {
          model.setCloudConnectionAlive(false);
          model.notify();
          co_return false;
        }
        const auto at = order_card::parseUpdatedDate(reply);
        model.updateInLocalOrders(copy);
        if (card) {
          // A JSON object of its own, not the one in copy, which the local list now shares. A
          // later change to one of them can't show up in the other.
          shown->courierApplied = std::make_shared<Json>(courier);
          shown->courierAppliedDateTime = at;
          shown->version = copy->version;
        }
        co_return true;
      });
  co_await std::move(running);
}

// Returns a reference to one static function object, so the code that has the sheet can assign its
// opener here. Until then it is empty, and openCourierAssignment does no more than the haptic tap
// and the last-edit stamp.
std::function<void(QWidget*, AppStateModel&, std::shared_ptr<s::Order>)>& OrderCardActions::courierSheet() {
  static std::function<void(QWidget*, AppStateModel&, std::shared_ptr<s::Order>)> opener;
  return opener;
}

void OrderCardActions::openCourierAssignment(OrderWidget* card, AppStateModel& model) {
  lightHapticTap();
  if (!card) return;
  model.setLastUpdateTime(appClock().now());
  if (courierSheet()) courierSheet()(card, model, card->order());
}

// One path for the three courier steps. The first switch puts the step's change into a copy and
// picks the update tag; after the answer the second switch writes the same change and the answer's
// date to the shown order. The two switches must stay in step: a field changed in only one of them
// is either not sent or not shown.
QCoro::Task<void> OrderCardActions::courierStep(OrderWidget* cardPtr, AppStateModel& model, CourierStep step) {
  QPointer<OrderWidget> card(cardPtr);
  if (!card || card->state().isBusy) co_return;
  if (step != CourierStep::grab) lightHapticTap();
  // Shared ownership keeps the order alive during the request, so it can be updated even when the
  // card has gone.
  const std::shared_ptr<s::Order> shown = card->order();
  std::shared_ptr<s::Order> copy = shown->makeCopy();
  QString tag;
  switch (step) {
    case CourierStep::grab:
      copy->courierApplied = std::make_shared<Json>(actionsCourierMap(model));
      tag = QStringLiteral("updateCourierAppliedDateTime");
      break;
    case CourierStep::start:
      copy->orderState = s::Order::stateWithCourier;
      // Setting off is stamped as finishedDateTime, the field the start and end buttons are told
      // apart by.
      tag = QStringLiteral("updateFinishedDateTime");
      break;
    case CourierStep::end:
      copy->orderState = s::Order::stateDone;
      tag = QStringLiteral("updateCourierDeliveredDateTime");
      break;
  }
  copy->version = actionsRaised(copy->version);
  actionsSetBusy(card, true);
  model.setLastUpdateTime(appClock().now());
  const std::shared_ptr<orders::OrdersRepository> repo = card->state().sharedOrdersRepository();
  QCoro::Task<orders::OrderUpdateAnswer> updating =
      repo->updateOrder(model.mobileApiHost(), *copy, tag, std::nullopt, false, std::nullopt);
  const orders::OrderUpdateAnswer reply = co_await std::move(updating);
  // On this text the shown order stays as it was, so the same button is offered again. Any other
  // answer is taken as a success, even one that isn't a JSON object.
  if (const QString* text = std::get_if<QString>(&reply); text && *text == QStringLiteral("CONNECTION_ERROR")) {
    model.setCloudConnectionAlive(false);
    model.notify();
  } else {
    const Json* map = std::get_if<Json>(&reply);
    // The list's record itself takes the change: the list entry stays.
    shown->version = (map ? actionsUpdatedVersion(*map) : std::nullopt).value_or(copy->version);
    // One date serves all three steps and goes into the field that belongs to the step. It is
    // empty when the reply has no readable date.
    const auto at = order_card::parseUpdatedDate(reply);
    switch (step) {
      case CourierStep::grab:
        shown->courierApplied = copy->courierApplied;
        shown->courierAppliedDateTime = at;
        break;
      case CourierStep::start:
        shown->orderState = copy->orderState;
        shown->finishedDateTime = at;
        break;
      case CourierStep::end:
        shown->orderState = copy->orderState;
        shown->courierDeliveredDateTime = at;
        break;
    }
  }
  // Cleared after the shown order was written, so the rebuilt footer already offers what follows:
  // after start, for instance, the end button takes over.
  actionsSetBusy(card, false);
  model.notify();
}

}  // namespace zelmora::ui
