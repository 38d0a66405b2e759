#pragma once
// The kitchen send of one check editor: which lines go to which kitchen
// device, in which order, full tickets or change tickets, and the send
// action's whole sequence (busy flag, marks, queue). Made per editor with the
// edited check; everything it needs of the terminal comes through
// KitchenSendHost, which the state object implements.
//
//   kitchen::KitchenSend send(host, editedCheck, reservationMode);
//   co_await send.sendToKitchen();
//
// A print answer is none when every device printed, else {"printError": true}
// (the user has been told); the first failure stops the whole send.

#include "records/check.h"
#include "records/cooking_place.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/serving.h"
#include "services/checks/kitchen_side.h"
#include "services/kitchen/kitchen_register_tickets.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::kitchen {

using PrintAnswer = std::optional<Json>;
using CheckPtr = std::shared_ptr<sales::Check>;
using DevicePtr = std::shared_ptr<sales::PrinterDevice>;

// Pause after every device, on the app clock.
inline constexpr qint64 pauseAfterDeviceMs = 2000;

PrintAnswer printError();
bool isPrintError(const PrintAnswer& answer);

// What a receipt-printer ticket needs (the ticket itself is the printers' side).
struct ReceiptTicket {
  DevicePtr device;
  CheckPtr check;  // the check the ticket is printed from
  std::optional<int> guestsNumber;
  sales::ProductList lines;
  std::optional<qint64> servingNumber;  // full tickets
  std::optional<QString> title;         // change tickets and serving calls
  bool reservationMode = false;         // a reservation's preorder: "Бронь № " and the "БРОНЬ!" block
};

// What changed since a snapshot: lines to add and lines to cancel.
struct KitchenChange {
  sales::ProductList toAdd;
  sales::ProductList toCancel;
};

// Which command a register gets.
enum class RegisterTicketKind { check, notification };

class KitchenBillHost;  // the guest bill's side of the terminal (kitchen_bill.h)
struct PrecheckRun;     // one bill print (kitchen_bill.h)

class KitchenSendHost {
 public:
  virtual ~KitchenSendHost() = default;

  virtual std::vector<std::shared_ptr<sales::CookingPlace>> cookingPlaces() const = 0;
  virtual std::vector<DevicePtr> devices() const = 0;
  virtual std::optional<QString> terminalOrganization() const = 0;
  virtual bool isDeviceBoundToThisTerminal(const sales::PrinterDevice& device) const = 0;
  virtual bool shouldPrintCheckForProduct(const sales::Product& line) const = 0;
  // The terminal's current check, or null.
  virtual CheckPtr currentCheck() = 0;
  // The signed-in staff member's name, or none.
  virtual std::optional<QString> staffName() const = 0;
  virtual DateTime now() const = 0;

  // Snapshots taken when a sent check or serving was made editable.
  virtual const checks::LineCopies* quickSnapshot(const QString& checkTechnicalName) const = 0;
  virtual QCoro::Task<void> removeQuickSnapshot(QString checkTechnicalName) = 0;
  virtual const checks::LineCopies* servingSnapshot(const QString& key) const = 0;
  virtual QCoro::Task<void> removeServingSnapshot(QString key) = 0;

  // A receipt-printer ticket; none when printed, else the text to show (may be empty).
  virtual QCoro::Task<std::optional<QString>> printReceiptTicket(ReceiptTicket ticket) = 0;
  // The difference between a snapshot and the current lines.
  virtual KitchenChange kitchenDelta(const sales::ProductList& before, const sales::ProductList& after) const = 0;
  // The relay box of the terminal's organization, or null.
  virtual DevicePtr relayBox() const = 0;
  // A register command through the relay box: the box's reply text, or none.
  virtual QCoro::Task<std::optional<QString>> sendToRelayBox(RegisterTicketKind kind, DevicePtr box,
                                                             QString registerType, Json payload) = 0;
  // A register command on the printing channel; a failing call raises.
  virtual QCoro::Task<std::optional<QString>> callPrintingChannel(QString method, Json arguments) = 0;
  virtual QCoro::Task<void> tellUser(QString text) = 0;

  // The send action's surroundings.
  virtual void setSendToKitchenLoading(bool value) = 0;
  virtual void recordLocalEdit() = 0;
  virtual QCoro::Task<void> saveCheck(CheckPtr check) = 0;
  virtual sales::ProductDateTimesList updateProductsSentToKitchenDatetimes(const sales::Check& check) const = 0;
  virtual QCoro::Task<void> queueSendToKitchen(CheckPtr check, bool tableMode) = 0;
  virtual void startQueueDelivery() = 0;
  virtual bool tableModeOn() const = 0;
  virtual void reloadTables() = 0;
};

class KitchenSend final {
 public:
  KitchenSend(KitchenSendHost& host, CheckPtr editedCheck, bool reservationMode = false);

  const CheckPtr& editedCheck() const { return _check; }
  bool reservationMode() const { return _reservationMode; }
  // Nothing queued (the editor is open on a preorder).
  bool queueOperations = true;
  // The printing step of the send; empty: printKitchenChecks of this object.
  std::function<QCoro::Task<PrintAnswer>(int guestsNumber)> printing;

  // The send button's whole action; the busy flag is cleared however it ends.
  QCoro::Task<void> sendToKitchen();

  QCoro::Task<PrintAnswer> printKitchenChecks(int guestsNumber);
  QCoro::Task<PrintAnswer> printForCookingPlaces(sales::ProductList lines, std::optional<int> guestsNumber = {},
                                                 std::optional<qint64> servingNumber = {},
                                                 bool skipSentToKitchen = true);
  QCoro::Task<PrintAnswer> printKitchenNotificationForCookingPlaces(int guestsNumber, sales::ProductList lines,
                                                                    std::shared_ptr<sales::Serving> serving,
                                                                    QString title);
  // The serving call ("ГОТОВИТЬ ПОДАЧУ!").
  QCoro::Task<PrintAnswer> printKitchenNotifications(std::shared_ptr<sales::Serving> serving, int guestsNumber);

  QCoro::Task<PrintAnswer> printKitchenCheckOnFiscalRegistrator(DevicePtr device, std::optional<int> guestsNumber,
                                                                sales::ProductList lines,
                                                                std::optional<qint64> servingNumber);
  QCoro::Task<PrintAnswer> printKitchenNotificationOnFiscalRegistrator(DevicePtr device, int guestsNumber,
                                                                       sales::ProductList lines,
                                                                       qint64 servingNumber, QString title);

  static bool _filterProductForCookingPlace(const sales::CookingPlace& place, bool skipSentToKitchen,
                                            const sales::Product& line);
  std::vector<DevicePtr> _findKitchenDevicesForCookingPlace(const QString& cookingPlaceId) const;
  static sales::ProductList _productsForServingAndTablePerson(const sales::Check& check,
                                                              const sales::Serving& serving);
  bool hasEmptyUnsentServing() const;

  void markProductsAsPrinted() { if (_check) checks::markProductsSent(*_check, true); }
  void markProductsAsNotPrinted() { if (_check) checks::markProductsSent(*_check, false); }
  void markServingsAsPrinted() { if (_check) checks::markServingsSent(*_check, true); }
  void markServingsAsNotPrinted() { if (_check) checks::markServingsSent(*_check, false); }

 private:
  enum class RouteKind { fullTicket, changeTicket };
  struct RouteJob {
    RouteKind kind;
    sales::ProductList lines;
    std::optional<int> guestsNumber;
    std::optional<qint64> servingNumber;
    bool skipSentToKitchen = true;
    QString title;
  };
  QCoro::Task<PrintAnswer> _route(RouteJob job);
  QCoro::Task<PrintAnswer> _onRegister(RegisterTicketKind kind, DevicePtr device, Json payload);
  QCoro::Task<PrintAnswer> _changeTickets(sales::ProductList before, sales::ProductList after, int guestsNumber,
                                          std::shared_ptr<sales::Serving> serving, QString cancelTitle,
                                          QString addTitle);

  KitchenSendHost& _host;
  CheckPtr _check;
  bool _reservationMode;

  // ---- Guest bill (kitchen_bill*.cpp) -------------------------------------------------
 public:
  // A bill needs it; a kitchen send does not.
  KitchenBillHost* billHost = nullptr;
  // Reservation mode: records the print of the reservation and answers the check to print, or null.
  std::function<QCoro::Task<CheckPtr>(QString action)> onReservationPrint;
  // The reservation editor keeps its print buttons disabled.
  bool reservationPrintBlocked = false;
  bool printingReservation() const { return _printingReservation; }

  // The bill button's action; the button has set the precheck-loading flag.
  // `preorderCheck`: the editor holds a preorder handed in by the order page.
  QCoro::Task<void> executePrecheckPrinting(bool preorderCheck = false, std::function<void()> resetSearch = {});
  // The bill of `check` on every bill device of the terminal's organization, on a copy.
  QCoro::Task<void> printPrecheck(CheckPtr check);
  // action: "PRINT_RESERVATION_PREORDER" (to the kitchen) or "PRINT_RESERVATION_PRECHECK" (the bill).
  QCoro::Task<void> printReservation(QString action);
  QCoro::Task<bool> requestBluetoothPermissions();

 private:
  // False: the whole bill print ends here.
  QCoro::Task<bool> _printPrecheckOnDevice(DevicePtr device, std::shared_ptr<const PrecheckRun> run);
  QCoro::Task<void> _stampPrecheckPrinted(QString checkTechnicalName);
  bool _printingReservation = false;
};

}  // namespace zelmora::kitchen
