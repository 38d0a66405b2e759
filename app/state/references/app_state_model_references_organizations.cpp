/*
 * Looks up organizations and business units, keeps the current selection and refreshes the
 * register's reference lists in one go. The selection is held as an index into the organization
 * list or an id, and is resolved anew at each lookup, so it follows whatever list is loaded at
 * that time. A stored `terminalOrganization` takes precedence over the index unless the caller
 * allows all organizations.
 */
#include "state/references/app_state_model_references.h"

#include "state/app_state_model.h"
#include "state/state_list_lookup.h"

#include <qcoro/qcorotask.h>

namespace zelmora {

QCoro::Task<void> AppStateReferences::setOrganizationsHash(std::optional<QString> hash) {
  co_await _putStoredText("organizationsHash", std::move(hash));
}

QCoro::Task<void> AppStateReferences::setBusinessUnitsHash(std::optional<QString> hash) {
  co_await _putStoredText("businessUnitsHash", std::move(hash));
}

std::shared_ptr<sales::Organization> AppStateReferences::getOrganizationById(const QString& id) const {
  return lastMatch(_organizations, [&id](const sales::Organization& item) { return item.id == id; });
}

QString AppStateReferences::getOrganizationNameById(const QString& id) const {
  const auto organization = getOrganizationById(id);
  return organization ? organization->spotName : QString();
}

std::shared_ptr<sales::Organization> AppStateReferences::getSelectedOrganization(bool allowAllOrganizations) const {
  const auto at = [this](int index) -> std::shared_ptr<sales::Organization> {
    // The index is not adjusted when the list is replaced: index 3 on a list that shrank to 2
    // entries ends here as nullptr instead of reading past the end.
    if (index < 0 || std::size_t(index) >= _organizations.size()) return nullptr;
    return _organizations[std::size_t(index)];
  };
  // Here a missing index stays "none selected" and the terminal's own organization is not
  // consulted, unlike in the branch below.
  if (allowAllOrganizations) {
    if (!_selectedOrganizationIndex || _organizations.empty()) return nullptr;
    return at(*_selectedOrganizationIndex);
  }
  if (_organizations.empty()) return nullptr;
  // A stored id that is not in the list gives nullptr; there is no fall back to the selected
  // index.
  if (const auto terminalOrganization = _storedText("terminalOrganization")) {
    return getOrganizationById(*terminalOrganization);
  }
  // Without an index the first organization counts as selected.
  return at(_selectedOrganizationIndex.value_or(0));
}

std::shared_ptr<sales::BusinessUnit> AppStateReferences::getBusinessUnitById(const QString& id) const {
  return lastMatch(_businessUnits, [&id](const sales::BusinessUnit& item) { return item.id == id; });
}

// The outer loop sets the order: ids {b, a} over units {a, b} give {b, a}. Ids without a loaded
// unit are skipped. No stored terminal organization, or one that is not loaded, gives an empty
// list.
BusinessUnitList AppStateReferences::getBusinessUnitsForTerminal() const {
  BusinessUnitList out;
  const auto terminalOrganization = _storedText("terminalOrganization");
  const auto organization = terminalOrganization ? getOrganizationById(*terminalOrganization) : nullptr;
  if (!organization) return out;
  for (const QString& id : organization->businessUnits) {
    for (const auto& unit : _businessUnits) {
      if (unit->id == id) out.push_back(unit);
    }
  }
  return out;
}

void AppStateReferences::setSelectedOrganizationIndex(std::optional<int> index) {
  _selectedOrganizationIndex = index;
  self().notify(area::references);
}

void AppStateReferences::setSelectedBusinessUnitId(std::optional<QString> id) {
  _selectedBusinessUnitId = std::move(id);
  self().notify(area::references);
}

// QCoro tasks start running when they are called, so the three loads overlap and the waits below
// only collect their results. The first error in waiting order is kept, not the first in time;
// later ones are dropped.
QCoro::Task<void> AppStateReferences::refreshRegisterSettings() {
  auto organizations = loadOrganizations(std::nullopt);
  auto units = loadBusinessUnits(std::nullopt);
  auto devices = _loadDeviceSettings(std::nullopt, true);
  // Started together; each is waited for even when another one failed.
  std::exception_ptr error;
  try {
    co_await organizations;
  } catch (...) {
    error = std::current_exception();
  }
  try {
    co_await units;
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  try {
    co_await devices;
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  // Sent before the rethrow, because lists whose load succeeded may have changed even when another
  // load failed.
  self().notify(area::references);
  if (error) std::rethrow_exception(error);
}

}  // namespace zelmora
