#pragma once
// One card of the checks journal: the header (state icon and label, amount,
// fiscal status dots, correction badge, number chip, meta line) and comments;
// expanded, the lines by serving and guest, the fiscal-group boxes, coupon,
// bonus and certificate, guest, number, dates, hall and table, cashier and
// check-level discounts, then the issue text or the action rows, and the
// history (both filled through check_list_item_hooks.h). It rebuilds only when
// what it shows changed and shows the waiting view while a relay-box card
// payment of its check is open.

#include "components/checks_list/journal_card.h"
#include "screens/checks/check_list_item_hooks.h"
#include "services/checks/check_guards.h"

#include "state/app_state_model_fwd.h"
#include "utils/clock.h"
#include "utils/json.h"

#include <QPointer>

#include "utils/task_fwd.h"

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace zelmora::checks {
class ChecksRepository;
}

namespace zelmora::ui {

class RebuildEvents;

class CheckListItem final : public JournalCard {
  Q_OBJECT

 public:
  CheckListItem(AppStateModel& model, std::shared_ptr<sales::Check> check, RebuildEvents* rebuildEvents,
                QWidget* parent = nullptr);
  ~CheckListItem() override;

  const std::shared_ptr<sales::Check>& check() const override { return _check; }
  void setCheck(std::shared_ptr<sales::Check> check) override;
  void setChecksReloaded(bool reloaded) override;

  AppStateModel& model() const { return _model; }
  RebuildEvents* rebuildEvents() const { return _rebuildEvents; }
  checks::ChecksRepository& checksRepository();

  bool isExpanded() const { return _isExpanded; }
  void toggle();
  // The available prepayment of the check's reservation, which decides the refund button.
  QCoro::Task<void> loadAvailablePrepayment();
  // The history state the history section keeps (cleared on collapse and reload).
  bool isHistoryLoading = false;
  std::optional<Json> historyOperations;
  std::vector<Json> historyEntries;
  qint64 availablePrepaymentCents = 0;
  void clearHistory();

  QString getCheckTotalString() const;
  double fiscalDotOpacity() const { return _dotOpacity; }
  bool fiscalLoadingAnimationRunning() const { return _pulse.isActive(); }
  QWidget* header() const { return _header; }
  QWidget* pendingPayment() const { return _pending; }
  // The texts shown now, top to bottom (for tests).
  QStringList texts() const;
  void _onGuestLineTapped();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void rebuild() override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What the model gives a folded card: a notice that changes none of it rebuilds nothing.
  struct FoldedShown {
    bool paymentPending = false;
    bool fiscalLoading = false;
    QString total;
    QString currency;
    QString venue;
    bool dark = false;
    const void* texts = nullptr;  // the language's texts
    bool operator==(const FoldedShown&) const = default;
  };
  FoldedShown _foldedShown() const;
  // What an open card shows besides that: the stored check, the fiscal groups' units and tenders, the
  // issue, the action buttons and the history. Read by the build and at every notice alike.
  struct OpenShown {
    FoldedShown folded;
    Json form;
    QString deviceMode;
    std::vector<QString> unitNames;  // per fiscal group with products, "—" without a unit
    std::vector<QString> tenders;    // per fiscal group with products
    std::optional<checks::CheckIssue> issue;
    CheckCardActionsShown actions;
    CheckCardHistoryShown history;
    bool operator==(const OpenShown&) const = default;
  };
  OpenShown _openShown();
  void _syncFiscalLoadingAnimation();
  void buildHeader(QVBoxLayout* into);
  void buildDetails(QVBoxLayout* into, const OpenShown& shown);
  QString deviceMode() const;
  QString currency() const;

  AppStateModel& _model;
  std::shared_ptr<sales::Check> _check;
  RebuildEvents* _rebuildEvents;
  std::unique_ptr<checks::ChecksRepository> _checksRepository;
  bool _isExpanded = false;
  bool _isDarkMode = false;
  bool _reloadHandledScheduled = false;
  std::optional<OpenShown> _builtOpen;  // what the open card was last built from
  QWidget* _body = nullptr;
  QWidget* _header = nullptr;
  QWidget* _pending = nullptr;
  QWidget* _guestLine = nullptr;
  std::vector<QWidget*> _dots;
  ClockTimer _pulse;
  qint64 _pulseStartMs = 0;
  double _dotOpacity = 1;
};

}  // namespace zelmora::ui
