/*
 * Works out from a check's lines, servings and snapshots what the kitchen still has to get, and
 * rebuilds the timing record of each line. Snapshots are copies of a serving's lines, kept by the
 * caller in a map under servingKitchenSnapshotKey, which hasEmptyUnsentServing and kitchenSendDue
 * use to look them up. kitchenProductId plays the same part between a line and its timing record.
 * Apart from the two mark functions, nothing here changes the check.
 */
#include "services/checks/kitchen_side.h"

#include "records/check.h"
#include "records/product.h"
#include "services/check_editing/check_lines.h"
#include "utils/money.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace zelmora::checks {

namespace {

// Whole numbers as plain digits ("2", not "2.0").
QString kitchenNumberText(const std::optional<sales::Number>& n) {
  // A missing number gives an empty text, not "0", so it stays distinct in the keys built from it.
  if (!n) return {};
  const double v = n->toDouble();
  // The limit lies just below 2^53, up to which a double holds every whole number exactly, so the
  // cast neither overflows nor changes the value. 2.5 fails the floor test and goes to toString.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15) return QString::number(qint64(v));
  return n->toString();
}

bool sameServingNumberOfKitchen(const std::optional<sales::Number>& a, const sales::Number& b) {
  return a && a->toDouble() == b.toDouble();
}

bool anyLinePrintsOfKitchen(const LineCopies& lines, const PrintsForKitchen& prints) {
  return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l && prints(*l); });
}

// Null means no snapshot was taken. The pointer leads into the caller's map and is valid only
// while that entry stays there.
const LineCopies* servingSnapshotOfKitchen(const sales::Check& check, const sales::Serving& serving,
                             const ServingKitchenSnapshots& snapshots) {
  const auto it = snapshots.find(servingKitchenSnapshotKey(check, serving.servingNumber));
  return it == snapshots.end() ? nullptr : &it->second;
}

}  // namespace

// This is the highest number, not a count: guests 1 and 5 give 5.
int maxGuestsNumber(const sales::ServingList& servings) {
  qint64 highest = 0;
  for (const auto& s : servings) {
    if (!s || !s->tablePersonsNumbers) continue;
    for (const auto& n : *s->tablePersonsNumbers) highest = std::max(highest, n.toInt());
  }
  return int(highest);
}

QString servingKitchenSnapshotKey(const sales::Check& check, const sales::Number& servingNumber) {
  // Serving 2 and serving 2.0 of check "A" both give "A::2", so the way a number is stored does
  // not split the key.
  return check.checkTechnicalName + QStringLiteral("::") + kitchenNumberText(servingNumber);
}

LineCopies copyServingProductsForKitchenSnapshot(const sales::Check* check, const sales::Number& servingNumber) {
  LineCopies copies;
  if (!check) return copies;
  // The lines are copied so that later edits of the check do not alter what the snapshot holds.
  for (const auto& line : check->productsOrdered)
    if (line && sameServingNumberOfKitchen(line->servingNumber, servingNumber)) copies.push_back(line->makeCopy());
  return copies;
}

bool hasEmptyUnsentServing(const sales::Check& check, const ServingKitchenSnapshots& snapshots,
                           const PrintsForKitchen& prints) {
  for (const auto& serving : check.servings) {
    if (!serving || serving->sentToKitchen.value_or(false)) continue;
    // Any line makes the serving non-empty, even one that prints nowhere; prints is asked only
    // about the snapshot.
    const bool hasLine = std::any_of(check.productsOrdered.begin(), check.productsOrdered.end(), [&](const auto& l) {
      return l && sameServingNumberOfKitchen(l->servingNumber, serving->servingNumber);
    });
    if (hasLine) continue;
    const LineCopies* snapshot = servingSnapshotOfKitchen(check, *serving, snapshots);
    // A serving emptied after it was reopened is not reported while its snapshot has a printing
    // line, since kitchenSendDue treats the same snapshot as work for the kitchen.
    if (!snapshot || !anyLinePrintsOfKitchen(*snapshot, prints)) return true;
  }
  return false;
}

bool kitchenSendDue(const sales::Check& check, const LineCopies* quickSnapshot,
                    const ServingKitchenSnapshots& snapshots, const PrintsForKitchen& prints) {
  if (check.sentToKitchenDateTime) return false;
  // Without a table the lines' own sent marks decide. With a table the serving's mark decides, and
  // the marks of its lines are not read.
  if (!check.tableName) {
    if (quickSnapshot && anyLinePrintsOfKitchen(*quickSnapshot, prints)) return true;
    return std::any_of(check.productsOrdered.begin(), check.productsOrdered.end(),
                       [&](const auto& l) { return l && !l->sentToKitchen && prints(*l); });
  }
  for (const auto& serving : check.servings) {
    if (!serving || serving->sentToKitchen.value_or(false)) continue;
    const bool due = std::any_of(check.productsOrdered.begin(), check.productsOrdered.end(), [&](const auto& l) {
      return l && sameServingNumberOfKitchen(l->servingNumber, serving->servingNumber) && prints(*l);
    });
    if (due) return true;
    // Lines removed since the reopening are found only in the snapshot, so it can make the serving
    // due when no current line does.
    const LineCopies* snapshot = servingSnapshotOfKitchen(check, *serving, snapshots);
    if (snapshot && anyLinePrintsOfKitchen(*snapshot, prints)) return true;
  }
  return false;
}

// kitchenSendDue reads this mark for checks with a table, and the one set by markProductsSent for
// those without.
void markServingsSent(sales::Check& check, bool sent) {
  for (const auto& s : check.servings)
    if (s) s->sentToKitchen = sent;
}

void markProductsSent(sales::Check& check, bool sent) {
  for (const auto& l : check.productsOrdered)
    if (l) l->sentToKitchen = sent;
}

// Timing records are matched by this text, so a change of its format would make existing records
// look new. A line with only serving 1 set gives "null--1--" followed by the modifier signature.
QString kitchenProductId(const sales::Product& line) {
  const QString realId = line.realId ? *line.realId : QStringLiteral("null");
  return realId + u'-' + line.uniqueIdInCheck.value_or(QString()) + u'-' + kitchenNumberText(line.servingNumber) +
         u'-' + kitchenNumberText(line.tablePersonNumber) + u'-' +
         check_editing::buildModifierSignature(line.modifiers) + line.constructorId.value_or(QString());
}

sales::ProductDateTimesList rebuildKitchenTimingRecords(const sales::Check& check, const DateTime& now) {
  // Old records keep their place; new ones follow in line order.
  sales::ProductDateTimesList ordered;
  QHash<QString, int> index;
  for (const auto& record : check.productsDateTimes) {
    if (!record) continue;
    const QString id = record->uniqueId.value_or(QString());
    // Of several records with one id the first stays.
    if (index.contains(id)) continue;
    index.insert(id, int(ordered.size()));
    ordered.push_back(record);
  }
  // This list runs parallel to ordered, so whatever is appended there needs an entry here too.
  std::vector<bool> kept(ordered.size(), false);
  for (const auto& line : check.productsOrdered) {
    if (!line) continue;
    const QString id = kitchenProductId(*line);
    auto fresh = std::make_shared<sales::ProductDateTimesObject>();
    fresh->uniqueId = id;
    fresh->name = line->name;
    fresh->quantity = line->quantity.value_or(sales::Number(0));
    fresh->cookingTime = line->cookingTime;
    fresh->cookingTimeMultiplier = line->cookingTimeMultiplier;
    fresh->tablePersonNumber = line->tablePersonNumber;
    fresh->servingNumber = line->servingNumber;
    for (const auto& m : line->modifiers)
      if (m) fresh->modifiers.push_back(m->makeCopy());
    fresh->realId = line->realId;
    fresh->constructorId = line->constructorId;
    const auto found = index.constFind(id);
    if (found == index.constEnd()) {
      fresh->cancelledQuantity = 0;
      fresh->productPrintedDateTime = now;
      index.insert(id, int(ordered.size()));
      ordered.push_back(fresh);
      kept.push_back(true);
      continue;
    }
    // This refers to the slot itself, so the old times and cancelled quantity must be read before
    // fresh takes the slot. The other fields come from the current line.
    const auto& old = ordered[size_t(*found)];
    fresh->cancelledQuantity = old->cancelledQuantity;
    fresh->productFinishedDateTime = old->productFinishedDateTime;
    fresh->productPrintedDateTime = old->productPrintedDateTime ? old->productPrintedDateTime : now;
    ordered[size_t(*found)] = fresh;
    kept[size_t(*found)] = true;
  }
  sales::ProductDateTimesList answer;
  // Records whose line is gone drop out here. Records A and B with lines C and A give A, C.
  for (size_t i = 0; i < ordered.size(); ++i)
    if (kept[i]) answer.push_back(ordered[i]);
  return answer;
}

FooterAmounts footerAmounts(double checkTotal, double totalWithoutDiscounts, qint64 appliedGiftCents, bool online) {
  FooterAmounts a;
  a.totalCents = money::toCents(checkTotal).value_or(0);
  // std::clamp needs a lower bound not above the upper one, so a total below one cent is handled
  // first. With a total of 1000 cents, a certificate of 1500 is cut to 1000 and leaves 0 to pay.
  a.giftCents = a.totalCents < 1 ? 0 : std::clamp<qint64>(appliedGiftCents, 0, a.totalCents);
  a.toPayCents = a.totalCents - a.giftCents;
  // A discount makes this negative: 90 against 100 gives -10.
  a.difference = online ? 0.0 : checkTotal - totalWithoutDiscounts;
  return a;
}

}  // namespace zelmora::checks
