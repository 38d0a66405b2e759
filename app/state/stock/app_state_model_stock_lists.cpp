// The stock document list loads in the shared list-load slot and the labels
// and colours of document statuses.

#include "state/stock/app_state_model_stock.h"

#include "records/organization.h"
#include "records/staff_member.h"
#include "services/checklists/checklists_repository.h"
#include "services/shipments/shipments_repository.h"
#include "services/egais/egais_repository.h"
#include "services/stock/document_statuses.h"
#include "services/stock/realizations_repository.h"
#include "services/stock/transfers_repository.h"
#include "state/app_state_model.h"
#include "state/list_load_slot_task.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

namespace {

// The seam's call, or the empty result while its owner is not built.
QCoro::Task<Json> emptyAnswer(Json empty) { co_return empty; }

// A plain function, not a coroutine: it passes on the task it gets, so no coroutine frame here
// keeps the reference to `call`, while the arguments are taken by value and moved along. If a seam
// holds a capturing lambda that is itself a coroutine, the seam must not be reassigned while its
// task is pending, because the captures live in the stored lambda.
template <typename Call, typename... Args>
QCoro::Task<Json> callOrEmpty(const Call& call, Json empty, Args... args) {
  // Calling an empty std::function would throw std::bad_function_call, so an unset seam has to be
  // caught before the call.
  if (!call) return emptyAnswer(std::move(empty));
  return call(std::move(args)...);
}

// A list answer as a list (anything else is empty).
QCoro::Task<Json> asList(QCoro::Task<Json> request) {
  // The task is a by-value parameter and so lives in this coroutine's frame until its answer has
  // arrived.
  Json answer = co_await std::move(request);
  // A null, an object or a text all become [], so the list screens can iterate the result without
  // checking its type.
  co_return answer.is_array() ? std::move(answer) : Json::array();
}

}  // namespace

// Runs in three steps that the other loads here repeat: read the host and filters from the shared
// state, create the repository's task, then let the slot race it against newer list loads. The
// filters are read before the first suspension, so moving the date bar during a load does not
// alter the request under way.
QCoro::Task<ListLoad<stock::ShipmentList>> AppStateStock::loadShipments() {
  AppStateModel& s = self();
  // Returning before the slot is reached leaves another list's pending load alone. The result is
  // not marked as cancelled, so the caller shows it as a real, empty list.
  if (!s.staffHasAccessToShipments()) co_return ListLoad<stock::ShipmentList>{{}, false};
  const auto& staff = s.getAuthenticatedStaffMember();
  std::optional<QString> staffId;
  // Without a member the id stays unset, which asks for the shipments of everybody.
  if (staff) staffId = staff->id;
  // The argument order differs from the other period loads: the end of the period comes second and
  // its beginning last. Check it when copying a call from one load to another.
  QCoro::Task<stock::ShipmentList> request = _shipmentsRepository->loadShipmentsByToken(
      s.mobileApiHost(), s.getTopMenuSelectedDateTimeEnd(), staffId, s.getTopMenuSelectedDateTimeBegin());
  // The last argument is what a superseded caller receives, together with the cancelled mark.
  QCoro::Task<ListLoad<stock::ShipmentList>> load =
      runInListLoadSlot(s.listLoadSlot(), std::move(request), stock::ShipmentList{});
  co_return co_await std::move(load);
}

// The rows and the grouped losses come in one answer, so a newer list load drops both together and
// the screen never mixes two periods.
QCoro::Task<ListLoad<stock::WriteoffsAnswer>> AppStateStock::loadWriteoffs() {
  AppStateModel& s = self();
  std::optional<QString> organizationId;
  // The flag admits the "all organizations" choice; no organization then comes back and the id
  // stays unset, which lifts the filter.
  if (const auto organization = s.getSelectedOrganization(true)) organizationId = organization->id;
  QCoro::Task<stock::WriteoffsAnswer> request = _writeoffsRepository->loadWriteoffsByToken(
      s.mobileApiHost(), s.getTopMenuSelectedDateTimeBegin(), s.getTopMenuSelectedDateTimeEnd(), organizationId);
  QCoro::Task<ListLoad<stock::WriteoffsAnswer>> load =
      runInListLoadSlot(s.listLoadSlot(), std::move(request), stock::WriteoffsAnswer{});
  co_return co_await std::move(load);
}

// With the seam unset, callOrEmpty gives a finished task holding [], asList lets it through and
// the slot answers an ordinary empty list. The screen needs no special case for a missing owner.
QCoro::Task<ListLoad<Json>> AppStateStock::loadProductionList() {
  AppStateModel& s = self();
  QCoro::Task<Json> request = asList(callOrEmpty(_productionSeam.loadProductionListByToken, Json::array(),
                                                 s.mobileApiHost(), s.getTopMenuSelectedDateTimeBegin(),
                                                 s.getTopMenuSelectedDateTimeEnd()));
  QCoro::Task<ListLoad<Json>> load = runInListLoadSlot(s.listLoadSlot(), std::move(request), Json::array());
  co_return co_await std::move(load);
}

// Takes the host alone: the period of the date bar is not part of this request, so a change of
// dates does not change what it asks for.
QCoro::Task<ListLoad<Json>> AppStateStock::loadRecognitionOperations() {
  AppStateModel& s = self();
  QCoro::Task<Json> request =
      asList(callOrEmpty(_recognitionSeam.loadRecognitionOperationsByToken, Json::array(), s.mobileApiHost()));
  QCoro::Task<ListLoad<Json>> load = runInListLoadSlot(s.listLoadSlot(), std::move(request), Json::array());
  co_return co_await std::move(load);
}

// Shares its slot with every other load here. If the write-off acts are opened while the waybills
// are still pending, the waybill caller gets an empty list marked as cancelled, and must check
// that mark before showing "no documents".
QCoro::Task<ListLoad<egais::EgaisTTNList>> AppStateStock::loadEgaisTTNs() {
  AppStateModel& s = self();
  QCoro::Task<egais::EgaisTTNList> request = _egaisRepository->loadEgaisTTNsByToken(
      s.mobileApiHost(), s.getTopMenuSelectedDateTimeBegin(), s.getTopMenuSelectedDateTimeEnd());
  QCoro::Task<ListLoad<egais::EgaisTTNList>> load =
      runInListLoadSlot(s.listLoadSlot(), std::move(request), egais::EgaisTTNList{});
  co_return co_await std::move(load);
}

QCoro::Task<ListLoad<egais::EgaisWriteoffList>> AppStateStock::loadEgaisWriteoffs() {
  AppStateModel& s = self();
  QCoro::Task<egais::EgaisWriteoffList> request = _egaisRepository->loadEgaisWriteoffsByToken(
      s.mobileApiHost(), s.getTopMenuSelectedDateTimeBegin(), s.getTopMenuSelectedDateTimeEnd());
  QCoro::Task<ListLoad<egais::EgaisWriteoffList>> load =
      runInListLoadSlot(s.listLoadSlot(), std::move(request), egais::EgaisWriteoffList{});
  co_return co_await std::move(load);
}

// The repository belongs to AppStateModel rather than to this class, and the request carries no
// period.
QCoro::Task<ListLoad<checklists::ChecklistList>> AppStateStock::loadChecklists() {
  AppStateModel& s = self();
  QCoro::Task<checklists::ChecklistList> request = s.checklistsRepository().loadChecklistsByToken(s.mobileApiHost());
  QCoro::Task<ListLoad<checklists::ChecklistList>> load =
      runInListLoadSlot(s.listLoadSlot(), std::move(request), checklists::ChecklistList{});
  co_return co_await std::move(load);
}

// A failed request already arrives as an empty list from the repository, so the caller cannot tell
// a failure from a period without transfers.
QCoro::Task<ListLoad<stock::TransferList>> AppStateStock::loadTransfers() {
  AppStateModel& s = self();
  QCoro::Task<stock::TransferList> request = _transfersRepository->loadTransfersByToken(
      s.mobileApiHost(), s.getTopMenuSelectedDateTimeBegin(), s.getTopMenuSelectedDateTimeEnd());
  QCoro::Task<ListLoad<stock::TransferList>> load =
      runInListLoadSlot(s.listLoadSlot(), std::move(request), stock::TransferList{});
  co_return co_await std::move(load);
}

QCoro::Task<ListLoad<stock::RealizationList>> AppStateStock::loadRealizations() {
  AppStateModel& s = self();
  QCoro::Task<stock::RealizationList> request = _realizationsRepository->loadRealizationsByToken(
      s.mobileApiHost(), s.getTopMenuSelectedDateTimeBegin(), s.getTopMenuSelectedDateTimeEnd());
  QCoro::Task<ListLoad<stock::RealizationList>> load =
      runInListLoadSlot(s.listLoadSlot(), std::move(request), stock::RealizationList{});
  co_return co_await std::move(load);
}

QString AppStateStock::getTransferHumanStatus(const std::optional<QString>& status) {
  return stock::transferHumanStatus(status);
}

QString AppStateStock::getRealizationHumanStatus(const std::optional<QString>& status) {
  return stock::realizationHumanStatus(status);
}

// Takes no dark flag, unlike the checklist and recognition colours: transfers and realizations
// have the same colours in both themes.
std::uint32_t AppStateStock::getTransferStatusColor(const std::optional<QString>& status) {
  return stock::transferStatusColor(status);
}

QString AppStateStock::getChecklistHumanStatus(const std::optional<QString>& status) {
  return stock::checklistHumanStatus(status);
}
// Works in two steps: the status picks a tint, then the tint and the theme pick the ARGB value. A
// new status therefore needs a change in the tint mapping only.
std::uint32_t AppStateStock::getChecklistStatusColor(const std::optional<QString>& status, bool dark) {
  return stock::statusColor(stock::checklistStatusTint(status), dark);
}
QString AppStateStock::getEgaisTTNHumanStatus(const std::optional<QString>& status) {
  return stock::egaisTTNHumanStatus(status);
}
QString AppStateStock::getEgaisWriteoffHumanStatus(const std::optional<QString>& status) {
  return stock::egaisWriteoffHumanStatus(status);
}
QString AppStateStock::getRecognitionOperationHumanStatus(const std::optional<QString>& status) {
  return stock::recognitionOperationHumanStatus(status);
}
// Shares statusColor with the checklists, so an equal tint looks the same in both lists.
std::uint32_t AppStateStock::getRecognitionOperationStatusColor(const std::optional<QString>& status, bool dark) {
  return stock::statusColor(stock::recognitionOperationStatusTint(status), dark);
}

}  // namespace zelmora
