/*
 * Reads and writes one waybill line and answers questions about its excise marks. Numbers such as
 * quantity and price are kept as text and turned into doubles on demand by egaisNumber. The mark
 * lists stay inside the informF2 JSON: marks builds a fresh set from it at each call, and
 * setMarkList writes a list back, so a set obtained earlier doesn't follow later changes.
 */
#include "records/egais_ttn_position.h"

#include "records/record_json.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace zelmora::egais {

namespace rj = sales::rj;

namespace {

// Texts as they are; any other value as its JSON text (3 → "3"); none for absent or null.
std::optional<QString> positionTextForm(const Json& o, std::string_view key) {
  const Json* v = json::member(o, key);
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_string()) return qs(v->get<std::string>());
  return qs(v->dump());
}

// Keeps the JSON number itself instead of a text form, so it is written back as a number.
Json positionNumberOrNull(const Json& o, std::string_view key) {
  const Json* v = json::member(o, key);
  if (!v || v->is_null()) return Json();
  if (!v->is_number()) json::fail(key, "a number");
  return *v;
}

QString positionShown(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }

}  // namespace

void EgaisMarkSet::add(const QString& mark) {
  if (_index.contains(mark)) return;
  // The size before the append is the index the new mark will get, so the index entry has to be
  // made first. Adding A, B, A leaves A at 0 and B at 1.
  _index.insert(mark, int(_items.size()));
  _items.push_back(mark);
}

EgaisTTNPosition EgaisTTNPosition::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("position", "a map");
  EgaisTTNPosition p;
  // This field isn't optional, so an absent number becomes empty text and is written back as such,
  // not as null.
  p.positionNumber = positionTextForm(json, "positionNumber").value_or(QString());
  p.shortName = json::optString(json, "shortName");
  p.fullName = json::optString(json, "fullName");
  // A quantity sent as the number 3 is held as "3", and toJson writes it as text; the number kind
  // is not restored.
  p.quantity = positionTextForm(json, "quantity");
  p.acceptedQuantity = positionTextForm(json, "acceptedQuantity");
  p.price = positionTextForm(json, "price");
  p.alcVolume = json::optString(json, "alcVolume");
  p.capacity = json::optString(json, "capacity");
  if (const Json* f = json::member(json, "informF2")) p.informF2 = *f;
  p.FARegId = json::optString(json, "FARegId");
  p.unitType = json::optString(json, "unitType");
  p.vCode = positionTextForm(json, "vCode");
  p.writtenOffQuantity = positionNumberOrNull(json, "writtenOffQuantity");
  p.balanceRemovedQuantity = positionNumberOrNull(json, "balanceRemovedQuantity");
  return p;
}

Json EgaisTTNPosition::toJson() const {
  rj::ObjectWriter w(14);
  w.put("positionNumber", u8(positionNumber));
  w.put("shortName", rj::text(shortName));
  w.put("fullName", rj::text(fullName));
  w.put("quantity", rj::text(quantity));
  w.put("acceptedQuantity", rj::text(acceptedQuantity));
  w.put("price", rj::text(price));
  w.put("alcVolume", rj::text(alcVolume));
  w.put("capacity", rj::text(capacity));
  w.put("informF2", informF2);
  w.put("FARegId", rj::text(FARegId));
  w.put("unitType", rj::text(unitType));
  w.put("vCode", rj::text(vCode));
  w.put("writtenOffQuantity", writtenOffQuantity);
  w.put("balanceRemovedQuantity", balanceRemovedQuantity);
  return w.take();
}

EgaisMarkSet EgaisTTNPosition::marks(const char* name) const {
  EgaisMarkSet out;
  // A line without an informF2 map, without this list or with something other than a list there
  // has an empty set, not an error.
  if (!informF2.is_object()) return out;
  const auto it = informF2.find(name);
  if (it == informF2.end() || !it->is_array()) return out;
  for (const Json& element : *it) {
    // Elements that aren't text are passed over, so the list "A", "", 5, "A", "B" gives A and B.
    if (!element.is_string()) continue;
    const std::string& text = element.get_ref<const std::string&>();
    if (!text.empty()) out.add(qs(text));
  }
  return out;
}

bool EgaisTTNPosition::fullyScanned() const {
  const EgaisMarkSet all = marks("marks");
  if (all.isEmpty()) return true;
  const EgaisMarkSet validated = marks("validatedMarks");
  // Only missing marks matter, not order or extras: A, B against validated B, C, A is complete,
  // against A alone it isn't.
  for (const QString& mark : all)
    if (!validated.contains(mark)) return false;
  return true;
}

bool EgaisTTNPosition::isUnpacked() const {
  return unitType && unitType->toLower() == QStringLiteral("unpacked");
}

void EgaisTTNPosition::setMarkList(const char* name, const std::vector<QString>& marks) {
  // A null or any other non-map value is replaced, because a list can only be stored by name in an
  // object. An existing map keeps its other lists.
  if (!informF2.is_object()) informF2 = Json::object();
  Json list = Json::array();
  // Marks are stored as given, duplicates and empty texts included; those are dropped only when
  // marks reads the list.
  for (const QString& mark : marks) list.push_back(u8(mark));
  informF2[name] = std::move(list);
}

QString EgaisTTNPosition::toString() const {
  return QStringLiteral("№") + positionNumber + QStringLiteral(". ") + positionShown(fullName) + QStringLiteral(" (quantity: ") +
         positionShown(quantity) + QStringLiteral(", price: ") + positionShown(price) + QStringLiteral(")");
}

std::optional<double> egaisNumber(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString t = text->trimmed();
  bool ok = false;
  // Whole numbers take this path: " 6 " is trimmed and gives 6.0. Text like "12.50" fails here and
  // is parsed as a decimal below, as is an integer too large for 64 bits.
  const qlonglong whole = t.toLongLong(&ok);
  if (ok) return double(whole);
  const double value = t.toDouble(&ok);
  // The parser accepts words such as "nan" and "inf", so a successful parse alone doesn't prove a
  // usable number.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace zelmora::egais
