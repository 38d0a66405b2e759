#include "screens/egais/egais_writeoffs_list.h"

#include "screens/egais/egais_writeoff_list_item.h"
#include "components/theme.h"
#include "components/transactions_list/pull_to_refresh.h"
#include "l10n/localization.h"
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

QString egaisWriteoffKey(const egais::EgaisWriteoff& writeoff, std::size_t index) {
  return writeoff.id ? *writeoff.id : QStringLiteral("#%1").arg(index);
}

}  // namespace

EgaisWriteoffsList::EgaisWriteoffsList(AppStateModel& model, QWidget* parent) : Screen(parent), _model(model) {
  setObjectName(QStringLiteral("egaisWriteoffsList"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _scroll = new QScrollArea(this);
  _scroll->setObjectName(QStringLiteral("egaisWriteoffsScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  _content = new QWidget;
  _content->setObjectName(QStringLiteral("egaisWriteoffsContent"));
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(12, topGap, 12, 90);
  column->setSpacing(10);
  _rows = new QVBoxLayout;
  _rows->setSpacing(10);
  column->addLayout(_rows);
  _empty = new QLabel(_content);
  _empty->setObjectName(QStringLiteral("egaisWriteoffsEmpty"));
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setWordWrap(true);
  _empty->setFont(theme::font(22, QFont::DemiBold));
  _empty->setContentsMargins(28, 80, 28, 0);
  _empty->hide();
  column->addWidget(_empty);
  column->addStretch(1);
  _scroll->setWidget(_content);
  layout->addWidget(_scroll);
  QPointer<EgaisWriteoffsList> self(this);
  _refresher = new PullToRefresh(_scroll, [self]() -> QCoro::Task<void> {
    const QPointer<EgaisWriteoffsList> list = self;
    if (!list) co_return;
    QCoro::Task<void> loading = list->_runLoad();
    co_await std::move(loading);
  });
  listenTo(model);
  rebuild();
  // The first load, with the indicator, after the first frame.
  QTimer::singleShot(0, this, [self] {
    if (self) self->loadEgaisWriteoffs(true);
  });
}

EgaisWriteoffsList::~EgaisWriteoffsList() = default;

QCoro::Task<void> EgaisWriteoffsList::loadEgaisWriteoffs(bool showReload) {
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

QCoro::Task<void> EgaisWriteoffsList::_runLoad() {
  QPointer<EgaisWriteoffsList> alive(this);
  ++_loads;
  std::optional<ListLoad<egais::EgaisWriteoffList>> answer;
  try {
    QCoro::Task<ListLoad<egais::EgaisWriteoffList>> loading = _model.loadEgaisWriteoffs();
    answer = co_await std::move(loading);
  } catch (...) {
    debugLog(u"Could not load the EGAIS write-offs: " + errorText(std::current_exception()));
    answer = ListLoad<egais::EgaisWriteoffList>{{}, false};
  }
  if (!alive || alive->isDisposed()) co_return;
  // A superseded load is no answer: the acts shown stay.
  if (!answer->cancelled) {
    _writeoffs = std::move(answer->value);
    _freshRecords = true;
  }
  _loading = false;
  rebuild();
}

std::vector<EgaisWriteoffListItem*> EgaisWriteoffsList::cards() const {
  std::vector<EgaisWriteoffListItem*> out;
  for (const QString& key : _order) {
    const auto it = _cards.find(key);
    if (it != _cards.end() && it->second) out.push_back(it->second);
  }
  return out;
}

EgaisWriteoffListItem* EgaisWriteoffsList::cardOf(const QString& id) const {
  const auto it = _cards.find(id);
  return it == _cards.end() ? nullptr : it->second.data();
}

void EgaisWriteoffsList::rebuild() {
  std::optional<QString> organizationId;
  if (const auto organization = _model.getSelectedOrganization(true)) organizationId = organization->id;
  const auto terminalToken = _model.getTerminalToken();
  const bool everyAct = terminalToken && !terminalToken->isEmpty();
  std::vector<QString> order;
  std::map<QString, QPointer<EgaisWriteoffListItem>> kept;
  for (std::size_t i = 0; i < _writeoffs.size(); ++i) {
    const egais::EgaisWriteoffPtr& writeoff = _writeoffs[i];
    if (organizationId && !everyAct && writeoff->organizationId != organizationId) continue;
    const QString key = egaisWriteoffKey(*writeoff, i);
    if (kept.count(key)) continue;
    order.push_back(key);
    const auto it = _cards.find(key);
    if (it != _cards.end() && it->second) {
      if (_freshRecords) it->second->setWriteoff(writeoff->makeCopy());
      kept[key] = it->second;
    } else {
      kept[key] = new EgaisWriteoffListItem(_model, writeoff->makeCopy(), _content);
    }
  }
  for (auto& [key, card] : _cards) {
    if (card && !kept.count(key)) {
      card->hide();
      card->deleteLater();
    }
  }
  while (QLayoutItem* item = _rows->takeAt(0)) delete item;
  for (const QString& key : order) {
    _rows->addWidget(kept[key]);
    kept[key]->show();
  }
  _cards = std::move(kept);
  _order = std::move(order);
  _freshRecords = false;
  const bool empty = _order.empty();
  _empty->setText(l10n::l10n(this).terminal07d4efc138());  // "Нет списаний ЕГАИС."
  _empty->setStyleSheet(QStringLiteral("color:%1;").arg(theme::isDarkMode() ? QStringLiteral("white") : QStringLiteral("#202629")));
  _empty->setVisible(empty && !_loading && _loads > 0);
}

}  // namespace zelmora::ui
