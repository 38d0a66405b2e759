/*
 * Sends a refund of an online payment once and keeps one JSON record per check that says how far
 * each refund has got. Inside a record, each slot can hold the id and amount of an open request
 * next to running totals of confirmed and recorded cents. The functions fit together in this
 * order: requestIdFor before the post, noteConfirmed once it succeeds, then noteRecorded or
 * noteGroupClosed when the receipt side catches up. Every update reads the whole record, changes
 * its slots and writes the whole record back.
 */
#include "services/fiscal_return/online_refund.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/store/box.h"
#include "services/store/store.h"
#include "services/store/value.h"
#include "utils/debug_log.h"
#include "utils/json.h"
#include "utils/technical_name.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QUrl>

namespace zelmora::fiscal_return {

namespace {

std::unique_ptr<cloud::HttpClient> onlineRefundCloudClient() {
  cloud::InterceptorHttpClient::Options options;
  options.attempts = 1;  // a repeated post could refund twice
  options.attemptTimeoutMs = OnlineRefundClient::deadlineMs;
  return std::make_unique<cloud::InterceptorHttpClient>(options);
}

store::Box* onlineRefundBox() {
  return &store::requireOpenedBox(store::boxes::dataBox);
}

// A missing or non-object record becomes an empty object, so callers can look up and add slots
// without checking its type first.
Json onlineRefundRecord(const QString& checkTechnicalName) {
  const Json stored = onlineRefundBox()->getJson(online_refunds::recordKey(checkTechnicalName));
  return stored.is_object() ? stored : Json::object();
}

// Reads a missing key, text or a fractional number such as 12.5 as 0, so a half-filled slot still
// adds up.
qint64 onlineRefundInt(const Json& slot, const char* key) {
  const auto it = slot.find(key);
  return it != slot.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

QCoro::Task<void> onlineRefundStore(QString checkTechnicalName, Json record) {
  store::Write written = onlineRefundBox()->putJson(online_refunds::recordKey(checkTechnicalName), record);
  co_await std::move(written);
}

}  // namespace

OnlineRefundClient::OnlineRefundClient() : _client(onlineRefundCloudClient()) {}
// A null client falls back to the cloud client, so _client is set whichever constructor runs.
OnlineRefundClient::OnlineRefundClient(std::unique_ptr<cloud::HttpClient> client)
    : _client(client ? std::move(client) : onlineRefundCloudClient()) {}
// Defined here because the header only declares HttpClient, and unique_ptr needs the complete type
// to delete it.
OnlineRefundClient::~OnlineRefundClient() = default;

QCoro::Task<bool> OnlineRefundClient::checkReturnOnlinePayment(QString host, QString checkTechnicalName, double amount,
                                                               QString requestId) {
  try {
    Json body = Json::object();
    body["checkTechnicalName"] = u8(checkTechnicalName);
    body["operationAmount"] = amount;
    body["requestId"] = u8(requestId);
    const QUrl url(QStringLiteral("https://") + host + QStringLiteral("/checkReturnOnlinePayment"));
    const cloud::HttpHeaders headers{{QByteArray("Content-Type"), QByteArray("application/json")}};
    QCoro::Task<cloud::HttpResponse> posting = _client->post(url, jsonBytes(body), headers, deadlineMs);
    const cloud::HttpResponse answer = co_await std::move(posting);
    // False does not prove that no money went back: a timeout or lost answer ends here too. That
    // is why the request id stays stored until noteConfirmed.
    co_return answer.statusCode == 200;
  } catch (const std::exception& e) {
    debugLog(u"Could not refund the online payment: " + QString::fromUtf8(e.what()));
    co_return false;
  } catch (...) {
    co_return false;
  }
}

// Whole numbers print without a decimal part, so 2.0 gives "2" and 2.5 gives "2.5". The text is a
// key in stored records, so another format would no longer find the existing slots.
QString groupSlot(double fiscalGroupNumber) { return QString::number(fiscalGroupNumber, 'g', 15); }

namespace online_refunds {

QString recordKey(const QString& checkTechnicalName) {
  return QStringLiteral("fiscalReturnOnlineRefunds:") + checkTechnicalName;
}

qint64 waitingCents(const QString& checkTechnicalName, const QString& slot) {
  const Json record = onlineRefundRecord(checkTechnicalName);
  const auto it = record.find(u8(slot));
  if (it == record.end() || !it->is_object()) return 0;
  // With 1500 confirmed and 500 recorded, 1000 cents still wait. A negative difference is answered
  // as 0.
  const qint64 waiting = onlineRefundInt(*it, "confirmedCents") - onlineRefundInt(*it, "recordedCents");
  return waiting > 0 ? waiting : 0;
}

QCoro::Task<QString> requestIdFor(QString checkTechnicalName, QString slot, qint64 cents) {
  Json record = onlineRefundRecord(checkTechnicalName);
  // Indexing adds a null slot when there is none, and the next line turns it into an object.
  // Totals already in the slot are left alone.
  Json& entry = record[u8(slot)];
  if (!entry.is_object()) entry = Json::object();
  const auto id = entry.find("requestId");
  // The id is reused only for the same amount. After an unanswered request for 1500 cents, asking
  // for 1500 again returns the same id, while 1200 gets a fresh one that replaces it.
  if (id != entry.end() && id->is_string() && onlineRefundInt(entry, "requestCents") == cents) {
    co_return qs(id->get<std::string>());
  }
  const QString fresh = uuidV4();
  entry["requestId"] = u8(fresh);
  entry["requestCents"] = cents;
  QCoro::Task<void> storing = onlineRefundStore(checkTechnicalName, std::move(record));
  // Waits for the write before handing out the id, so a request repeated after a restart can find
  // it.
  co_await std::move(storing);
  co_return fresh;
}

QCoro::Task<void> noteConfirmed(QString checkTechnicalName, QString requestSlot, QString groupSlot, qint64 cents) {
  Json record = onlineRefundRecord(checkTechnicalName);
  Json& request = record[u8(requestSlot)];
  // Dropping the id closes the request, so a later refund of the same amount counts as a new one.
  // Only these two keys go, because the slot may also be the group's own and hold its totals.
  if (request.is_object()) {
    request.erase("requestId");
    request.erase("requestCents");
  } else {
    request = Json::object();
  }
  Json& group = record[u8(groupSlot)];
  if (!group.is_object()) group = Json::object();
  // Adds to the total, since a group can be refunded in parts: 1000 and then 500 make 1500.
  group["confirmedCents"] = onlineRefundInt(group, "confirmedCents") + cents;
  if (!group.contains("recordedCents")) group["recordedCents"] = 0;
  QCoro::Task<void> storing = onlineRefundStore(checkTechnicalName, std::move(record));
  co_await std::move(storing);
}

QCoro::Task<void> noteRecorded(QString checkTechnicalName, QString groupSlot, qint64 cents) {
  Json record = onlineRefundRecord(checkTechnicalName);
  const auto it = record.find(u8(groupSlot));
  if (it == record.end() || !it->is_object()) co_return;
  const qint64 confirmed = onlineRefundInt(*it, "confirmedCents");
  // Recorded never passes confirmed: with 1500 confirmed, 1000 recorded and 800 more, the sum 1800
  // is cut to 1500. Otherwise the surplus would hide part of a later refund from waitingCents.
  const qint64 recorded = std::min(confirmed, onlineRefundInt(*it, "recordedCents") + cents);
  (*it)["recordedCents"] = recorded;
  QCoro::Task<void> storing = onlineRefundStore(checkTechnicalName, std::move(record));
  co_await std::move(storing);
}

// Needs no amount: recorded is set equal to confirmed, so waitingCents gives 0. A group without a
// slot is left without one.
QCoro::Task<void> noteGroupClosed(QString checkTechnicalName, QString groupSlot) {
  Json record = onlineRefundRecord(checkTechnicalName);
  const auto it = record.find(u8(groupSlot));
  if (it == record.end() || !it->is_object()) co_return;
  (*it)["recordedCents"] = onlineRefundInt(*it, "confirmedCents");
  QCoro::Task<void> storing = onlineRefundStore(checkTechnicalName, std::move(record));
  co_await std::move(storing);
}

}  // namespace online_refunds

}  // namespace zelmora::fiscal_return
