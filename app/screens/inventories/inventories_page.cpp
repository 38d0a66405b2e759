#include "screens/inventories/inventories_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/menu_bottom_liquid.h"
#include "components/theme.h"
#include "components/pull_to_refresh.h"
#include "l10n/localization.h"
#include "screens/inventories/inventory_item_widget.h"
#include "state/app_state_model.h"
#include "state/list_load_slot.h"

#include <qcoro/qcorotask.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

using stock::InventoryChecklist;

}  // namespace

int inventoryColumns(const QSize& screen) {
  const bool landscape = screen.width() > screen.height();
  const bool phone = std::min(screen.width(), screen.height()) < 600;
  if (phone) return landscape ? 2 : 1;
  return landscape ? 4 : 2;
}

InventoriesPage::InventoriesPage(AppStateModel& model, QWidget* parent)
    : PageScreen(parent), _model(model), _listFrame(model) {
  setObjectName(QStringLiteral("InventoriesPage"));
  appBar()->setLeading(appBarBackButton(this));
  _scroll = makeListScroll(QStringLiteral("inventoriesScroll"), _listFrame.body());
  _content = new QWidget;
  _content->setObjectName(QStringLiteral("inventoriesContent"));
  new QHBoxLayout(_content);
  _scroll->setWidget(_content);
  _empty = new QLabel(_listFrame.body());
  _empty->setObjectName(QStringLiteral("inventoriesEmpty"));
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setWordWrap(true);
  _empty->setFont(theme::font(20, QFont::DemiBold));
  _empty->setContentsMargins(40, 0, 40, 0);
  QPointer<InventoriesPage> self(this);
  _refresher = new PullToRefresh(_scroll, [self]() -> QCoro::Task<void> {
    const QPointer<InventoriesPage> page = self;  // the frame's own copy: the lambda may go first
    if (!page) co_return;
    QCoro::Task<void> loading = page->_runLoads();
    co_await std::move(loading);
  });
  _listFrame.setContent({_scroll, _empty});
  setBody(_listFrame.body());
  // The title and the bottom bar follow the language and the staff token; each card listens for itself.
  listenTo(model, area::session);
  rebuild();
  markNeedsRebuild();  // once shown in its window
  // The first load after the first frame.
  QTimer::singleShot(0, this, [self] {
    if (self) self->loadInventories();
  });
}

InventoriesPage::~InventoriesPage() = default;

std::vector<InventoryItemWidget*> InventoriesPage::cards() const {
  std::vector<InventoryItemWidget*> out;
  for (const auto& checklist : _checklists) {
    const auto it = _cards.find(checklist.get());
    if (it != _cards.end() && it->second) out.push_back(it->second);
  }
  return out;
}

QCoro::Task<void> InventoriesPage::loadInventories(bool showReload) {
  if (_loading) {
    _reloadQueued = true;
    co_return;
  }
  if (!_checklists.empty()) {
    _refresher->show();  // runs the load under the indicator
    co_return;
  }
  if (showReload) rebuild();
  QCoro::Task<void> loading = _runLoads();
  co_await std::move(loading);
}

QCoro::Task<void> InventoriesPage::_runLoads() {
  if (_loading) {
    _reloadQueued = true;
    co_return;
  }
  QPointer<InventoriesPage> alive(this);
  do {
    _reloadQueued = false;
    _loading = true;
    ++_loads;
    QCoro::Task<ListLoad<stock::InventoryChecklistList>> loading = _model.loadInventoryChecklists();
    ListLoad<stock::InventoryChecklistList> answer = co_await std::move(loading);
    if (!alive || alive->isDisposed()) co_return;
    _loading = false;
    // A load the slot cancelled keeps the cards shown.
    if (!answer.cancelled) _takeChecklists(std::move(answer.value));
  } while (_reloadQueued);
  rebuild();
}

void InventoriesPage::_takeChecklists(stock::InventoryChecklistList fresh) {
  // A checklist already shown keeps its object: a runner open on it (or left
  // half-way) and its card go on with the cloud's copy of it.
  std::map<QString, std::shared_ptr<InventoryChecklist>> shown;
  for (const auto& checklist : _checklists)
    if (checklist->id) shown[*checklist->id] = checklist;
  for (auto& checklist : fresh) {
    if (!checklist->id) continue;
    const auto it = shown.find(*checklist->id);
    if (it == shown.end()) continue;
    *it->second = std::move(*checklist);
    checklist = it->second;
    shown.erase(it);
  }
  _checklists = std::move(fresh);
  for (auto& [key, card] : _cards)
    if (card) card->repaintNow();
}

void InventoriesPage::rebuild() {
  const auto& t = l10n::l10n(this);
  appBar()->setTitle(t.terminald65effccac());  // "Инвентаризации"
  const bool staffToken = hasStaffToken(_model);
  _listFrame.ensureBottomBar(staffToken, [&](MenuBottomLiquidOptions& options) {
    options.showOrganization = true;
    options.allowAllOrganizations = true;
    options.alignEnd = true;
    return staffToken;
  });
  _empty->setText(t.terminal557fcb4d03());  // "Ещё нет настроенных инвентаризаций! 🤓"
  _empty->setStyleSheet(
      QStringLiteral("color:%1;").arg(theme::isDarkMode() ? theme::white.name() : theme::ink.name()));
  const bool empty = _checklists.empty();
  _empty->setVisible(empty);
  _scroll->setVisible(!empty);
  layoutCards();
  _listFrame.layout();
}

void InventoriesPage::resizeEvent(QResizeEvent* event) {
  PageScreen::resizeEvent(event);
  if (inventoryColumns(window()->size()) != _laidOutColumns) layoutCards();
}

void InventoriesPage::layoutCards() {
  _columns = inventoryColumns(window()->size());
  std::vector<const stock::InventoryChecklist*> order;
  for (const auto& checklist : _checklists) order.push_back(checklist.get());
  if (order == _laidOut && _columns == _laidOutColumns) return;

  // Cards of checklists still listed stay (their busy mark with them).
  std::map<const stock::InventoryChecklist*, QPointer<InventoryItemWidget>> kept;
  QPointer<InventoriesPage> self(this);
  for (const auto& checklist : _checklists) {
    const auto it = _cards.find(checklist.get());
    if (it != _cards.end() && it->second) {
      kept[checklist.get()] = it->second;
      continue;
    }
    // Made inside the list, so it reads the window's language at once.
    kept[checklist.get()] = new InventoryItemWidget(_model, checklist, [self] {
      if (self) self->loadInventories(true);
    }, _content);
  }
  for (auto& [key, card] : _cards) {
    if (card && !kept.count(key)) {
      card->hide();
      card->deleteLater();
    }
  }
  _cards = std::move(kept);

  // A staggered grid: the cards in list order, one per column in turn.
  auto* columnsRow = static_cast<QHBoxLayout*>(_content->layout());
  for (auto& [key, card] : _cards)
    if (card) card->setParent(_content);
  while (QLayoutItem* item = columnsRow->takeAt(0)) {
    if (QLayout* inner = item->layout()) {
      while (QLayoutItem* cell = inner->takeAt(0)) delete cell;
    }
    delete item;
  }
  columnsRow->setContentsMargins(12, 12, 12, 0);
  columnsRow->setSpacing(12);
  std::vector<QVBoxLayout*> columns;
  for (int i = 0; i < _columns; ++i) {
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    columnsRow->addLayout(column, 1);
    columns.push_back(column);
  }
  for (std::size_t i = 0; i < _checklists.size(); ++i) {
    InventoryItemWidget* card = _cards[_checklists[i].get()];
    columns[i % columns.size()]->addWidget(card);
    card->show();
  }
  // The last cards keep 40 clear of the floating bottom bar.
  for (QVBoxLayout* column : columns) {
    column->addSpacing(40 + (menuBottom() ? menuBottom()->sizeHint().height() : 0));
    column->addStretch(1);
  }
  _laidOut = std::move(order);
  _laidOutColumns = _columns;
}

}  // namespace zelmora::ui
