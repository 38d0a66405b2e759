// The open shifts and their transactions brought into line with the relay box
// (small pass) and the cloud (shift numbers, the fallback copies).

#include "state/shifts/app_state_model_shifts.h"

#include "state/app_state_model.h"
#include "records/shift.h"
#include "records/transaction.h"
#include "services/cloud/http_types.h"
#include "services/cloud/time_limit.h"
#include "services/shifts/shifts_repository.h"
#include "services/shifts/transactions_repository.h"
#include "services/store/store.h"
#include "utils/async_lock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"
#include "utils/money.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <set>

namespace zelmora {

namespace {


// Brings the stored open shifts and transactions into line with answers from the relay box or the
// cloud. Each pass notes the organization and the open shifts, sends a request, and checks after
// the wait that the answer still fits the current state before applying it. Shift lists replace
// what is stored except for protected names, while transaction lists only add or update. Shift
// numbers take a path of their own that changes two fields in the stored JSON. Stored values are
// compared before writing, so an unchanged record costs no write and causes no notification from
// the list passes.
constexpr qint64 relayBoxStepMs = 5000;
constexpr qint64 fallbackStepMs = 15000;

// Throws instead of returning null, so a closed box ends the running pass in its catch block and
// the code after this call can use the reference unchecked.
store::Box& reconciliationBox(const char* name) {
  store::Store* s = store::Store::instance();
  store::Box* box = s ? s->box(QString::fromLatin1(name)) : nullptr;
  if (!box || !box->isOpen()) throw store::BoxError(std::string(name) + " is not open");
  return *box;
}

// A reply that is not an object counts as an error, while an "error" member holding null does not.
bool replyHasError(const Json& reply) {
  if (!reply.is_object()) return true;
  const auto it = reply.find("error");
  return it != reply.end() && !it->is_null();
}

std::vector<QString> technicalNamesOf(const AppStateShifts::ShiftList& shifts) {
  std::vector<QString> names;
  names.reserve(shifts.size());
  for (const auto& shift : shifts) {
    if (shift) names.push_back(shift->shiftTechnicalName);
  }
  return names;
}

// `doNotSyncIds` as texts; none when it is missing or holds anything else.
std::optional<std::vector<QString>> doNotSyncIdsOf(const Json& reply) {
  // All or nothing: ["a", 5] gives no list rather than {"a"}, because a name lost here would lose
  // its protection and its shift could be deleted. An empty array is a valid answer that protects
  // nothing.
  const Json* ids = json::member(reply, "doNotSyncIds");
  if (!ids || !ids->is_array()) return std::nullopt;
  std::vector<QString> out;
  for (const Json& id : *ids) {
    if (!id.is_string()) return std::nullopt;
    out.push_back(qs(id.get<std::string>()));
  }
  return out;
}

}  // namespace

shifts::ShiftsRepository& AppStateShifts::shiftsRepository() {
  // Created on first use and kept in a shared pointer, which the passes copy before they wait.
  if (!_shiftsRepository) _shiftsRepository = std::make_shared<shifts::ShiftsRepository>();
  return *_shiftsRepository;
}

shifts::TransactionsRepository& AppStateShifts::transactionsRepository() {
  if (!_transactionsRepository) _transactionsRepository = std::make_shared<shifts::TransactionsRepository>();
  return *_transactionsRepository;
}

// ---- Relay box ------------------------------------------------------------------

QCoro::Task<void> AppStateShifts::checkCurrentShiftsTrellionStateAndPerformChanges() {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  try {
    // The names as they were at the time of the request. Further down they tell shifts the relay
    // box was asked about from those that appeared while the answer was on its way.
    const std::vector<QString> asked = technicalNamesOf(getCurrentShifts());
    const std::optional<checks::RelayBoxAddress> box = s.terminalRelayBox();
    if (!box) co_return;
    // Called only to make sure the repository exists. The shared pointer copied next keeps it
    // alive for as long as the request runs.
    shiftsRepository();
    std::shared_ptr<shifts::ShiftsRepository> repository = _shiftsRepository;
    QCoro::Task<std::optional<Json>> request =
        cloud::withinLimit(repository->checkCurrentShiftStateFromBox(asked, *box), relayBoxStepMs);
    const std::optional<Json> reply = co_await std::move(request);
    if (!guard || !reply || replyHasError(*reply)) co_return;
    const Json* opened = json::member(*reply, "openedShifts");
    if (!opened || !opened->is_array()) co_return;
    // Only a boolean true drops the whole answer; a missing member or another type lets the pass
    // go on.
    if (const Json* all = json::member(*reply, "doNotSyncAtAll");
        all && all->is_boolean() && all->get<bool>()) {
      co_return;
    }
    // Without a readable list the pass stops. Going on as if nothing were protected would let
    // compareAndUpdateLocalShifts delete shifts that the relay box wanted left alone.
    std::optional<std::vector<QString>> protectedNames = doNotSyncIdsOf(*reply);
    if (!protectedNames) co_return;
    ShiftList shifts = shifts::shiftsFromList(*opened, false);
    // The answer is as old as the request: a local opening, closing or edit
    // since then is not in it and must not be undone by it.
    if (s.getTerminalOrganization() != box->organizationId || !s.canWeSyncDataWithoutGlitch() ||
        s.pendingOperationsExist()) {
      co_return;
    }
    const std::set<QString> askedSet(asked.begin(), asked.end());
    for (const QString& name : technicalNamesOf(getCurrentShifts())) {
      // A shift that appeared after the request cannot be expected in the answer. With A asked
      // about and A and B stored now, B joins the protected names; otherwise its absence from the
      // answer would delete it.
      if (!askedSet.count(name)) protectedNames->push_back(name);
    }
    QCoro::Task<void> applying = compareAndUpdateLocalShifts(std::move(shifts), std::move(*protectedNames));
    co_await std::move(applying);
  } catch (...) {
    debugLog(u"Could not take the relay box's shifts: " + errorText(std::current_exception()));
  }
}

QCoro::Task<void> AppStateShifts::loadTransactionsFromTrellion() {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  try {
    const std::vector<QString> names = technicalNamesOf(getCurrentShifts());
    const std::optional<checks::RelayBoxAddress> box = s.terminalRelayBox();
    if (!box) co_return;
    transactionsRepository();
    std::shared_ptr<shifts::TransactionsRepository> repository = _transactionsRepository;
    QCoro::Task<std::optional<shifts::TransactionsAnswer>> request =
        cloud::withinLimit(repository->loadTransactionsFromBox(*box, names), relayBoxStepMs);
    const std::optional<shifts::TransactionsAnswer> answer = co_await std::move(request);
    if (!guard || !answer || answer->error) co_return;
    // compareAndUpdateLocalTransactions builds its keys from the organization current at that
    // time, so an answer for another one would be stored under the wrong prefix.
    if (s.getTerminalOrganization() != box->organizationId) co_return;
    QCoro::Task<void> storing = compareAndUpdateLocalTransactions(answer->transactions);
    co_await std::move(storing);
  } catch (...) {
    debugLog(u"Could not take the relay box's transactions: " + errorText(std::current_exception()));
  }
}

// ---- Applying a list -------------------------------------------------------------

QCoro::Task<void> AppStateShifts::_deleteReconciledShift(QString key) {
  store::Box& box = reconciliationBox(store::boxes::currentShiftsBox);
  // A missing key returns before the counter, so only real deletions count as writes.
  if (!box.containsKey(key)) co_return;
  ++_reconciliationWrites.writes;
  co_await box.safeDelete(key);
}

QCoro::Task<bool> AppStateShifts::_storeReconciledShift(QString key, ShiftPtr shift) {
  store::Box& box = reconciliationBox(store::boxes::currentShiftsBox);
  // The lock covers reading, comparing and writing. updateInCurrentShifts takes the same one for
  // this key, so neither can write between the other's read and put.
  AsyncLock::Guard lock = co_await store::HiveWriteProtector::lockFor(box, key).lock();
  std::optional<store::Value> stored;
  if (box.containsKey(key)) {
    store::Pending<store::Value> reading = box.read(key);
    stored = co_await reading;
    // An incoming shift without a number does not erase the one already stored. The number is put
    // into the passed shift itself, so the comparison below sees it too.
    if (!shift->shiftNumber && stored->isMap()) {
      // Only a number marked as the cloud's survives (read as a local copy).
      const Json storedJson = stored->toJson();
      std::optional<QString> id;
      if (const Json* idJson = json::member(storedJson, "_id"); idJson && idJson->is_string()) {
        id = qs(idJson->get<std::string>());
      }
      shift->shiftNumber = sales::Shift::fromJson(storedJson, id, false)->shiftNumber;
    }
  }
  const Json json = shift->toJson();
  store::Value value = store::Value::fromJson(json);
  // An unchanged shift is not written again: the small pass runs every 2.5 s.
  if (stored && *stored == value) co_return false;
  ++_reconciliationWrites.writes;
  // Counts the length of the JSON text of the shift.
  _reconciliationWrites.bytes += qint64(jsonText(json).size());
  store::Write write = box.put(key, value);
  co_await write;
  co_return true;
}

// Works in two passes: stored shifts that are neither listed nor protected are deleted, then each
// listed one is stored, or deleted if it is closed. Protected names are left alone in both. An
// empty list without protected names therefore removes all stored shifts of the organization.
QCoro::Task<void> AppStateShifts::compareAndUpdateLocalShifts(ShiftList shifts, std::vector<QString> doNotSyncIds) {
  const std::optional<QString> organization = self().getTerminalOrganization();
  if (!organization) co_return;
  AppStateModel::Guard guard(self());
  // The underscore belongs to the prefix, so organization 1 does not match a key such as "10_S7".
  const QString prefix = *organization + u'_';
  const std::set<QString> protectedNames(doNotSyncIds.begin(), doNotSyncIds.end());
  std::set<QString> listedKeys;
  for (const ShiftPtr& shift : shifts) {
    if (shift && !protectedNames.count(shift->shiftTechnicalName)) listedKeys.insert(prefix + shift->shiftTechnicalName);
  }
  store::Box& box = reconciliationBox(store::boxes::currentShiftsBox);
  // The keys are collected before the first deletion, since deleting changes the box whose keys
  // are being walked.
  std::vector<QString> gone;
  for (const store::Key& key : box.keys()) {
    if (key.isInt() || !key.text().startsWith(prefix)) continue;
    // Protected names come without the organization, so the prefix is cut off before the
    // comparison: "1_S7" is looked up as "S7".
    if (listedKeys.count(key.text()) || protectedNames.count(key.text().mid(prefix.size()))) continue;
    gone.push_back(key.text());
  }
  for (const QString& key : gone) {
    QCoro::Task<void> deleting = _deleteReconciledShift(key);
    co_await std::move(deleting);
    // Each deletion suspends, and the model may be gone afterwards; `box` and the members must not
    // be touched then.
    if (!guard) co_return;
  }
  bool changed = !gone.empty();
  for (const ShiftPtr& shift : shifts) {
    if (!shift || protectedNames.count(shift->shiftTechnicalName)) continue;
    const QString key = prefix + shift->shiftTechnicalName;
    if (shift->closedDateTime) {
      // Looked up before the deletion, because afterwards the key would be gone and the change
      // would go unnoticed. The first pass left this key alone, as a closed shift in the list
      // still counts as listed.
      changed = changed || box.containsKey(key);
      QCoro::Task<void> deleting = _deleteReconciledShift(key);
      co_await std::move(deleting);
    } else {
      QCoro::Task<bool> storing = _storeReconciledShift(key, shift);
      // The await stands on the left of ||. With `changed` first, the operator would skip waiting
      // for the write as soon as one earlier change had been seen.
      changed = (co_await std::move(storing)) || changed;
    }
    if (!guard) co_return;
  }
  // One notification for the whole list, and none when the store already matched it.
  if (changed) _notifyShifts();
}

// Adds and updates but does not delete: a stored transaction that is missing from the list stays.
// Nothing is awaited in the body, so it needs no guard.
QCoro::Task<void> AppStateShifts::compareAndUpdateLocalTransactions(TransactionList transactions) {
  const std::optional<QString> organization = self().getTerminalOrganization();
  if (!organization) co_return;
  store::Box& box = reconciliationBox(store::boxes::currentTransactionsBox);
  const QString prefix = *organization + u'_';
  bool changed = false;
  for (const TransactionPtr& transaction : transactions) {
    if (!transaction || !transaction->transactionTechnicalName) continue;
    const QString key = prefix + *transaction->transactionTechnicalName;
    const Json json = transaction->toJson();
    store::Value value = store::Value::fromJson(json);
    // The relay box sends every transaction of the open shifts each pass; an
    // unchanged one is not written again.
    if (const store::Value* stored = box.peek(key); stored && *stored == value) continue;
    ++_reconciliationWrites.writes;
    _reconciliationWrites.bytes += qint64(jsonText(json).size());
    box.safePut(key, value);  // started, not awaited
    changed = true;
  }
  if (changed) _notifyShifts();
  co_return;
}

// ---- Shift numbers ------------------------------------------------------------------

QCoro::Task<void> AppStateShifts::refreshShiftNumbers() {
  // A refresh that is still waiting makes further calls return at once instead of asking for the
  // same numbers again.
  if (_shiftNumbersRefreshRunning) co_return;
  AppStateModel& s = self();
  const std::optional<QString> cloudPrefix = s.getCloudPrefix();
  const std::optional<QString> organization = s.getTerminalOrganization();
  if (!cloudPrefix || !organization) co_return;
  std::vector<QString> names;
  // A shift found both among the open and the remembered closed ones is asked about once: insert
  // reports true only for the first time a name is seen.
  std::set<QString> seen;
  auto collect = [&](const ShiftList& list) {
    for (const ShiftPtr& shift : list) {
      if (shift && !shift->shiftNumber && seen.insert(shift->shiftTechnicalName).second) {
        names.push_back(shift->shiftTechnicalName);
      }
    }
  };
  collect(getCurrentShifts());
  collect(getLatestClosedShifts());
  if (names.empty()) co_return;

  AppStateModel::Guard guard(s);
  // Must be cleared on each way out while the model is alive, or no later refresh would start. The
  // exits after a failed guard leave it alone, because the member may no longer exist.
  _shiftNumbersRefreshRunning = true;
  try {
    shiftsRepository();
    std::shared_ptr<shifts::ShiftsRepository> repository = _shiftsRepository;
    QCoro::Task<std::optional<shifts::ShiftNumbers>> request = repository->loadShiftNumbers(s.mobileApiHost(), names);
    const std::optional<shifts::ShiftNumbers> numbers = co_await std::move(request);
    if (!guard) co_return;
    // Numbers asked for another session are not this session's.
    if (!numbers || s.getCloudPrefix() != cloudPrefix || s.getTerminalOrganization() != organization) {
      // This exit passes neither the catch block nor the end of the method, so it clears the flag
      // itself.
      _shiftNumbersRefreshRunning = false;
      co_return;
    }
    store::Box& box = reconciliationBox(store::boxes::currentShiftsBox);
    const QString prefix = *organization + u'_';
    for (const auto& [technicalName, number] : *numbers) {
      const QString key = prefix + technicalName;
      // Taken for one key at a time and released at the end of each round, so other writers wait
      // only for their own shift.
      AsyncLock::Guard lock = co_await store::HiveWriteProtector::lockFor(box, key).lock();
      if (!guard) co_return;
      // Tested under the lock: a shift closed since the request is no longer in the box, and
      // writing its number would bring it back as open. Closed shifts get theirs through
      // updateClosedShiftNumbers.
      if (!box.containsKey(key)) continue;
      store::Pending<store::Value> reading = box.read(key);
      const store::Value stored = co_await reading;
      if (!guard) co_return;
      if (!stored.isMap()) continue;
      Json map = stored.toJson();
      const Json* storedPrefix = json::member(map, "cloudPrefix");
      // A stored shift with another cloud prefix, or with none, does not get the number.
      if (!storedPrefix || !storedPrefix->is_string() || qs(storedPrefix->get<std::string>()) != *cloudPrefix) {
        continue;
      }
      // Set directly in the stored JSON, so the other fields stay as they are and need not pass
      // through sales::Shift.
      map["shiftNumber"] = number.toJson();
      // Without this mark the number would be lost later: _storeReconciledShift and
      // updateInCurrentShifts carry over only a stored number that is marked as the cloud's.
      map["shiftNumberSource"] = "cloud";
      store::Value value = store::Value::fromJson(map);
      if (value == stored) continue;
      ++_reconciliationWrites.writes;
      _reconciliationWrites.bytes += qint64(jsonText(map).size());
      store::Write write = box.put(key, value);
      co_await write;
      if (!guard) co_return;
    }
    // The remembered closed shifts get theirs too, under the closed-shift lock.
    std::vector<std::pair<QString, sales::Number>> pairs(numbers->begin(), numbers->end());
    QCoro::Task<void> closed = updateClosedShiftNumbers(*cloudPrefix, *organization, std::move(pairs));
    co_await std::move(closed);
    if (!guard) co_return;
    // Sent after each completed refresh, even if no stored number changed.
    _notifyShifts();
  } catch (...) {
    if (guard) _shiftNumbersRefreshRunning = false;
    // Unlike the other passes, which log their failures, this one hands the exception on to
    // whoever awaits it.
    throw;
  }
  _shiftNumbersRefreshRunning = false;
}

// ---- Fallback copies -------------------------------------------------------------------

QCoro::Task<void> AppStateShifts::loadShiftsFallbackFromRemoteAndPerformChanges() {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  try {
    // Noted before the request and compared after it, so that shifts of one organization are not
    // applied to another after a switch.
    const std::optional<QString> organization = s.getTerminalOrganization();
    shiftsRepository();
    std::shared_ptr<shifts::ShiftsRepository> repository = _shiftsRepository;
    QCoro::Task<std::optional<Json>> request =
        cloud::withinLimit(repository->loadShiftsFallbackFromRemote(s.mobileApiHost()), fallbackStepMs);
    const std::optional<Json> reply = co_await std::move(request);
    if (!guard || !reply || replyHasError(*reply)) co_return;
    const Json* list = json::member(*reply, "shifts");
    if (!list || !list->is_array()) co_return;
    ShiftList shifts = shifts::shiftsFromList(*list, true);
    if (s.getTerminalOrganization() != organization) co_return;
    // Nothing is protected here, so a stored shift of the organization that the cloud does not
    // list is deleted.
    QCoro::Task<void> applying = compareAndUpdateLocalShifts(std::move(shifts), {});
    co_await std::move(applying);
  } catch (...) {
    debugLog(u"Could not restore shifts from the cloud: " + errorText(std::current_exception()));
  }
}

QCoro::Task<void> AppStateShifts::loadTransactionsFallbackFromRemoteAndPerformChanges() {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  try {
    const std::optional<QString> organization = s.getTerminalOrganization();
    // Asks for the shifts stored at this moment. Those restored by
    // loadShiftsFallbackFromRemoteAndPerformChanges have to be in place before this runs, or their
    // transactions are not requested.
    const std::vector<QString> names = technicalNamesOf(getCurrentShifts());
    transactionsRepository();
    std::shared_ptr<shifts::TransactionsRepository> repository = _transactionsRepository;
    QCoro::Task<std::optional<shifts::TransactionsAnswer>> request =
        cloud::withinLimit(repository->loadTransactionsFallback(s.mobileApiHost(), names), fallbackStepMs);
    const std::optional<shifts::TransactionsAnswer> answer = co_await std::move(request);
    if (!guard || !answer || answer->error) co_return;
    if (s.getTerminalOrganization() != organization) co_return;
    {
      QCoro::Task<void> storing = compareAndUpdateLocalTransactions(answer->transactions);
      co_await std::move(storing);
    }
    if (!guard) co_return;
    // Each open shift's totals are counted again from its stored transactions
    // (the ones just stored among them), not added to: a shift that the shift
    // step did not replace already holds some of them.
    const TransactionList stored = getLocalTransactions();
    for (const ShiftPtr& shift : getCurrentShifts()) {
      // Summed in whole cents, because repeated additions of doubles drift: 0.10 and 0.20 make
      // exactly 30 cents. Any type other than typeIn goes into the outgoing sum.
      qint64 inCents = 0;
      qint64 outCents = 0;
      for (const TransactionPtr& t : stored) {
        if (!t || t->shiftTechnicalName != shift->shiftTechnicalName) continue;
        // An amount that cannot be turned into cents adds nothing.
        const qint64 cents = money::toCents(t->amount.toDouble()).value_or(0);
        (t->type == sales::Transaction::typeIn ? inCents : outCents) += cents;
      }
      const double in = money::centsToUnits(inCents);
      const double out = money::centsToUnits(outCents);
      // Totals that already match are left alone. With 5000 cents in and 1500 out, a shift holding
      // 50 and 15 is skipped.
      if (shift->totalTransactionsIn.toDouble() == in && shift->totalTransactionsOut.toDouble() == out) continue;
      shift->totalTransactionsIn = sales::Number(in);
      shift->totalTransactionsOut = sales::Number(out);
      // Has no effect on the store if the shift was removed during an earlier round, since only
      // stored shifts are updated.
      QCoro::Task<void> updating = updateInCurrentShifts(shift);
      co_await std::move(updating);
      if (!guard) co_return;
    }
  } catch (...) {
    debugLog(u"Could not restore transactions from the cloud: " + errorText(std::current_exception()));
  }
}

}  // namespace zelmora
