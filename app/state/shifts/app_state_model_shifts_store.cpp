// The organization's open shifts and cash transactions in currentShiftsBox
// and currentTransactionsBox.

#include "state/shifts/app_state_model_shifts.h"

#include "state/app_state_model.h"
#include "state/shifts/app_state_model_shifts_internal.h"
#include "records/record_json.h"
#include "records/transaction.h"
#include "utils/async_lock.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

using namespace shifts_area;

namespace {

// Keeps shifts and transactions in two boxes under keys made of the organization and the technical
// name, so several organizations can share a box. Reads parse the stored JSON anew, and a changed
// object reaches the box only through an update. Adding and removing start their write, notify at
// once and leave failures to the log, whereas updating and wiping wait for the box first. Writes
// that depend on what is stored test it under the lock of the key.
constexpr qint64 threeDaysSeconds = 259200;

// The keys of `box` that belong to `organization`, in key order.
std::vector<store::Key> organizationKeys(const store::Box& box, const QString& organization) {
  // The result is a list of its own, so a caller may delete entries while walking it, as
  // _wipeEntriesOlderThan3Days does. Integer keys carry no organization and are left out.
  const QString prefix = organization + u'_';
  std::vector<store::Key> out;
  for (const store::Key& key : box.keys())
    if (!key.isInt() && key.text().startsWith(prefix)) out.push_back(key);
  return out;
}

// The records of `organization` stored in `box`, in key order; a row that
// cannot be read is logged as `what` and skipped.
template <typename Record>
std::vector<std::shared_ptr<Record>> readOrganizationRecords(store::Box* box,
                                                             const std::optional<QString>& organization,
                                                             const char16_t* what) {
  std::vector<std::shared_ptr<Record>> out;
  // A missing organization or box looks the same to callers as having no records.
  if (!organization || !box) return out;
  for (const store::Key& key : organizationKeys(*box, *organization)) {
    // The try stands inside the loop, so one damaged row costs only itself and not the whole list.
    try {
      const Json json = box->getJson(key);
      out.push_back(Record::fromJson(json, sales::rj::optId(json)));
    } catch (...) {
      debugLog(u"Could not read the stored " + QString::fromUtf16(what) + u' ' + key.text() + u": " +
               errorText(std::current_exception()));
    }
  }
  return out;
}

// Writes `value` unless the key is stored by then; under the key's lock.
QCoro::Task<void> putIfAbsent(store::Box* box, store::Key key, store::Value value) {
  AsyncLock& lock = store::HiveWriteProtector::lockFor(*box, key);
  AsyncLock::Guard guard = co_await lock.lock();
  // Tested again although callers have already looked: while this waited for the lock, another
  // writer may have stored the key.
  if (box->containsKey(key)) co_return;
  store::Write write = box->put(key, value);
  co_await write;
}

}  // namespace

// Organization "1" and name "S7" give "1_S7". Transactions use the same form with their own
// technical name, and without an organization there is no key.
std::optional<QString> AppStateShifts::_shiftStoreKey(const QString& technicalName) const {
  const std::optional<QString> organization = self().getTerminalOrganization();
  if (!organization) return std::nullopt;
  return *organization + u'_' + technicalName;
}

// Each call returns new objects, so changing one affects neither the store nor an object from an
// earlier call.
AppStateShifts::ShiftList AppStateShifts::getCurrentShifts() const {
  return readOrganizationRecords<sales::Shift>(openShiftsAreaBox(store::boxes::currentShiftsBox),
                                               self().getTerminalOrganization(), u"shift");
}

// If several stored shifts belong to the unit, the last in key order is returned; without one the
// result is null.
AppStateShifts::ShiftPtr AppStateShifts::getCurrentShift(const QString& businessUnitId) const {
  ShiftPtr found;
  for (const ShiftPtr& shift : getCurrentShifts())
    if (shift->businessUnitId == businessUnitId) found = shift;
  return found;
}

void AppStateShifts::addToCurrentShifts(const ShiftPtr& shift) {
  const std::optional<QString> key = _shiftStoreKey(shift->shiftTechnicalName);
  store::Box* box = openShiftsAreaBox(store::boxes::currentShiftsBox);
  // A shift already stored under this key is left as it is, and no notification is sent.
  if (!key || !box || box->containsKey(*key)) return;
  logShiftsAreaFailure(putIfAbsent(box, *key, store::Value::fromJson(shift->toJson())), QStringLiteral("store a shift"));
  _notifyShifts();
}

// Updates but does not insert. A missing shiftNumber is filled in on the passed object as well, so
// the caller sees the stored number afterwards.
QCoro::Task<void> AppStateShifts::updateInCurrentShifts(ShiftPtr shift) {
  const std::optional<QString> key = _shiftStoreKey(shift->shiftTechnicalName);
  store::Box* box = openShiftsAreaBox(store::boxes::currentShiftsBox);
  if (!key || !box) co_return;
  {
    // The surrounding block releases the lock before _notifyShifts, so a listener that writes the
    // same shift need not wait for this call.
    AsyncLock& lock = store::HiveWriteProtector::lockFor(*box, *key);
    AsyncLock::Guard guard = co_await lock.lock();
    // Tested once the lock is held: a shift removed during the wait must not come back through a
    // late update.
    if (!box->containsKey(*key)) co_return;
    const store::Value stored = box->get(*key);
    if (!shift->shiftNumber) {
      // Only a number marked as the cloud's survives the read.
      const Json storedJson = stored.toJson();
      shift->shiftNumber = sales::Shift::fromJson(storedJson, sales::rj::optId(storedJson))->shiftNumber;
    }
    const store::Value value = store::Value::fromJson(shift->toJson());
    // An unchanged shift is not written again.
    if (value != stored) {
      store::Write write = box->put(*key, value);
      co_await write;
    }
  }
  _notifyShifts();
}

void AppStateShifts::removeFromCurrentShifts(const ShiftPtr& shift) {
  const std::optional<QString> key = _shiftStoreKey(shift->shiftTechnicalName);
  store::Box* box = openShiftsAreaBox(store::boxes::currentShiftsBox);
  if (!key || !box) return;
  // The deletion is started but not awaited; a failure ends up in the log and does not reach the
  // caller.
  logShiftsAreaFailure(box->safeDelete(*key), QStringLiteral("remove a shift"));
  _notifyShifts();
}

AppStateShifts::TransactionList AppStateShifts::getLocalTransactions() const {
  return readOrganizationRecords<sales::Transaction>(openShiftsAreaBox(store::boxes::currentTransactionsBox),
                                                     self().getTerminalOrganization(), u"transaction");
}

void AppStateShifts::addToLocalTransactions(const TransactionPtr& transaction) {
  const std::optional<QString> key = _shiftStoreKey(transaction->transactionTechnicalName.value_or(QString()));
  store::Box* box = openShiftsAreaBox(store::boxes::currentTransactionsBox);
  // The first transaction stored under a key stays; adding the same one again changes nothing.
  if (!key || !box || box->containsKey(*key)) return;
  logShiftsAreaFailure(putIfAbsent(box, *key, store::Value::fromJson(transaction->toJson())),
                       QStringLiteral("store a transaction"));
  _notifyShifts();
}

void AppStateShifts::removeFromLocalTransactions(const TransactionPtr& transaction) {
  const std::optional<QString> key = _shiftStoreKey(transaction->transactionTechnicalName.value_or(QString()));
  store::Box* box = openShiftsAreaBox(store::boxes::currentTransactionsBox);
  if (!key || !box) return;
  logShiftsAreaFailure(box->safeDelete(*key), QStringLiteral("remove a transaction"));
  _notifyShifts();
}

QCoro::Task<void> AppStateShifts::wipeAllLocalShiftsOlderThan3Days() {
  // The age counts from the start of the shift, not from its closing.
  auto wiping = _wipeEntriesOlderThan3Days(store::boxes::currentShiftsBox, [](const Json& json) {
    return sales::Shift::fromJson(json, sales::rj::optId(json))->startedDateTime;
  });
  co_await std::move(wiping);
}

QCoro::Task<void> AppStateShifts::wipeAllLocalTransactionsOlderThan3Days() {
  // The age counts from the creation of the transaction.
  auto wiping = _wipeEntriesOlderThan3Days(store::boxes::currentTransactionsBox, [](const Json& json) {
    return sales::Transaction::fromJson(json, sales::rj::optId(json))->createdDateTime;
  });
  co_await std::move(wiping);
}

// `momentOf` picks the date that decides the age of an entry, so both boxes share this loop. Only
// keys of the current organization are looked at.
QCoro::Task<void> AppStateShifts::_wipeEntriesOlderThan3Days(
    const char* boxName, std::function<std::optional<DateTime>(const Json&)> momentOf) {
  const std::optional<QString> organization = self().getTerminalOrganization();
  store::Box* box = openShiftsAreaBox(boxName);
  if (!organization || !box) co_return;
  // Worked out once, so the whole pass uses the same limit. An entry exactly three days old is
  // kept, as only earlier moments are deleted.
  const DateTime limit = appClock().nowUtc().addSeconds(-threeDaysSeconds);
  for (const store::Key& key : organizationKeys(*box, *organization)) {
    // Stays empty for a record without a date, and such an entry is kept.
    std::optional<DateTime> moment;
    try {
      moment = momentOf(box->getJson(key));
    } catch (...) {
      continue;  // not ours to judge: an unreadable entry stays
    }
    // Instants: a local time and a UTC one compare alike.
    if (moment && *moment < limit) co_await box->safeDelete(key);
  }
  // Sent once at the end, even if nothing was old enough to delete.
  _notifyShifts();
}

}  // namespace zelmora
