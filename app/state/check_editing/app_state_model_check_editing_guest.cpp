// The loyalty guest of a check: attaching one with the amounts chosen in the
// guest sheet, and removing it.

#include "state/check_editing/app_state_model_check_editing.h"

#include "records/check.h"
#include "records/guest.h"
#include "records/pending_operation.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

namespace {

Json guestTextOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }
Json guestNumberOrNull(const std::optional<sales::Number>& n) { return n ? n->toJson() : Json(nullptr); }

}  // namespace

QCoro::Task<void> AppStateCheckEditing::updateCheckGuest(CheckPtr check, std::shared_ptr<sales::Guest> guest,
                                                         qint64 bonusPoints, qint64 giftCents) {
  if (!check || !guest) co_return;
  self().ensureCheckCanBeEdited(*check);
  check->clientId = guest->realId;
  QString phone = guest->phone;
  phone.remove(u'+');
  check->clientPhone = phone;
  check->clientName = guest->name;
  if (guest->personalDiscount && guest->personalDiscount->toDouble() > 0)
    check->appliedPersonalDiscount = guest->personalDiscount;
  if (bonusPoints > 0) check->appliedBonus = sales::Number(bonusPoints);
  check->appliedGiftCents = giftCents;
  _raiseCheckOperationNumber(*check);
  // The cloud reads these keys in this order; the check's own helper puts `check` first.
  Json data = Json::object();
  data["checkTechnicalName"] = check->checkTechnicalName.toStdString();
  data["check"] = check->toJson();
  data["clientId"] = guestTextOrNull(check->clientId);
  data["clientName"] = guestTextOrNull(check->clientName);
  data["clientPhone"] = guestTextOrNull(check->clientPhone);
  data["appliedPersonalDiscount"] = guestNumberOrNull(check->appliedPersonalDiscount);
  data["appliedBonus"] = guestNumberOrNull(check->appliedBonus);
  data["appliedGiftCents"] = check->appliedGiftCents;
  PendingOperation operation = _checkOperation(*check, data, QStringLiteral("UPDATE_CHECK_GUEST"));
  co_await self().addToPendingOperations(operation);
  co_await _finishHeaderChange(check, true);
}

QCoro::Task<void> AppStateCheckEditing::deleteCheckGuest(CheckPtr check) {
  if (!check) co_return;
  self().ensureCheckCanBeEdited(*check);
  check->clientId.reset();
  check->clientPhone.reset();
  check->clientName.reset();
  check->appliedPersonalDiscount.reset();
  check->appliedBonus = sales::Number(qint64(0));
  check->appliedGiftCents = 0;
  _raiseCheckOperationNumber(*check);
  Json data = Json::object();
  data["checkTechnicalName"] = check->checkTechnicalName.toStdString();
  data["check"] = check->toJson();
  PendingOperation operation = _checkOperation(*check, data, QStringLiteral("DELETE_CHECK_GUEST"));
  co_await self().addToPendingOperations(operation);
  co_await _finishHeaderChange(check, true);
}

}  // namespace zelmora
