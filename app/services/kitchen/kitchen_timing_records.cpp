/*
 * Finds the kitchen record behind each returned line and raises its cancelled quantity. A first
 * pass over the records indexes them by id and collects the combos with a finished part; the
 * second pass walks the lines. Records are changed in place through their shared pointers, so the
 * check carries the result as well as the returned map. Lines that match nothing are skipped
 * silently.
 */
#include "services/kitchen/kitchen_timing_records.h"

#include "records/check.h"
#include "services/checks/kitchen_side.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace zelmora::kitchen {

namespace {

using RecordPtrOfTiming = std::shared_ptr<sales::ProductDateTimesObject>;

// Two absent numbers are equal, an absent and a present one are not.
bool sameNumberOfTiming(const std::optional<sales::Number>& a, const std::optional<sales::Number>& b) {
  if (!a || !b) return !a && !b;
  return a->toDouble() == b->toDouble();
}

// The one record a returned line names through `candidate`, or null when none or several do.
RecordPtrOfTiming candidateRecordOfTiming(const sales::ProductDateTimesList& records, const sales::Product& line,
                                          const QString& candidate) {
  // The closing dash keeps candidate "x7" from matching an id that goes on with "x70".
  const QString prefix = line.realId.value_or(QStringLiteral("null")) + u'-' + candidate + u'-';
  RecordPtrOfTiming found;
  int matches = 0;
  for (const auto& r : records) {
    if (!r || r->realId != line.realId || !sameNumberOfTiming(r->servingNumber, line.servingNumber) ||
        !sameNumberOfTiming(r->tablePersonNumber, line.tablePersonNumber) || r->constructorId != line.constructorId)
      continue;
    if (!r->uniqueId || !r->uniqueId->startsWith(prefix)) continue;
    found = r;
    ++matches;
  }
  return matches == 1 ? found : nullptr;
}

}  // namespace

std::map<QString, sales::Number> cancelReturnedKitchenProducts(sales::Check& check,
                                                               const sales::ProductList& returnedLines) {
  std::map<QString, sales::Number> answer;
  const sales::ProductDateTimesList& records = check.productsDateTimes;
  QSet<QString> finishedCombos;
  QHash<QString, RecordPtrOfTiming> byId;
  for (const auto& r : records) {
    if (!r) continue;
    if (r->constructorId && r->productFinishedDateTime) finishedCombos.insert(*r->constructorId);
    // With duplicate ids the first record wins.
    if (r->uniqueId && !byId.contains(*r->uniqueId)) byId.insert(*r->uniqueId, r);
  }
  for (const auto& line : returnedLines) {
    if (!line) continue;
    RecordPtrOfTiming record = byId.value(checks::kitchenProductId(*line));
    if (!record && line->uniqueIdInCheck) {
      const QString whole = *line->uniqueIdInCheck;
      const qsizetype cut = whole.indexOf(QStringLiteral(":fiscal:"));
      // The whole id is tried first, then the part before the marker: "x7:fiscal:2" gives "x7".
      for (const QString& candidate : {whole, cut < 0 ? whole : whole.left(cut)}) {
        record = candidateRecordOfTiming(records, *line, candidate);
        if (record) break;
      }
    }
    if (!record || !record->uniqueId || record->productFinishedDateTime) continue;
    if (record->constructorId && finishedCombos.contains(*record->constructorId)) continue;
    const double returned = line->quantityValue();
    // Written as a negation so that NaN is skipped too.
    if (!(returned > 0)) continue;
    const double ordered = record->quantity.toDouble();
    // With 3 ordered, 2 already cancelled and 2 returned, the sum 4 is held at 3. The inner max
    // keeps the upper bound from falling below the lower, which std::clamp requires.
    const double cancelled = std::clamp(record->cancelledQuantity.toDouble() + returned, 0.0, std::max(ordered, 0.0));
    record->cancelledQuantity = sales::quantityNumber(cancelled);
    // Holds the new total, not the amount added; a later line on the same record overwrites it
    // with the larger total.
    answer[*record->uniqueId] = record->cancelledQuantity;
  }
  return answer;
}

}  // namespace zelmora::kitchen
