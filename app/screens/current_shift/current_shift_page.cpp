/*
 * Keeps the cash shift page in step with the app state, showing either a restricted notice or a
 * column of shift cards beside the transactions list. Changes in the model lead to `rebuild()`,
 * which picks the mode, builds a new frame when the mode differs, and then updates widths, cards
 * and visibility in place. `renderShifts()` matches cards to shifts by key, so a card and its
 * entered state outlive a rebuild. `_refreshClosedShifts()` reports its progress and failure
 * through two flags that `rebuild()` reads. Callbacks and coroutines that may outlast the page
 * hold it through a `QPointer`.
 */
#include "screens/current_shift/current_shift_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/device_mode.h"
#include "components/loading_widget.h"
#include "components/page_screen.h"
#include "components/theme.h"
#include "components/pull_to_refresh.h"
#include "components/transactions_list/transactions_list_with_refresher.h"
#include "keyboard/keyboard_geometry.h"
#include "l10n/localization.h"
#include "records/business_unit.h"
#include "records/shift.h"
#include "screens/common/restricted_page.h"
#include "screens/current_shift/current_shift_item.h"
#include "screens/current_shift/current_shift_rules.h"
#include "screens/current_shift/current_shift_style.h"
#include "state/app_state_areas.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace shift_rules = current_shift;
namespace shift_style = current_shift_style;

namespace {

// Takes the model instead of the page, so it can go on after the page is gone. Nobody awaits this
// task, so an exception is caught and logged here; it would have no caller to reach.
QCoro::Task<void> refreshShiftNumbersOfShiftPage(AppStateModel& model) {
  try {
    QCoro::Task<void> refreshing = model.refreshShiftNumbers();
    co_await std::move(refreshing);
  } catch (...) {
    debugLog(u"Could not refresh the shift numbers: " + errorText(std::current_exception()));
  }
}

}  // namespace

// One static object shared by all instances of the page. Whoever plugs in `shiftOpeningBlock` can
// do so at any time: `rebuild()` looks at it again as long as no block exists.
CurrentShiftPage::Parts& CurrentShiftPage::parts() {
  static Parts p;
  return p;
}

CurrentShiftPage::CurrentShiftPage(AppStateModel& model, QWidget* parent) : Screen(parent), _model(model) {
  setObjectName(QStringLiteral("currentShiftPage"));
  _outer = new QVBoxLayout(this);
  _outer->setContentsMargins(0, 0, 0, 0);
  // One unit without a shift is chosen for the opening block at once; the page's own setting tells nobody.
  const auto without = model.getBusinessUnitsWithoutOpenedShift();
  // With exactly one unit its id is chosen; with none, several or a null entry the choice is
  // cleared. Two units without a shift, for example, give `nullopt`, even if one of them was
  // chosen before.
  const std::optional<QString> preselected =
      without.size() == 1 && without.front() ? std::optional<QString>(without.front()->id) : std::nullopt;
  if (model.selectedBusinessUnitId() != preselected) model.setSelectedBusinessUnitId(preselected);
  // The cards and panels repaint themselves when they change.
  setRepaintsOnRebuild(false);
  // Rights and tokens, the current and closed shifts, the units and the one chosen.
  listenTo(model, area::session | area::shifts | area::references);
  // Run directly, so the frame and its panels exist before the deferred refresh below, whose own
  // `rebuild()` works on them.
  rebuild();
  QPointer<CurrentShiftPage> alive(this);
  // Waits for the next turn of the event loop, so the refresh starts after the constructor has
  // finished. By then the page may be disposed of or in a restricted mode, hence the checks.
  QTimer::singleShot(0, this, [alive] {
    if (alive && !alive->isDisposed() && alive->_mode == Mode::shifts) alive->_refreshClosedShifts();
  });
}

CurrentShiftPage::~CurrentShiftPage() = default;

// The device mode and the wide layout are judged by the whole window, but the width to divide is
// the page's own. The window's width stands in while the page's is 0.
double CurrentShiftPage::leftPanelWidth() const {
  const QWidget* top = window();
  const double w = top->width();
  const double h = top->height();
  return shift_rules::leftPanelWidth(AppStateModel::getDeviceMode(w, h), shift_rules::isWideLayout(w, h), width() > 0 ? width() : w);
}

// `_cards` is sorted by key, so the order on screen has to come from `_order`. Entries whose
// widget is already gone are skipped.
std::vector<std::pair<QString, CurrentShiftItem*>> CurrentShiftPage::cards() const {
  std::vector<std::pair<QString, CurrentShiftItem*>> out;
  for (const QString& key : _order) {
    const auto it = _cards.find(key);
    if (it != _cards.end() && it->second) out.emplace_back(key, it->second.data());
  }
  return out;
}

// Builds the widgets for the shifts mode and leaves the frame in `_page` without a parent;
// `rebuild()` puts it into the outer layout. It runs when that mode is entered, so texts and
// colours are read at that moment.
void CurrentShiftPage::_buildShiftsFrame() {
  const auto& t = l10n::l10n(this);
  auto* frame = new PageScreen;
  frame->setObjectName(QStringLiteral("currentShiftFrame"));
  frame->appBar()->setLeading(appBarBackButton(frame));
  frame->appBar()->setTitle(t.terminal39115a991e());  // "Кассовая смена"
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  _left = new QWidget(body);
  _left->setObjectName(QStringLiteral("shiftLeftPanel"));
  auto* leftColumn = new QVBoxLayout(_left);
  leftColumn->setContentsMargins(0, 0, 0, 0);
  _leftScroll = new QScrollArea(_left);
  _leftScroll->setObjectName(QStringLiteral("shiftCardsScroll"));
  _leftScroll->setWidgetResizable(true);
  _leftScroll->setFrameShape(QFrame::NoFrame);
  _leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("shiftCardsContent"));
  _cardsColumn = new QVBoxLayout(content);
  _cardsColumn->setContentsMargins(14, 14, 14, shift_style::listTailSpace);
  _cardsColumn->setSpacing(14);
  // The cards have a holder of their own because `renderShifts()` empties its layout completely.
  // The progress, failure and opening widgets below must not be in it.
  _cardsHolder = new QWidget(content);
  auto* cardsLayout = new QVBoxLayout(_cardsHolder);
  cardsLayout->setContentsMargins(0, 0, 0, 0);
  cardsLayout->setSpacing(14);
  _cardsColumn->addWidget(_cardsHolder);
  _progress = new LoadingWidget(28, 8, theme::green, content);
  _progress->setObjectName(QStringLiteral("closedShiftsProgress"));
  _cardsColumn->addWidget(_progress, 0, Qt::AlignHCenter);
  _failure = new QWidget(content);
  _failure->setObjectName(QStringLiteral("closedShiftsFailure"));
  auto* failure = new QVBoxLayout(_failure);
  auto* failureText = new QLabel(t.terminalb55c9fc767(), _failure);  // "Не удалось обновить закрытые смены."
  failureText->setObjectName(QStringLiteral("closedShiftsFailureText"));
  failureText->setAlignment(Qt::AlignCenter);
  failureText->setWordWrap(true);
  failureText->setFont(theme::font(shift_style::textSize));
  failureText->setStyleSheet(QStringLiteral("color:%1;").arg(theme::red.name()));
  auto* retry = new QPushButton(t.terminal9e506acb19(), _failure);  // "Повторить"
  retry->setObjectName(QStringLiteral("retryClosedShifts"));
  retry->setMinimumHeight(44);
  retry->setCursor(Qt::PointingHandCursor);
  retry->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;"
                                      "padding:0 24px;font-weight:bold;font-size:15px;}")
                           .arg(theme::green.name(), theme::white.name()));
  // The returned task is dropped. A click during a running refresh does nothing, since the
  // coroutine returns at its first check.
  connect(retry, &QPushButton::clicked, this, [this] { _refreshClosedShifts(); });
  failure->addWidget(failureText);
  failure->addWidget(retry, 0, Qt::AlignHCenter);
  _cardsColumn->addWidget(_failure);
  _openingHolder = new QWidget(content);
  _openingHolder->setObjectName(QStringLiteral("shiftOpeningHolder"));
  auto* opening = new QVBoxLayout(_openingHolder);
  opening->setContentsMargins(0, 0, 0, 0);
  _cardsColumn->addWidget(_openingHolder);
  _cardsColumn->addStretch(1);
  _leftScroll->setWidget(content);
  leftColumn->addWidget(_leftScroll);
  QPointer<CurrentShiftPage> self(this);
  // The refresher waits for the whole refresh to end. If one is already running, the awaited call
  // returns at once.
  _refresher = new PullToRefresh(_leftScroll, [self]() -> QCoro::Task<void> {
    const QPointer<CurrentShiftPage> page = self;  // the frame's own copy: the lambda may go first
    if (!page) co_return;
    QCoro::Task<void> refreshing = page->_refreshClosedShifts();
    co_await std::move(refreshing);
  });
  row->addWidget(_left, 0, Qt::AlignLeft);

  _right = new QWidget(body);
  _right->setObjectName(QStringLiteral("shiftTransactionsPanel"));
  auto* rightColumn = new QVBoxLayout(_right);
  rightColumn->setContentsMargins(8, 14, 14, 0);
  auto* heading = new QLabel(t.terminalc1575582c1(), _right);  // "Транзакции смены"
  heading->setObjectName(QStringLiteral("shiftTransactionsHeading"));
  heading->setFont(theme::font(shift_style::panelHeadingSize, QFont::Bold));
  rightColumn->addWidget(heading);
  TransactionsListWithRefresher::Options options;
  options.organizationId = _model.getTerminalOrganization();
  options.onlyOpenShifts = true;
  _transactions = new TransactionsListWithRefresher(_model, options, _right);
  rightColumn->addWidget(_transactions, 1);
  row->addWidget(_right, 1);

  // One page colour behind both panels and their scrolled contents.
  const QColor background = theme::isDarkMode() ? shift_style::pageBackgroundDark : shift_style::pageBackground;
  body->setObjectName(QStringLiteral("currentShiftBody"));
  body->setStyleSheet(QStringLiteral("#currentShiftBody,#shiftCardsContent,#transactionsContent{background:%1;}"
                                     "QScrollArea{background:%1;border:none;}")
                          .arg(background.name()));
  // Has to come after both panels are filled: `findChildren` sees only the scroll areas that exist
  // by now, including any inside the transactions list.
  for (QScrollArea* area : body->findChildren<QScrollArea*>()) {
    QPalette palette = area->viewport()->palette();
    palette.setColor(QPalette::Window, background);
    area->viewport()->setPalette(palette);
    area->viewport()->setAutoFillBackground(true);
  }
  heading->setStyleSheet(QStringLiteral("color:%1;").arg(theme::isDarkMode() ? theme::white.name()
                                                                             : theme::black.name()));
  frame->setBody(body);
  _page = frame;
}

// May be called at any time and as often as needed. Missing access is tested before the missing
// token, so with both absent the page shows the no-access message.
void CurrentShiftPage::rebuild() {
  const Mode mode = !_model.staffHasAccessToKassa()    ? Mode::noAccess
                    : !_model.getTerminalToken()       ? Mode::terminalOnly
                                                       : Mode::shifts;
  if (mode != _mode) {
    // The old frame lives on until control returns to the event loop, as this call may come from
    // one of its own widgets. Its cards would therefore still look alive through their
    // `QPointer`s; clearing the maps and pointers here keeps them from being reused in the new
    // frame.
    if (_page) _page->deleteLater();
    _cards.clear();
    _order.clear();
    _openingBlock = nullptr;
    _transactions = nullptr;
    _refresher = nullptr;
    _mode = mode;
    if (mode == Mode::shifts) {
      _buildShiftsFrame();
    } else {
      auto* restricted = new RestrictedPage(true, mode == Mode::noAccess ? RestrictedPage::noAccessMessage()
                                                                         : RestrictedPage::terminalOnlyMessage());
      restricted->appBar()->setLeading(appBarBackButton(restricted));
      _page = restricted;
    }
    _outer->addWidget(_page);
  }
  // A restricted page has no panels, so nothing below may run for it.
  if (_mode != Mode::shifts) return;

  const QWidget* top = window();
  const QString deviceMode = AppStateModel::getDeviceMode(top->width(), top->height());
  // The width is cut to a whole number and kept at 1 or more: 0.6 would become 0 and is raised to
  // 1.
  _left->setFixedWidth(std::max(1, int(leftPanelWidth())));
  renderShifts();
  _progress->setVisible(_isRefreshingClosedShifts);
  _failure->setVisible(_closedShiftsRefreshFailed);

  const bool unitsWithout = !_model.getBusinessUnitsWithoutOpenedShift().empty();
  // The block is made once and then kept over later rebuilds. Without a plugged-in factory, or
  // when it returns null, the holder stays hidden and the next rebuild tries again.
  if (unitsWithout && !_openingBlock && parts().shiftOpeningBlock) {
    _openingBlock = parts().shiftOpeningBlock(*this);
    if (_openingBlock) _openingHolder->layout()->addWidget(_openingBlock);
  }
  if (!unitsWithout && _openingBlock) {
    // Deleted later because the rebuild may have been set off from inside the block. The pointer
    // is cleared now, so a unit that loses its shift afterwards gets a new block.
    _openingBlock->deleteLater();
    _openingBlock = nullptr;
  }
  _openingHolder->setVisible(unitsWithout && _openingBlock);

  const bool rightShown = !_model.getCurrentShifts().empty() && !keyboard::isPhoneMode(deviceMode);
  _right->setVisible(rightShown);
}

// Shows open shifts first, then the closed ones. The prefix is part of a card's identity: when
// shift A1 closes, its key goes from "open:A1" to "closed:A1", so the open card is dropped and a
// new one is made.
void CurrentShiftPage::renderShifts() {
  std::vector<std::tuple<QString, std::shared_ptr<sales::Shift>, bool>> wanted;
  for (const auto& shift : _model.getCurrentShifts())
    if (shift) wanted.emplace_back(u"open:" + shift->shiftTechnicalName, shift, true);
  for (const auto& shift : _model.getLatestClosedShifts())
    if (shift) wanted.emplace_back(u"closed:" + shift->shiftTechnicalName, shift, false);

  // The same cards in the same order: each takes its shift, none leaves its place.
  bool same = wanted.size() == _order.size();
  // The key, its position and a living widget must all match. One shift added, removed or moved
  // sends the whole list down the slower path below.
  for (std::size_t i = 0; same && i < wanted.size(); ++i) {
    const auto it = _cards.find(std::get<0>(wanted[i]));
    same = std::get<0>(wanted[i]) == _order[i] && it != _cards.end() && it->second;
  }
  if (same) {
    for (auto& [key, shift, open] : wanted) _cards.at(key)->setShift(shift);
    return;
  }
  // Emptying the layout deletes its items, not the cards. Those remain children of the holder and
  // are added again in the new order.
  auto* layout = static_cast<QVBoxLayout*>(_cardsHolder->layout());
  while (QLayoutItem* item = layout->takeAt(0)) delete item;
  std::map<QString, QPointer<CurrentShiftItem>> kept;
  _order.clear();
  for (auto& [key, shift, open] : wanted) {
    // Of several shifts with the same key the first one gets the card.
    if (kept.count(key)) continue;
    QPointer<CurrentShiftItem> card;
    if (const auto it = _cards.find(key); it != _cards.end() && it->second) {
      card = it->second;
      card->setShift(shift);
      // Taken out of the old map, so that what remains there after the loop is exactly the cards
      // no longer wanted.
      _cards.erase(it);
    } else {
      QPointer<CurrentShiftPage> self(this);
      CurrentShiftItem::OnShiftClosed closed;
      // Cards of closed shifts get an empty callback. The key prefix guarantees that a card made
      // for an open shift is not reused for a closed one.
      if (open)
        closed = [self](const Json&) {
          if (self) self->onShiftClosed();
        };
      card = new CurrentShiftItem(_model, shift, std::move(closed), _cardsHolder);
    }
    card->setProperty("shiftCardKey", key);
    layout->addWidget(card);
    card->show();
    kept[key] = card;
    _order.push_back(key);
  }
  // A card can be the very one whose close callback led here through `onShiftClosed()`, so it must
  // not be destroyed until that call has returned.
  for (auto& [key, gone] : _cards)
    if (gone) gone->deleteLater();
  _cards = std::move(kept);
}

void CurrentShiftPage::onShiftClosed() {
  if (isDisposed()) return;
  const auto without = _model.getBusinessUnitsWithoutOpenedShift();
  // Set before `rebuild()`, so an opening block created there already finds the unit chosen.
  // Closing the only open shift of a single unit, for example, selects that unit for the next
  // opening.
  _model.setSelectedBusinessUnitId(without.size() == 1 && without.front() ? std::optional<QString>(without.front()->id)
                                                                          : std::nullopt);
  // `_transactions` is tested first because `rebuild()` resets it on a change of mode, while
  // `_right` is left as it was.
  if (_transactions && _right && _right->isVisible()) _transactions->loadTransactions(true);
  rebuild();
  _refreshClosedShifts();
}

// Lets one refresh run at a time: the flag is set before the first suspension, and a second caller
// returns at once without waiting for the first.
QCoro::Task<void> CurrentShiftPage::_refreshClosedShifts() {
  if (_isRefreshingClosedShifts || _mode != Mode::shifts) co_return;
  _isRefreshingClosedShifts = true;
  // Shows the progress before the wait. A failure notice from the previous attempt stays visible
  // until this one has its result.
  rebuild();
  QPointer<CurrentShiftPage> alive(this);
  AppStateModel& model = _model;
  // Runs beside the closed-shift refresh; nobody waits for it.
  QCoro::Task<void> numbering = refreshShiftNumbersOfShiftPage(model);
  (void)numbering;
  QCoro::Task<bool> refreshing = model.refreshLatestClosedShifts();
  const bool refreshed = co_await std::move(refreshing);
  // The page may have been destroyed during the wait, so from here on members are reached through
  // `alive` and not through `this`.
  if (!alive || alive->isDisposed()) co_return;
  alive->_isRefreshingClosedShifts = false;
  alive->_closedShiftsRefreshFailed = !refreshed;
  // Also right if the mode changed meanwhile, as `rebuild()` stops before the panels on a
  // restricted page.
  alive->rebuild();
}

// The left panel's width and the phone check that hides the transactions both depend on the size,
// and `rebuild()` is where they are worked out.
void CurrentShiftPage::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  markNeedsRebuild();
}

}  // namespace zelmora::ui
