#pragma once
// The pull-to-refresh list of cash deposits and withdrawals, one card per
// transaction. It holds no transactions of its own: every repaint reads them
// from the state object (searchTransactions), filtered by organization and,
// on the shift page, by the terminal's open shifts.
//
//   auto* list = new TransactionsListWithRefresher(model, {.organizationId = org, .onlyOpenShifts = true});
//   list->loadTransactions(true);  // shows the indicator as a pull would

#include "components/screen.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>

#include <map>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::ui {

class PullToRefresh;

class TransactionListItem final : public QWidget {
  Q_OBJECT

 public:
  // What a card shows: a card that would show the same is kept as it is.
  struct Shown {
    Json transaction;
    QString currencySymbol;
    QString organization;
    QString businessUnit;
    QString category;
    bool dark = false;
    bool upright = false;
    const void* texts = nullptr;  // the language's texts
    bool operator==(const Shown&) const = default;
  };
  // What the card of `transaction` shows in the window of `context`.
  static Shown shownOf(const AppStateModel& model, const sales::Transaction& transaction, const QWidget& context);

  TransactionListItem(AppStateModel& model, std::shared_ptr<sales::Transaction> transaction, Shown shown,
                      QWidget* parent = nullptr);
  const std::shared_ptr<sales::Transaction>& transaction() const { return _transaction; }
  const Shown& shown() const { return _shown; }

  bool _isIncome() const;
  QString _transactionTypeLabel() const;
  QColor _transactionTypeColor() const;
  // "-" for a withdrawal, the amount rounded to whole units, the currency symbol.
  static QString amountText(double amount, bool income, const QString& currencySymbol);

 private:
  std::shared_ptr<sales::Transaction> _transaction;
  Shown _shown;
};

class TransactionsListWithRefresher final : public Screen {
  Q_OBJECT

 public:
  struct Options {
    std::optional<QString> organizationId;
    std::optional<QString> searchText;
    bool onlyOpenShifts = false;
    bool operator==(const Options&) const = default;
  };
  TransactionsListWithRefresher(AppStateModel& model, Options options, QWidget* parent = nullptr);
  ~TransactionsListWithRefresher() override;

  void setOptions(Options options);
  // With `showReload`: repaints and shows the indicator as a pull does (the
  // indicator runs the refresh). Without: the state's load, then a repaint.
  QCoro::Task<void> loadTransactions(bool showReload = false);
  // The top bar's range changed: a reload, or, while one runs, one more once
  // it ends (for the range the bar shows then).
  void reloadForNewRange();
  // Cards made at once, and again each time the list nears their end.
  static constexpr int cardsPerBatch = 12;
  int madeCards() const { return _made; }
  int loadCount() const { return _loads; }

  PullToRefresh* refresher() const { return _refresher; }
  // The transactions shown, newest first.
  const std::vector<std::shared_ptr<sales::Transaction>>& shown() const { return _shown; }
  void repaintNow() { rebuild(); }

 protected:
  void rebuild() override;

 private:
  QCoro::Task<void> _refreshAction();
  void _addCards(int count);
  static QString _cardKey(const sales::Transaction& row);
  void _onScrolled();

  AppStateModel& _model;
  Options _options;
  QScrollArea* _scroll = nullptr;
  QWidget* _content = nullptr;
  QVBoxLayout* _rows = nullptr;
  PullToRefresh* _refresher = nullptr;
  std::vector<std::shared_ptr<sales::Transaction>> _shown;
  int _made = 0;
  // By the transaction's id: a card is kept while it would show the same.
  std::map<QString, QPointer<TransactionListItem>> _cards;
  // The cards in the list, in their places (none while the empty text shows).
  std::vector<QPointer<TransactionListItem>> _order;
  QLabel* _empty = nullptr;
  bool _reloadPending = false;
  int _loads = 0;
};

}  // namespace zelmora::ui
