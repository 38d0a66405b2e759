#pragma once
// The terminal side of the guest bill: prices, staff, organization, the
// precheck-loading flag and the queue of the state object, the relay box's
// printPrecheck, the register's paper check, the receipt printer's bill and
// the Bluetooth permissions.

#include "services/kitchen/kitchen_bill.h"

#include <functional>

namespace zelmora {

class AppStateModel;

class StateKitchenBillHost final : public kitchen::KitchenBillHost {
 public:
  explicit StateKitchenBillHost(AppStateModel& state) : _state(state) {}

  // The register's paper check; empty: the app's own through its register route.
  std::function<QCoro::Task<bool>(kitchen::DevicePtr device)> paperCheck;
  // The permissions prompt; empty: this platform grants without asking.
  std::function<QCoro::Task<bool>()> bluetoothPrompt;

  pricing::PricingEngine pricingEngine() const override;
  std::optional<QString> checkMarkingError(const sales::Check& check) const override;
  std::shared_ptr<sales::StaffMember> staffMemberForTerminal(const QString& id) const override;
  std::shared_ptr<sales::Organization> organizationById(const QString& id) const override;
  void setPrecheckLoading(bool value) override;
  QCoro::Task<void> queuePrecheckPrinting(kitchen::CheckPtr check) override;
  QCoro::Task<std::optional<QString>> printPrecheckOnRelayBox(kitchen::DevicePtr box, QString deviceType,
                                                              Json payload) override;
  QCoro::Task<bool> hasPaperAndIsClosed(kitchen::DevicePtr device) override;
  QCoro::Task<QString> printPrecheckOnPosPrinter(kitchen::PosPrecheck bill) override;
  QCoro::Task<bool> bluetoothPermissionsGranted() override;

 private:
  AppStateModel& _state;
};

}  // namespace zelmora
