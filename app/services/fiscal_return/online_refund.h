#pragma once
// The guest's online payment given back through the cloud, and this
// terminal's own record of the refunds the cloud confirmed, per check and
// fiscal group (kept in `dataBox` until the group's receipt records them),
// so that a return or correction pressed again never asks for them twice.
// A request that got no answer keeps its id: asking again for the same
// amount sends the same id, and the cloud can tell it is one refund.

#include "utils/task_fwd.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::cloud {
class HttpClient;
}

namespace zelmora::fiscal_return {

class OnlineRefundClient final {
 public:
  static constexpr qint64 deadlineMs = 5000;
  // The cloud client with a single attempt.
  OnlineRefundClient();
  explicit OnlineRefundClient(std::unique_ptr<cloud::HttpClient> client);
  ~OnlineRefundClient();

  // POST /checkReturnOnlinePayment {checkTechnicalName, operationAmount, requestId};
  // true only for status 200 within the deadline; never raises.
  QCoro::Task<bool> checkReturnOnlinePayment(QString host, QString checkTechnicalName, double amount,
                                             QString requestId);

 private:
  std::unique_ptr<cloud::HttpClient> _client;
};

// The record of one check; `slot` names a fiscal group by its number, or
// "correction" for the request of a correction.
namespace online_refunds {

QString recordKey(const QString& checkTechnicalName);
// Confirmed by the cloud and not yet on the check, in cents.
qint64 waitingCents(const QString& checkTechnicalName, const QString& slot);
// The id to send for a refund of `cents`: the one of an unanswered request of
// the same amount, else a new one; stored before it is sent.
QCoro::Task<QString> requestIdFor(QString checkTechnicalName, QString slot, qint64 cents);
// The cloud confirmed the request of `requestSlot`; `cents` went back for `groupSlot`.
QCoro::Task<void> noteConfirmed(QString checkTechnicalName, QString requestSlot, QString groupSlot, qint64 cents);
// The group's receipt recorded `cents` of the online part.
QCoro::Task<void> noteRecorded(QString checkTechnicalName, QString groupSlot, qint64 cents);
// The group is wholly returned: nothing of it waits any more.
QCoro::Task<void> noteGroupClosed(QString checkTechnicalName, QString groupSlot);

}  // namespace online_refunds

QString groupSlot(double fiscalGroupNumber);

}  // namespace zelmora::fiscal_return
