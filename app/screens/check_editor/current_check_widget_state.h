#pragma once
// The check editor's state and actions, apart from its widgets: the edited
// check, its flags, the serving kitchen snapshots, the guarded action runner
// and the footer's actions (send to kitchen, cancel kitchen, precheck, cancel
// precheck, serving call, opening a new check). The widgets read it and call
// it; tests drive it directly.

#include "records/sales_fwd.h"
#include "services/checks/kitchen_side.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelmora::ui {

class CurrentCheckWidgetState final : public QObject {
  Q_OBJECT

 public:
  using CheckPtr = std::shared_ptr<sales::Check>;
  using ServingPtr = std::shared_ptr<sales::Serving>;

  explicit CurrentCheckWidgetState(AppStateModel& model, QObject* parent = nullptr);
  ~CurrentCheckWidgetState() override;

  AppStateModel& model() const { return _model; }

  // Preorder mode: nothing is queued or stored by the editor.
  bool preorderMode = false;
  std::function<void()> resetMenu;
  std::function<void()> clearSelection;

  CheckPtr editedCheck;
  // A copy of the edited check taken when the discount-and-move panel opens.
  CheckPtr checkCopy;
  bool loading() const { return _loading; }
  bool discountPanelOpen = false;
  bool commentEditing = false;
  bool creating = false;
  int guestsForNewCheck = 1;
  const std::shared_ptr<checks::ServingKitchenSnapshots>& servingSnapshots() const { return _servingSnapshots; }

  // ---- Footer rules ----
  bool shouldBuildKitchenButton(const sales::Check& check) const;
  bool shouldBuildPrecheckButton(const sales::Check& check) const;
  bool hasEmptyUnsentServing(const sales::Check& check) const;
  static int _maxGuestsNumber(const std::vector<ServingPtr>& servings);
  static QString _servingKitchenSnapshotKey(const sales::Check& check, double servingNumber);
  checks::LineCopies _copyServingProductsForKitchenSnapshot(double servingNumber) const;
  // "cash", the first payment method's, or "online" for an online check paid in the app.
  QString startingPaymentMethod(const sales::Check& check) const;

  // ---- Guarded runner ----
  // Not while loading; the current check must pass the edit guard first.
  QCoro::Task<void> _runWithLoading(std::function<QCoro::Task<void>()> action);

  // ---- Actions (the guarded ones are run through _runWithLoading by the footer) ----
  QCoro::Task<void> openNewCheck();
  QCoro::Task<void> sendToKitchen();
  QCoro::Task<void> cancelKitchen();
  QCoro::Task<void> precheck();
  QCoro::Task<void> cancelPrecheck();
  QCoro::Task<void> notifyServingShouldBeStarted(ServingPtr serving);

  // ---- Kitchen printing through the state object's seam ----
  QCoro::Task<std::optional<Json>> printKitchenChecks(int guestsNumber);
  QCoro::Task<std::optional<Json>> printKitchenNotifications(ServingPtr serving, int guestsNumber);
  QCoro::Task<void> executePrecheckPrinting();

  // The text the missing printing shows.
  static const char* printingMissingText();

 Q_SIGNALS:
  // Something shown changed (a flag or the edited check).
  void changed();

 private:
  void _setLoading(bool on);
  QCoro::Task<void> _queueCheckOperation(CheckPtr check, QString type, bool withTableMode, bool tableMode);

  AppStateModel& _model;
  bool _loading = false;
  std::shared_ptr<checks::ServingKitchenSnapshots> _servingSnapshots =
      std::make_shared<checks::ServingKitchenSnapshots>();
};

}  // namespace zelmora::ui
