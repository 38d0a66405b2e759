#pragma once
// The finances tab ("Финансы", staff sessions with the shift finances right):
// the cash shifts of the top bar's range as cards, or the cash deposits and
// withdrawals, under the shared date bar and over the floating bottom bar
// (organization with "Все", search, the section toggle). The section lives in
// the state; the search text here, across section changes.

#include "components/shifts_list/shifts_list_with_refresher.h"
#include "components/transactions_list/transactions_list_with_refresher.h"
#include "screens/common/list_tab_page.h"

namespace zelmora::ui {

class FinancesPage final : public ListTabPage {
  Q_OBJECT

 public:
  FinancesPage(AppStateModel& model, RebuildEvents* rebuildEvents, bool staffSession, QWidget* parent = nullptr);
  ~FinancesPage() override;

  // After the next frame, the shown section reloads through its indicator.
  void onTabSelected() override;
  // The date bar's range changed: the shown section reloads at once.
  void onRangeChanged();

  ShiftsListWithRefresher* shiftList() const { return _shiftList.data(); }
  TransactionsListWithRefresher* transactionList() const { return _transactionList.data(); }
  const QString& searchText() const { return _searchText; }
  bool showsTransactions() const;

 protected:
  void rebuild() override;
  void layoutBody() override;

 private:
  void reloadShown();

  bool _staffSession;
  QString _searchText;
  QPointer<ShiftsListWithRefresher> _shiftList;
  QPointer<TransactionsListWithRefresher> _transactionList;
};

}  // namespace zelmora::ui
