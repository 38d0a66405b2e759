/*
 * Loads records and keeps a scrolling column of cards in step with them. The first load, a pull
 * and a card's reload call end in _runLoad, which fetches, stores the answer in _records and calls
 * rebuild. rebuild also runs without a load, when the model changes, and then filters the same
 * records again. _loading holds off further loads while an indicated one runs, and _freshRecords
 * tells rebuild whether the existing cards should take over new records.
 */
#include "screens/egais/egais_cards_list.h"

#include "screens/egais/egais_ttn_list_item.h"
#include "screens/egais/egais_ttns_list.h"
#include "screens/egais/egais_writeoff_list_item.h"
#include "screens/egais/egais_writeoffs_list.h"
#include "components/theme.h"
#include "components/pull_to_refresh.h"
#include "records/organization.h"
#include "state/app_state_model.h"
#include "state/list_load_slot.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

template <typename Record>
QString egaisCardKey(const Record& record, std::size_t index) {
  // A record without an id is keyed by its position, so the third record gets "#2". Such a key
  // belongs to the place in the answer, not to the record.
  return record.id ? *record.id : QStringLiteral("#%1").arg(index);
}

}  // namespace

template <typename Cards>
EgaisCardsList<Cards>::EgaisCardsList(AppStateModel& model, QWidget* parent) : Screen(parent), _model(model) {
  const QString stem = QString::fromLatin1(Cards::objectStem);
  setObjectName(stem + QStringLiteral("List"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _scroll = new QScrollArea(this);
  _scroll->setObjectName(stem + QStringLiteral("Scroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  _content = new QWidget;
  _content->setObjectName(stem + QStringLiteral("Content"));
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(12, topGap, 12, 90);
  column->setSpacing(10);
  _rows = new QVBoxLayout;
  _rows->setSpacing(10);
  column->addLayout(_rows);
  _empty = new QLabel(_content);
  _empty->setObjectName(stem + QStringLiteral("Empty"));
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setWordWrap(true);
  _empty->setFont(theme::font(22, QFont::DemiBold));
  _empty->setContentsMargins(28, 80, 28, 0);
  _empty->hide();
  column->addWidget(_empty);
  column->addStretch(1);
  _scroll->setWidget(_content);
  layout->addWidget(_scroll);
  QPointer<EgaisCardsList> self(this);
  // The callback goes straight to _runLoad. load(true) sets _loading before it shows the
  // indicator, so a callback that went through load would return at once and nothing would be
  // fetched.
  _refresher = new PullToRefresh(_scroll, [self]() -> QCoro::Task<void> {
    const QPointer<EgaisCardsList> list = self;
    if (!list) co_return;
    QCoro::Task<void> loading = list->_runLoad();
    co_await std::move(loading);
  });
  // The chosen organization filters the records (references); the terminal token shows them all (session).
  listenTo(model, area::references | area::session);
  rebuild();
  // The first load, with the indicator, after the first frame.
  QTimer::singleShot(0, this, [self] {
    if (self) self->load(true);
  });
}

template <typename Cards>
EgaisCardsList<Cards>::~EgaisCardsList() = default;

template <typename Cards>
QCoro::Task<void> EgaisCardsList<Cards>::load(bool showReload) {
  if (_loading) co_return;
  if (showReload) {
    // A pull already running loads the same period.
    if (_refresher->isRefreshing()) co_return;
    _loading = true;
    _refresher->show();  // runs the load under the indicator
    co_return;
  }
  QCoro::Task<void> loading = _runLoad();
  co_await std::move(loading);
}

template <typename Cards>
QCoro::Task<void> EgaisCardsList<Cards>::_runLoad() {
  QPointer<EgaisCardsList> alive(this);
  ++_loads;
  std::optional<ListLoad<List>> answer;
  try {
    QCoro::Task<ListLoad<List>> loading = Cards::fetch(_model);
    answer = co_await std::move(loading);
  } catch (...) {
    debugLog(Cards::failure() + errorText(std::current_exception()));
    // A failed fetch counts as an empty answer that was not cancelled, so it clears the cards and
    // lets the empty text show.
    answer = ListLoad<List>{{}, false};
  }
  // The list may have been destroyed during the wait, so no member is touched before this check.
  if (!alive || alive->isDisposed()) co_return;
  // A superseded load is no answer: the records shown stay.
  if (!answer->cancelled) {
    _records = std::move(answer->value);
    _freshRecords = true;
  }
  // Cleared before rebuild, which hides the empty text while the mark is set.
  _loading = false;
  rebuild();
}

template <typename Cards>
std::vector<typename Cards::Card*> EgaisCardsList<Cards>::cards() const {
  std::vector<Card*> out;
  for (const QString& key : _order) {
    const auto it = _cards.find(key);
    if (it != _cards.end() && it->second) out.push_back(it->second);
  }
  return out;
}

template <typename Cards>
typename Cards::Card* EgaisCardsList<Cards>::cardOf(const QString& id) const {
  const auto it = _cards.find(id);
  return it == _cards.end() ? nullptr : it->second.data();
}

// Works out the wanted keys and cards first, then drops the cards left over, lays the rest out
// again if needed, and only then replaces _cards and _order. Both still hold the previous state
// until that point, because the steps before compare against them.
template <typename Cards>
void EgaisCardsList<Cards>::rebuild() {
  std::optional<QString> organizationId;
  if (const auto organization = _model.getSelectedOrganization(true)) organizationId = organization->id;
  const auto terminalToken = _model.getTerminalToken();
  const bool everyRecord = terminalToken && !terminalToken->isEmpty();
  std::vector<QString> order;
  std::map<QString, QPointer<Card>> kept;
  bool made = false;
  QPointer<EgaisCardsList> self(this);
  const Reload reload = [self]() -> QCoro::Task<void> {
    const QPointer<EgaisCardsList> list = self;
    if (!list) co_return;
    QCoro::Task<void> loading = list->load(false);
    co_await std::move(loading);
  };
  for (std::size_t i = 0; i < _records.size(); ++i) {
    const auto& record = _records[i];
    // The filter applies only with an organization chosen and no terminal token; otherwise the
    // records of every organization pass.
    if (organizationId && !everyRecord && record->organizationId != organizationId) continue;
    // The index counts in _records, not among the shown cards, so a change of the filter does not
    // shift the "#" keys.
    const QString key = egaisCardKey(*record, i);
    // Of two records with the same id the first one gets the card.
    if (kept.count(key)) continue;
    order.push_back(key);
    const auto it = _cards.find(key);
    if (it != _cards.end() && it->second) {
      // Only a load hands a card a newer record: a repaint would take back the marks it saved since.
      if (_freshRecords) Cards::refresh(*it->second, record->makeCopy());
      kept[key] = it->second;
    } else {
      kept[key] = Cards::makeCard(_model, record->makeCopy(), reload, _content);
      made = true;
    }
  }
  for (auto& [key, card] : _cards) {
    if (card && !kept.count(key)) {
      card->hide();
      // A card's own reload call can end here and drop that very card, so it is deleted later from
      // the event loop and not in the middle of its call.
      card->deleteLater();
    }
  }
  // The same cards in the same order stay where they are laid out.
  if (made || order != _order) {
    while (QLayoutItem* item = _rows->takeAt(0)) delete item;
    // Emptying the layout deleted only its items. The card widgets live on and are added again in
    // the new order.
    for (const QString& key : order) {
      _rows->addWidget(kept[key]);
      kept[key]->show();
    }
  }
  _cards = std::move(kept);
  _order = std::move(order);
  _freshRecords = false;
  const bool empty = _order.empty();
  _empty->setText(Cards::emptyText(this));
  _empty->setStyleSheet(QStringLiteral("color:%1;").arg(theme::isDarkMode() ? theme::white.name() : theme::ink.name()));
  _empty->setVisible(empty && !_loading && _loads > 0);
}

// The member definitions are in this source file, so a list with another Cards type needs its own
// instantiation here to link.
template class EgaisCardsList<EgaisTTNCards>;
template class EgaisCardsList<EgaisWriteoffCards>;

}  // namespace zelmora::ui
