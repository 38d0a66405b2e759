#include "screens/kitchen/kitchen_page.h"

#include "components/app_bar.h"
#include "components/elided_label.h"
#include "components/kitchen_grid/kitchen_grid.h"
#include "components/leading_logo.h"
#include "components/loading_widget.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "components/navigator.h"
#include "components/rebuild_events.h"
#include "components/theme.h"
#include "components/trailing_buttons.h"
#include "records/staff_member.h"
#include "screens/kitchen/kitchen_item_hooks.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QEvent>

#include <algorithm>
#include <QHBoxLayout>
#include <QMouseEvent>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

bool presentPageToken(const std::optional<QString>& token) { return token && !token->isEmpty(); }

// Started, not awaited: the cloud's first page after another organization was chosen.
QCoro::Task<void> reloadStaffKitchenList(AppStateModel& model) {
  try {
    co_await model.loadRecentChecks(QStringLiteral("initial"));
  } catch (...) {
    debugLog(u"Could not load the kitchen list: " + errorText(std::current_exception()));
  }
}

// Lays the content out under the overlaid date bar and bottom bar.
class KitchenPageBody final : public QWidget {
 public:
  explicit KitchenPageBody(std::function<void()> layout) : _layout(std::move(layout)) {}

 protected:
  void resizeEvent(QResizeEvent*) override { _layout(); }

 private:
  std::function<void()> _layout;
};

}  // namespace

KitchenPage::KitchenPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : TabPage(rebuildEvents, parent), _model(model), _frame(this) {
  setObjectName(QStringLiteral("kitchenPage"));
  registerKitchenItemHooks();
  _frame.appBar()->setLeading(new LeadingLogo);
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  _staffName = new ElidedLabel;
  _staffName->setObjectName(QStringLiteral("kitchenStaffName"));
  _staffName->setFont(theme::font(theme::appBarTitleSize, QFont::Normal));
  _staffName->setAlignment(Qt::AlignCenter);
  QPalette pal = _staffName->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  _staffName->setPalette(pal);
  _staffName->installEventFilter(this);
  row->addWidget(_staffName, 1);
  row->addWidget(new TrailingButtons(rebuildEvents));
  _frame.appBar()->setActions(actions);

  _body = new KitchenPageBody([this] { layoutBody(); });
  _menuTop = new MenuTop(model, {.onChanged = [this] { onPeriodChanged(); }}, _body);
  _frame.setBody(_body);
  listenTo(model);
  rebuild();
}

KitchenPage::~KitchenPage() = default;

KitchenGrid* KitchenPage::grid() const { return _grid.data(); }
MenuBottomLiquid* KitchenPage::menuBottom() const { return _menuBottom.data(); }

void KitchenPage::onPeriodChanged() {
  _model.resetKitchenPagination();
  if (_grid) _grid->resetScrollToTop();
}

void KitchenPage::onStaffNameTapped() {
  // Only a signed-in terminal goes back to its PIN entry.
  if (!presentPageToken(_model.getTerminalToken())) return;
  _model.logoutStaffMember();
  if (rebuildEvents()) rebuildEvents()->add(QString::fromLatin1(kRebuildAuthenticatedTrue));
}

bool KitchenPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _staffName && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    onStaffNameTapped();
    return true;
  }
  return TabPage::eventFilter(watched, event);
}

void KitchenPage::setBottomBar(bool shown) {
  const bool staffToken = presentPageToken(_model.getStaffToken());
  if (!shown) {
    delete _menuBottom.data();
    return;
  }
  if (_menuBottom && _bottomForStaffToken == staffToken) return;
  delete _menuBottom.data();
  _bottomForStaffToken = staffToken;
  MenuBottomLiquidOptions options;
  options.showOrganization = staffToken;
  options.allowAllOrganizations = true;
  options.showOpenChecksToggle = true;
  options.showStaffMember = true;
  options.allStaffLabel = true;
  options.alignEnd = !staffToken;
  options.onOrganizationChanged = [this] {
    if (!presentPageToken(_model.getStaffToken())) return;
    if (_grid) _grid->resetScrollToTop();
    _model.resetKitchenPagination();
    reloadStaffKitchenList(_model);
  };
  options.onStaffMemberChanged = [this] {
    if (_grid) _grid->resetScrollToTop();
  };
  _menuBottom = new MenuBottomLiquid(_model, std::move(options), _body);
  _menuBottom->show();
}

void KitchenPage::rebuild() {
  const auto& staff = _model.getAuthenticatedStaffMember();
  _frame.appBar()->setTitle(_model.getTerminalName().value_or(QString()));
  _staffName->setText(staff ? staff->name : QString());
  fitStaffName();
  _menuTop->setShowScrollToTop(!_model.recentChecksAtHead());
  const bool content = staff && !_model.organizations().empty() && !_model.getCookingPlaces().empty();
  if (content && !_grid) {
    delete _loading.data();
    _grid = new KitchenGrid(_model, _body);
    _grid->show();
  } else if (!content && _grid) {
    delete _grid.data();
  }
  if (!content && !_loading) {
    _loading = new LoadingWidget(36, std::nullopt, std::nullopt, _body);
    _loading->show();
  }
  setBottomBar(bool(staff));
  layoutBody();
}

void KitchenPage::fitStaffName() {
  // The name takes what it needs of the bar, at most a third; it is cut beyond that.
  const int wanted = _staffName->fontMetrics().horizontalAdvance(_staffName->text()) + 24;
  _staffName->setMinimumWidth(std::min(wanted, std::max(0, width() / 3)));
}

void KitchenPage::layoutBody() {
  fitStaffName();
  const QRect r = _body->rect();
  if (_grid) {
    _grid->setGeometry(r);
    _grid->lower();
  }
  if (_loading) {
    const QSize s = _loading->sizeHint();
    _loading->setGeometry((r.width() - s.width()) / 2, 100, s.width(), s.height());
  }
  const int topHeight = _menuTop->sizeHint().height();
  _menuTop->setGeometry(0, 0, r.width(), topHeight);
  _menuTop->raise();
  if (_menuBottom) {
    const int h = _menuBottom->sizeHint().height();
    _menuBottom->setGeometry(0, r.height() - h, r.width(), h);
    _menuBottom->raise();
  }
}

}  // namespace zelmora::ui
