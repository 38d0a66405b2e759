/*
 * Matches a scanned code against the mark lists inside each position's `informF2` JSON, by linear
 * search and exact comparison. The lookups and the count read those lists through one helper, so a
 * list that is missing, null or not an array counts as empty instead of raising.
 */
#include "services/egais/egais_scan_rules.h"

#include <nlohmann/json.hpp>

namespace zelmora::egais {

namespace {

// The pointer leads into the position's own JSON and holds only while that JSON lives unchanged.
const Json* egaisListOf(const EgaisTTNPosition& position, const char* name) {
  if (!position.informF2.is_object()) return nullptr;
  const auto it = position.informF2.find(name);
  if (it == position.informF2.end() || it->is_null()) return nullptr;
  return &*it;
}

bool egaisHolds(const Json* list, const std::string& code) {
  if (!list || !list->is_array()) return false;
  for (const Json& element : *list)
    if (element.is_string() && element.get_ref<const std::string&>() == code) return true;
  return false;
}

}  // namespace

// The result points into `positions`, so it must not outlive the vector or a change to it.
const EgaisTTNPosition* findPositionByBarcode(const std::vector<EgaisTTNPosition>& positions, const QString& code) {
  const std::string text = u8(code);
  for (const EgaisTTNPosition& p : positions)
    if (egaisHolds(egaisListOf(p, "marks"), text)) return &p;
  return nullptr;
}

bool markAlreadyWasScanned(const EgaisTTNPosition& position, const QString& code) {
  return egaisHolds(egaisListOf(position, "validatedMarks"), u8(code));
}

QString getAmountOfValidMarksVsTotalMarks(const std::vector<EgaisTTNPosition>& positions) {
  std::size_t valid = 0;
  std::size_t total = 0;
  for (const EgaisTTNPosition& p : positions) {
    const Json* marks = egaisListOf(p, "marks");
    // Skips the position's validated marks too: 2 validated of 3, beside a position holding only
    // `validatedMarks`, give "2 / 3".
    if (!marks) continue;
    if (marks->is_array()) total += marks->size();
    if (const Json* validated = egaisListOf(p, "validatedMarks"); validated && validated->is_array()) valid += validated->size();
  }
  return QString::number(valid) + QStringLiteral(" / ") + QString::number(total);
}

}  // namespace zelmora::egais
