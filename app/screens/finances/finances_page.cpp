/*
 * Shows one of two lists, cash shifts or cash transactions, according to the section chosen in the
 * app state. rebuild() is the centre: state changes, a new search text and a section change lead
 * to it, and it deletes the list not shown, creates or updates the other and sets the title and
 * bottom bar. Reloads go to the list that exists, either through its indicator on tab selection or
 * for a new date range.
 */
#include "screens/finances/finances_page.h"

#include "components/app_bar.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "components/shifts_list/shifts_list_with_refresher.h"
#include "components/trailing_buttons.h"
#include "components/transactions_list/transactions_list_with_refresher.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "state/app_state_areas.h"
#include "state/app_state_model.h"

#include <QTimer>

namespace zelmora::ui {

namespace {
const QString transactionsSection = QStringLiteral("Транзакции");
}

FinancesPage::FinancesPage(AppStateModel& model, RebuildEvents* rebuildEvents, bool staffSession, QWidget* parent)
    : ListTabPage(model, rebuildEvents, parent), _staffSession(staffSession) {
  setObjectName(QStringLiteral("financesPage"));
  _frame.appBar()->setActions(new TrailingButtons(rebuildEvents));
  addDateBar([this] { onRangeChanged(); });
  // Its widgets repaint themselves when set to something new.
  setRepaintsOnRebuild(false);
  // The staff member or terminal named in the title, the section and the organization chosen.
  listenTo(model, area::session | area::references | area::staff);
  rebuild();
}

FinancesPage::~FinancesPage() = default;

// The section is matched by its text, so the constant above must equal the value the state holds.
bool FinancesPage::showsTransactions() const { return _model.selectedFinanceModule() == transactionsSection; }

void FinancesPage::reloadShown() {
  if (showsTransactions()) {
    if (_transactionList) _transactionList->loadTransactions(true);
  } else if (_shiftList) {
    _shiftList->loadShifts(true);
  }
}

void FinancesPage::onTabSelected() {
  // A zero timer lets the current event finish first. The timer dies with this page, and the check
  // inside covers a page already disposed of but not yet deleted.
  QTimer::singleShot(0, this, [this] {
    if (!isDisposed()) reloadShown();
  });
}

void FinancesPage::onRangeChanged() {
  // A range change while the list refreshes is kept for when that load ends.
  if (showsTransactions()) {
    if (_transactionList) _transactionList->reloadForNewRange();
  } else if (_shiftList) {
    _shiftList->reloadForNewRange();
  }
}

void FinancesPage::rebuild() {
  const auto& staff = _model.getAuthenticatedStaffMember();
  _frame.appBar()->setTitle(_staffSession ? (staff ? staff->name : QString())
                                          : _model.getTerminalName().value_or(QString()));
  if (showsTransactions()) {
    // Deleting clears the guarded pointer, so at most one list exists after a rebuild. If there is
    // none, deleting null does nothing.
    delete _shiftList.data();
    TransactionsListWithRefresher::Options options;
    if (const auto organization = _model.getSelectedOrganization(_staffSession)) options.organizationId = organization->id;
    options.searchText = _searchText;
    if (!_transactionList) {
      _transactionList = new TransactionsListWithRefresher(_model, std::move(options), _body);
      // A child added to a parent that is already visible stays hidden until it is shown.
      _transactionList->show();
    } else {
      // An existing list is kept and only gets the new organization and search text.
      _transactionList->setOptions(std::move(options));
    }
  } else {
    delete _transactionList.data();
    if (!_shiftList) {
      _shiftList = new ShiftsListWithRefresher(_model, _body);
      _shiftList->show();
    }
  }
  setBottomBar([this](MenuBottomLiquidOptions& options, bool) {
    options.showOrganization = true;
    options.allowAllOrganizations = true;
    options.showSearch = true;
    options.showFinanceModule = true;
    options.onSearchChanged = [this](const QString& text) {
      // Kept in the page rather than in the list, so the text is still there when a section change
      // creates a new transaction list.
      _searchText = text;
      rebuild();
    };
    options.onFinanceModuleChanged = [this] { rebuild(); };
  });
  layoutBody();
}

void FinancesPage::layoutBody() {
  QWidget* content = showsTransactions() ? static_cast<QWidget*>(_transactionList.data())
                                         : static_cast<QWidget*>(_shiftList.data());
  layoutBars(content);
}

}  // namespace zelmora::ui
