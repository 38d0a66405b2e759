/*
 * Builds the fixed widgets of the plan once and then brings them in step with the model on
 * refresh(), which nothing here calls on a model change: the owner has to. A refresh handles the
 * hall row, then the tiles, then the geometry of the overlays, because placement reads the empty
 * flag and the button visibility set before it. Tiles report drags through callbacks into
 * setDragging(), which shows the bin. A drop on the bin starts deleteTable(), which changes the
 * model first and then waits for the cloud.
 */
#include "screens/orders/table_mode_view.h"

#include "components/account_currency.h"
#include "components/bottom_sheet.h"
#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/long_press_drag.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "records/cloud_information.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "screens/orders/add_hall_widget.h"
#include "screens/orders/add_table_widget.h"
#include "screens/orders/floor_plan_icons.h"
#include "screens/orders/floor_plan_theme.h"
#include "screens/orders/guest_hall_widget.h"
#include "screens/orders/guest_table_widget.h"
#include "services/floor_plan/tables_repository.h"
#include "services/pricing/pricing_engine.h"
#include "state/app_state_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <optional>

namespace zelmora::ui {

namespace fpt = floor_plan_theme;

namespace {

const char* const kTableDeleteError =
    "При удалении стола произошла ошибка. Проверьте интернет-соединение и попробуйте снова.";

// The button is returned without a parent, so the caller has to place it in a layout or call
// setParent(), which then decides its lifetime.
QPushButton* greenPillButton(const QString& text, const char* name) {
  auto* button = new QPushButton(text);
  button->setObjectName(QString::fromLatin1(name));
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(theme::font(14, QFont::Bold));
  button->setFixedHeight(34);
  button->setStyleSheet(QStringLiteral("QPushButton { color: %3; background: %1; border: none; border-radius: 16px;"
                                       " padding: 0 16px; } QPushButton:disabled { background: %2; }")
                            .arg(theme::green.name(), fpt::disabledButton.name(), theme::white.name()));
  return button;
}

}  // namespace

// The closing refresh() runs before the owner can set the reservation marks, so the first tiles
// carry none; marks set later appear with the next refresh().
TableModeView::TableModeView(AppStateModel& model, QWidget* parent) : QWidget(parent), _model(model) {
  setObjectName(QStringLiteral("tableMode"));
  const auto& t = l10n::l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  _hallScroll = new QScrollArea;
  _hallScroll->setObjectName(QStringLiteral("hallRowScroll"));
  _hallScroll->setFixedHeight(fpt::hallRowHeight);
  _hallScroll->setFrameShape(QFrame::NoFrame);
  _hallScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _hallScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _hallScroll->setWidgetResizable(true);
  _hallScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  _hallRowContent = new QWidget;
  _hallRowContent->setObjectName(QStringLiteral("hallRow"));
  _hallRowContent->setAutoFillBackground(false);
  _hallRow = new QHBoxLayout(_hallRowContent);
  _hallRow->setContentsMargins(10, 0, 10, 0);
  _hallRow->setSpacing(8);
  _hallLabel = new QLabel(t.terminale4fa203471());  // "ЗАЛ:"
  _hallLabel->setObjectName(QStringLiteral("hallRowLabel"));
  _hallLabel->setFont(theme::font(13, QFont::DemiBold));
  _hallRow->addWidget(_hallLabel);
  _addHall = greenPillButton(t.terminal9fd423399d(), "addHallButton");  // "+ ЗАЛ"
  connect(_addHall, &QPushButton::clicked, this, [this] { openAddHallSheet(); });
  _hallRow->addWidget(_addHall);
  _hallRow->addStretch(1);
  _hallScroll->setWidget(_hallRowContent);
  column->addWidget(_hallScroll);

  // The area has no layout: placeOverlays() sets the geometry of its text, button and bin by hand,
  // so it must run again whenever the size or their visibility changes.
  _area = new QWidget;
  _area->setObjectName(QStringLiteral("tableArea"));
  column->addWidget(_area, 1);
  // The whole area takes a dropped table: the tile itself stores where it landed.
  new DropTarget(_area, [](const QString&) {});

  _empty = new QLabel(_area);
  _empty->setObjectName(QStringLiteral("floorPlanEmpty"));
  _empty->setFont(theme::font(20, QFont::DemiBold));
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setWordWrap(true);
  _empty->hide();

  _addTable = greenPillButton(t.terminal0c8f19f48f(), "addTableButton");  // "+ СТОЛ"
  _addTable->setParent(_area);
  _addTable->adjustSize();
  connect(_addTable, &QPushButton::clicked, this, [this] { openAddTableSheet(); });
  _addTable->hide();

  _bin = new QPushButton(_area);
  _bin->setObjectName(QStringLiteral("tableRemoveArea"));
  _bin->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 6px; }")
                          .arg(theme::red.name()));
  _bin->hide();
  new DropTarget(
      _bin,
      [this](const QString& id) {
        // Dropping the Task does not stop the work: a QCoro coroutine starts at the call and goes
        // on without its handle.
        QCoro::Task<void> deleting = deleteTable(id);
        (void)deleting;
      },
      [](const QString& id) { return !id.isEmpty(); });
  refresh();
}

TableModeView::~TableModeView() = default;

bool TableModeView::isPhone() const { return isShownOnPhone(*this); }

// isVisibleTo(this) asks whether the button would show if the view did, so these getters also
// answer correctly while the page itself is hidden.
QPushButton* TableModeView::addHallButton() const { return _addHall->isVisibleTo(this) ? _addHall : nullptr; }
QPushButton* TableModeView::addTableButton() const { return _addTable->isVisibleTo(this) ? _addTable : nullptr; }
QPushButton* TableModeView::removeArea() const { return _bin->isVisibleTo(this) ? _bin : nullptr; }
QLabel* TableModeView::emptyText() const { return _empty->isVisibleTo(this) ? _empty : nullptr; }

void TableModeView::refresh() {
  const bool kassaAdmin = _model.staffHasAccessToKassaAdmin();
  rebuildHallRow(kassaAdmin);
  refreshTiles(kassaAdmin, isPhone());
  placeOverlays();
}

void TableModeView::rebuildHallRow(bool kassaAdmin) {
  const auto halls = _model.getHalls();
  QStringList keys;
  // Id and name together form the key, in list order, so a renamed, added, removed or moved hall
  // rebuilds the tabs; other changes leave the widgets in place.
  for (const auto& hall : halls) keys << hall->id + QLatin1Char('\n') + hall->name;
  if (keys != _hallKeys) {
    _hallKeys = keys;
    // deleteLater() leaves a tab alive until control returns to the event loop, in case its own
    // handler led here. Hiding it takes it out of the layout at once.
    for (GuestHallWidget* tab : _hallTabs) tab->deleteLater(), tab->hide();
    _hallTabs.clear();
    // Index 0 of the row is the label, so tabs go in from 1 and push the add button and the
    // stretch to the right.
    int at = 1;
    for (const auto& hall : halls) {
      auto* tab = new GuestHallWidget(_model, hall);
      _hallRow->insertWidget(at++, tab);
      _hallTabs << tab;
    }
  }
  // Kept tabs are refreshed as well, since a change outside id and name does not show in the keys.
  for (GuestHallWidget* tab : _hallTabs) tab->refresh();
  _hallLabel->setVisible(!halls.empty());
  _addHall->setVisible(kassaAdmin);
}

// Reconciles the tiles with the current hall in three passes: collect the wanted tables by id,
// drop tiles no longer wanted, then update or create the rest. Removal comes first so that _tiles
// ends up holding exactly the wanted ids.
void TableModeView::refreshTiles(bool kassaAdmin, bool phone) {
  const auto& t = l10n::l10n(this);
  const bool anyHall = !_model.getHalls().empty();
  const auto tables = anyHall ? _model.getCurrentHallTables() : AppStateModel::TableList{};

  QStringList order;
  QHash<QString, TablePtr> wanted;
  for (const auto& table : tables) {
    if (!table) continue;
    // For a repeated id the last table wins and takes the last place: ids A, B, A give the order
    // B, A. Each id thus owns one tile.
    if (!wanted.contains(table->id)) order << table->id;
    else order.removeAll(table->id), order << table->id;
    wanted.insert(table->id, table);
  }

  // Tiles of tables no longer shown go; a dragged one ends its drag first.
  for (auto it = _tiles.begin(); it != _tiles.end();) {
    if (wanted.contains(it.key())) {
      ++it;
      continue;
    }
    GuestTableWidget* tile = it.value();
    // A removed tile may never report the end of its drag, and the bin would then stay on screen.
    if (tile->lifted()) setDragging(false);
    tile->hide();
    tile->deleteLater();
    it = _tiles.erase(it);
  }

  // Created at the first open check and reused for the other tiles of this refresh, so a hall
  // without open checks never asks for an engine.
  std::optional<pricing::PricingEngine> engine;
  // Read from the stored cloud record: only when a tile shows a total.
  std::optional<QString> currency;
  const double dpr = devicePixelRatioF();
  bool created = false;
  for (const QString& id : order) {
    const TablePtr& table = wanted[id];
    TileInputs in;
    in.phone = phone;
    in.devicePixelRatio = dpr;
    if (table->hasOpenCheck && table->openCheck) {
      if (!currency) currency = accountCurrencySymbol(_model);
      in.currencySymbol = *currency;
      if (!engine) engine.emplace(_model.checkEditingPricingEngine());
      in.checkTotal = engine->getCheckTotal(table->openCheck);
      in.openCheckIsMine = _model.isMyTable(table->openCheckOpenedById);
    }
    if (_marks) in.mark = _marks(*table);
    TableTileFacts facts = tableTileFacts(*table, in);
    // An existing tile keeps its widget. The model may hold a new record under the same id, so the
    // pointer is exchanged before the facts derived from it are set.
    if (GuestTableWidget* tile = _tiles.value(id)) {
      if (tile->table() != table) tile->setTable(table);
      tile->setFacts(facts);
      continue;
    }
    GuestTableWidget::Callbacks callbacks;
    // Capturing this is sound because the tiles are children of _area and so are destroyed with
    // the view.
    callbacks.dragStarted = [this] { setDragging(true); };
    callbacks.dragEnded = [this] { setDragging(false); };
    callbacks.tapped = [](const TablePtr&) {};  // the page follows the state
    callbacks.markTapped = [this](const QString& reservationId) {
      // The handler is looked up at the tap, so setMarkTapped() also takes effect for tiles made
      // earlier.
      if (_markTapped) _markTapped(reservationId);
    };
    auto* tile = new GuestTableWidget(_model, table, std::move(facts), std::move(callbacks), _area);
    tile->setObjectName(QStringLiteral("guestTable_") + id);
    tile->show();
    _tiles.insert(id, tile);
    ++_tilesCreated;
    created = true;
  }
  // Raising the tiles one by one makes the stacking follow the list, with later tables on top. An
  // unchanged order skips this.
  if (created || order != _tileOrder) {
    for (const QString& id : order) _tiles[id]->raise();
    _tileOrder = order;
  }

  // Empty states and the add-table button.
  _emptyState = !anyHall || tables.empty();
  if (!anyHall) {
    _empty->setText(t.terminalf160616ba9());  // "Ещё нет залов. Добавьте первый! 🤓"
  } else if (tables.empty()) {
    _empty->setText(t.terminal0e2bb8915f());  // "В этом зале ещё нет столов. Добавьте первый! 🤓"
  }
  _empty->setVisible(_emptyState);
  // Adding tables is the administrators' right, in an empty hall too.
  _addTable->setVisible(anyHall && kassaAdmin);
  _addTable->setEnabled(_model.canAddTableToHall(_model.getCurrentHall().get()));
  // Under the tiles: a table placed at the top right stays reachable.
  if (_emptyState) _addTable->raise();
  else _addTable->lower();
  _bin->setVisible(_dragging);
  // Raised last, after the tiles and the add button, so that no table covers the drop target.
  _bin->raise();
}

// With no tables, text and button are centred as one block. In an area 600 high, text of 60 and a
// button of 30 make 60 + 20 + 30 = 110, so the text starts at 245 and the button at 325. Otherwise
// the button sits 10 pixels from the top right corner.
void TableModeView::placeOverlays() {
  const QSize area = _area->size();
  const bool phone = isPhone();
  _addTable->adjustSize();
  const QSize button = _addTable->sizeHint();
  if (_emptyState) {
    const int textWidth = std::max(0, area.width() - 40);
    // heightForWidth() gives no positive height when the label has none to offer; 60 stands in
    // then.
    const int textHeight = _empty->heightForWidth(textWidth) > 0 ? _empty->heightForWidth(textWidth) : 60;
    const int block = textHeight + (_addTable->isVisibleTo(this) ? 20 + button.height() : 0);
    const int top = std::max(0, (area.height() - block) / 2);
    _empty->setGeometry(20, top, textWidth, textHeight);
    _addTable->setGeometry((area.width() - button.width()) / 2, top + textHeight + 20, button.width(), button.height());
  } else {
    _addTable->setGeometry(area.width() - 10 - button.width(), 10, button.width(), button.height());
  }
  const int margin = phone ? 30 : 40;
  const int icon = phone ? 20 : 36;
  // This runs on each resize, so the icon is drawn again only when its size changes between phone
  // and tablet or none is set yet.
  if (_bin->iconSize() != QSize(icon, icon) || _bin->icon().isNull()) {
    _bin->setIcon(QIcon(floorPlanIconPixmap(FloorPlanIcon::bin, icon, theme::white, 2)));
    _bin->setIconSize(QSize(icon, icon));
  }
  // The bin is a square of 20 + 2 * 30 = 80 on phones and 36 + 2 * 40 = 116 on tablets.
  const int side = icon + 2 * margin;
  _bin->setGeometry(area.width() - 10 - side, area.height() - 10 - side, side, side);
}

void TableModeView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeOverlays();
}

// A repeated report of the same state returns early, so ending a drag twice, by the tile and by
// its removal, does no harm.
void TableModeView::setDragging(bool dragging) {
  if (_dragging == dragging) return;
  _dragging = dragging;
  _bin->setVisible(dragging);
  _bin->raise();
  placeOverlays();
}

// The id is taken by value because the coroutine outlives the caller's string once it suspends.
// After the wait the view may be gone, so the code from there on uses locals and not this.
QCoro::Task<void> TableModeView::deleteTable(QString tableId) {
  if (tableId.isEmpty()) co_return;
  AppStateModel& model = _model;
  AppStateModel::Guard alive(model);
  model.deleteFromTables(tableId);
  QCoro::Task<Json> deleting = model.tablesRepository().deleteTable(model.getCloudApiUrl(), tableId);
  const Json answer = co_await std::move(deleting);
  // The guard tells whether the model still exists after the wait; without it nothing more is
  // done.
  if (!alive) co_return;
  // A null answer or the text "CONNECTION_ERROR" counts as failure and opens the dialog; other
  // answers end quietly.
  if (answer.is_null() || answer == Json("CONNECTION_ERROR")) {
    QCoro::Task<void> shown = DialogManager::showErrorDialog(QString::fromUtf8(kTableDeleteError));
    co_await std::move(shown);
  }
}

void TableModeView::openAddHallSheet() {
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  showModalBottomSheet(nav, new AddHallWidget(_model));
}

void TableModeView::openAddTableSheet() {
  const auto hall = _model.getCurrentHall();
  // The right is checked again here because this method is public and can be called without going
  // through the button that refreshTiles() disables.
  if (!_model.canAddTableToHall(hall.get())) return;
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  showModalBottomSheet(nav, new AddTableWidget(_model, hall));
}

}  // namespace zelmora::ui
