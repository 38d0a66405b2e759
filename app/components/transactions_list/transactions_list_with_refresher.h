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
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>

#include <map>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::ui {

class PullToRefresh;

class TransactionListItem final : public QWidget {
  Q_OBJECT

 public:
  TransactionListItem(AppStateModel& model, std::shared_ptr<sales::Transaction> transaction, QWidget* parent = nullptr);
  const std::shared_ptr<sales::Transaction>& transaction() const { return _transaction; }

  bool _isIncome() const;
  QString _transactionTypeLabel() const;
  QColor _transactionTypeColor() const;
  // "-" for a withdrawal, the amount rounded to whole units, the currency symbol.
  static QString amountText(double amount, bool income, const QString& currencySymbol);

 private:
  std::shared_ptr<sales::Transaction> _transaction;
};

class TransactionsListWithRefresher final : public Screen {
  Q_OBJECT

 public:
  struct Options {
    std::optional<QString> organizationId;
    std::optional<QString> searchText;
    bool onlyOpenShifts = false;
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
  void _onScrolled();

  AppStateModel& _model;
  Options _options;
  QScrollArea* _scroll = nullptr;
  QWidget* _content = nullptr;
  QVBoxLayout* _rows = nullptr;
  PullToRefresh* _refresher = nullptr;
  std::vector<std::shared_ptr<sales::Transaction>> _shown;
  int _made = 0;
  // Cards of the last rebuild: a new search or filter keeps those still shown;
  // a notice of the state makes them anew (names may have changed).
  std::map<const sales::Transaction*, QPointer<TransactionListItem>> _cards;
  bool _keepCards = false;
  bool _reloadPending = false;
  int _loads = 0;
};

}  // namespace zelmora::ui
