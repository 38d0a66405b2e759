#pragma once
// The online-order automation's work, done without a person at the terminal:
// accept the waiting online orders into local checks, then send the kitchen
// tickets of online-order checks to the devices of their cooking places,
// trying again every 4 s until every ticket is out. The automation sheet owns
// one for as long as it is shown; the home's 4 s tick asks the rules below
// whether a sheet is wanted at all.
//
//   auto automation = std::make_shared<OnlineOrderAutomation>(model, accept, send);
//   automation->isShown = [sheet] { return !sheet.isNull(); };
//   automation->startAutomations();   // not waited for; keeps itself alive

#include "records/check.h"
#include "records/order.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/serving.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

namespace zelmora::orders {
class OrdersRepository;
}
namespace zelmora::checks {
class ChecksRepository;
}
namespace zelmora::references {
class DevicesRepository;
}

namespace zelmora {

class AppStateModel;

namespace automation {

// The terminal's organization exists and accepts online orders automatically.
bool automationEnabled(const AppStateModel& model);
// The card of the order would offer its acceptance here: not cancelled by the
// guest, an order of the terminal's organization, and waiting ("Создан",
// "Оплачен"), or cooking or with the courier while its check creation stands
// unfinished in `dataBox`.
bool orderWaitsForAutomaticAcceptance(const AppStateModel& model, const orders::OrdersRepository& repository,
                                      const sales::Order& order);
bool ordersToAccept(const AppStateModel& model, const orders::OrdersRepository& repository);
// Open, not returned, with a line for a printing cooking place that is not
// sent yet (in an unsent serving when the check has servings), and not held
// back after a text its printer cannot print.
bool shouldSendToKitchen(const AppStateModel& model, const sales::Check& check);
// Some online-order check of the local checks wants a kitchen send.
bool checksToSend(const AppStateModel& model);

}  // namespace automation

class OnlineOrderAutomation final : public std::enable_shared_from_this<OnlineOrderAutomation> {
 public:
  using PrintAnswer = std::optional<Json>;
  using CheckPtr = std::shared_ptr<sales::Check>;
  using DevicePtr = std::shared_ptr<sales::PrinterDevice>;

  static constexpr qint64 retryMs = 4000;
  static constexpr qint64 pauseAfterDeviceMs = 2000;

  // The status line's texts (Russian; shown translated).
  static QString acceptingStatus() { return QStringLiteral("Принимаю онлайн-заказы..."); }
  static QString printingStatus() { return QStringLiteral("Печатаю чеки по цехам..."); }
  static QString retryingStatus() { return QStringLiteral("Не удалось напечатать. Повторяю попытку..."); }

  OnlineOrderAutomation(AppStateModel& model, bool accept, bool send);
  ~OnlineOrderAutomation();
  OnlineOrderAutomation(const OnlineOrderAutomation&) = delete;
  OnlineOrderAutomation& operator=(const OnlineOrderAutomation&) = delete;

  // The sheet's side; all may stay empty (then: shown, nothing to repaint, nothing to close).
  std::function<bool()> isShown;
  std::function<void()> rebuild;
  std::function<void()> done;
  // The error dialog; completes when it closes. Empty: the text goes to the debug log.
  std::function<QCoro::Task<void>(QString)> showErrorDialog;

  bool acceptFlag() const { return _accept; }
  bool kitchenFlag() const { return _send; }
  const QString& status() const { return _status; }
  // Sets the status line and repaints the sheet.
  void setStatus(const QString& status);
  orders::OrdersRepository& ordersRepository() { return *_ordersRepository; }

  // The run: accept, then send until everything is out, then close; an error
  // starts a new run 4 s later.
  QCoro::Task<void> startAutomations();
  QCoro::Task<void> acceptOrders();
  QCoro::Task<bool> acceptOrder(sales::OrderPtr order);
  QCoro::Task<bool> sendChecksToKitchen();
  QCoro::Task<bool> sendCheckToKitchen(CheckPtr check);
  QCoro::Task<PrintAnswer> printKitchenChecks(CheckPtr check, int guestsNumber);
  // `servingKey`: the serving's own number (none without servings), under
  // which the devices remember what they printed.
  QCoro::Task<PrintAnswer> printForCookingPlaces(CheckPtr check, sales::ProductList lines,
                                                 std::optional<qint64> servingNumber,
                                                 std::optional<int> guestsNumber,
                                                 std::optional<qint64> servingKey);
  QCoro::Task<PrintAnswer> printKitchenCheckOnFiscalRegistrator(CheckPtr check, DevicePtr device,
                                                                std::optional<int> guestsNumber,
                                                                sales::ProductList lines,
                                                                std::optional<qint64> servingNumber);
  // The ESC/POS ticket on a receipt printer.
  QCoro::Task<PrintAnswer> printKitchenCheck(CheckPtr check, DevicePtr device, std::optional<int> guestsNumber,
                                             sales::ProductList lines, std::optional<qint64> servingNumber);

  static int _maxGuestsNumber(const sales::ServingList& servings);
  std::vector<DevicePtr> _findKitchenDevicesForCookingPlace(const QString& cookingPlaceId) const;
  // How a device is told apart from the others (its id, else its addresses and name).
  static QString deviceKey(const sales::PrinterDevice& device);

 private:
  // (check, serving's own number or -1, cooking place, device, line)
  using PrintedKey = std::tuple<QString, qint64, QString, QString, QString>;

  bool shown() const { return !isShown || isShown(); }
  void repaint() const {
    if (rebuild && shown()) rebuild();
  }
  // Shows the text unless the same key's dialog is still open; not waited for.
  void tell(const QString& key, const QString& text);
  void setAcceptanceFlag(bool value);

  AppStateModel& _model;
  const bool _accept;
  const bool _send;
  QString _status;
  std::unique_ptr<orders::OrdersRepository> _ordersRepository;
  std::unique_ptr<checks::ChecksRepository> _checksRepository;
  std::unique_ptr<references::DevicesRepository> _devicesRepository;
  // What each device printed while the sheet is open: a later pass after a
  // failure prints on a device only what it has not printed yet.
  std::set<PrintedKey> _printed;
  // The send in progress met a text its printer cannot print.
  bool _textRejected = false;
};

}  // namespace zelmora
