#pragma once
// The small money functions every shift report stands on: what a fiscal group
// was paid, its gift-certificate part and the part of a return that fell on
// it, the real money a check returned, whether a check is returned in full,
// and the (check, group) pairs of a cash shift. Pure: no I/O, no state.

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/modifier_option.h"
#include "records/shift.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace zelmora::sales_reports {

using CheckList = std::vector<std::shared_ptr<sales::Check>>;

// x × 100 rounded half away from zero (0 for a value that is not finite).
qint64 centsOf(double units);

// `paidTotal`, else the sum of the numeric tender amounts, else 0.
double salesGroupPaid(const sales::FiscalGroup& group);
// `giftCertificateCents` clamped to 0 … the paid cents.
qint64 salesGroupGiftCents(const sales::FiscalGroup& group);
// The gift-certificate part of the group's return, rounded half up.
qint64 salesGroupGiftReturnedCents(const sales::FiscalGroup& group);
// The check's gift-certificate amount; `retained`: less what its returns took back.
double salesGiftCredit(const sales::Check& check, bool retained = false);
// The money (not certificate) returned on the check.
double salesMoneyReturned(const sales::Check& check);
bool salesCheckFullyReturned(const sales::Check& check);
// What one unit of an option added to its line as sold: the discounted price,
// else the organization's own price, else the base price.
double salesOptionAddPrice(const sales::ModifierOption& option, const QString& organizationId);

struct ShiftPaymentGroup {
  const sales::Check* check = nullptr;
  const sales::FiscalGroup* group = nullptr;
};
// Every (check, group) of an undeleted check of the shift's cloud prefix and
// organization whose group carries the shift's technical name, in list order.
// `fn` is called per pair; the list must not change meanwhile.
template <typename F>
void forEachShiftPaymentGroup(const CheckList& checks, const sales::Shift& shift, F&& fn);
std::vector<ShiftPaymentGroup> shiftPaymentGroups(const CheckList& checks, const sales::Shift& shift);

// Whether the check belongs to the shift's cloud and organization and is not deleted.
bool checkOfShiftScope(const sales::Check& check, const sales::Shift& shift);
// Whether the group carries the shift's technical name.
bool groupOfShift(const sales::FiscalGroup& group, const sales::Shift& shift);

template <typename F>
void forEachShiftPaymentGroup(const CheckList& checks, const sales::Shift& shift, F&& fn) {
  for (const auto& check : checks) {
    if (!check || !checkOfShiftScope(*check, shift)) continue;
    for (const auto& group : check->fiscalGroups) {
      if (group && groupOfShift(*group, shift)) fn(ShiftPaymentGroup{check.get(), group.get()});
    }
  }
}

}  // namespace zelmora::sales_reports
