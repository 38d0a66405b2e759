/*
 * Builds the repositories of the references area and holds what its other sources share: reading
 * and writing short texts in the cloud information box, finding the API host and reporting a lost
 * cloud connection. The list loads keep their hashes through `_storedText` and `_putStoredText`.
 * Sign-out empties the lists and raises `_referencesEpoch`, which the plain-gate loads compare
 * after their waits to learn that their session is over.
 */
#include "state/references/app_state_model_references.h"

#include "state/app_state_model.h"
#include "services/references/business_units_repository.h"
#include "services/references/devices_repository.h"
#include "services/references/organizations_repository.h"
#include "services/references/payment_methods_repository.h"
#include "services/references/reference_http.h"
#include "services/references/roles_repository.h"
#include "services/references/settings_repository.h"
#include "services/references/staff_repository.h"
#include "services/references/translations_repository.h"
#include "services/store/store.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

AppStateReferences::AppStateReferences()
    : _organizationsRepository(std::make_unique<references::OrganizationsRepository>()),
      _businessUnitsRepository(std::make_unique<references::BusinessUnitsRepository>()),
      _settingsRepository(std::make_unique<references::SettingsRepository>()),
      _translationsRepository(std::make_unique<references::TranslationsRepository>()),
      _devicesRepository(std::make_unique<references::DevicesRepository>()),
      _staffRepository(std::make_unique<references::StaffRepository>()),
      _rolesRepository(std::make_unique<references::RolesRepository>()),
      _paymentMethodsRepository(std::make_unique<references::PaymentMethodsRepository>()) {}

// Defaulted here, where the repositories are complete types: the header only declares them, and a
// unique_ptr cannot delete an incomplete type.
AppStateReferences::~AppStateReferences() = default;

// An unchecked cast, valid only because each object of this class is the base part of an
// AppStateModel. The derived part does not exist yet while this class's constructor runs, so
// nothing may go through self() there.
AppStateModel& AppStateReferences::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateReferences::self() const { return static_cast<const AppStateModel&>(*this); }

namespace {
// The keys of this area in `cloudInformationBox` that sign-out forgets.
const char* const kSessionKeys[] = {"organizationsHash", "businessUnitsHash", "devicesHash",
                                    "staffHash",         "staffMembersHash",  "staffDataForTerminal",
                                    "translationsHash",  "paymentMethodsHash"};
}  // namespace

void AppStateReferences::_clearReferencesOnSignOut() {
  // A load that noted epoch 4 before its fetch finds 5 when it resumes, and leaves the emptied
  // lists alone.
  ++_referencesEpoch;
  _settingsRepository->invalidateAll();
  _organizations.clear();
  _businessUnits.clear();
  _staffMembers.clear();
  _paymentMethods.clear();
  _translations.clear();
  // Goes back together with the list: the emptiness made here is no answer about the translations.
  _translationsRead = false;
  _devices.clear();
  _selectedOrganizationIndex.reset();
  _selectedBusinessUnitId.reset();
  // A hash must not outlive the data it vouches for: sign-out clears the data box.
  store::Store* s = store::Store::instance();
  store::Box* box = s ? s->box(QString::fromLatin1(store::boxes::cloudInformationBox)) : nullptr;
  // With no store, or with the box closed, sign-out still completes: the lists in memory are
  // cleared and the stored keys are left as they are.
  if (box && box->isOpen()) {
    for (const char* key : kSessionKeys) box->remove(store::Key(key));
  }
}

QString AppStateReferences::_referencesApiHost() const { return self().getCloudApiUrl(); }

// A value that is not a string counts as none, and so does a BoxError. Other exceptions reach the
// caller.
std::optional<QString> AppStateReferences::_storedText(const char* key) const {
  try {
    const Json v = references::appCloudInformationBox().getJson(store::Key(key));
    if (v.is_string()) return qs(v.get<std::string>());
  } catch (const store::BoxError&) {
  }
  return std::nullopt;
}

// No value deletes the key instead of storing a null. `key` is a bare pointer, so it must stay
// valid while the task uses it; the setters of this area pass string literals.
QCoro::Task<void> AppStateReferences::_putStoredText(const char* key, std::optional<QString> value) {
  store::Box& box = references::appCloudInformationBox();
  if (value) {
    co_await store::HiveWriteProtector::safePut(box, store::Key(key), store::Value::fromJson(Json(u8(*value))));
  } else {
    co_await store::HiveWriteProtector::safeDelete(box, store::Key(key));
  }
}

void AppStateReferences::_markCloudUnreachable() { self().setCloudConnectionAlive(false); }

}  // namespace zelmora
