/*
 * Builds a page with a table of couriers' deliveries and earnings above a form that sends an
 * internal delivery order. The constructor lays out the fixed widgets once; rebuild() then adjusts
 * visibility, the organization line and the button to the session, the address and _busy. The
 * table is fed by loadArchiveOrders() and goes through a comparable snapshot, so it is replaced
 * when something visible in it differs. Loading the archive and sending an order share the one
 * _busy flag, which also swaps the table for a spinner and disables the button.
 */
#include "screens/online_orders/delivery_order_create_page.h"

#include "components/account_currency.h"
#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/dialog_manager.h"
#include "components/loading_button.h"
#include "components/loading_widget.h"
#include "components/menu_bottom_liquid.h"
#include "components/navigator.h"
#include "components/order_item/order_card_actions.h"
#include "components/order_item/order_card_marks.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "services/orders/internal_order.h"
#include "services/orders/order_details_rules.h"
#include "services/orders/orders_repository.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

constexpr int kCouriersColumnWidth = 600;

// The object name is more than decoration for the row widgets and labels of this page: it
// identifies them to lookups such as the one in courierRows().
QLabel* couriersLabel(const QString& text, int size, QFont::Weight weight, const char* name,
                      Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* l = new QLabel(text);
  l->setObjectName(QString::fromLatin1(name));
  l->setFont(theme::font(size, weight));
  l->setAlignment(align);
  l->setWordWrap(true);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, theme::isDarkMode() ? theme::white : theme::black);
  l->setPalette(pal);
  return l;
}

// A token that is set but empty counts as absent, the same as no token at all.
bool presentToken(const std::optional<QString>& token) { return token && !token->isEmpty(); }

}  // namespace

DeliveryOrderCreatePage::DeliveryOrderCreatePage(AppStateModel& model, QWidget* parent)
    : Screen(parent),
      _model(model),
      _frame(this),
      _currencySymbol(accountCurrencySymbol(model)),
      _addressText(new keyboard::KeyboardTextController(this)),
      _commentText(new keyboard::KeyboardTextController(this)) {
  setObjectName(QStringLiteral("deliveryOrderCreatePage"));
  const auto& t = l10n::l10n(this);
  _frame.appBar()->setLeading(appBarBackButton(this));
  _frame.appBar()->setTitle(t.terminala164a24493());  // "Курьеры"

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("couriersScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
  scroll->viewport()->setAutoFillBackground(false);
  auto* outer = new QWidget;
  auto* centring = new QHBoxLayout(outer);
  centring->setContentsMargins(15, 15, 15, 30);
  auto* columnBox = new QWidget;
  columnBox->setMaximumWidth(kCouriersColumnWidth);
  // The two outer stretches weigh 1 against 100 for the column, so a narrow page gives it nearly
  // the full width, and the spare space is split evenly once the maximum is reached. With a 1030
  // pixel viewport, 1000 remain inside the margins: 600 for the column and about 200 on either
  // side.
  centring->addStretch(1);
  centring->addWidget(columnBox, 100);
  centring->addStretch(1);
  auto* column = new QVBoxLayout(columnBox);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  scroll->setWidget(outer);
  _frame.setBody(scroll);

  // 1. The statistics card.
  _stats = new QWidget;
  _stats->setObjectName(QStringLiteral("couriersStats"));
  _stats->setAutoFillBackground(true);
  {
    QPalette pal = _stats->palette();
    pal.setColor(QPalette::Window, theme::isDarkMode() ? theme::cardDark : theme::white);
    _stats->setPalette(pal);
  }
  // The card gets its empty layout here because _buildCourierStatsBlock() casts stats->layout() to
  // QVBoxLayout and fills it; another layout type would break that cast.
  new QVBoxLayout(_stats);
  column->addWidget(_stats);

  // 2-3. Heading and organization.
  _heading = couriersLabel(t.terminal4e55261a3c(), 18, QFont::Bold, "couriersHeading");  // "Создать заявку курьерам:"
  column->addWidget(_heading);
  _organizationBox = new QWidget;
  auto* organizationColumn = new QVBoxLayout(_organizationBox);
  organizationColumn->setContentsMargins(0, 0, 0, 0);
  _organizationName = couriersLabel(QString(), 16, QFont::Bold, "couriersOrganization");
  organizationColumn->addWidget(_organizationName);
  column->addWidget(_organizationBox);

  // 4-6. The form.
  _form = new QWidget;
  auto* form = new QVBoxLayout(_form);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(8);
  QPointer<DeliveryOrderCreatePage> self(this);
  form->addWidget(couriersLabel(t.terminal2b98fc99ea(), 15, QFont::DemiBold, "couriersAddressLabel"));  // "Адрес доставки:"
  {
    keyboard::VirtualKeyboardTextFieldOptions o;
    o.controller = _addressText;
    o.placeholder = t.terminal0c4a855ecf();  // "Адрес доставки"
    o.minLines = 4;
    o.maxLines = 4;
    o.fontSize = 16;
    o.prefix = new OrderMarkView(OrderMark::place, 22, theme::grey);
    // Nothing to do per edit: the controller's changed signal, connected below, covers edits from
    // the field and from code alike.
    o.onChanged = [](const QString&, const keyboard::TextValue&) {};
    o.onClear = [c = _addressText] { c->clear(); };
    _addressField = new keyboard::VirtualKeyboardTextField(std::move(o));
    _addressField->setObjectName(QStringLiteral("couriersAddress"));
    form->addWidget(_addressField);
  }
  // Every change of the text, typed, cleared or set, decides the flag: only "not empty" counts.
  connect(_addressText, &keyboard::KeyboardTextController::changed, this, [this] {
    const bool valid = !_addressText->text().isEmpty();
    // The page is rebuilt when the text crosses between empty and not empty. Typing "A" into an
    // empty field flips the flag and rebuilds; going on to "Ab" returns here. A single space
    // already counts as an address.
    if (valid == _addressValid) return;
    _addressValid = valid;
    rebuild();
  });
  form->addWidget(couriersLabel(t.terminal74e8908d31(), 15, QFont::DemiBold, "couriersCommentLabel"));  // "Комментарий курьеру:"
  {
    keyboard::VirtualKeyboardTextFieldOptions o;
    o.controller = _commentText;
    o.placeholder = t.terminal829038c9ec();  // "Комментарий"
    o.minLines = 5;
    o.maxLines = 5;
    o.fontSize = 16;
    o.prefix = new OrderMarkView(OrderMark::comment, 22, theme::grey);
    o.onChanged = [](const QString&, const keyboard::TextValue&) {};
    o.onClear = [c = _commentText] { c->clear(); };
    _commentField = new keyboard::VirtualKeyboardTextField(std::move(o));
    _commentField->setObjectName(QStringLiteral("couriersComment"));
    form->addWidget(_commentField);
  }
  _confirm = new LoadingButton("couriersConfirm");
  connect(_confirm, &QPushButton::clicked, this, [self] {
    // The same busy and address conditions that disable the button are checked again at the click,
    // since a click may be triggered while the state is changing.
    if (self && !self->_busy && self->_addressValid) self->_placeInternalOrder();
  });
  form->addSpacing(6);
  form->addWidget(_confirm);
  column->addWidget(_form);
  column->addStretch(1);

  // The staff member and tokens (session), organizations (references), the couriers (staff, with the passes).
  listenTo(model, area::session | area::references | area::staff | area::sync);
  // The first rebuild gives the widgets a complete state. The load that follows runs up to its
  // first suspension at once, so it has already set _busy and rebuilt again with the spinner if it
  // has to wait.
  rebuild();
  loadArchiveOrders();
}

DeliveryOrderCreatePage::~DeliveryOrderCreatePage() = default;

// The flag is read throughout rebuild(), so it has to change first. Setting it directly would
// leave the spinner and the button showing the old state.
void DeliveryOrderCreatePage::_setBusy(bool busy) {
  _busy = busy;
  rebuild();
}

// Fills _archiveOrders, from which the table's counts and earnings are worked out. The page may be
// destroyed while the request runs, so after the await no member is touched until the guard has
// been checked.
QCoro::Task<void> DeliveryOrderCreatePage::loadArchiveOrders() {
  QPointer<DeliveryOrderCreatePage> self(this);
  AppStateModel& model = _model;
  _setBusy(true);
  QCoro::Task<ListLoad<sales::OrderList>> request = model.loadArchiveOrders();
  ListLoad<sales::OrderList> answer = co_await std::move(request);
  if (!self) co_return;
  // A newer list load of the slot answers for the period: the counts keep what they had.
  if (!answer.cancelled) _archiveOrders = std::move(answer.value);
  // Busy ends for a cancelled load too; otherwise the spinner would stay and the button would
  // remain disabled.
  _setBusy(false);
}

// Builds the order on the first successful pass, keeps it in _internalOrder and sends a copy of
// it. The model is held as a local reference because the code after the await can run when the
// page no longer exists.
QCoro::Task<void> DeliveryOrderCreatePage::_placeInternalOrder() {
  QPointer<DeliveryOrderCreatePage> self(this);
  AppStateModel& model = _model;
  const auto staff = model.getAuthenticatedStaffMember();
  if (!staff) co_return;
  _setBusy(true);
  // The address and the comment are read in this branch alone, so once an order is kept, later
  // edits of the fields do not reach it.
  if (!_internalOrder) {
    const auto terminalOrganization = model.getTerminalOrganization();
    // With a terminal token and a terminal organization the order belongs to that organization,
    // whatever is selected in the menu. If either is missing, the selected organization is used.
    const auto organization = presentToken(model.getTerminalToken()) && terminalOrganization
                                  ? model.getOrganizationById(*terminalOrganization)
                                  : model.getSelectedOrganization();
    // Nothing has been kept at this point, so the next press starts over and picks up an
    // organization chosen in the meantime.
    if (!organization) {
      _setBusy(false);
      co_return;
    }
    orders::InternalOrderInput input;
    input.cloudPrefix = staff->cloudPrefix;
    input.address = _addressText->text();
    input.comment = _commentText->text();
    // The clock gives microseconds and the name takes milliseconds; the integer division drops the
    // rest. For example, 1700000000123456 becomes 1700000000123.
    input.technicalName = orders::internalOrderTechnicalName(appClock().now().microsecondsSinceEpoch() / 1000);
    _internalOrder = orders::makeInternalOrder(*organization, input);
  }
  // The kept order goes out as it was built.
  sales::Order order = *_internalOrder->makeCopy();
  // The model receives its own copy by move, so _internalOrder stays intact for another press.
  QCoro::Task<AppStateModel::UpdateAnswer> sending = model.placeInternalOrder(std::move(order));
  const AppStateModel::UpdateAnswer reply = co_await std::move(sending);
  // This branch does not depend on the page: the connection flag and the error dialog concern the
  // user even after leaving it. The other dialog needs the page and is skipped without it.
  if (order_card::isConnectionError(reply)) {
    model.setCloudConnectionAlive(false);
    DialogManager::showErrorDialog(QStringLiteral(
        "Не удалось подтвердить создание заказа. Проверьте связь и повторите попытку. Повторная попытка отправит "
        "исходный заказ."));
  } else if (self) {
    DialogManager::showMaterialInfoDialog(self, [self] {
      // "ОК" leaves this page and the settings screen it came from.
      Navigator* navigator = self ? Navigator::of(self) : Navigator::root();
      if (!navigator) return;
      navigator->pop();
      navigator->pop();
    });
  }
  if (self) _setBusy(false);
}

// Reads the texts back from the live widgets rather than from the snapshot. Labels come in the
// order they were added, so a courier "A" with 3 deliveries gives "A | 3 | " followed by the
// earnings text. While the spinner is shown the list is empty.
QStringList DeliveryOrderCreatePage::courierRows() const {
  QStringList rows;
  for (QWidget* row : _stats->findChildren<QWidget*>(QStringLiteral("couriersRow"))) {
    QStringList cells;
    for (QLabel* l : row->findChildren<QLabel*>()) cells << l->text();
    rows << cells.join(u" | ");
  }
  return rows;
}

// Sorts the session into cases. Without a staff token the terminal organization's name is shown as
// plain text; with a token and a staff member who is not a courier, an organization menu takes its
// place; a courier with a token sees neither. The form is hidden from couriers in all cases.
void DeliveryOrderCreatePage::rebuild() {
  const auto& t = l10n::l10n(this);
  _buildCourierStatsBlock();
  const bool staffToken = presentToken(_model.getStaffToken());
  const auto& staff = _model.getAuthenticatedStaffMember();
  const bool courier = staff && _model.staffIsCourier();
  const bool dispatcher = staffToken && staff && !courier;
  _heading->setVisible(dispatcher);

  if (!staffToken) {
    const auto terminalOrganization = _model.getTerminalOrganization();
    const auto organization = terminalOrganization ? _model.getOrganizationById(*terminalOrganization) : nullptr;
    _organizationName->setText(organization ? organization->spotName : QString());
    _organizationName->setVisible(true);
    // The pointer is a QPointer, so it turns null by itself after the delete and a later rebuild
    // can create the menu again. Deleting when it is already null does nothing.
    delete _organizationBar.data();
  } else {
    _organizationName->setVisible(false);
    // The menu is created once and kept across rebuilds, so a rebuild started from its own
    // callback does not destroy it while the dispatcher case lasts.
    if (dispatcher && !_organizationBar) {
      MenuBottomLiquidOptions options;
      options.showOrganization = true;
      options.embedded = true;
      QPointer<DeliveryOrderCreatePage> self(this);
      options.onOrganizationChanged = [self] {
        if (self) self->rebuild();
      };
      _organizationBar = new MenuBottomLiquid(_model, std::move(options));
      _organizationBox->layout()->addWidget(_organizationBar);
    } else if (!dispatcher) {
      delete _organizationBar.data();
    }
  }
  _organizationBox->setVisible(!staffToken || dispatcher);

  _form->setVisible(!courier);
  // Without a signed-in staff member the order has no cloud prefix to take.
  _confirm->setEnabled(_addressValid && !_busy && staff);
  _confirm->setState(t.terminalde891eb479(), _busy);  // "Создать заявку"
}

// Gathers what the table would display, already formatted, so that comparing two snapshots answers
// whether the user would see a difference.
DeliveryOrderCreatePage::CouriersShown DeliveryOrderCreatePage::_couriersShown() const {
  CouriersShown shown;
  shown.busy = _busy;
  shown.language = l10n::l10n(this).localeName();
  // The remaining fields keep their defaults while busy. Two busy snapshots in the same language
  // are therefore equal, and the running spinner is not replaced by each rebuild.
  if (_busy) return shown;
  const auto couriers = _model.getCouriers();
  shown.anyCourier = !couriers.empty();
  if (couriers.empty()) return shown;
  // Today, whatever period the top bar holds.
  const DateTime now = appClock().now();
  shown.date = orders::deliveryPeriodLine(now, now, shown.language);
  const auto organization = _model.getSelectedOrganization();
  for (const auto& courier : couriers) {
    const orders::CourierDeliveries d = orders::courierDeliveries(_archiveOrders, courier->id, organization.get());
    // Couriers without deliveries get no row. If that holds for all of them, anyCourier is still
    // true and the table shows just its date and header.
    if (d.totalDeliveries == 0) continue;
    // Earnings are stored as text, so a change of the currency symbol also makes the snapshot
    // differ.
    shown.rows.push_back({courier->name, d.totalDeliveries, orders::groupedMoneyText(d.totalSalary, _currencySymbol)});
  }
  return shown;
}

void DeliveryOrderCreatePage::_buildCourierStatsBlock() {
  // A notice that changes no figure keeps the table as it is.
  CouriersShown shown = _couriersShown();
  // _shownCouriers is empty before the first call, and an empty optional equals no snapshot, so
  // the first call builds the card.
  if (_shownCouriers == shown) return;
  _shownCouriers = shown;
  auto* column = static_cast<QVBoxLayout*>(_stats->layout());
  // takeAt() hands over the layout item without deleting its widget, so both have to be deleted
  // here or the old labels would stay on the card.
  while (QLayoutItem* item = column->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  if (shown.busy) {
    auto* loading = new LoadingWidget(36);
    loading->setObjectName(QStringLiteral("couriersLoading"));
    column->addWidget(loading, 0, Qt::AlignCenter);
    return;
  }
  _buildCouriersGroupedTable(column, shown);
}

void DeliveryOrderCreatePage::_buildCouriersGroupedTable(QVBoxLayout* column, const CouriersShown& shown) {
  const auto& t = l10n::l10n(this);
  // Having no couriers at all is told apart from having couriers who delivered nothing: the first
  // gets a message in place of the table.
  if (!shown.anyCourier) {
    column->addWidget(couriersLabel(t.terminalf82e341fd8(), 16, QFont::DemiBold, "couriersNone", Qt::AlignCenter));  // "Курьеров нет."
    return;
  }
  column->addWidget(couriersLabel(shown.date, 17, QFont::Bold, "couriersDate", Qt::AlignCenter));
  auto* table = new QWidget;
  auto* grid = new QGridLayout(table);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  // These shares must match the 3, 2, 2 stretches and the spacing of 10 used inside each row
  // below, or the cells drift away from their headings. On a 600 pixel card, 568 remain inside the
  // margins and 548 after the two gaps, giving columns of about 235, 157 and 157.
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(2, 2);
  grid->addWidget(couriersLabel(t.terminal49e02e4a5f(), 13, QFont::DemiBold, "couriersHeaderName"), 0, 0);  // "Ф.И.О. курьера"
  grid->addWidget(couriersLabel(t.terminaldd1c4c367c(), 13, QFont::DemiBold, "couriersHeaderCount", Qt::AlignCenter), 0,  // "Доставок"
                  1);  // "Доставок"
  grid->addWidget(couriersLabel(t.terminal736d95e9aa(), 13, QFont::DemiBold, "couriersHeaderSalary", Qt::AlignRight | Qt::AlignVCenter),  // "Заработок"
                  0, 2);  // "Заработок"
  // Row 0 holds the headings.
  int row = 1;
  for (const CourierRow& courier : shown.rows) {
    // One widget per row, so the row reads as one (its cells in the grid's columns).
    auto* rowBox = new QWidget;
    rowBox->setObjectName(QStringLiteral("couriersRow"));
    auto* h = new QHBoxLayout(rowBox);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    h->addWidget(couriersLabel(courier.name, 15, QFont::Medium, "couriersRowName"), 3);
    h->addWidget(couriersLabel(QString::number(courier.deliveries), 15, QFont::Bold, "couriersRowCount", Qt::AlignCenter), 2);
    h->addWidget(couriersLabel(courier.salary, 15, QFont::Bold, "couriersRowSalary", Qt::AlignRight | Qt::AlignVCenter), 2);
    // The row widget spans all three grid columns; its own layout divides the width.
    grid->addWidget(rowBox, row++, 0, 1, 3);
  }
  column->addWidget(table);
}

}  // namespace zelmora::ui
