#pragma once
// One line of an incoming EGAIS waybill as the cloud keeps it, with the
// excise-mark sets it carries under `informF2`.

#include "utils/json.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::egais {

// Mark texts in the order of their first occurrence, each once.
class EgaisMarkSet {
 public:
  EgaisMarkSet() = default;
  // Keeps the first occurrence of every text.
  void add(const QString& mark);
  bool contains(const QString& mark) const { return _index.contains(mark); }
  int size() const { return int(_items.size()); }
  bool isEmpty() const { return _items.empty(); }
  const std::vector<QString>& items() const { return _items; }
  auto begin() const { return _items.begin(); }
  auto end() const { return _items.end(); }

 private:
  std::vector<QString> _items;
  QHash<QString, int> _index;
};

class EgaisTTNPosition {
 public:
  QString positionNumber;  // the value's text form; empty when absent
  std::optional<QString> shortName;
  std::optional<QString> fullName;
  std::optional<QString> quantity;
  std::optional<QString> acceptedQuantity;
  std::optional<QString> price;
  std::optional<QString> alcVolume;
  std::optional<QString> capacity;
  Json informF2;  // as sent; null when absent
  std::optional<QString> FARegId;
  std::optional<QString> unitType;
  std::optional<QString> vCode;
  Json writtenOffQuantity;      // a number or null
  Json balanceRemovedQuantity;  // a number or null

  // Fails with JsonReadError on a value of the wrong kind.
  static EgaisTTNPosition fromJson(const Json& json);
  Json toJson() const;

  // The non-empty texts of the `informF2` list `name` ("marks",
  // "validatedMarks", "acceptedMarks", "writtenOffMarks", "rejectedMarks").
  EgaisMarkSet marks(const char* name) const;
  // Every shipped mark is among the validated ones (true without marks).
  bool fullyScanned() const;
  // Bulk goods counted in decalitres ("unpacked" in any letter case).
  bool isUnpacked() const;
  // Replaces the list `name` of `informF2` (made an object when it is not one).
  void setMarkList(const char* name, const std::vector<QString>& marks);
  // "№3. Name (quantity: 6, price: 100)".
  QString toString() const;
};

// A position's number, quantity and price texts as numbers: trimmed, integer
// first, else decimal; none when unparsable or not finite.
std::optional<double> egaisNumber(const std::optional<QString>& text);

}  // namespace zelmora::egais
