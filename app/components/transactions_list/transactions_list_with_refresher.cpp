/*
 * Shows the model's transactions as cards, filtered by the options and made in batches as the user
 * scrolls. A model change or new options lead to rebuild(), which filters the rows and keeps each
 * card whose snapshot is unchanged. Scrolling near the end leads to _addCards(), which extends the
 * same list. Loading passes through the pull-to-refresh helper, whose action awaits the model and
 * then rebuilds. _shown, _cards, _order and _made describe the current list together, so a change
 * to one has to keep the others in step.
 */
#include "components/transactions_list/transactions_list_with_refresher.h"

#include "components/account_currency.h"
#include "components/device_mode.h"
#include "components/elided_label.h"
#include "components/theme.h"
#include "components/pull_to_refresh.h"
#include "l10n/default_names.h"
#include "l10n/localization.h"
#include "records/business_unit.h"
#include "records/shift.h"
#include "records/transaction.h"
#include "state/app_state_areas.h"
#include "state/app_state_model.h"
#include "utils/date_time.h"
#include "utils/money.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <set>

namespace zelmora::ui {

namespace {

const QColor transactionInColour = theme::green;
const QColor transactionOutColour = theme::red;
const QColor transactionGrey = theme::systemGrey;
const QColor transactionGreyDark = theme::systemGreyDark;
const QColor transactionCardDark = theme::nearBlack;

// An arrow in a circle: down for a deposit, up for a withdrawal, on a small rounded square.
class TransactionTypeIcon final : public QWidget {
 public:
  TransactionTypeIcon(bool income, QColor colour, QWidget* parent) : QWidget(parent), _income(income), _colour(colour) {
    setFixedSize(36, 36);
    setObjectName(QStringLiteral("transactionTypeIcon"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor back = _colour;
    // About 14 % opaque, so the square is a pale tint of the colour used for the arrow.
    back.setAlpha(36);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(rect(), 8, 8);
    p.setPen(QPen(_colour, 2));
    p.setBrush(Qt::NoBrush);
    const QRectF circle(8, 8, 20, 20);
    p.drawEllipse(circle);
    const QPointF c = circle.center();
    // Mirrors the arrow about the circle's centre at (18, 18). Since y grows downwards, a deposit
    // has its tip at y = 23 and a withdrawal at y = 13.
    const double dir = _income ? 1 : -1;
    p.drawLine(QPointF(c.x(), c.y() - 5 * dir), QPointF(c.x(), c.y() + 5 * dir));
    p.drawLine(QPointF(c.x() - 4, c.y() + 1 * dir), QPointF(c.x(), c.y() + 5 * dir));
    p.drawLine(QPointF(c.x() + 4, c.y() + 1 * dir), QPointF(c.x(), c.y() + 5 * dir));
  }

 private:
  bool _income;
  QColor _colour;
};

}  // namespace

// ---- TransactionListItem ---------------------------------------------------------

QString TransactionListItem::amountText(double amount, bool income, const QString& currencySymbol) {
  // Cards show whole units only, and 0 when the rounding yields no value. The minus comes from the
  // direction, not from the amount: 150 as a withdrawal reads "-150" before the symbol.
  const qint64 whole = money::roundHalfAwayFromZero(amount).value_or(0);
  return (income ? QString() : QStringLiteral("-")) + QString::number(whole) + u' ' + currencySymbol;
}

// Any type other than exactly "in" is treated as a withdrawal, which decides the label, the
// colour, the arrow and the minus together.
bool TransactionListItem::_isIncome() const { return _transaction->type == u"in"; }

QString TransactionListItem::_transactionTypeLabel() const {
  const auto& t = l10n::l10n(this);
  return _isIncome() ? t.terminalb398cdb60d()   // "Внесение"
                     : t.terminalae52936de8();  // "Изъятие"
}

QColor TransactionListItem::_transactionTypeColor() const {
  return _isIncome() ? transactionInColour : transactionOutColour;
}

// Takes a snapshot of what a card's look depends on, which rebuild() compares to decide whether
// the card can stay. A new value that the constructor reads from the model or the theme has to be
// added here too, or a kept card would go on showing the old one.
TransactionListItem::Shown TransactionListItem::shownOf(const AppStateModel& model, const sales::Transaction& transaction,
                                                       const QWidget& context) {
  Shown s;
  // The whole record goes in, so a change to any serialised field replaces the card, even a field
  // that is not displayed.
  s.transaction = transaction.toJson();
  s.currencySymbol = accountCurrencySymbol(model);
  if (transaction.organizationId) s.organization = model.getOrganizationNameById(*transaction.organizationId);
  if (transaction.businessUnitId)
    if (const auto unit = model.getBusinessUnitById(*transaction.businessUnitId)) s.businessUnit = unit->name;
  s.category = model.getTransactionCategoryNameById(transaction.transactionCategoryId);
  s.dark = theme::isDarkMode();
  s.upright = windowDeviceMode(context) == u"phonePortrait";
  // Only the address is stored, so this notices a switch to another texts object but not a change
  // inside the same one.
  s.texts = &l10n::l10n(&context);
  return s;
}

TransactionListItem::TransactionListItem(AppStateModel& model, std::shared_ptr<sales::Transaction> transaction,
                                         Shown shown, QWidget* parent)
    : QWidget(parent), _transaction(std::move(transaction)), _shown(std::move(shown)) {
  setObjectName(QStringLiteral("transactionListItem"));
  const bool dark = _shown.dark;
  const bool upright = _shown.upright;
  const auto& t = l10n::l10n(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  auto* card = new QFrame(this);
  card->setObjectName(QStringLiteral("transactionCard"));
  // The id selector limits the rule to the frame; a bare rule would also give the labels inside it
  // the background and the rounded corners.
  card->setStyleSheet(QStringLiteral("#transactionCard{background:%1;border-radius:12px;}")
                          .arg(dark ? transactionCardDark.name() : theme::white.name()));
  auto* shadow = new QGraphicsDropShadowEffect(card);
  shadow->setBlurRadius(10);
  shadow->setOffset(0, 1);
  shadow->setColor(theme::shade(30));
  card->setGraphicsEffect(shadow);
  outer->addWidget(card);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(6);

  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  header->addWidget(new TransactionTypeIcon(_isIncome(), _transactionTypeColor(), card), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* amount = new QLabel(amountText(_transaction->amount.toDouble(), _isIncome(), accountCurrencySymbol(model)),
                            card);
  amount->setObjectName(QStringLiteral("transactionAmount"));
  amount->setFont(theme::font(upright ? 16 : 18, QFont::Bold));
  amount->setStyleSheet(QStringLiteral("color:%1;").arg(dark ? theme::white.name() : theme::black.name()));
  auto* type = new QLabel(_transactionTypeLabel(), card);
  type->setObjectName(QStringLiteral("transactionType"));
  type->setFont(theme::font(12));
  type->setStyleSheet(QStringLiteral("color:%1;").arg(_transactionTypeColor().name()));
  texts->addWidget(amount);
  texts->addWidget(type);
  header->addLayout(texts);
  header->addStretch(1);
  // Trimmed first, so a category without a name or with only spaces gets no chip instead of an
  // empty box.
  const QString category = model.getTransactionCategoryNameById(_transaction->transactionCategoryId).trimmed();
  if (!category.isEmpty()) {
    auto* chip = new QLabel(card);
    chip->setObjectName(QStringLiteral("transactionCategoryChip"));
    chip->setFont(theme::font(13));
    const QString name = l10n::localizeDefaultName(t, category, u"transactionCategory");
    // One line, cut with an ellipsis at the chip's widest.
    chip->setText(chip->fontMetrics().elidedText(name, Qt::ElideRight, 200));
    // Holds the full name, which the chip itself may have cut at 200 pixels.
    chip->setToolTip(name);
    chip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    chip->setStyleSheet(QStringLiteral("border:1px solid %1;border-radius:8px;padding:3px 8px;color:%2;")
                            .arg((dark ? transactionGreyDark : transactionGrey).name(),
                                 dark ? theme::white.name() : theme::black.name()));
    header->addWidget(chip, 0, Qt::AlignVCenter);
  }
  column->addLayout(header);

  // Collects only the parts that have text. A blank name or a unit the model does not find is left
  // out, so the joined line never has a bullet with nothing beside it.
  QStringList details;
  if (_transaction->organizationId) {
    const QString name = model.getOrganizationNameById(*_transaction->organizationId).trimmed();
    if (!name.isEmpty()) details << name;
  }
  if (_transaction->businessUnitId) {
    if (const auto unit = model.getBusinessUnitById(*_transaction->businessUnitId)) {
      const QString name = unit->name.trimmed();
      if (!name.isEmpty()) details << name;
    }
  }
  if (_transaction->createdDateTime) {
    // Day, month, hour and minute are padded to two digits and the year is left out: 5 March, 9:07
    // local time reads "05.03, 09:07".
    const DateTime local = _transaction->createdDateTime->toLocal();
    details << QStringLiteral("%1.%2, %3:%4")
                   .arg(local.day(), 2, 10, QLatin1Char('0'))
                   .arg(local.month(), 2, 10, QLatin1Char('0'))
                   .arg(local.hour(), 2, 10, QLatin1Char('0'))
                   .arg(local.minute(), 2, 10, QLatin1Char('0'));
  }
  if (!details.isEmpty()) {
    auto* line = new ElidedLabel(QString(), card);
    line->setObjectName(QStringLiteral("transactionDetails"));
    line->setText(details.join(QStringLiteral("  \u2022  ")));
    line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->setFont(theme::font(12));
    line->setStyleSheet(QStringLiteral("color:%1;").arg((dark ? transactionGreyDark : transactionGrey).name()));
    column->addWidget(line);
  }
  if (_transaction->comments && !_transaction->comments->isEmpty()) {
    auto* comment = new QLabel(*_transaction->comments, card);
    comment->setObjectName(QStringLiteral("transactionComment"));
    comment->setWordWrap(true);
    comment->setFont(theme::font(upright ? 13 : 14, QFont::Bold));
    comment->setStyleSheet(QStringLiteral("color:%1;").arg(dark ? theme::white.name() : theme::black.name()));
    column->addWidget(comment);
  }
}

// ---- TransactionsListWithRefresher ---------------------------------------------------

TransactionsListWithRefresher::TransactionsListWithRefresher(AppStateModel& model, Options options, QWidget* parent)
    : Screen(parent), _model(model), _options(std::move(options)) {
  setObjectName(QStringLiteral("transactionsListWithRefresher"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _scroll = new QScrollArea(this);
  _scroll->setObjectName(QStringLiteral("transactionsScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _content = new QWidget;
  _content->setObjectName(QStringLiteral("transactionsContent"));
  _rows = new QVBoxLayout(_content);
  _scroll->setWidget(_content);
  layout->addWidget(_scroll);
  connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _onScrolled(); });
  // Needed besides valueChanged: when the cards do not fill the viewport the value cannot move,
  // but each batch that alters the range leads back to _onScrolled(), which asks for more while
  // too little lies below.
  connect(_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _onScrolled(); });
  QPointer<TransactionsListWithRefresher> self(this);
  _refresher = new PullToRefresh(_scroll, [self]() -> QCoro::Task<void> {
    const QPointer<TransactionsListWithRefresher> list = self;  // the frame's own copy: the lambda may go first
    if (!list) co_return;
    QCoro::Task<void> refreshing = list->_refreshAction();
    co_await std::move(refreshing);
  });
  // Its widgets repaint themselves when set to something new.
  setRepaintsOnRebuild(false);
  // The transactions and the open shifts, the names of organizations, units and
  // categories, the session's currency, token and language.
  listenTo(model, area::shifts | area::references | area::session);
  // Fills the list at once from what the model already holds; the constructor itself starts no
  // load of transactions.
  rebuild();
}

TransactionsListWithRefresher::~TransactionsListWithRefresher() = default;

void TransactionsListWithRefresher::setOptions(Options options) {
  // Equal options leave the list alone. Different ones need no load, because the filters work on
  // transactions already in the model.
  if (options == _options) return;
  _options = std::move(options);
  markNeedsRebuild();
}

// The work behind the spinner: loads at least once and again for as long as a new range was asked
// for in the meantime. With only open shifts shown it ends at once and loads nothing.
QCoro::Task<void> TransactionsListWithRefresher::_refreshAction() {
  if (_options.onlyOpenShifts) co_return;
  QPointer<TransactionsListWithRefresher> alive(this);
  do {
    // Cleared before the load, so a request that arrives while it runs sets the flag again and
    // earns another pass. Clearing it afterwards would lose that request.
    _reloadPending = false;
    QCoro::Task<void> loading = loadTransactions(false);
    co_await std::move(loading);
  } while (alive && alive->_reloadPending);
}

// PullToRefresh::show() ignores calls during a run, so a range changed in that time is noted in
// _reloadPending and picked up by the loop in _refreshAction().
void TransactionsListWithRefresher::reloadForNewRange() {
  if (_refresher->isRefreshing()) {
    _reloadPending = true;
    return;
  }
  loadTransactions(true);
}

// Works in two modes. With true it redraws and starts the spinner, whose action calls back here
// with false; with false it awaits the model and rebuilds. The spinner's path has to pass false,
// since true would only reach show() again, which is ignored during a run.
QCoro::Task<void> TransactionsListWithRefresher::loadTransactions(bool showReload) {
  if (showReload) {
    rebuild();
    // With the scroll area hidden no refresh starts, so this call then only redraws what the model
    // has.
    if (_scroll->isVisible()) _refresher->show();
    co_return;
  }
  ++_loads;
  QPointer<TransactionsListWithRefresher> alive(this);
  QCoro::Task<void> loading = _model.loadTransactions();
  co_await std::move(loading);
  // The widget may have been deleted or disposed of during the wait, and the rebuild would then
  // touch dead members.
  if (alive && !alive->isDisposed()) alive->rebuild();
}

// Goes in three steps: filter the model's rows into _shown, match them against the existing cards
// by key and snapshot, and lay the column out again only if the sequence of cards differs. An
// unchanged list thus keeps its widgets and its layout.
void TransactionsListWithRefresher::rebuild() {
  std::vector<std::shared_ptr<sales::Transaction>> rows = _model.searchTransactions(_options.searchText.value_or(QString()));
  std::vector<std::shared_ptr<sales::Transaction>> kept;
  std::set<QString> openShifts;
  if (_options.onlyOpenShifts)
    for (const auto& shift : _model.getCurrentShifts())
      if (shift) openShifts.insert(shift->shiftTechnicalName);
  for (const auto& row : rows) {
    if (!row) continue;
    // Compares two optionals, so with an organization chosen a row that has none is dropped as
    // well.
    if (_options.organizationId && row->organizationId != _options.organizationId) continue;
    // A row without a shift name cannot belong to an open shift and is dropped; with no open shift
    // at all the list becomes empty.
    if (_options.onlyOpenShifts && (!row->shiftTechnicalName || !openShifts.count(*row->shiftTechnicalName))) continue;
    kept.push_back(row);
  }
  _shown = std::move(kept);

  const bool staffSession = _model.getStaffToken().has_value();
  // Room for the finances page's floating bars in a staff session, a narrow margin otherwise.
  _rows->setContentsMargins(8, staffSession ? 70 : 8, 8, staffSession ? 90 : 8);
  _rows->setSpacing(4);

  // The cards as many as were made (a screenful at least), each kept while it
  // would show the same; the list is laid out again only if they changed.
  const int wanted = std::min<int>(int(_shown.size()), std::max(_made, cardsPerBatch));
  std::map<QString, QPointer<TransactionListItem>> cards;
  std::vector<QPointer<TransactionListItem>> order;
  for (int i = 0; i < wanted; ++i) {
    const auto& row = _shown[size_t(i)];
    const QString key = _cardKey(*row);
    // Rows with the same key share the card of the first one. _made therefore counts rows looked
    // at, which can be more than the cards in order.
    if (cards.count(key)) continue;
    TransactionListItem::Shown shown = TransactionListItem::shownOf(_model, *row, *this);
    QPointer<TransactionListItem> card;
    if (const auto it = _cards.find(key); it != _cards.end() && it->second && it->second->shown() == shown) {
      card = it->second;
      // Taking the reused card out of the old map matters: whatever stays there is deleted below.
      _cards.erase(it);
    } else {
      card = new TransactionListItem(_model, row, std::move(shown), _content);
    }
    cards[key] = card;
    order.push_back(card);
  }
  for (auto& [key, gone] : _cards)
    if (gone) gone->deleteLater();
  _cards = std::move(cards);
  _made = wanted;
  // The same cards in their places, or the empty text again: nothing is laid out anew.
  if (order == _order && (!order.empty() || _empty)) {
    // The text is set again because a change of language also arrives here. A first build without
    // rows does not: both sequences are empty, but no label exists yet, so it goes on to create
    // one.
    if (_empty) _empty->setText(l10n::l10n(this).terminalc2c4d9b3c7());  // "Нет транзакций."
    return;
  }

  while (QLayoutItem* item = _rows->takeAt(0)) delete item;
  if (_empty) {
    // Emptying the layout deletes only its items, not the widgets, so the label has to be deleted
    // by hand; reused cards survive as children of _content and are added again below.
    delete _empty;
    _empty = nullptr;
  }
  _order.clear();
  if (_shown.empty()) {
    auto* empty = new QLabel(l10n::l10n(this).terminalc2c4d9b3c7(), _content);  // "Нет транзакций."
    empty->setObjectName(QStringLiteral("noTransactions"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setFont(theme::font(16));
    empty->setStyleSheet(QStringLiteral("color:%1;").arg(transactionGrey.name()));
    _empty = empty;
    _rows->addSpacing(30);
    _rows->addWidget(empty);
    _rows->addStretch(1);
    return;
  }
  for (const auto& card : order) {
    _rows->addWidget(card);
    card->show();
  }
  _order = std::move(order);
  // The stretch takes up spare height so that a few cards stay at the top; _addCards() expects it
  // as the last item.
  _rows->addStretch(1);
}

// Identifies a card across rebuilds by the id, else by the technical name, else by the record's
// address. The prefixes keep the two fallbacks apart. An address lasts only as long as the record
// object, so such a row gets a new card when the model replaces the object.
QString TransactionsListWithRefresher::_cardKey(const sales::Transaction& row) {
  if (row.id) return *row.id;
  if (row.transactionTechnicalName) return u"name:" + *row.transactionTechnicalName;
  return u"at:" + QString::number(quintptr(&row));
}

// Appends the next rows of _shown without touching the cards already placed, and advances _made
// and _order with them so that the next rebuild() compares against the true state.
void TransactionsListWithRefresher::_addCards(int count) {
  // The closing stretch has to go first, or the new cards would land below it; a fresh one is
  // added at the end.
  if (_rows->count() > 0 && _rows->itemAt(_rows->count() - 1)->spacerItem()) delete _rows->takeAt(_rows->count() - 1);
  // Stops at the last row: with 50 rows, 40 made and a count of 20, end is 50 and ten rows are
  // added.
  const int end = std::min<int>(int(_shown.size()), _made + count);
  for (int i = _made; i < end; ++i) {
    const auto& row = _shown[size_t(i)];
    QPointer<TransactionListItem>& card = _cards[_cardKey(*row)];
    // card is a reference into _cards, so this assignment also stores the new card in the map.
    if (!card) card = new TransactionListItem(_model, row, TransactionListItem::shownOf(_model, *row, *this), _content);
    _rows->addWidget(card);
    card->show();
    _order.push_back(card);
  }
  _made = end;
  _rows->addStretch(1);
}

void TransactionsListWithRefresher::_onScrolled() {
  if (_made >= int(_shown.size())) return;
  QScrollBar* bar = _scroll->verticalScrollBar();
  // Measures the pixels still below the viewport: a maximum of 3000 and a value of 2300 leave 700
  // and ask for a batch, while a value of 2200 leaves 800 and does not.
  if (bar->maximum() - bar->value() < 800) {
    // Put off to the event loop, because adding cards changes the scroll range whose signal may be
    // running right now. With this as context the call is dropped if the list is destroyed first.
    QTimer::singleShot(0, this, [this] {
      // Checked again because several signals can queue several calls, and an earlier one or a
      // rebuild may have left nothing to add.
      if (_made < int(_shown.size())) _addCards(cardsPerBatch);
    });
  }
}

}  // namespace zelmora::ui
