#pragma once
// The terminal side of the kitchen send: the state object's devices, cooking
// places, snapshots and checks, the kitchen tickets on receipt printers, the
// relay box of the terminal's organization and the printing channel.

#include "services/kitchen/kitchen_send.h"

#include <functional>

namespace zelmora {

class AppStateModel;

class StateKitchenSendHost final : public kitchen::KitchenSendHost {
 public:
  explicit StateKitchenSendHost(AppStateModel& state) : _state(state) {}

  // The printing channel's call; empty: the app's own channel.
  std::function<QCoro::Task<std::optional<QString>>(QString method, Json arguments)> channelCall;

  std::vector<std::shared_ptr<sales::CookingPlace>> cookingPlaces() const override;
  std::vector<kitchen::DevicePtr> devices() const override;
  std::optional<QString> terminalOrganization() const override;
  bool isDeviceBoundToThisTerminal(const sales::PrinterDevice& device) const override;
  bool shouldPrintCheckForProduct(const sales::Product& line) const override;
  kitchen::CheckPtr currentCheck() override;
  std::optional<QString> staffName() const override;
  DateTime now() const override;

  const checks::LineCopies* quickSnapshot(const QString& checkTechnicalName) const override;
  QCoro::Task<void> removeQuickSnapshot(QString checkTechnicalName) override;
  const checks::LineCopies* servingSnapshot(const QString& key) const override;
  QCoro::Task<void> removeServingSnapshot(QString key) override;

  QCoro::Task<std::optional<QString>> printReceiptTicket(kitchen::ReceiptTicket ticket) override;
  kitchen::KitchenChange kitchenDelta(const sales::ProductList& before,
                                      const sales::ProductList& after) const override;
  kitchen::DevicePtr relayBox() const override;
  QCoro::Task<std::optional<QString>> sendToRelayBox(kitchen::RegisterTicketKind kind, kitchen::DevicePtr box,
                                                     QString registerType, Json payload) override;
  QCoro::Task<std::optional<QString>> callPrintingChannel(QString method, Json arguments) override;
  QCoro::Task<void> tellUser(QString text) override;

  void setSendToKitchenLoading(bool value) override;
  void recordLocalEdit() override;
  QCoro::Task<void> saveCheck(kitchen::CheckPtr check) override;
  sales::ProductDateTimesList updateProductsSentToKitchenDatetimes(const sales::Check& check) const override;
  QCoro::Task<void> queueSendToKitchen(kitchen::CheckPtr check, bool tableMode) override;
  void startQueueDelivery() override;
  bool tableModeOn() const override;
  void reloadTables() override;

 private:
  AppStateModel& _state;
};

// Puts the kitchen send behind the check editor's printing seam.
void installKitchenPrinting(AppStateModel& state);

}  // namespace zelmora
