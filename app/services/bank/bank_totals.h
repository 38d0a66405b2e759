#pragma once
// The settlement (totals) of a bank terminal when a shift closes: the InPas
// totals exchange over the terminal's own TCP connection, and the PBF
// "closebatch" request. Timers run on the app clock. A settlement never
// decides whether the shift closes; its owner only learns how it ended.
// The device card runs its InPas connection test and reports through the
// same exchange, with another request.
//
//   auto exchange = new InPasTotalsExchange(device, owner);
//   exchange->onConnectFailed = [] { ... };                 // the first dialog
//   exchange->onFinished = [](const InPasTotalsResult& r) { ... };  // once
//   exchange->start();

#include "records/sales_fwd.h"
#include "services/bank/bank_terminal_service.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zelmora::bank {

// What an InPas service exchange asks: the operation (field 25), the report
// kind (field 65) and the software id (field 89); an absent one is left out.
// By default the totals.
struct InPasServiceRequest {
  QString operation = QStringLiteral("59");
  std::optional<QString> commandType;
  std::optional<QString> softwareId = QString::fromLatin1(inPasSoftwareId);
  // 0: the platform's own connect time-out.
  qint64 connectTimeoutMs = 0;

  static InPasServiceRequest connectionTest();            // "26", no software id
  static InPasServiceRequest report(const QString& kind);  // "63" with field 65 "20" or "21"
};

// The request frame: the operation, the report kind, the terminal id (left
// out when none) and the software id, under the CRC.
QByteArray inPasServiceFrame(const InPasServiceRequest& request, const std::optional<QString>& terminalId);
// The totals request: operation "59" with the software id.
QByteArray inPasTotalsFrame(const std::optional<QString>& terminalId);

// The receipt text of a final answer's field 90: of every "~" piece that is
// not blank, the third "^" part, or "No Value"; joined without separators.
QString inPasTotalsReceiptText(const std::map<int, QString>& fields);

struct InPasTotalsResult {
  enum class Kind {
    succeeded,    // field 39 is 1
    refused,      // field 39 is 0
    otherStatus,  // another field 39, or none
    noAnswer,     // a timer ran out, a third NAK or bad frame, a broken link, no connection
  };
  // Why no answer came.
  enum class Cause {
    none,
    noConnection,      // the request found no connection to go out on
    requestTimeout,    // nothing within 15 s of the request
    nextFrameTimeout,  // no next frame within 45 s of an ACK or an interim frame
    refusals,          // the third NAK or bad frame
    linkLost,          // the terminal closed the link or it broke
    notBuildable,      // the request cannot be written
  };
  Kind kind = Kind::noAnswer;
  Cause cause = Cause::none;
  bool totalsOperation = false;  // field 25 of the answer is "59"
  QString receiptText;
  std::map<int, QString> fields;  // the final answer's fields
};

class InPasTotalsExchange final : public QObject {
 public:
  static constexpr qint64 sendDelayMs = 1000;
  static constexpr qint64 requestTimeoutMs = 15000;
  static constexpr qint64 nextFrameTimeoutMs = 45000;
  static constexpr qint64 resendDelayMs = 2000;
  static constexpr int maxNaks = 3;

  explicit InPasTotalsExchange(const sales::PrinterDevice& device, QObject* parent = nullptr);
  InPasTotalsExchange(const sales::PrinterDevice& device, InPasServiceRequest request, QObject* parent = nullptr);
  ~InPasTotalsExchange() override;

  // Connects, waits a second and sends the request.
  void start();

  // The connection could not be made (before the exchange ends without answer).
  std::function<void()> onConnectFailed;
  // Once, when the exchange has ended; the socket is closed by then.
  std::function<void(const InPasTotalsResult&)> onFinished;

  bool isFinished() const;
  int nakCount() const;
  int sendings() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// The PBF settlement: "closebatch" with a new version-4 uid, bounded by
// `deadlineMs`; the decoded 200 answer, or none.
inline constexpr qint64 pbfCloseBatchDeadlineMs = 60000;
QCoro::Task<std::optional<Json>> pbfCloseBatch(const sales::PrinterDevice& device,
                                               qint64 deadlineMs = pbfCloseBatchDeadlineMs);

}  // namespace zelmora::bank
