// The gates of opening and closing and the queries of the shift screens and
// the transaction lists.

#include "state/shifts/app_state_model_shifts.h"

#include "state/app_state_model.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/transaction.h"
#include "records/transaction_category.h"
#include "services/checklists/checklists_repository.h"
#include "services/pricing/pricing_engine.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <limits>

namespace zelmora {

namespace {
// Answers whether shifts may be opened or closed, which business units still lack one, how long
// the oldest may still run, and which transactions match a search. Open shifts are read from the
// store on each call, while checks and units come from the app state. The checklist gates are the
// only queries here that wait for a remote service, and a failure there counts as no open
// checklists.
constexpr qint64 dayUs = 86400000000LL;
constexpr qint64 minuteUs = 60000000LL;
constexpr qint64 noShiftMinutes = 1500;  // 25 hours: no warning
}  // namespace

// Only groups of the given unit count: a check holding nothing but products of unit B does not
// hold up the closing of unit A.
bool AppStateShifts::checkIfNotEmptyLocalChecksExist(const QString& businessUnitId) const {
  for (const auto& check : self().getLocalChecks()) {
    if (!check || check->closedDateTime || check->deleted.value_or(false)) continue;
    for (const auto& group : check->fiscalGroups) {
      if (group && group->businessUnitId == businessUnitId &&
          pricing::PricingEngine::fiscalGroupHasNotReturnedProducts(*check, *group)) {
        return true;
      }
    }
  }
  return false;
}

QCoro::Task<bool> AppStateShifts::hasOpenChecklistsUponShiftOpening(QString organizationId) {
  return _checklistGate(QStringLiteral("opening"), std::move(organizationId));
}

QCoro::Task<bool> AppStateShifts::hasOpenChecklistsUponShiftClosing(QString organizationId) {
  return _checklistGate(QStringLiteral("closing"), std::move(organizationId));
}

// Any moment other than "opening" asks for the closing checklists.
QCoro::Task<bool> AppStateShifts::_checklistGate(QString moment, QString organizationId) {
  try {
    const QString host = self().getCloudApiUrl();
    QCoro::Task<Json> asking =
        moment == u"opening"
            ? _checklistsRepository->fetchOpenCheklistsForShiftOpeningByOrganizationId(host, organizationId)
            : _checklistsRepository->fetchOpenCheklistsForShiftClosingByOrganizationId(host, organizationId);
    const Json answer = co_await asking;
    if (!answer.is_object()) co_return false;
    const auto it = answer.find("openChecklistsAmount");
    // Only a number above zero closes the gate: 2 gives true, while 0, a text "2" or a missing
    // amount gives false.
    co_return it != answer.end() && it->is_number() && it->get<double>() > 0;
  } catch (...) {
    // An unreachable checklist service never blocks a shift.
    co_return false;
  }
}

std::vector<AppStateShifts::BusinessUnitPtr> AppStateShifts::getBusinessUnitsWithoutOpenedShift() const {
  // Read once before the loop, because each call parses the stored shifts anew.
  const ShiftList open = getCurrentShifts();
  std::vector<BusinessUnitPtr> out;
  for (const auto& unit : self().getBusinessUnitsForTerminal()) {
    if (!unit) continue;
    const bool opened = std::any_of(open.begin(), open.end(), [&](const ShiftPtr& s) { return s->businessUnitId == unit->id; });
    if (!opened) out.push_back(unit);
  }
  return out;
}

// An issue with creating checks answers false before the shifts are looked at. Without one, a
// terminal that has no business units gets true.
bool AppStateShifts::areShiftsForAllBusinessUnitsOpened() const {
  if (self().getCheckCreationIssue()) return false;
  return getBusinessUnitsWithoutOpenedShift().empty();
}

qint64 AppStateShifts::getMinutesUntilShiftExceeds24h() const {
  const qint64 nowUs = appClock().nowUs();
  std::optional<qint64> least;
  // The shift that started first runs out first.
  for (const ShiftPtr& shift : getCurrentShifts()) {
    if (!shift->startedDateTime) continue;
    // Whole minutes left until 24 hours after the start: a shift begun 23.5 hours ago gives 30,
    // one begun 25 hours ago gives -60. The division drops the fraction towards zero, so 30
    // seconds past the limit still reads 0.
    const qint64 minutes = (shift->startedDateTime->microsecondsSinceEpoch() + dayUs - nowUs) / minuteUs;
    if (!least || minutes < *least) least = minutes;
  }
  return least.value_or(noShiftMinutes);
}

AppStateShifts::TransactionList AppStateShifts::searchTransactions(const QString& text) const {
  // A copy either way, so the sorting below leaves the order of _transactions as it was.
  TransactionList list = self().getStaffToken() ? _transactions : getLocalTransactions();
  std::stable_sort(list.begin(), list.end(), [](const TransactionPtr& a, const TransactionPtr& b) {
    // Newest first; undated ones last.
    if (!a->createdDateTime || !b->createdDateTime) return bool(a->createdDateTime) && !b->createdDateTime;
    return *b->createdDateTime < *a->createdDateTime;
  });
  if (text.isEmpty()) return list;
  TransactionList found;
  for (const TransactionPtr& t : list) {
    // A part of the printed amount is enough: "12" finds 12 as well as 112.
    const bool inAmount = t->amount.toString().contains(text);
    const bool inComment = t->comments && !t->comments->isEmpty() && t->comments->contains(text, Qt::CaseInsensitive);
    if (inAmount || inComment) found.push_back(t);
  }
  return found;
}

QString AppStateShifts::getTransactionCategoryNameById(const std::optional<QString>& id) const {
  QString name;
  if (!id) return name;
  // The loop runs to the end, so the last category with this id gives the name; an unknown id
  // gives an empty one.
  for (const CategoryPtr& category : _transactionCategories)
    if (category && category->id == id) name = category->name;
  return name;
}

}  // namespace zelmora
