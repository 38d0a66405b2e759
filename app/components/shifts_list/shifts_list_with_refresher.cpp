#include "components/shifts_list/shifts_list_with_refresher.h"

#include "components/shifts_list/shift_list_item.h"
#include "components/theme.h"
#include "components/pull_to_refresh.h"
#include "l10n/app_localizations.h"
#include "l10n/localization.h"
#include "records/organization.h"
#include "records/shift.h"
#include "state/app_state_areas.h"
#include "state/app_state_model.h"

#include <qcoro/qcorotask.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {
// Room for the floating bars over the list.
constexpr int topBarRoom = 76;
constexpr int bottomBarRoom = 96;
// The next cards are made while the list is this near their end.
constexpr int moreCardsDistance = 800;
}  // namespace

ShiftsListWithRefresher::ShiftsListWithRefresher(AppStateModel& model, QWidget* parent)
    : Screen(parent), _model(model) {
  setObjectName(QStringLiteral("shiftsListWithRefresher"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _scroll = new QScrollArea(this);
  _scroll->setObjectName(QStringLiteral("shiftsScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _content = new QWidget;
  _content->setObjectName(QStringLiteral("shiftsContent"));
  _rows = new QVBoxLayout(_content);
  _rows->setContentsMargins(12, topBarRoom, 12, bottomBarRoom);
  _rows->setSpacing(10);
  _rows->addStretch(1);
  _scroll->setWidget(_content);
  layout->addWidget(_scroll);
  connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _onScrolled(); });
  connect(_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _onScrolled(); });
  QPointer<ShiftsListWithRefresher> self(this);
  _refresher = new PullToRefresh(_scroll, [self]() -> QCoro::Task<void> {
    const QPointer<ShiftsListWithRefresher> list = self;  // the frame's own copy: the lambda may go first
    if (!list) co_return;
    QCoro::Task<void> refreshing = list->_refreshAction();
    co_await std::move(refreshing);
  });
  // Its widgets repaint themselves when set to something new.
  setRepaintsOnRebuild(false);
  // The shifts, the organizations and the bar's choice of one, the payment
  // methods' names, the session's currency and language.
  listenTo(model, area::shifts | area::references | area::session);
  rebuild();
}

ShiftsListWithRefresher::~ShiftsListWithRefresher() = default;

void ShiftsListWithRefresher::showEvent(QShowEvent* event) {
  Screen::showEvent(event);
  if (_firstShown) return;
  _firstShown = true;
  // After the first frame, the range's shifts.
  QTimer::singleShot(0, this, [this] {
    if (!isDisposed()) loadShifts(true);
  });
}

QCoro::Task<void> ShiftsListWithRefresher::_refreshAction() {
  QPointer<ShiftsListWithRefresher> alive(this);
  do {
    _reloadPending = false;
    QCoro::Task<void> loading = loadShifts(false);
    co_await std::move(loading);
  } while (alive && alive->_reloadPending);
}

void ShiftsListWithRefresher::reloadForNewRange() {
  if (_refresher->isRefreshing()) {
    _reloadPending = true;
    return;
  }
  loadShifts(true);
}

QCoro::Task<void> ShiftsListWithRefresher::loadShifts(bool showReload) {
  if (showReload) {
    rebuild();
    if (_scroll->isVisible()) _refresher->show();
    co_return;
  }
  ++_loads;
  QPointer<ShiftsListWithRefresher> alive(this);
  AppStateModel* model = &_model;
  QCoro::Task<ListLoad<AppStateModel::ShiftList>> loading = model->loadShifts();
  ListLoad<AppStateModel::ShiftList> loaded = co_await std::move(loading);
  if (!alive) co_return;
  model->setShifts(std::move(loaded.value));
  if (!alive->isDisposed()) alive->rebuild();
}

std::vector<ShiftListItem*> ShiftsListWithRefresher::cards() const {
  std::vector<ShiftListItem*> out;
  for (int i = 0; i < _rows->count(); ++i)
    if (auto* card = qobject_cast<ShiftListItem*>(_rows->itemAt(i)->widget())) out.push_back(card);
  return out;
}

ShiftListItem* ShiftsListWithRefresher::cardOf(const QString& shiftTechnicalName) const {
  const auto it = _cards.find(shiftTechnicalName);
  return it == _cards.end() ? nullptr : it->second.data();
}

void ShiftsListWithRefresher::rebuild() {
  std::vector<std::shared_ptr<sales::Shift>> kept;
  std::optional<QString> organizationId;
  if (_model.getSelectedOrganization(true)) {
    // The terminal's own organization when one is stored, else the one the bar names.
    if (const auto organization = _model.getSelectedOrganization(false)) organizationId = organization->id;
    else organizationId = _model.getSelectedOrganization(true)->id;
  }
  for (const auto& shift : _model.shifts())
    if (shift && (!organizationId || shift->organizationId == *organizationId)) kept.push_back(shift);
  _shown = std::move(kept);

  // The cards made stand for the first shifts listed, in order: each takes its
  // shift (and builds again only if it shows something new), none leaves its place.
  bool same = !_shown.empty() && !_empty && _made <= int(_shown.size()) && int(_madeOrder.size()) == _made;
  for (int i = 0; same && i < _made; ++i) {
    const QString& name = _shown[size_t(i)]->shiftTechnicalName;
    const auto it = _cards.find(name);
    same = name == _madeOrder[size_t(i)] && it != _cards.end() && it->second;
  }
  if (_shown.empty() && _empty) {
    // Still nothing in the period: the empty text stays, in the language shown.
    static_cast<QLabel*>(_empty)->setText(l10n::l10n(this).terminal321d908e5f());  // "В этом периоде нет кассовых смен! 🤓"
    return;
  }
  if (same) {
    for (int i = 0; i < _made; ++i) {
      const auto& shift = _shown[size_t(i)];
      _cards.at(shift->shiftTechnicalName)->setShift(shift);
    }
    const int wanted = std::min<int>(int(_shown.size()), cardsPerBatch);
    if (_made < wanted) _addCards(wanted - _made);
    return;
  }

  // Cards of shifts no longer listed go; the others keep their state.
  std::map<QString, QPointer<ShiftListItem>> cards;
  for (const auto& shift : _shown) {
    const auto it = _cards.find(shift->shiftTechnicalName);
    if (it != _cards.end() && it->second) cards[shift->shiftTechnicalName] = it->second;
  }
  for (auto& [name, card] : _cards)
    if (card && !cards.count(name)) card->deleteLater();
  _cards = std::move(cards);
  while (_rows->count() > 0) {
    QLayoutItem* item = _rows->takeAt(0);
    if (item->widget() && item->widget() != _empty) item->widget()->hide();
    delete item;
  }
  if (_empty) {
    delete _empty;
    _empty = nullptr;
  }
  if (_shown.empty()) {
    _empty = new QLabel(l10n::l10n(this).terminal321d908e5f(), _content);  // "В этом периоде нет кассовых смен! 🤓"
    _empty->setObjectName(QStringLiteral("noShifts"));
    static_cast<QLabel*>(_empty)->setAlignment(Qt::AlignCenter);
    static_cast<QLabel*>(_empty)->setWordWrap(true);
    _empty->setFont(theme::font(22, QFont::DemiBold));
    _rows->addSpacing(30);
    _rows->addWidget(_empty);
    _rows->addStretch(1);
    _made = 0;
    _madeOrder.clear();
    return;
  }
  const int wanted = std::max(_made, cardsPerBatch);
  _made = 0;
  _madeOrder.clear();
  _addCards(wanted);
}

void ShiftsListWithRefresher::_addCards(int count) {
  // The trailing stretch goes and comes back after the new cards.
  if (_rows->count() > 0) {
    QLayoutItem* last = _rows->itemAt(_rows->count() - 1);
    if (last->spacerItem()) delete _rows->takeAt(_rows->count() - 1);
  }
  const int end = std::min<int>(int(_shown.size()), _made + count);
  for (int i = _made; i < end; ++i) {
    const auto& shift = _shown[size_t(i)];
    QPointer<ShiftListItem>& card = _cards[shift->shiftTechnicalName];
    if (!card) card = new ShiftListItem(_model, shift, _content);
    else card->setShift(shift);
    _rows->addWidget(card);
    card->show();
    _madeOrder.push_back(shift->shiftTechnicalName);
  }
  _made = end;
  _rows->addStretch(1);
}

void ShiftsListWithRefresher::_onScrolled() {
  if (_made >= int(_shown.size())) return;
  QScrollBar* bar = _scroll->verticalScrollBar();
  if (bar->maximum() - bar->value() < moreCardsDistance) {
    // Made on the next turn: the layout is not re-entered from its own scroll.
    QTimer::singleShot(0, this, [this] {
      if (_made < int(_shown.size())) _addCards(cardsPerBatch);
    });
  }
}

}  // namespace zelmora::ui
