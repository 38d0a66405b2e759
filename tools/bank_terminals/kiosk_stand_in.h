#pragma once
// A loopback stand-in of the kiosk's bank interface over HTTP: refunds
// (POST /startPaymentReturn, then GET /paymentStatus?sessionId=...) and
// totals (GET /sberTotals). The refund start can be refused; the status
// answers run through a scripted sequence whose steps may also miss (500,
// text that is not JSON, no answer at all). Its answers may come after interim
// heads (setInterimHeads). Every request is recorded.

#include "common/http_stand_in.h"

#include <QString>
#include <QStringList>

#include <deque>

namespace zelmora::standin {

class KioskStandIn final : public HttpStandIn {
 public:
  enum class Start { accept, refuse, capitalProcessing, noSessionId };
  struct StatusStep {
    enum class Kind { status, status500, notJson, silent };
    Kind kind = Kind::status;
    QString status;  // for Kind::status
  };
  enum class Totals { success, fail, failWithoutMessage, status500, notObject, silent };

  explicit KioskStandIn(QObject* parent = nullptr);

  void setStart(Start start) { _start = start; }

  // The steps of the next refund's status answers; the last one repeats.
  void setStatusSequence(QList<StatusStep> steps);
  void setStatuses(const QStringList& statuses);  // plain status texts
  void setTotals(Totals totals) { _totals = totals; }
  void setCardNumber(const QString& pan) { _cardNumber = pan; }  // printed into the slip

  QList<HttpRequest> refundStarts() const { return requestsTo(QStringLiteral("/startPaymentReturn")); }
  QList<HttpRequest> statusQueries() const { return requestsTo(QStringLiteral("/paymentStatus")); }

 private:
  HttpAnswer startAnswer();

  Start _start = Start::accept;
  std::deque<StatusStep> _steps;
  StatusStep _last{StatusStep::Kind::status, QStringLiteral("success")};
  Totals _totals = Totals::success;
  QString _cardNumber;
  int _sessions = 0;
};

}  // namespace zelmora::standin
