#include "screens/stock/leftovers_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/menu_bottom_liquid.h"
#include "components/resizing_body.h"
#include "components/stock/warehouse_leftovers_widget.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/organization.h"
#include "state/app_state_model.h"

#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

bool leftoversTokenPresent(const std::optional<QString>& token) { return token && !token->isEmpty(); }

// The terminal's organization wins over the bar's choice.
stock::WarehouseList leftoversWarehouses(const AppStateModel& model) {
  const stock::WarehouseList& all = model.warehouses();
  std::optional<QString> organizationId;
  if (leftoversTokenPresent(model.getStaffToken())) {
    if (const auto chosen = model.getSelectedOrganization(true)) organizationId = chosen->id;
  }
  if (leftoversTokenPresent(model.getTerminalToken())) organizationId = model.getTerminalOrganization().value_or(QString());
  if (!organizationId) return all;
  stock::WarehouseList out;
  for (const auto& w : all) {
    if (w && w->organizationId == *organizationId) out.push_back(w);
  }
  return out;
}

}  // namespace

LeftoversPage::LeftoversPage(AppStateModel& model, QWidget* parent) : PageScreen(parent), _model(model) {
  setObjectName(QStringLiteral("LeftoversPage"));
  appBar()->setLeading(appBarBackButton(this));
  _body = new ResizingBody([this] { layoutBody(); });
  _scroll = new QScrollArea(_body);
  _scroll->setObjectName(QStringLiteral("leftoversScroll"));
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  _content = new QWidget;
  _content->setObjectName(QStringLiteral("leftoversGrid"));
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(10, 10, 10, lastCardGap);
  column->setSpacing(0);
  _grid = new QGridLayout;
  _grid->setContentsMargins(0, 0, 0, 0);
  _grid->setSpacing(8);
  column->addLayout(_grid);
  column->addStretch(1);
  _scroll->setWidget(_content);
  setBody(_body);
  // The staff token (session) and the warehouses listed: the chosen organization (references), the
  // warehouses themselves (a full pass). Each card loads its own report.
  listenTo(_model, area::session | area::references);
  rebuild();
  markNeedsRebuild();  // once shown in its window
}

LeftoversPage::~LeftoversPage() = default;

MenuBottomLiquid* LeftoversPage::menuBottom() const { return _menuBottom.data(); }

void LeftoversPage::toggleWarehouse(const QString& warehouseId) {
  if (_openWarehouseId == warehouseId) {
    _openWarehouseId.reset();
  } else {
    _openWarehouseId = warehouseId;
  }
  rebuild();
}

void LeftoversPage::setSearchText(const QString& text) {
  _searchText = text;
  rebuild();
}

std::vector<WarehouseLeftoversWidget*> LeftoversPage::cards() const {
  std::vector<WarehouseLeftoversWidget*> out;
  for (const QString& id : _order) out.push_back(_cards.at(id));
  return out;
}

WarehouseLeftoversWidget* LeftoversPage::card(const QString& warehouseId) const {
  const auto it = _cards.find(warehouseId);
  return it == _cards.end() ? nullptr : it->second;
}

void LeftoversPage::resizeEvent(QResizeEvent* event) {
  PageScreen::resizeEvent(event);
  const QWidget* w = window();
  const bool phonePortrait = std::min(w->width(), w->height()) < 600 && w->width() <= w->height();
  if ((phonePortrait ? 1 : 2) != _columns) rebuild();
}

void LeftoversPage::rebuild() {
  appBar()->setTitle(l10n::l10n(this).terminal545b9cb049());  // "Складские остатки"
  const bool staffToken = leftoversTokenPresent(_model.getStaffToken());
  if (!_menuBottom || _bottomForStaffToken != staffToken) {
    delete _menuBottom.data();
    _bottomForStaffToken = staffToken;
    MenuBottomLiquidOptions options;
    options.showSearch = true;
    options.onSearchChanged = [self = QPointer<LeftoversPage>(this)](const QString& text) {
      if (self) self->setSearchText(text);
    };
    options.showOrganization = staffToken;
    options.allowAllOrganizations = staffToken;
    options.raiseAboveKeyboard = true;
    _menuBottom = new MenuBottomLiquid(_model, std::move(options), _body);
    _menuBottom->show();
  }

  const stock::WarehouseList warehouses = leftoversWarehouses(_model);
  const QWidget* w = window();
  const bool phonePortrait = std::min(w->width(), w->height()) < 600 && w->width() <= w->height();
  _columns = phonePortrait ? 1 : 2;

  // Cards keep their state while the page lists their warehouse; the same cards in the same
  // columns stay where they are laid out.
  std::map<QString, WarehouseLeftoversWidget*> kept;
  std::vector<QString> order;
  const auto toggle = [self = QPointer<LeftoversPage>(this)](const QString& id) {
    if (self) self->toggleWarehouse(id);
  };
  for (const auto& warehouse : warehouses) {
    if (!warehouse || kept.count(warehouse->id)) continue;
    WarehouseLeftoversWidget::Inputs inputs{warehouse, _searchText, _openWarehouseId, toggle};
    WarehouseLeftoversWidget* card = nullptr;
    if (const auto it = _cards.find(warehouse->id); it != _cards.end()) {
      card = it->second;
      _cards.erase(it);
      card->setInputs(std::move(inputs));
    } else {
      card = new WarehouseLeftoversWidget(_model, std::move(inputs), _content);
    }
    kept[warehouse->id] = card;
    order.push_back(warehouse->id);
  }
  for (auto& [id, card] : _cards) delete card;
  _cards = std::move(kept);
  const bool sameGrid = order == _order && _columns == _laidOutColumns && _grid->count() == int(order.size());
  if (!sameGrid) {
    _order = std::move(order);
    _laidOutColumns = _columns;
    while (QLayoutItem* item = _grid->takeAt(0)) delete item;
    for (std::size_t index = 0; index < _order.size(); ++index) {
      WarehouseLeftoversWidget* card = _cards[_order[index]];
      _grid->addWidget(card, int(index) / _columns, int(index) % _columns, Qt::AlignTop);
      card->show();
    }
    for (int c = 0; c < 2; ++c) _grid->setColumnStretch(c, c < _columns ? 1 : 0);
  }
  layoutBody();
}

void LeftoversPage::layoutBody() {
  const QRect r = _body->rect();
  _scroll->setGeometry(r);
  if (_menuBottom) {
    const int h = _menuBottom->sizeHint().height();
    _menuBottom->setGeometry(0, r.height() - h, r.width(), h);
    _menuBottom->raise();
    // The grid scrolls no further than the bar's top.
    _scroll->setGeometry(0, 0, r.width(), std::max(0, r.height() - h));
  }
}

}  // namespace zelmora::ui
