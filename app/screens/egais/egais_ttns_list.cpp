#include "screens/egais/egais_ttns_list.h"

#include "screens/egais/egais_ttn_list_item.h"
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

QString egaisCardKey(const egais::EgaisTTN& ttn, std::size_t index) {
  return ttn.id ? *ttn.id : QStringLiteral("#%1").arg(index);
}

}  // namespace

EgaisTTNsList::EgaisTTNsList(AppStateModel& model, QWidget* parent) : Screen(parent), _model(model) {
  setObjectName(QStringLiteral("egaisTtnsList"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _scroll = new QScrollArea(this);
  _scroll->setObjectName(QStringLiteral("egaisTtnsScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  _content = new QWidget;
  _content->setObjectName(QStringLiteral("egaisTtnsContent"));
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(12, topGap, 12, 90);
  column->setSpacing(10);
  _rows = new QVBoxLayout;
  _rows->setSpacing(10);
  column->addLayout(_rows);
  _empty = new QLabel(_content);
  _empty->setObjectName(QStringLiteral("egaisTtnsEmpty"));
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setWordWrap(true);
  _empty->setFont(theme::font(22, QFont::DemiBold));
  _empty->setContentsMargins(28, 80, 28, 0);
  _empty->hide();
  column->addWidget(_empty);
  column->addStretch(1);
  _scroll->setWidget(_content);
  layout->addWidget(_scroll);
  QPointer<EgaisTTNsList> self(this);
  _refresher = new PullToRefresh(_scroll, [self]() -> QCoro::Task<void> {
    const QPointer<EgaisTTNsList> list = self;
    if (!list) co_return;
    QCoro::Task<void> loading = list->_runLoad();
    co_await std::move(loading);
  });
  listenTo(model);
  rebuild();
  // The first load, with the indicator, after the first frame.
  QTimer::singleShot(0, this, [self] {
    if (self) self->loadEgaisTTNs(true);
  });
}

EgaisTTNsList::~EgaisTTNsList() = default;

QCoro::Task<void> EgaisTTNsList::loadEgaisTTNs(bool showReload) {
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

QCoro::Task<void> EgaisTTNsList::_runLoad() {
  QPointer<EgaisTTNsList> alive(this);
  ++_loads;
  std::optional<ListLoad<egais::EgaisTTNList>> answer;
  try {
    QCoro::Task<ListLoad<egais::EgaisTTNList>> loading = _model.loadEgaisTTNs();
    answer = co_await std::move(loading);
  } catch (...) {
    debugLog(u"Could not load the EGAIS waybills: " + errorText(std::current_exception()));
    answer = ListLoad<egais::EgaisTTNList>{{}, false};
  }
  if (!alive || alive->isDisposed()) co_return;
  // A superseded load is no answer: the waybills shown stay.
  if (!answer->cancelled) {
    _ttns = std::move(answer->value);
    _freshRecords = true;
  }
  _loading = false;
  rebuild();
}

std::vector<EgaisTTNListItem*> EgaisTTNsList::cards() const {
  std::vector<EgaisTTNListItem*> out;
  for (const QString& key : _order) {
    const auto it = _cards.find(key);
    if (it != _cards.end() && it->second) out.push_back(it->second);
  }
  return out;
}

EgaisTTNListItem* EgaisTTNsList::cardOf(const QString& id) const {
  const auto it = _cards.find(id);
  return it == _cards.end() ? nullptr : it->second.data();
}

void EgaisTTNsList::rebuild() {
  std::optional<QString> organizationId;
  if (const auto organization = _model.getSelectedOrganization(true)) organizationId = organization->id;
  const auto terminalToken = _model.getTerminalToken();
  const bool everyWaybill = terminalToken && !terminalToken->isEmpty();
  std::vector<QString> order;
  std::map<QString, QPointer<EgaisTTNListItem>> kept;
  QPointer<EgaisTTNsList> self(this);
  for (std::size_t i = 0; i < _ttns.size(); ++i) {
    const egais::EgaisTTNPtr& ttn = _ttns[i];
    if (organizationId && !everyWaybill && ttn->organizationId != organizationId) continue;
    const QString key = egaisCardKey(*ttn, i);
    if (kept.count(key)) continue;
    order.push_back(key);
    const auto it = _cards.find(key);
    if (it != _cards.end() && it->second) {
      // Only a load hands a card a newer record: a repaint would take back the marks it saved since.
      if (_freshRecords) it->second->setTtn(ttn->makeCopy());
      kept[key] = it->second;
    } else {
      kept[key] = new EgaisTTNListItem(_model, ttn->makeCopy(), [self]() -> QCoro::Task<void> {
        const QPointer<EgaisTTNsList> list = self;
        if (!list) co_return;
        QCoro::Task<void> loading = list->loadEgaisTTNs(false);
        co_await std::move(loading);
      }, _content);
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
  _empty->setText(l10n::l10n(this).terminal8572157053());  // "Нет накладных ЕГАИС."
  _empty->setStyleSheet(QStringLiteral("color:%1;").arg(theme::isDarkMode() ? QStringLiteral("white") : QStringLiteral("#202629")));
  _empty->setVisible(empty && !_loading && _loads > 0);
}

}  // namespace zelmora::ui
