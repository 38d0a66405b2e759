#pragma once
// One purchase or refund on an InPas terminal over TCP, as the bank payment
// sheet runs it: connect, send after 200 ms, answer the terminal's control
// bytes and frames, and end once with an outcome. Timers run on the app clock.
//
//   auto exchange = std::make_unique<InPasExchange>(device, request);
//   exchange->onChanged = [this] { redraw(); };
//   exchange->onFinished = [this](const InPasResult& r) { ... };   // at most once
//   exchange->start();
//   ...
//   exchange->close(succeeded);   // EOT on an open socket unless it succeeded
//
// A callback may destroy the exchange; it touches nothing of its own afterwards.
//
// What the terminal says is read from a buffered stream (InPasStreamReader):
// an ACK or any valid frame cancels a repeat that a NAK scheduled, so an
// accepted purchase is never sent again. Once the request was written, a
// time-out, a broken link, unreadable frames or a final reply without status
// end as `unknownOutcome`: the card may have been charged.

#include "records/sales_fwd.h"
#include "utils/task_fwd.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zelmora::bank {

struct InPasRequest {
  QString operationCode;                 // "1" purchase, "4" refund
  QString amountKopecks;                 // field 0, decimal digits
  std::optional<QString> terminalId;     // field 27
  std::optional<QString> rrn;            // field 14: the fiscal group's RRN
  std::optional<QString> authCode;       // field 13: the fiscal group's authorisation code
};

enum class InPasOutcome {
  approved,           // field 39 is 1
  declined,           // field 39 is anything else
  connectionError,    // nothing was accepted: no port, no connection, the request refused three times, not buildable
  unknownOutcome,     // the request may have been taken and the result was not learnt
};

struct InPasResult {
  InPasOutcome outcome = InPasOutcome::connectionError;
  // Approved: for a purchase fields 14 and 13 of the reply; for a refund the request's.
  std::optional<QString> rrn;
  std::optional<QString> authCode;
  std::map<int, QString> fields;  // the final reply's fields (card data: never log them)
  QString reason;                 // diagnostic, for the log
};

class InPasExchange final : public QObject {
 public:
  static constexpr qint64 sendDelayMs = 200;
  static constexpr qint64 replyTimeoutMs = 15000;
  static constexpr qint64 ackTimeoutMs = 45000;
  static constexpr qint64 repeatDelayMs = 2000;
  static constexpr int maxRefusals = 3;

  InPasExchange(const sales::PrinterDevice& device, InPasRequest request, QObject* parent = nullptr);
  ~InPasExchange() override;

  // Connects and sends; the outcome comes through onFinished.
  void start();
  // Ends the exchange (the sheet goes away): EOT when it did not succeed and
  // the socket is open, then the socket closes and every timer stops. No
  // callback runs after this.
  void close(bool succeeded);

  bool isConnecting() const { return _connecting; }
  bool isWaiting() const { return _waiting; }
  bool isFinished() const { return _finished; }
  bool requestWritten() const { return _written; }
  int sendings() const { return _sendings; }

  std::function<void()> onChanged;                    // connecting / waiting changed
  std::function<void(const InPasResult&)> onFinished;  // once

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  bool _connecting = false;
  bool _waiting = false;
  bool _finished = false;
  bool _written = false;
  int _sendings = 0;
};

}  // namespace zelmora::bank
