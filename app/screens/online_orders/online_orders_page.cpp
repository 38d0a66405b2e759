#include "screens/online_orders/online_orders_page.h"

#include "components/app_bar.h"
#include "components/elided_label.h"
#include "components/leading_logo.h"
#include "components/loading_widget.h"
#include "components/menu_bottom_liquid.h"
#include "components/period_pill.h"
#include "components/rebuild_events.h"
#include "components/simple_glass.h"
#include "components/staff_name_label.h"
#include "components/tap_key_widget.h"
#include "components/theme.h"
#include "components/trailing_buttons.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/staff_member.h"
#include "screens/online_orders/order_widget_hooks_fill.h"
#include "screens/online_orders/orders_grid.h"
#include "state/app_state_areas.h"
#include "state/app_state_model.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zelmora::ui {

namespace {

constexpr int kPeriodPillWidth = 102;
constexpr int kPeriodPillHeight = 45;
constexpr int kPeriodBarSide = 14;
constexpr int kPeriodBarTop = 10;
const QColor kPeriodBadgeRed = theme::red;
const QColor kPeriodBadgeGrey = theme::systemGrey;

bool presentOnlineOrdersToken(const std::optional<QString>& token) { return token && !token->isEmpty(); }

bool isPhoneModeOfOnlineOrders(const QString& mode) {
  return mode == QStringLiteral("phonePortrait") || mode == QStringLiteral("phoneLandscape");
}

// One period pill, its badge red while orders of the period wait; kept while it shows the same.
PeriodPill* keepPeriodPillOf(QBoxLayout* bar, PeriodPill* current, int period, const QString& label, int count,
                             bool waiting, bool selected, bool dark, bool phone, std::function<void()> onTap) {
  PeriodPill* pill = keepPeriodPill(bar, current,
                                    {.objectName = QStringLiteral("periodPill%1").arg(period),
                                     .label = label,
                                     .count = count,
                                     .badgeColor = waiting ? kPeriodBadgeRed : kPeriodBadgeGrey,
                                     .selected = selected,
                                     .dark = dark,
                                     .phone = phone,
                                     .onTap = std::move(onTap)});
  if (pill == current) return pill;
  if (QLabel* badge = pill->badge()) badge->setProperty("waiting", waiting);
  pill->setMinimumWidth(kPeriodPillWidth);
  pill->setFixedHeight(kPeriodPillHeight);
  pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return pill;
}

}  // namespace

OnlineOrdersPage::OnlineOrdersPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : TabPage(rebuildEvents, parent),
      _model(model),
      _frame(this),
      _listFrame(model, [this] {
        _layoutBody();
        // A turned or resized screen may change the device mode the badges follow.
        markNeedsRebuild();
      }),
      _body(_listFrame.body()) {
  setObjectName(QStringLiteral("onlineOrdersPage"));
  registerOrderWidgetHooks();
  _frame.appBar()->setLeading(new LeadingLogo);
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  _staffName = new StaffNameLabel(QStringLiteral("ordersStaffName"), QFont::Light, [this] { onStaffNameTapped(); });
  row->addWidget(_staffName, 1);
  row->addWidget(new TrailingButtons(rebuildEvents));
  _frame.appBar()->setActions(actions);

  _body->setObjectName(QStringLiteral("onlineOrdersBody"));
  _periodBar = new QWidget(_body);
  _periodBar->setObjectName(QStringLiteral("periodBar"));
  auto* bar = new QHBoxLayout(_periodBar);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(8);
  _frame.setBody(_body);

  // Names, tokens and the staff list (session, staff), organizations and cooking places, the counts (orders).
  listenTo(model, area::session | area::staff | area::references | area::orders);
  rebuild();
}

OnlineOrdersPage::~OnlineOrdersPage() = default;

OrdersGrid* OnlineOrdersPage::grid() const { return _grid.data(); }
LoadingWidget* OnlineOrdersPage::loading() const { return _loading.data(); }
MenuBottomLiquid* OnlineOrdersPage::menuBottom() const { return _listFrame.bottomBar(); }
ElidedLabel* OnlineOrdersPage::staffName() const { return _staffName; }

OnlineOrdersPage::Shown OnlineOrdersPage::shown() const {
  Shown s;
  const QWidget* w = window();
  const QSize size = w ? w->size() : this->size();
  s.deviceMode = AppStateModel::getDeviceMode(size.width(), size.height());
  s.staffToken = presentOnlineOrdersToken(_model.getStaffToken());
  s.terminalToken = presentOnlineOrdersToken(_model.getTerminalToken());
  s.terminalName = _model.getTerminalName().value_or(QString());
  s.pinStaffList = !_model.getStaffDataForTerminal().is_null();
  const auto& staff = _model.getAuthenticatedStaffMember();
  s.staff = staff.get();
  s.staffMemberName = staff ? staff->name : QString();
  for (const auto& o : _model.organizations()) s.organizations.push_back(o.get());
  for (const auto& p : _model.getCookingPlaces()) s.cookingPlaces.push_back(p.get());
  s.selectedOrganization = _model.selectedOrganizationIndex();
  s.counts[0] = _model.ordersTodayCount;
  s.counts[1] = _model.ordersTomorrowCount;
  s.counts[2] = _model.ordersLaterCount;
  s.waiting[0] = _model.hasWaitingOrdersToday();
  s.waiting[1] = _model.hasWaitingOrdersTomorrow();
  s.waiting[2] = _model.hasWaitingOrdersLater();
  s.dark = theme::isDarkMode();
  s.language = l10n::l10n(this).localeName();
  return s;
}

void OnlineOrdersPage::selectPeriod(int period) {
  if (period < 0 || period > 2 || period == _period) return;
  _period = period;
  _last.reset();
  rebuild();
}

void OnlineOrdersPage::onStaffNameTapped() {
  signOutStaffAtTerminal(_model, rebuildEvents());
}

void OnlineOrdersPage::rebuild() {
  Shown s = shown();
  if (_last && *_last == s) return;
  ++_builds;
  _frame.appBar()->setTitle(s.terminalName);
  _staffName->setText(s.staffMemberName);

  // The grid waits for the staff member and, on a terminal, for what the cards name.
  const bool waiting = !s.staff || (!s.staffToken && (s.organizations.empty() || s.cookingPlaces.empty() || !s.pinStaffList));
  if (!waiting && !_grid) {
    delete _loading.data();
    _grid = new OrdersGrid(_model, _period, rebuildEvents(), _body);
    _grid->show();
  } else if (waiting && _grid) {
    delete _grid.data();
  }
  if (waiting && !_loading) {
    _loading = new LoadingWidget(36, std::nullopt, std::nullopt, _body);
    _loading->show();
  }
  if (_grid) {
    _grid->setPeriod(_period);
    // A new organization or period: the grid shows it now, not after the next notice.
    _grid->rebuildNow();
  }
  _buildTimeBar(s);
  _showBottomBar(s);
  _last = std::move(s);
  _layoutBody();
}

void OnlineOrdersPage::_buildTimeBar(const Shown& s) {
  auto* bar = static_cast<QHBoxLayout*>(_periodBar->layout());
  static const char* const labels[] = {"СЕГОДНЯ", "ЗАВТРА", "БУДУЩИЕ"};
  const bool phone = isPhoneModeOfOnlineOrders(s.deviceMode);
  for (int period = 0; period < 3; ++period) {
    // Spread over the width: the first at the start, the last at the end.
    if (period > 0 && !_pills[size_t(period)]) bar->addStretch(1);
    // Only a pill whose look changed is made again: a finger on another keeps its press.
    _pills[size_t(period)] = keepPeriodPillOf(
        bar, _pills[size_t(period)], period, l10n::localizeTerminalMessage(this, QString::fromUtf8(labels[period])),
        s.counts[size_t(period)], s.waiting[size_t(period)], period == _period, s.dark, phone,
        [this, period] { selectPeriod(period); });
  }
}

QWidget* OnlineOrdersPage::periodPill(int period) const {
  return _periodBar->findChild<QWidget*>(QStringLiteral("periodPill%1").arg(period));
}

QLabel* OnlineOrdersPage::periodBadge(int period) const {
  QWidget* pill = periodPill(period);
  return pill ? pill->findChild<QLabel*>(QStringLiteral("periodBadge")) : nullptr;
}

void OnlineOrdersPage::_showBottomBar(const Shown& s) {
  const bool organization = s.staffToken || _model.terminalCanGrabOrdersFromAllOrganizations();
  _listFrame.ensureBottomBar(organization, [&](MenuBottomLiquidOptions& options) {
    options.showOrganization = true;
    options.allowAllOrganizations = true;
    options.alignEnd = true;
    // The bar has recounted the orders: the badges and the grid follow now.
    options.onOrganizationChanged = [this] { markNeedsRebuild(); };
    // Without the organization button the bar would carry nothing: it is left out.
    return organization;
  });
}

void OnlineOrdersPage::_layoutBody() {
  _staffName->fit(width());
  const QRect r = _body->rect();
  if (_loading) {
    // Inset 40 and 100 at the top centre.
    const QSize sz = _loading->sizeHint();
    _loading->setGeometry((r.width() - sz.width()) / 2, 100, sz.width(), sz.height());
  }
  _periodBar->setGeometry(kPeriodBarSide, kPeriodBarTop, std::max(0, r.width() - 2 * kPeriodBarSide), kPeriodPillHeight);
  _periodBar->raise();
  _listFrame.setContent({_grid.data()});
  _listFrame.layout();
}

}  // namespace zelmora::ui
