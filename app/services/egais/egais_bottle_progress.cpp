/*
 * Works out, once in the constructor, how many bottles of a position are written off, accepted or
 * waiting, and which mark texts go with them. The mark sets are settled first, because whether any
 * mark is known decides if counts come from marks or from quantities. The counts are then limited
 * to the total, and the mark lists are trimmed to fit the groups. Later steps read fields set by
 * earlier ones, so their order matters.
 */
#include "services/egais/egais_bottle_progress.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace zelmora::egais {

namespace {

bool egaisIsWhole(double v) { return std::isfinite(v) && v >= 0 && v == std::floor(v); }

// A number member that is a finite whole number of at least 0.
std::optional<int> egaisWholeCount(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const double v = value.get<double>();
  // The limit of 1e9 keeps the conversion to int in range.
  if (!egaisIsWhole(v) || v > 1e9) return std::nullopt;
  return int(v);
}

EgaisMarkSet egaisWithin(const EgaisMarkSet& set, const EgaisMarkSet& all) {
  EgaisMarkSet out;
  for (const QString& mark : set)
    if (all.contains(mark)) out.add(mark);
  return out;
}

}  // namespace

bool egaisUnmarkedKindCode(const QString& vCode) {
  for (const char* prefix : {"261", "262", "263", "500", "510", "520"})
    if (vCode.startsWith(QLatin1String(prefix))) return true;
  return false;
}

// A position that is unpacked, or whose quantity is not a whole number, gets a total of 0. Each
// count is then 0 too and no group is made, though `tracked` and `unmarked` can still be set.
EgaisBottleProgress::EgaisBottleProgress(const EgaisTTNPosition& position, const QString& status) {
  unpacked = position.isUnpacked();
  const std::optional<double> quantity = egaisNumber(position.quantity);
  countable = quantity && egaisIsWhole(*quantity) && *quantity <= 1e9 && !unpacked;
  total = countable ? int(*quantity) : 0;

  // 1. The mark sets.
  const EgaisMarkSet all = position.marks("marks");
  // Validated marks stand in until the position has an accepted quantity and the waybill has left
  // "Created"; after that the accepted marks count.
  EgaisMarkSet taken = !position.acceptedQuantity || status == QStringLiteral("Created")
                           ? position.marks("validatedMarks")
                           : position.marks("acceptedMarks");
  if (status == QStringLiteral("Rejected")) taken = EgaisMarkSet();
  EgaisMarkSet off = position.marks("writtenOffMarks");
  // Without a list of shipped marks there is nothing to check against, so both sets are used as
  // they came.
  if (!all.isEmpty()) {
    taken = egaisWithin(taken, all);
    off = egaisWithin(off, all);
  }
  // 2 and 3.
  const bool hasMarks = !all.isEmpty() || !taken.isEmpty() || !off.isEmpty();
  const std::optional<int> writtenOffQuantity = egaisWholeCount(position.writtenOffQuantity);
  const std::optional<int> removedQuantity = egaisWholeCount(position.balanceRemovedQuantity);
  // A written-off quantity counts only when no mark is known, whereas the removed quantity below
  // counts beside marks as well.
  const bool writtenOffByQuantity = !hasMarks && countable && writtenOffQuantity;
  const bool removedByQuantity = countable && removedQuantity;
  tracked = hasMarks || writtenOffByQuantity || removedByQuantity;

  // 4.
  const QString vCode = position.vCode.value_or(QString());
  // Evidence in falling order: known marks, the kind code, a mark array in informF2, and last a
  // written-off quantity. A code that is present but not in the prefix list means marked goods.
  if (hasMarks) {
    unmarked = false;
  } else if (egaisUnmarkedKindCode(vCode)) {
    unmarked = true;
  } else if (!vCode.isEmpty()) {
    unmarked = false;
  } else if (position.informF2.is_object() && position.informF2.contains("marks") &&
             position.informF2.at("marks").is_array()) {
    unmarked = true;
  } else {
    unmarked = writtenOffByQuantity;
  }

  // 5.
  const int writtenOffCount = writtenOffByQuantity ? *writtenOffQuantity : off.size();
  const int removedCount = removedByQuantity ? *removedQuantity : 0;
  // The larger count is taken, not the sum: 3 written off and 2 removed give 3.
  writtenOff = std::min(total, std::max(writtenOffCount, removedCount));

  // 6 and 7.
  if (hasMarks) {
    EgaisMarkSet both = taken;
    for (const QString& mark : off) both.add(mark);
    accepted = std::min(total, std::max(writtenOff, both.size()));
  } else if (status == QStringLiteral("Accepted")) {
    // A missing or unparsable accepted quantity means the whole total was accepted; 2.7 counts as
    // 2.
    const std::optional<double> acceptedQuantity = egaisNumber(position.acceptedQuantity);
    const double a = acceptedQuantity ? std::trunc(*acceptedQuantity) : double(total);
    accepted = int(std::clamp(a, 0.0, double(total)));
  } else {
    accepted = writtenOff;
  }
  waiting = total - accepted;

  // 8. Bottles written off or removed without a known mark leave the accepted ones first.
  const int k = std::max(0, writtenOff - off.size());
  std::vector<QString> acceptedMarks;
  for (const QString& mark : taken)
    if (!off.contains(mark)) acceptedMarks.push_back(mark);
  const int acceptedBeforeCut = int(acceptedMarks.size());
  acceptedMarks.erase(acceptedMarks.begin(), acceptedMarks.begin() + std::min(k, acceptedBeforeCut));
  std::vector<QString> waitingMarks;
  for (const QString& mark : all)
    if (!taken.contains(mark) && !off.contains(mark)) waitingMarks.push_back(mark);
  // Zero or negative when the accepted marks already covered k; nothing is cut then.
  const int waitingCut = std::min(k - acceptedBeforeCut, int(waitingMarks.size()));
  if (waitingCut > 0) waitingMarks.erase(waitingMarks.begin(), waitingMarks.begin() + waitingCut);

  // The written-off group carries no mark texts, even when they are known. `accepted` includes
  // written-off bottles, so the next group takes the difference.
  if (writtenOff > 0) groups.push_back({EgaisBottleState::writtenOff, writtenOff, {}});
  if (accepted - writtenOff > 0) groups.push_back({EgaisBottleState::accepted, accepted - writtenOff, std::move(acceptedMarks)});
  if (waiting > 0) groups.push_back({EgaisBottleState::waiting, waiting, std::move(waitingMarks)});
}

}  // namespace zelmora::egais
