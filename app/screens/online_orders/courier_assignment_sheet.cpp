/*
 * Shows a courier selector and a button that sends the choice to the orders repository. A new
 * choice and a change of the busy state both go through rebuild(), which discards the whole body
 * and builds it again from _selectedId, _selectedName and _busy, so these are set before it is
 * called. The request carries a copy of the order; the shared record changes after a reply that is
 * not a connection error, then the callback runs and the route is popped.
 */
#include "screens/online_orders/courier_assignment_sheet.h"

#include "components/bottom_sheet.h"
#include "components/list_bar_icons.h"
#include "components/loading_widget.h"
#include "components/long_list_selector.h"
#include "components/navigator.h"
#include "components/order_item/order_card_actions.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/staff_member.h"
#include "services/orders/orders_repository.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/json.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

CourierAssignmentSheet::CourierAssignmentSheet(AppStateModel& model, std::shared_ptr<sales::Order> order,
                                               std::function<void()> written, QWidget* parent)
    : QWidget(parent),
      _model(model),
      _order(std::move(order)),
      _written(std::move(written)),
      _ordersRepository(std::make_shared<orders::OrdersRepository>()) {
  setObjectName(QStringLiteral("courierAssignmentSheet"));
  // rebuild() adds its body to layout(), so this column has to be installed before the first call.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

CourierAssignmentSheet::~CourierAssignmentSheet() = default;

// A null context, or one that lies outside a navigator, falls back to the root navigator.
CourierAssignmentSheet* CourierAssignmentSheet::open(QWidget* context, AppStateModel& model,
                                                     std::shared_ptr<sales::Order> order, std::function<void()> written) {
  auto* sheet = new CourierAssignmentSheet(model, std::move(order), std::move(written));
  Navigator* navigator = context ? Navigator::of(context) : nullptr;
  showModalBottomSheet(navigator ? navigator : Navigator::root(), sheet);
  return sheet;
}

bool CourierAssignmentSheet::isFormValid() const { return !_selectedId.isEmpty() && !_selectedName.isEmpty(); }

// An item that is not an object, or whose id or name is missing or not a string, clears that part
// of the choice. A numeric itemId with a string itemName leaves an empty id beside a filled name,
// so isFormValid() is false and the rebuilt button is disabled.
void CourierAssignmentSheet::select(const Json& item) {
  const Json* id = item.is_object() ? json::member(item, "itemId") : nullptr;
  const Json* name = item.is_object() ? json::member(item, "itemName") : nullptr;
  _selectedId = id && id->is_string() ? qs(id->get<std::string>()) : QString();
  _selectedName = name && name->is_string() ? qs(name->get<std::string>()) : QString();
  rebuild();
}

void CourierAssignmentSheet::rebuild() {
  const auto& t = l10n::l10n(this);
  // The selector and the button live inside the body and die with it, so pointers taken earlier
  // from selector() or assignButton() dangle after a rebuild. On the first call _body is null and
  // the delete does nothing.
  delete _body;
  _body = new QWidget;
  auto* v = new QVBoxLayout(_body);
  v->setContentsMargins(16, 12, 16, 16);
  v->setSpacing(14);

  auto* title = new QLabel(t.terminalc8e3e29899());  // "Назначение курьера заказу"
  title->setObjectName(QStringLiteral("courierSheetTitle"));
  title->setFont(theme::font(18, QFont::Bold));
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  v->addWidget(title);

  auto* label = new QLabel(t.terminale19d68424f());  // "Выбор курьера"
  label->setFont(theme::font(14, QFont::DemiBold));
  v->addWidget(label);

  auto items = std::make_shared<Json>(Json::array());
  for (const auto& courier : _model.getCouriers())
    if (courier) items->push_back(courier->toItemMap());
  LongListSelectorOptions options;
  options.items = items;
  options.title = t.terminale19d68424f();  // "Выбор курьера"
  options.placeholder = t.terminalf981b23670();  // "Выберите курьера"
  options.icon = BarIcon::Person;
  // The selector is new after each rebuild, so the current choice is handed back to it; otherwise
  // a picked courier would vanish from the field.
  if (!_selectedId.isEmpty()) options.selectedItemId = _selectedId;
  if (!_selectedName.isEmpty()) options.selectedItemName = _selectedName;
  QPointer<CourierAssignmentSheet> self(this);
  options.onItemSelected = [self](const Json& item) {
    if (self) self->select(item);
  };
  _selector = new LongListSelectorWidget(std::move(options));
  _selector->setObjectName(QStringLiteral("courierSelector"));
  v->addWidget(_selector);

  QWidget* window = this->window();
  const QString mode = AppStateModel::getDeviceMode(window ? window->width() : 1280, window ? window->height() : 800);
  _assign = new QPushButton(_busy ? QString() : t.terminalfe1285855f());  // "Назначить"
  _assign->setObjectName(QStringLiteral("courierAssignButton"));
  _assign->setFont(theme::font(mode == QStringLiteral("phonePortrait") ? 15 : 17, QFont::Bold));
  _assign->setMinimumHeight(48);
  _assign->setEnabled(isFormValid() && !_busy);
  _assign->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;}"
                                        "QPushButton:disabled{background:%3;color:%4;}")
                             .arg(theme::green.name(), theme::white.name(), theme::lightGrey.name(), theme::paleGrey.name()));
  if (_busy) {
    auto* h = new QHBoxLayout(_assign);
    h->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new LoadingWidget(24, std::nullopt, theme::white);
    spinner->setObjectName(QStringLiteral("courierAssignBusy"));
    h->addWidget(spinner, 0, Qt::AlignCenter);
  }
  // Queued: the press rebuilds the sheet, and so deletes this button.
  connect(_assign, &QPushButton::clicked, this, [this] { assign(); }, Qt::QueuedConnection);
  v->addWidget(_assign);
  layout()->addWidget(_body);
}

QCoro::Task<void> CourierAssignmentSheet::assign() {
  // Clicks arrive queued on the sheet, so a second one can already be waiting when the first
  // replaces the button; _busy turns it away here.
  if (!isFormValid() || _busy || !_order) co_return;
  lightHapticTap();
  QPointer<CourierAssignmentSheet> self(this);
  _busy = true;
  rebuild();
  _model.setLastUpdateTime(appClock().now());
  // A copy through the order's JSON form; the version goes as it is.
  std::shared_ptr<sales::Order> copy = sales::Order::fromJson(_order->toJson());
  copy->id = _order->id;
  const Json courier{{"name", u8(_selectedName)}, {"id", u8(_selectedId)}};
  // The courier goes into the copy alone for now, so a failed request leaves the shown order as it
  // was.
  copy->courierApplied = std::make_shared<Json>(courier);
  const std::shared_ptr<orders::OrdersRepository> repo = _ordersRepository;
  QCoro::Task<orders::OrderUpdateAnswer> updating = repo->updateOrder(
      _model.mobileApiHost(), *copy, QStringLiteral("updateCourierAppliedDateTime"), std::nullopt, false, std::nullopt);
  const orders::OrderUpdateAnswer reply = co_await std::move(updating);
  // If the sheet is gone the reply is dropped: the shared order stays unwritten and the callback
  // does not run.
  if (!self) co_return;
  if (order_card::isConnectionError(reply)) {
    _model.setCloudConnectionAlive(false);
    _model.notify();
    // _busy is cleared before the rebuild so that the new button has its text and is enabled for
    // another try with the same courier.
    _busy = false;
    rebuild();
    co_return;
  }
  // A reply without a usable date still assigns the courier: the time stays empty.
  _order->courierApplied = std::make_shared<Json>(courier);
  _order->courierAppliedDateTime = order_card::parseUpdatedDate(reply);
  _busy = false;
  if (_written) _written();
  Navigator* navigator = Navigator::of(this);
  if (Route* route = navigator ? navigator->routeOf(this) : nullptr) navigator->popRoute(route);
}

}  // namespace zelmora::ui
