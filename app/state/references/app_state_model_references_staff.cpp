/*
 * Keeps two staff lists in step with the cloud and answers lookups in them. The members list lives
 * in _staffMembers and goes through the shared gated loader; the terminal list is JSON in the
 * cloud information box and has its own load. That load compares the stored hash with the one in
 * CloudInformation and downloads when they differ or the stored list is unusable. Lookups by PIN
 * or by terminal id read the box again on each call, so they see the last list written.
 */
#include "state/references/app_state_model_references_gated.h"

#include "services/references/reference_http.h"
#include "services/references/staff_repository.h"
#include "services/references/terminal_pin.h"
#include "services/store/serial_queue.h"
#include "services/store/store.h"
#include "state/state_list_lookup.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QCoreApplication>

namespace zelmora {

QCoro::Task<void> AppStateReferences::loadStaffMembers(CloudInformation info) {
  // The closures hold this raw pointer, so _staffRepository must keep its object until the
  // returned task has finished.
  references::StaffRepository* repository = _staffRepository.get();
  return _loadGatedList<sales::StaffMember>(
      QStringLiteral("staff members job"), info.latestStaffHash, &AppStateReferences::_staffMembers,
      &AppStateReferences::getStaffMembersHash, &AppStateReferences::setStaffMembersHash,
      [repository] { return repository->loadStaffMembersFromLocalStorage(); },
      [this, repository] { return repository->loadStaffByToken(_referencesApiHost(), kReferenceBoundMs); },
      [repository](StaffMemberList items) { return repository->saveStaffMembersToLocalStorage(std::move(items)); });
}

QCoro::Task<void> AppStateReferences::loadStaffData(CloudInformation info) {
  const QString job = QStringLiteral("staff data job");
  self()._startLoadingOperation(job);
  std::exception_ptr error;
  try {
    // Taken before the first await. If _referencesEpoch has moved on when the download answers,
    // the result belongs to an earlier state and nothing of it is written.
    const quint64 epoch = _referencesEpoch;
    const auto storedHash = getStaffHash();
    const Json stored = getStaffDataForTerminal();
    // An empty array does not count as usable, so a matching hash over an empty list still leads
    // to a download.
    const bool storedUsable = stored.is_array() && !stored.empty();
    if (references::sameHash(storedHash, info.latestStaffHash) && storedUsable) {
      // A list of an older version still holds PINs in clear: store it hashed.
      if (references::hasClearTerminalCodes(stored)) co_await setStaffDataForTerminal(stored);
    } else {
      const Json answer =
          co_await _staffRepository->loadStaffDataForTerminal(_referencesApiHost(), kReferenceBoundMs);
      if (epoch == _referencesEpoch) {
        if (references::hasError(answer)) {
          _markCloudUnreachable();
          // With its hash cleared, the kept list is no longer vouched for. The old list is then
          // written back through the setter, which also hashes PINs still in clear; a stored value
          // that is no array has its key deleted there.
          co_await setStaffHash(std::nullopt);
          if (epoch == _referencesEpoch) co_await setStaffDataForTerminal(stored);
        } else {
          // The list is on disk before the hash that vouches for it.
          co_await setStaffDataForTerminal(answer.at("staffDataForTerminal"));
          if (epoch == _referencesEpoch) co_await setStaffHash(info.latestStaffHash);
        }
      }
    }
  } catch (...) {
    // Held until the loading operation is closed, so a failed load ends its job just as a finished
    // one does, and the caller still gets the exception.
    error = std::current_exception();
  }
  self()._endLoadingOperation(job);
  if (error) std::rethrow_exception(error);
}

Json AppStateReferences::getStaffDataForTerminal() const {
  try {
    return references::appCloudInformationBox().getJson(store::Key("staffDataForTerminal"));
  } catch (const store::BoxError&) {
    // A box that cannot be read looks like a missing list: callers get a null Json and must test
    // is_array before using it.
    return Json();
  }
}

QCoro::Task<void> AppStateReferences::setStaffDataForTerminal(const Json& list) {
  store::Box& box = references::appCloudInformationBox();
  const store::Key key("staffDataForTerminal");
  // A value that is no array removes the key instead of storing something the readers would have
  // to reject.
  if (!list.is_array()) {
    co_await store::HiveWriteProtector::safeDelete(box, key);
    co_return;
  }
  co_await store::HiveWriteProtector::safePut(box, key,
                                              store::Value::fromJson(references::protectTerminalStaffList(list)));
}

std::shared_ptr<Json> AppStateReferences::findTerminalStaffEntryByPin(const QString& pin) const {
  return references::terminalStaffEntryByPin(getStaffDataForTerminal(), pin);
}

QCoro::Task<std::shared_ptr<Json>> AppStateReferences::findTerminalStaffEntryByPinOffUi(QString pin) const {
  // A salted hash per entry: a few milliseconds each, a frame or more for a venue's staff.
  static const std::shared_ptr<store::SerialQueue> queue = store::SerialQueue::create();
  // The list is read from the box here, on the calling thread, and travels with the PIN as a copy;
  // the queued work touches neither the box nor this object. One queue serves all calls.
  auto finding = store::runOnQueue(*queue, QCoreApplication::instance(), [list = getStaffDataForTerminal(), pin] {
    return references::terminalStaffEntryByPin(list, pin);
  });
  std::shared_ptr<Json> entry = co_await std::move(finding);
  co_return entry;
}

std::optional<QString> AppStateReferences::getStaffHash() const { return _storedText("staffHash"); }
QCoro::Task<void> AppStateReferences::setStaffHash(std::optional<QString> hash) {
  co_await _putStoredText("staffHash", std::move(hash));
}
std::optional<QString> AppStateReferences::getStaffMembersHash() const { return _storedText("staffMembersHash"); }
QCoro::Task<void> AppStateReferences::setStaffMembersHash(std::optional<QString> hash) {
  co_await _putStoredText("staffMembersHash", std::move(hash));
}

std::shared_ptr<sales::StaffMember> AppStateReferences::getStaffMemberById(const QString& id) const {
  return lastMatch(_staffMembers, [&id](const sales::StaffMember& item) { return item.id == id; });
}

std::shared_ptr<sales::StaffMember> AppStateReferences::getStaffMemberByIdForTerminal(const QString& id) const {
  const Json list = getStaffDataForTerminal();
  if (!list.is_array()) return nullptr;
  const std::string wanted = u8(id);
  // Points into list, which therefore has to live until fromJson below has read the entry.
  const Json* match = nullptr;
  for (const Json& entry : list) {
    if (!entry.is_object()) continue;
    const auto it = entry.find("_id");
    // No break: when two entries share an id, the later one wins. Entries that are no objects, or
    // whose _id is no string, are passed over.
    if (it != entry.end() && it->is_string() && it->get_ref<const std::string&>() == wanted) match = &entry;
  }
  if (!match) return nullptr;
  try {
    return sales::StaffMember::fromJson(*match);
  } catch (const JsonReadError&) {
    // An entry that cannot be read as a staff member is answered like an unknown id.
    return nullptr;
  }
}

}  // namespace zelmora
