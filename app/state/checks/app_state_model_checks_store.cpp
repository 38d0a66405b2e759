// The terminal's current check and the organization's local checks, in
// memory and in currentChecksBox / allLocalChecksBox.

#include "state/app_state_model.h"
#include "state/checks/app_state_model_checks.h"
#include "records/check.h"
#include "services/store/store.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <set>

namespace zelmora {

namespace {
// Keeps the organization's checks in memory as an ordered list and an index by technical name, and
// mirrors them in allLocalChecksBox. List and index must change together, and they do so before
// the store is waited for. The current check is a pointer in memory and a bare name in
// currentChecksBox; its content comes from the local checks. _currentCheckCleared tells "no
// current check" from "not resolved yet", in which case getCurrentCheck reads the stored name.
// Loading also takes newer copies of stored checks from the operation queue.
store::Box* openBox(const char* name) { return store::openedBox(name); }
store::Box& requireBox(const char* name) { return store::requireOpenedBox(name); }

// Runs a task that nobody waits for; its failure is logged.
QCoro::Task<void> logFailure(QCoro::Task<void> task, QString what) {
  try {
    co_await std::move(task);
  } catch (...) {
    debugLog(u"Could not " + what + u": " + errorText(std::current_exception()));
  }
}

// A stored check read back; throws on a value that is not a map or does not convert.
AppStateChecks::CheckPtr checkFromStored(const store::Value& value) {
  if (!value.isMap()) throw JsonReadError("stored check is not a map");
  const Json json = value.toJson();
  std::optional<QString> id;
  // An "_id" that is not text is treated as absent.
  if (auto it = json.find("_id"); it != json.end() && it->is_string()) id = qs(it->get<std::string>());
  return sales::Check::fromJson(json, id);
}
}  // namespace

bool AppStateChecks::isOpenCheck(const sales::Check& c) { return !c.closedDateTime && c.deleted != true; }

QString AppStateChecks::_currentCheckStorageKey() const {
  const std::optional<QString> terminalId = _checksTerminalId();
  // An empty key means that there is no terminal id; callers skip the box then, as must any new
  // one.
  if (!terminalId || terminalId->isEmpty()) return {};
  return QStringLiteral("terminal_") + *terminalId;
}

QString AppStateChecks::_localCheckKey(const QString& organizationId, const QString& technicalName) const {
  // Organization "a1" and check "c7" give "a1_c7"; loading selects an organization's checks by the
  // prefix "a1_".
  return organizationId + u'_' + technicalName;
}

// ---- Lookups --------------------------------------------------------------

AppStateChecks::CheckList AppStateChecks::getOpenLocalChecks() const {
  CheckList out;
  for (const CheckPtr& c : _localChecks) {
    if (isOpenCheck(*c)) out.push_back(c);
  }
  return out;
}

AppStateChecks::CheckList AppStateChecks::getLocalChecksByStaffId() const {
  const std::optional<StaffAccess> staff = _signedInStaff();
  CheckList open = getOpenLocalChecks();
  // An administrator sees all open checks, other staff those they opened; with nobody signed in
  // the list is empty.
  if (staff && staff->kassaAdmin) return open;
  CheckList out;
  for (const CheckPtr& c : open) {
    if (staff && c->openedById == staff->id) out.push_back(c);
  }
  return out;
}

AppStateChecks::CheckList AppStateChecks::getLocalChecksByTable(const QString& tableName,
                                                                const QString& hallName) const {
  CheckList out;
  for (const CheckPtr& c : getLocalChecksByStaffId()) {
    if (c->tableName == tableName && c->hallName == hallName) out.push_back(c);
  }
  return out;
}

AppStateChecks::CheckPtr AppStateChecks::getLocalCheckByTechnicalName(const std::optional<QString>& name) const {
  if (!name) return nullptr;
  return _localCheckIndex.value(*name);
}

AppStateChecks::CheckPtr AppStateChecks::getLocalCheckByFiscalSign(const QString& fiscalSign) const {
  // Searched from the end, so the check added last wins when a fiscal sign occurs twice.
  for (auto it = _localChecks.rbegin(); it != _localChecks.rend(); ++it) {
    for (const auto& g : (*it)->fiscalGroups) {
      if (g && g->fiscalSign == fiscalSign) return *it;
    }
  }
  return nullptr;
}

AppStateChecks::CheckPtr AppStateChecks::_getAuthoritativeLocalCheck(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  // The index is empty until the first load, so the stored copy lets the current check be found
  // before that. It is returned without entering the index.
  if (CheckPtr indexed = _localCheckIndex.value(name)) return indexed;
  const std::optional<QString> org = _checksTerminalOrganization();
  if (!org) return nullptr;
  store::Box* b = openBox(store::boxes::allLocalChecksBox);
  if (!b) return nullptr;
  try {
    const store::Value v = b->get(_localCheckKey(*org, name));
    if (v.isNull()) return nullptr;
    return checkFromStored(v);
  } catch (...) {
    // An entry that cannot be read counts as not found.
    return nullptr;
  }
}

bool AppStateChecks::_authenticatedStaffCanAccessCurrentCheck(const sales::Check& check) const {
  const std::optional<StaffAccess> staff = _signedInStaff();
  if (!staff) return false;
  // Staff without an id can get access just through the administrator flag.
  if (staff->id && check.openedById == staff->id) return true;
  return staff->kassaAdmin;
}

AppStateChecks::CheckPtr AppStateChecks::getCurrentCheck() {
  // Once the terminal is known to have no current check, the store is not asked again until
  // setCurrentCheck sets one.
  if (_currentCheckCleared) return nullptr;
  std::optional<QString> name;
  if (_currentCheck) name = _currentCheck->checkTechnicalName;
  const QString key = _currentCheckStorageKey();
  if (!name && !key.isEmpty()) {
    if (store::Box* b = openBox(store::boxes::currentChecksBox)) {
      const store::Value v = b->get(key);
      if (v.isText()) {
        name = v.toText();
      } else if (!v.isNull()) {
        // This method cannot wait, so the deletion runs on its own and a failure is logged.
        logFailure(b->safeDelete(key), QStringLiteral("delete a current-check key that is not text"));
      }
    }
    logFailure(_deleteLegacyCurrentCheckStorageForTerminal(), QStringLiteral("delete legacy current-check keys"));
  }
  if (!name || !_checksTerminalOrganization()) return nullptr;
  // Looked up by name on each call, so a copy replaced in the local checks is picked up here.
  CheckPtr record = _getAuthoritativeLocalCheck(*name);
  if (record && isOpenCheck(*record)) {
    if (_authenticatedStaffCanAccessCurrentCheck(*record)) {
      _currentCheck = record;
      return record;
    }
    // The check is open but belongs to someone else. The stored name and the cleared flag are left
    // alone, so that the right staff member can still resolve it.
    _currentCheck.reset();
    return nullptr;
  }
  _currentCheck.reset();
  // The check is gone, closed or deleted, so the terminal has no current check and the stored name
  // is removed as well.
  _currentCheckCleared = true;
  logFailure(_clearStoredCurrentCheckIfMatches(*name), QStringLiteral("clear the stored current check"));
  return nullptr;
}

void AppStateChecks::dropCurrentCheckInMemory() {
  // A terminal known to have no current check stays so; a resolved pointer
  // goes back to unresolved, for the next staff member to resolve again.
  if (_currentCheckCleared) return;
  _currentCheck.reset();
}

// ---- Changes --------------------------------------------------------------

QCoro::Task<void> AppStateChecks::_storeCheck(QString key, Json json) {
  // Key and JSON are parameters by value because addToTerminalLocalChecks does not wait for this
  // task, which must own them after that method returns.
  store::Box& b = requireBox(store::boxes::allLocalChecksBox);
  co_await b.safePut(key, store::Value::fromJson(json));
}

QCoro::Task<void> AppStateChecks::setCurrentCheck(CheckPtr check, bool silent) {
  // A closed or deleted check cannot be current; passing one has the effect of passing null.
  if (check && !isOpenCheck(*check)) check.reset();
  _currentCheck = check;
  _currentCheckCleared = !check;
  const QString key = _currentCheckStorageKey();
  if (!key.isEmpty()) {
    store::Box& b = requireBox(store::boxes::currentChecksBox);
    if (check) {
      // Just the name is stored here; the content goes to allLocalChecksBox through
      // updateInLocalChecks below.
      co_await b.safePut(key, store::Value(check->checkTechnicalName));
    } else {
      co_await b.safeDelete(key);
    }
    co_await _deleteLegacyCurrentCheckStorageForTerminal();
  }
  if (check) co_await updateInLocalChecks(check, true);
  // Told after the writes, so a write that throws is not announced to the relay box.
  _tellRelayBoxCurrentCheck(check ? std::optional<QString>(check->checkTechnicalName) : std::nullopt);
  if (!silent) {
    _refreshKitchen();
    _notify();
  }
}

QCoro::Task<void> AppStateChecks::updateInLocalChecks(CheckPtr check, bool silent) {
  if (!check) co_return;
  const std::optional<QString> org = _checksTerminalOrganization();
  if (!org) co_return;
  const QString name = check->checkTechnicalName;
  bool replaced = false;
  for (CheckPtr& c : _localChecks) {
    if (c->checkTechnicalName == name) {
      // Replaced in place, so the check keeps its position in the list.
      c = check;
      replaced = true;
      break;
    }
  }
  if (!replaced) _localChecks.push_back(check);
  // List and index are both up to date before the first wait, so code running meanwhile sees the
  // new copy.
  _localCheckIndex.insert(name, check);
  co_await _storeCheck(_localCheckKey(*org, name), check->toJson());
  if (check->reservationId) {
    QCoro::Task<void> prepayments = self().applyCheckPrepayments(check);
    co_await std::move(prepayments);
  }
  // A closed or deleted check stays among the local checks but stops being the current one.
  if (!isOpenCheck(*check)) co_await _clearStoredCurrentCheckIfMatches(name);
  if (!silent) {
    _refreshKitchen();
    _notify();
  }
}

void AppStateChecks::addToTerminalLocalChecks(CheckPtr check) {
  if (!check) return;
  const std::optional<QString> org = _checksTerminalOrganization();
  if (!org) return;
  const QString name = check->checkTechnicalName;
  // Unlike updateInLocalChecks, a known check is moved to the end, where the search by fiscal sign
  // finds it first.
  std::erase_if(_localChecks, [&](const CheckPtr& c) { return c->checkTechnicalName == name; });
  _localChecks.push_back(check);
  _localCheckIndex.insert(name, check);
  // The write is not waited for: the method may return before the check is on disk, and a failure
  // is logged without undoing the change in memory.
  logFailure(_storeCheck(_localCheckKey(*org, name), check->toJson()), QStringLiteral("store a new check"));
  _refreshKitchen();
  _notify();
}

QCoro::Task<void> AppStateChecks::removeFromLocalChecks(CheckPtr check) {
  if (!check) co_return;
  const std::optional<QString> org = _checksTerminalOrganization();
  if (!org) co_return;
  const QString name = check->checkTechnicalName;
  std::erase_if(_localChecks, [&](const CheckPtr& c) { return c->checkTechnicalName == name; });
  // Removed from memory before the waits below, so lookups stop finding it in the index at once.
  _localCheckIndex.remove(name);
  self()._dropKitchenSnapshotsOfCheck(name);
  co_await _clearStoredCurrentCheckIfMatches(name);
  // Views are not refreshed here; the caller does that, as the expiry pass does once after its
  // loop.
  co_await requireBox(store::boxes::allLocalChecksBox).safeDelete(_localCheckKey(*org, name));
}

QCoro::Task<void> AppStateChecks::_clearStoredCurrentCheckIfMatches(QString technicalName) {
  bool clearedHere = false;
  if (_currentCheck && _currentCheck->checkTechnicalName == technicalName) {
    _currentCheck.reset();
    _currentCheckCleared = true;
    clearedHere = true;
  }
  const QString key = _currentCheckStorageKey();
  if (!key.isEmpty()) {
    store::Box& b = requireBox(store::boxes::currentChecksBox);
    const store::Value v = b.get(key);
    const std::optional<QString> stored = v.isText() ? std::optional<QString>(v.toText()) : std::nullopt;
    // The stored name goes only if it is this check's and no other check has become current. With
    // "c7" stored, closing "c9" leaves it in place.
    if (!_currentCheck && stored == technicalName) {
      co_await b.safeDelete(key);
      _currentCheckCleared = true;
      _tellRelayBoxCurrentCheck(std::nullopt);
      // Returns here so that the relay box is not told twice.
      co_return;
    }
  }
  // Memory was cleared although the stored name did not match or there was no key; the relay box
  // still has to know.
  if (clearedHere) _tellRelayBoxCurrentCheck(std::nullopt);
}

QCoro::Task<void> AppStateChecks::_clearCurrentCheckStorageForTerminal(bool notifyTrellion, bool silent) {
  // Clears whatever check is current, without comparing names as _clearStoredCurrentCheckIfMatches
  // does.
  _currentCheck.reset();
  _currentCheckCleared = true;
  const QString key = _currentCheckStorageKey();
  store::Box& b = requireBox(store::boxes::currentChecksBox);
  if (!key.isEmpty()) co_await b.safeDelete(key);
  for (const store::Key& k : b.keys()) {
    if (!k.isInt() && _isLegacyCurrentCheckStorageKeyForTerminal(k.text())) co_await b.safeDelete(k);
  }
  if (notifyTrellion) _tellRelayBoxCurrentCheck(std::nullopt);
  if (!silent) _notify();
}

bool AppStateChecks::_isLegacyCurrentCheckStorageKeyForTerminal(const QString& key) const {
  const std::optional<QString> terminalId = _checksTerminalId();
  if (!terminalId || terminalId->isEmpty()) return false;
  // For terminal "42" a key such as "42_x" is legacy, while "terminal_42" is the present key and
  // does not begin with the id.
  return key != _currentCheckStorageKey() && key.startsWith(*terminalId);
}

QCoro::Task<void> AppStateChecks::_deleteLegacyCurrentCheckStorageForTerminal() {
  const std::optional<QString> terminalId = _checksTerminalId();
  // Done once for each terminal id in a row, so the frequent callers do not walk the box every
  // time.
  if (!terminalId || terminalId->isEmpty() || terminalId == _legacyCleanedTerminalId) co_return;
  store::Box& b = requireBox(store::boxes::currentChecksBox);
  // Keys are gathered first, so the deletions do not disturb the walk over the box.
  std::vector<store::Key> legacy;
  for (const store::Key& k : b.keys()) {
    if (!k.isInt() && _isLegacyCurrentCheckStorageKeyForTerminal(k.text())) legacy.push_back(k);
  }
  for (const store::Key& k : legacy) co_await b.safeDelete(k);
  // Marked after the last deletion; if one throws, the next call tries again.
  _legacyCleanedTerminalId = terminalId;
}

// ---- Loading ----------------------------------------------------------------

QCoro::Task<void> AppStateChecks::loadLocalChecksFromStorage() {
  const std::optional<QString> org = _checksTerminalOrganization();
  if (!org) {
    // Without an organization just the memory is emptied; the stored checks stay.
    _localChecks.clear();
    _localCheckIndex.clear();
    _refreshKitchen();
    co_return;
  }
  store::Box& b = requireBox(store::boxes::allLocalChecksBox);
  const QString prefix = *org + u'_';
  // Filled aside, and memory is replaced after the whole box has been read, with no wait in
  // between that could show half a list.
  CheckList loaded;
  std::vector<std::pair<store::Key, store::Value>> unreadable;
  for (const store::Key& k : b.keys()) {
    if (k.isInt() || !k.text().startsWith(prefix)) continue;
    const store::Value v = b.get(k);
    try {
      loaded.push_back(checkFromStored(v));
    } catch (...) {
      // One bad entry must not hide every other check: it is set aside, not lost.
      debugLog(u"Could not read the stored check " + k.text() + u", kept aside: " +
               errorText(std::current_exception()));
      unreadable.emplace_back(k, v);
    }
  }
  _localChecksRead = true;
  // A technical name occurs once; the store's key order decides on duplicates.
  _localChecks.clear();
  _localCheckIndex.clear();
  for (const CheckPtr& c : loaded) {
    // The later key wins: if "a1_x" and "a1_y" both hold check "c7", the copy from "a1_y" remains
    // and stands at the end.
    if (_localCheckIndex.contains(c->checkTechnicalName)) {
      std::erase_if(_localChecks, [&](const CheckPtr& x) { return x->checkTechnicalName == c->checkTechnicalName; });
    }
    _localChecks.push_back(c);
    _localCheckIndex.insert(c->checkTechnicalName, c);
  }
  {
    // Runs after the index is filled, so queued copies are compared with the checks just loaded.
    QCoro::Task<void> restoring = restoreChecksFromQueue();
    co_await std::move(restoring);
  }
  for (const auto& [k, v] : unreadable) {
    try {
      // Written under the new key before the old one is deleted, so a failure in between leaves
      // two entries and not none. The next load meets the old entry again.
      co_await b.safePut(QString(unreadableCheckKeyPrefix() + k.text()), v);
      co_await b.safeDelete(k);
    } catch (...) {
      debugLog(u"Could not set the unreadable check " + k.text() + u" aside: " +
               errorText(std::current_exception()));
    }
  }
  _refreshKitchen();
}

QCoro::Task<void> AppStateChecks::restoreChecksFromQueue() {
  const std::optional<QString> org = _checksTerminalOrganization();
  if (!org) co_return;
  // The model may be destroyed while the queue is read; the guard is asked first after the wait,
  // before a member is touched.
  AppStateModel::Guard alive(self());
  std::vector<AppStateQueue::QueuedOperationMarks> queued;
  {
    QCoro::Task<std::vector<AppStateQueue::QueuedOperationMarks>> reading = self().queuedOperationMarksOffUi();
    queued = co_await std::move(reading);
  }
  if (!alive || _checksTerminalOrganization() != org) co_return;
  store::Box& b = requireBox(store::boxes::allLocalChecksBox);
  static const QString numberKey = QStringLiteral("checkOperationNumber");
  // A copy is passed over only when its number is known not to pass the
  // stored one's; whatever cannot be told from the marks is decoded.
  struct Newest {
    QString key;
    double number = 0;
  };
  std::map<QString, Newest> newest;  // by check: the first of its highest numbers, in key order
  std::vector<QString> keys;         // decoded whatever the stored number
  for (const AppStateQueue::QueuedOperationMarks& marks : queued) {
    if (!marks.checkTechnicalName || !marks.carriesCheck) continue;
    // An operation whose carried check has another name than the operation itself is not used.
    if (marks.carriedCheckTechnicalName && *marks.carriedCheckTechnicalName != *marks.checkTechnicalName) continue;
    if (!marks.carriedCheckOperationNumber || !marks.carriedCheckTechnicalName) {
      keys.push_back(marks.key);
      continue;
    }
    const Newest copy{marks.key, *marks.carriedCheckOperationNumber};
    auto [at, added] = newest.try_emplace(*marks.checkTechnicalName, copy);
    // Just a higher number replaces the kept copy: of 4, 7 and 7 the first 7 remains.
    if (!added && copy.number > at->second.number) at->second = copy;
  }
  for (const auto& [name, copy] : newest) {
    std::optional<double> storedNumber;
    if (const CheckPtr known = _localCheckIndex.value(name)) {
      // A missing number counts as 0, here and for the entry read from disk below.
      storedNumber = sales::valueOr0(known->checkOperationNumber);
    } else {
      const store::Value stored = b.get(_localCheckKey(*org, name));
      if (stored.isNull()) continue;  // nothing stored: nothing to restore
      const store::Value* number = stored.isMap() ? stored.find(numberKey) : nullptr;
      if (stored.isMap() && (!number || number->isNull())) storedNumber = 0;
      else if (number && (number->isInt() || number->isDouble())) storedNumber = number->toDouble();
    }
    // With 5 stored, a queued 7 is decoded and a queued 5 is passed over. A stored number that
    // cannot be read leads to decoding.
    if (!storedNumber || copy.number > *storedNumber) keys.push_back(copy.key);
  }
  std::vector<PendingOperation> operations;
  for (const QString& key : keys) {
    if (std::optional<PendingOperation> op = self().readPendingOperation(key)) operations.push_back(std::move(*op));
  }
  if (operations.empty()) co_return;
  QCoro::Task<void> restoring = restoreChecksFromQueuedCopies(std::move(operations));
  co_await std::move(restoring);
}

QCoro::Task<void> AppStateChecks::restoreChecksFromQueuedCopies(std::vector<PendingOperation> operations) {
  const std::optional<QString> org = _checksTerminalOrganization();
  if (!org) co_return;
  store::Box& b = requireBox(store::boxes::allLocalChecksBox);
  for (const PendingOperation& op : operations) {
    if (!op.checkTechnicalName || !op.operationData || !op.operationData->is_object()) continue;
    auto queuedCheck = op.operationData->find("check");
    if (queuedCheck == op.operationData->end() || !queuedCheck->is_object()) continue;
    const QString key = _localCheckKey(*org, *op.checkTechnicalName);
    // The stored copy: the loaded one, else the one on disk (nothing is loaded before the first pass).
    CheckPtr known = _localCheckIndex.value(*op.checkTechnicalName);
    if (!known) {
      const store::Value stored = b.get(key);
      // Only checks that still have a stored entry are restored, so one removed from this terminal
      // does not return through its queued copy.
      if (stored.isNull()) continue;
      try {
        known = checkFromStored(stored);
      } catch (...) {
        continue;
      }
    }
    CheckPtr newer;
    try {
      newer = checkFromStored(store::Value::fromJson(*queuedCheck));
    } catch (...) {
      continue;
    }
    // The numbers are compared again on the decoded checks, because some keys came without usable
    // marks. Equal numbers keep the stored copy.
    if (newer->checkTechnicalName != *op.checkTechnicalName ||
        sales::valueOr0(newer->checkOperationNumber) <= sales::valueOr0(known->checkOperationNumber))
      continue;
    if (_localCheckIndex.contains(newer->checkTechnicalName)) {
      // Must precede the insert below, as the old pointer to replace is taken from the index. A
      // check that is not loaded is updated on disk alone.
      std::replace(_localChecks.begin(), _localChecks.end(), _localCheckIndex.value(newer->checkTechnicalName), newer);
      _localCheckIndex.insert(newer->checkTechnicalName, newer);
    }
    try {
      co_await _storeCheck(key, newer->toJson());
    } catch (...) {
      // The newer copy stays in memory and the remaining operations are still processed.
      debugLog(u"Could not store the check restored from its queued operation " + newer->checkTechnicalName + u": " +
               errorText(std::current_exception()));
    }
  }
}

// ---- Expiry -----------------------------------------------------------------

QCoro::Task<void> AppStateChecks::wipeAllLocalChecksOlderThan3Days(QString businessUnitId) {
  // 259200 seconds are three days, turned into microseconds.
  const qint64 cutOffUs = appClock().now().microsecondsSinceEpoch() - 259200LL * 1000000LL;
  std::set<QString> queued;
  for (const QString& n : self().queuedCheckTechnicalNames()) queued.insert(n);
  const std::optional<QString> storedOrg = _checksTerminalOrganization();
  // A copy is walked because removeFromLocalChecks erases from _localChecks during the loop.
  const CheckList walk = _localChecks;
  for (const CheckPtr& check : walk) {
    if (check->organizationId != storedOrg) continue;
    if (hasPendingGiftPayment(*check)) continue;
    if (_paymentSeam.paymentRecoveryHolds(check->checkTechnicalName)) continue;
    // A check with a queued operation is kept, whatever its age.
    if (queued.count(check->checkTechnicalName)) continue;
    std::optional<DateTime> reference = check->createdDateTime ? check->createdDateTime : check->localCreatedDateTime;
    // Instants, not digits: a make-until held in UTC is not shifted by the zone.
    if (const auto& mu = check->makeUntilDateTime) {
      // The later date counts: a check created five days ago but due tomorrow is kept.
      if (!reference || mu->microsecondsSinceEpoch() > reference->microsecondsSinceEpoch()) reference = *mu;
    }
    // A check with no date at all is kept, since its age cannot be told.
    if (!reference || reference->microsecondsSinceEpoch() >= cutOffUs) continue;
    bool hasUnits = false;
    bool ofThisUnit = false;
    for (const auto& g : check->fiscalGroups) {
      if (!g || !g->businessUnitId || g->businessUnitId->isEmpty()) continue;
      hasUnits = true;
      if (*g->businessUnitId == businessUnitId) ofThisUnit = true;
    }
    // Checks of other business units are left for their own pass; a check that names no unit is
    // removed in any pass.
    if (hasUnits && !ofThisUnit) continue;
    co_await removeFromLocalChecks(check);
  }
  _refreshKitchen();
  _notify();
}

// ---- Selections and flags -----------------------------------------------------

void AppStateChecks::setSelectedServingNumber(std::optional<double> n) {
  _selectedServingNumber = n;
  _notify();
}

void AppStateChecks::setSelectedTablePersonNumber(std::optional<double> n) {
  _selectedTablePersonNumber = n;
  _notify();
}

void AppStateChecks::setSelectedStaffMember(std::optional<StaffAccess> staffMember) {
  const std::optional<QString> oldId = _selectedStaffMember ? _selectedStaffMember->id : std::nullopt;
  const std::optional<QString> newId = staffMember ? staffMember->id : std::nullopt;
  // Compared by id alone, so choosing the same person again neither reloads the list nor takes
  // over other changed fields.
  if (oldId == newId) return;
  _selectedStaffMember = std::move(staffMember);
  // The staff id is part of the recent-checks query, so the loaded pages no longer fit.
  _resetKitchenForFilters();
}

void AppStateChecks::setProcessingScannedQr(bool flag) {
  if (flag == _processingScannedQr) return;
  _processingScannedQr = flag;
  _notify();
}

QCoro::Task<void> AppStateChecks::saveElectronicQueueNumberToStorage(double n) {
  store::Box& b = requireBox(store::boxes::cloudInformationBox);
  // 7.0 is stored as the integer 7, while 7.5 stays a double; loading accepts both.
  const bool whole = n == double(qint64(n));
  co_await b.safePut(QStringLiteral("electronicQueueNumber"), whole ? store::Value(qint64(n)) : store::Value(n));
}

void AppStateChecks::loadElectronicQueueNumberFromStorage() {
  store::Box* b = openBox(store::boxes::cloudInformationBox);
  // A box that is not open leaves the number in memory as it is, whereas a missing or non-numeric
  // value clears it.
  if (!b) return;
  const store::Value v = b->get(QStringLiteral("electronicQueueNumber"));
  if (v.isInt() || v.isDouble()) {
    _electronicQueueNumber = v.toDouble();
  } else {
    _electronicQueueNumber.reset();
  }
}

}  // namespace zelmora
