#pragma once
// Organizations, business units, staff members and roles, translations,
// payment methods, scoped settings and devices: one area of AppStateModel's
// members. AppStateModel derives from this class; members reach the rest of
// the state object through self().

#include "records/business_unit.h"
#include "records/cloud_information.h"
#include "records/organization.h"
#include "records/payment_method.h"
#include "records/printer_device.h"
#include "records/staff_member.h"
#include "records/translation.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora {

class AppStateModel;

namespace references {
class BusinessUnitsRepository;
class DevicesRepository;
class OrganizationsRepository;
class PaymentMethodsRepository;
class RolesRepository;
class SettingsRepository;
struct ScopedList;
class StaffRepository;
template <typename T>
struct ListAnswer;
class TranslationsRepository;
}  // namespace references

using OrganizationList = std::vector<std::shared_ptr<sales::Organization>>;
using BusinessUnitList = std::vector<std::shared_ptr<sales::BusinessUnit>>;
using StaffMemberList = std::vector<std::shared_ptr<sales::StaffMember>>;
using PaymentMethodList = std::vector<std::shared_ptr<sales::PaymentMethod>>;
using TranslationList = std::vector<std::shared_ptr<sales::Translation>>;
using DeviceList = std::vector<std::shared_ptr<sales::PrinterDevice>>;

class AppStateReferences {
 public:
  // Empties this area's lists and selections in place at sign-out, forgets
  // the stored hashes of its lists and drops every answer still in flight.
  void _clearReferencesOnSignOut();

  // ---- Organizations and business units ----
  const OrganizationList& organizations() const { return _organizations; }
  void setOrganizations(OrganizationList list) { _organizations = std::move(list); }  // no notice
  const BusinessUnitList& businessUnits() const { return _businessUnits; }
  void setBusinessUnits(BusinessUnitList list) { _businessUnits = std::move(list); }  // no notice

  // Scoped refreshes in the jobs "organizations job" / "businessUnits job";
  // without cloud information the cloud is always asked. No notice.
  QCoro::Task<void> loadOrganizations(std::optional<CloudInformation> info);
  QCoro::Task<void> loadBusinessUnits(std::optional<CloudInformation> info);
  QCoro::Task<void> setOrganizationsHash(std::optional<QString> hash);
  QCoro::Task<void> setBusinessUnitsHash(std::optional<QString> hash);

  // Lookups: the last match in list order, or none.
  std::shared_ptr<sales::Organization> getOrganizationById(const QString& id) const;
  QString getOrganizationNameById(const QString& id) const;  // empty when unknown
  std::shared_ptr<sales::Organization> getSelectedOrganization(bool allowAllOrganizations = false) const;
  std::shared_ptr<sales::BusinessUnit> getBusinessUnitById(const QString& id) const;
  // The terminal organization's business units, in that organization's id order.
  BusinessUnitList getBusinessUnitsForTerminal() const;

  const std::optional<int>& selectedOrganizationIndex() const { return _selectedOrganizationIndex; }
  void setSelectedOrganizationIndex(std::optional<int> index);  // notifies
  // The same without a notice (a bar aligning the index while it is built).
  void setSelectedOrganizationIndexQuietly(std::optional<int> index) { _selectedOrganizationIndex = index; }
  const std::optional<QString>& selectedBusinessUnitId() const { return _selectedBusinessUnitId; }
  void setSelectedBusinessUnitId(std::optional<QString> id);  // notifies

  // Organizations, business units and devices from the cloud, then a notice.
  QCoro::Task<void> refreshRegisterSettings();

  // ---- Staff members and roles ----
  const StaffMemberList& staffMembers() const { return _staffMembers; }
  void setStaffMembers(StaffMemberList list) { _staffMembers = std::move(list); }  // no notice
  // "staff members job": the full staff list, by `latestStaffHash`.
  QCoro::Task<void> loadStaffMembers(CloudInformation info);
  // "staff data job": the terminal's PIN list, by `latestStaffHash`.
  QCoro::Task<void> loadStaffData(CloudInformation info);
  // The stored terminal staff list (PINs only as salted hashes), or null.
  Json getStaffDataForTerminal() const;
  // Stores the list with every "terminalCode" replaced by its salted hash;
  // a null or non-list value deletes the key.
  QCoro::Task<void> setStaffDataForTerminal(const Json& list);
  // The last entry of the terminal staff list whose PIN is `pin` (compared
  // by hash), without its PIN hash; nullptr when none matches.
  std::shared_ptr<Json> findTerminalStaffEntryByPin(const QString& pin) const;
  // The same, the hashes compared on a thread of its own.
  QCoro::Task<std::shared_ptr<Json>> findTerminalStaffEntryByPinOffUi(QString pin) const;
  std::optional<QString> getStaffHash() const;
  QCoro::Task<void> setStaffHash(std::optional<QString> hash);
  std::optional<QString> getStaffMembersHash() const;
  QCoro::Task<void> setStaffMembersHash(std::optional<QString> hash);
  std::shared_ptr<sales::StaffMember> getStaffMemberById(const QString& id) const;
  std::shared_ptr<sales::StaffMember> getStaffMemberByIdForTerminal(const QString& id) const;

  // ---- Translations and payment methods ----
  const TranslationList& translations() const { return _translations; }
  // The list was read once since sign-in (stored or from the cloud): until then
  // an empty list says nothing of what the playlist holds.
  bool translationsRead() const { return _translationsRead; }
  QCoro::Task<void> loadTranslations(CloudInformation info);  // "translations job"
  std::optional<QString> getTranslationsHash() const;
  QCoro::Task<void> setTranslationsHash(std::optional<QString> hash);

  QCoro::Task<void> loadPaymentMethods(CloudInformation info);  // "pm job"
  std::optional<QString> getPaymentMethodsHash() const;
  QCoro::Task<void> setPaymentMethodsHash(std::optional<QString> hash);
  // Sorts the list in place (methods with an order first, by order; then the
  // others by name) and returns it.
  const PaymentMethodList& getPaymentMethods();
  const PaymentMethodList& paymentMethods() const { return _paymentMethods; }
  void setPaymentMethods(PaymentMethodList list) { _paymentMethods = std::move(list); }
  // The stored payment methods when none are in memory (a pass that could not ask the cloud).
  void publishStoredPaymentMethodsWhereEmpty();
  QString getPaymentMethodHumanName(const QString& technicalName) const;

  // ---- Devices and the scoped settings cache ----
  const DeviceList& devices() const { return _devices; }
  void setDevices(DeviceList list) { _devices = std::move(list); }  // no notice
  // "devices job": the scoped refresh of the device list.
  QCoro::Task<void> _loadDeviceSettings(std::optional<CloudInformation> info, bool force = false);
  QCoro::Task<void> refreshDevices();  // forced, then a notice
  QCoro::Task<void> setDevicesHash(std::optional<QString> hash);
  QCoro::Task<void> saveDevicesToStorage(const DeviceList& devices);
  QCoro::Task<void> updateDeviceInStorage(std::shared_ptr<sales::PrinterDevice> device);
  // Fills devices, organizations and business units from the scoped cache
  // once per sign-in scope and catalog generation (the sync tick's first step).
  void _restoreScopedReferenceLists();

  // The catalog generation that makes scoped answers of an older one stale.
  // Until the catalog area hands its counter over, 0 (tests set their own).
  void setReferencesGenerationGetter(std::function<qint64()> getter) { _generationGetter = std::move(getter); }
  qint64 referencesGeneration() const { return _generationGetter ? _generationGetter() : 0; }

  references::SettingsRepository& settingsRepository() { return *_settingsRepository; }
  references::RolesRepository& rolesRepository() { return *_rolesRepository; }
  references::StaffRepository& staffRepository() { return *_staffRepository; }
  references::DevicesRepository& devicesRepository() { return *_devicesRepository; }

 protected:
  AppStateReferences();
  ~AppStateReferences();
  AppStateReferences(const AppStateReferences&) = delete;
  AppStateReferences& operator=(const AppStateReferences&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;

 private:
  // The time limit of one reference load.
  static constexpr qint64 kReferenceBoundMs = 5000;

  // The API host of the reference loads.
  QString _referencesApiHost() const;
  // A stored text of `cloudInformationBox`, or none.
  std::optional<QString> _storedText(const char* key) const;
  QCoro::Task<void> _putStoredText(const char* key, std::optional<QString> value);
  void _markCloudUnreachable();
  // How the settings cache reaches each scoped list: its name, its reader and the list it fills.
  template <typename T>
  references::ScopedList _scopedList(QString name, std::shared_ptr<T> (*read)(const Json&),
                                     const std::vector<std::shared_ptr<T>>& (AppStateReferences::*get)() const,
                                     void (AppStateReferences::*set)(std::vector<std::shared_ptr<T>>));
  references::ScopedList _organizationsScopedList();
  references::ScopedList _businessUnitsScopedList();
  references::ScopedList _devicesScopedList();
  // One refresh of a scoped list inside the loading job "<name> job", fetched from the API host
  // within the reference bound; the job ends also on failure.
  using _ScopedFetch = std::function<QCoro::Task<Json>(QString host, std::optional<qint64> deadlineMs)>;
  using _HashSetter = QCoro::Task<void> (AppStateReferences::*)(std::optional<QString>);
  QCoro::Task<void> _loadScopedList(references::ScopedList list, std::optional<QString> wantedHash,
                                    _ScopedFetch fetch, bool force, _HashSetter setHash);

  // A list behind the plain hash gate, in the loading job `job`: the stored copy when its hash equals
  // `latestHash` and it is not empty, else the cloud's list, stored before its hash. A failed answer
  // deletes the hash and falls back to the stored copy; answers of an older session are dropped.
  template <typename T>
  QCoro::Task<void> _loadGatedList(QString job, std::optional<QString> latestHash,
                                   std::vector<std::shared_ptr<T>> AppStateReferences::*list,
                                   std::optional<QString> (AppStateReferences::*getHash)() const, _HashSetter setHash,
                                   std::function<std::vector<std::shared_ptr<T>>()> loadStored,
                                   std::function<QCoro::Task<references::ListAnswer<T>>()> fetch,
                                   std::function<QCoro::Task<void>(std::vector<std::shared_ptr<T>>)> save);

  OrganizationList _organizations;
  BusinessUnitList _businessUnits;
  StaffMemberList _staffMembers;
  PaymentMethodList _paymentMethods;
  TranslationList _translations;
  bool _translationsRead = false;
  DeviceList _devices;
  std::optional<int> _selectedOrganizationIndex;
  std::optional<QString> _selectedBusinessUnitId;
  // Goes up at sign-out: answers of plain-gate loads started before are dropped.
  quint64 _referencesEpoch = 0;
  std::function<qint64()> _generationGetter;

  std::unique_ptr<references::OrganizationsRepository> _organizationsRepository;
  std::unique_ptr<references::BusinessUnitsRepository> _businessUnitsRepository;
  std::unique_ptr<references::SettingsRepository> _settingsRepository;
  std::unique_ptr<references::TranslationsRepository> _translationsRepository;
  std::unique_ptr<references::DevicesRepository> _devicesRepository;
  std::unique_ptr<references::StaffRepository> _staffRepository;
  std::unique_ptr<references::RolesRepository> _rolesRepository;
  std::unique_ptr<references::PaymentMethodsRepository> _paymentMethodsRepository;
};

}  // namespace zelmora
