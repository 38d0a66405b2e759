#include "screens/checklists/checklists_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/theme.h"
#include "components/pull_to_refresh.h"
#include "l10n/localization.h"
#include "screens/checklists/checklist_list_item.h"
#include "services/checklists/checklists_repository.h"
#include "state/app_state_areas.h"
#include "state/app_state_model.h"
#include "state/list_load_slot.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmora::ui {

ChecklistsList::ChecklistsList(AppStateModel& model, QWidget* parent) : Screen(parent), _model(model) {
  setObjectName(QStringLiteral("checklistsList"));
  _scroll = new QScrollArea(this);
  _scroll->setObjectName(QStringLiteral("checklistsScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  _content = new QWidget;
  _content->setObjectName(QStringLiteral("checklistsContent"));
  _column = new QVBoxLayout(_content);
  _column->setContentsMargins(12, 12, 12, 24);
  _column->setSpacing(10);
  _scroll->setWidget(_content);
  _empty = new QLabel(this);
  _empty->setObjectName(QStringLiteral("checklistsEmpty"));
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setWordWrap(true);
  _empty->setFont(theme::font(18, QFont::DemiBold));
  _empty->setContentsMargins(40, 0, 40, 0);
  _empty->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPointer<ChecklistsList> self(this);
  _refresher = new PullToRefresh(_scroll, [self]() -> QCoro::Task<void> {
    const QPointer<ChecklistsList> list = self;  // the frame's own copy: the lambda may go first
    if (!list) co_return;
    if (list->_loading) {
      // The load that set the flag runs: the indicator stays until it ends.
      co_await qCoro(list.data(), &ChecklistsList::loadEnded);
      co_return;
    }
    QCoro::Task<void> loading = list->loadChecklists();
    co_await std::move(loading);
  });
  // Its widgets repaint themselves when set to something new.
  setRepaintsOnRebuild(false);
  // The language only: the checklists come with a load.
  listenTo(model, area::session);
  rebuild();
}

ChecklistsList::~ChecklistsList() = default;

std::vector<ChecklistListItem*> ChecklistsList::cards() const {
  std::vector<ChecklistListItem*> out;
  for (const auto& checklist : _checklists) {
    const auto it = _cards.find(checklist.get());
    if (it != _cards.end()) out.push_back(it->second);
  }
  return out;
}

QCoro::Task<void> ChecklistsList::loadChecklists(bool showReload) {
  if (_loading) co_return;
  if (showReload) {
    _loading = true;
    _refresher->show();
  }
  ++_loads;
  QPointer<ChecklistsList> alive(this);
  QCoro::Task<ListLoad<checklists::ChecklistList>> loading = _model.loadChecklists();
  ListLoad<checklists::ChecklistList> answer = co_await std::move(loading);
  if (!alive || alive->isDisposed()) co_return;
  // A load the shared slot cancelled (another list's load started) keeps
  // the shown checklists, and still ends the loading state: left set, it
  // would skip every later load of this page.
  if (!answer.cancelled) {
    _checklists = std::move(answer.value);
    layoutCards();
  }
  _loading = false;
  rebuild();
  Q_EMIT loadEnded();
}

void ChecklistsList::rebuild() {
  // The cards follow their own notices; the empty text is set again only when it changes.
  const auto& t = l10n::l10n(this);
  _empty->setText(t.terminal8d090412a8());  // "На сегодня нет чек-листов."
  const QString style =
      QStringLiteral("color:%1;").arg(theme::isDarkMode() ? theme::white.name() : theme::ink.name());
  if (_empty->styleSheet() != style) _empty->setStyleSheet(style);
  _empty->setVisible(_checklists.empty());
}

void ChecklistsList::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  _scroll->setGeometry(rect());
  _empty->setGeometry(rect());
}

void ChecklistsList::layoutCards() {
  for (auto& [key, card] : _cards) {
    card->hide();
    card->deleteLater();
  }
  _cards.clear();
  while (QLayoutItem* item = _column->takeAt(0)) delete item;
  QPointer<ChecklistsList> self(this);
  for (const auto& checklist : _checklists) {
    auto* card = new ChecklistListItem(_model, checklist, [self] {
      if (self) self->loadChecklists();
    }, _content);
    _cards[checklist.get()] = card;
    _column->addWidget(card);
  }
  _column->addStretch(1);
}

ChecklistsPage::ChecklistsPage(AppStateModel& model, QWidget* parent) : PageScreen(parent) {
  setObjectName(QStringLiteral("ChecklistsPage"));
  appBar()->setLeading(appBarBackButton(this));
  _list = new ChecklistsList(model);
  setBody(_list);
  // Its widgets repaint themselves when set to something new.
  setRepaintsOnRebuild(false);
  listenTo(model, area::session);  // the title's language
  rebuild();
  markNeedsRebuild();  // once shown in its window, in its language
  // The first load after the first frame, under the indicator.
  QPointer<ChecklistsList> list(_list);
  QTimer::singleShot(0, this, [list] {
    if (list) list->loadChecklists(true);
  });
}

ChecklistsPage::~ChecklistsPage() = default;

void ChecklistsPage::rebuild() {
  const auto& t = l10n::l10n(this);
  appBar()->setTitle(t.terminalf98591ce57());  // "Чек-листы"
}

}  // namespace zelmora::ui
