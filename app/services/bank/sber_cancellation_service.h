#pragma once
// The durable queue of Sber cancellations, one task per payment session in
// cloudInformationBox under "sberCancellation_<session>", and the terminal
// totals. A direct task asks the terminal about the purchase and cancels it
// when it is there and matches; a relay-box task asks the relay box to stop
// the session. Tasks are never deleted; every save goes to the upload.
//
//   auto& queue = SberCancellationService::shared();
//   if (co_await queue.beforePayment(device)) { ... }      // the payment run
//   queue.resume(devices);                                 // the small pass, not awaited

#include "records/printer_device.h"
#include "services/store/pending.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zelmora::bank {

class BankTerminalService;
class SberCancellationTransport;

class SberCancellationService final {
 public:
  using Devices = std::vector<std::shared_ptr<sales::PrinterDevice>>;
  static constexpr qint64 stalePurchaseUs = 300LL * 1000000;
  static constexpr qint64 historyWindowUs = 86400000000LL;
  static constexpr qint64 shiftAnswerMs = 60000;

  static SberCancellationService& shared();

  static QString deviceKey(const sales::PrinterDevice& device);
  bool hasIntent(const QString& sessionId) const;
  std::vector<Json> tasks() const;
  QCoro::Task<void> queueDirect(sales::PrinterDevice device, Json journal);
  QCoro::Task<void> queueTrellion(sales::PrinterDevice trellion, QString sessionId);
  QCoro::Task<void> deliverTrellion(QString sessionId, Devices devices);
  QCoro::Task<bool> beforePayment(sales::PrinterDevice device);
  QCoro::Task<void> step(Json task, sales::PrinterDevice device);
  QCoro::Task<void> resume(Devices devices);
  // Stamps and stores `task` in place; the caller keeps it alive until this completes.
  QCoro::Task<void> save(Json& task);
  QCoro::Task<void> rememberIdentity(sales::PrinterDevice device, Json result);
  Json knownIdentity(const sales::PrinterDevice& device) const;
  QCoro::Task<Json> checkTotals(sales::PrinterDevice device, std::optional<qint64> timeoutMs = std::nullopt);
  QCoro::Task<Json> checkTotalsForShift(sales::PrinterDevice device,
                                        std::optional<sales::PrinterDevice> trellion = std::nullopt);

  std::set<QString> activeDeviceKeys;

  SberCancellationTransport& transport() { return *_transport; }
  // Forgets the memory sets, as after a restart of the app (tests).
  void resetForTests();

 private:
  SberCancellationService();

  static QString _key(const QString& sessionId);
  std::vector<Json> _openTasks() const;
  static Json _copy(const Json& value);
  static bool _identityMatches(const Json& task, const Json& reply);
  static bool _isOpen(const Json& task);
  sales::PrinterDevice _device(const Json& task, const Devices& devices) const;
  QCoro::Task<void> _review(Json& task, const char* error);
  QCoro::Task<void> _complete(Json& task, const char* resolution);
  QCoro::Task<void> _stepDirect(Json& task, sales::PrinterDevice device);
  QCoro::Task<void> _stepTrellion(Json& task, sales::PrinterDevice trellion);
  QCoro::Task<void> _shiftAttempts(sales::PrinterDevice device, std::optional<sales::PrinterDevice> trellion,
                                   std::shared_ptr<store::Pending<Json>::State> answer, quint64 timer);

  std::set<QString> _settlingKeys;
  std::set<QString> _shiftTotalsKeys;
  bool _resuming = false;
  std::unique_ptr<BankTerminalService> _service;
  std::unique_ptr<SberCancellationTransport> _transport;
};

}  // namespace zelmora::bank
