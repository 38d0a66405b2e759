/*
 * Moves single values between JSON maps and the typed fields of the sales records. A reader takes
 * the enclosing map and a key, finds the member through the json helpers or present(), and
 * converts it, handing the key on so that a failure can name it. The writers go the other way and
 * turn an empty optional or pointer into JSON null, which keeps the key in the written map. Values
 * returned as JsonPtr are copies of their own and so outlive the map they were read from.
 */
#include "records/record_json.h"

namespace zelmora::sales::rj {

namespace {
// Folds absent and null into nullptr, so a caller has one case to test. The pointer leads into `o`
// and is good only while `o` lives unchanged.
const Json* present(const Json& o, std::string_view k) {
  const Json* v = json::member(o, k);
  return (!v || v->is_null()) ? nullptr : v;
}
}  // namespace

QString reqText(const Json& o, std::string_view k) { return json::reqString(o, k); }
std::optional<QString> optText(const Json& o, std::string_view k) { return json::optString(o, k); }

Number reqNumber(const Json& o, std::string_view k) {
  const Json* v = present(o, k);
  if (!v) json::fail(k, "a number");
  return Number::fromJson(*v, k);
}

std::optional<Number> optNumber(const Json& o, std::string_view k) {
  const Json* v = present(o, k);
  if (!v) return std::nullopt;
  return Number::fromJson(*v, k);
}

std::optional<bool> optFlag(const Json& o, std::string_view k) { return json::optBool(o, k); }
bool flagOrFalse(const Json& o, std::string_view k) { return json::optBool(o, k).value_or(false); }

// A wrong kind gives false here, where flagOrFalse would throw: the text "true" or the number 1 is
// simply not true.
bool exactlyTrue(const Json& o, std::string_view k) {
  const Json* v = json::member(o, k);
  return v && v->is_boolean() && v->get<bool>();
}

std::optional<qint64> optTruncated(const Json& o, std::string_view k) {
  const auto n = optNumber(o, k);
  if (!n) return std::nullopt;
  return n->toInt();
}

std::optional<DateTime> optDateTime(const Json& o, std::string_view k) {
  const auto t = json::optString(o, k);
  if (!t) return std::nullopt;
  auto parsed = DateTime::tryParse(*t);
  if (!parsed) throw JsonReadError("'" + std::string(k) + "' is not a date-time: " + u8(*t));
  return parsed;
}

DateTime reqDateTime(const Json& o, std::string_view k) {
  const Json* v = present(o, k);
  if (!v) json::fail(k, "a date-time text");
  // Absent and null were refused above, and optDateTime throws on a text that does not parse, so
  // the optional is sure to hold a value here.
  return *optDateTime(o, k);
}

QStringList textList(const Json& o, std::string_view k) {
  QStringList out;
  if (const Json* list = json::optArray(o, k)) {
    out.reserve(qsizetype(list->size()));
    for (const Json& e : *list) out.push_back(json::asString(e, k));
  }
  return out;
}

std::vector<Number> numberList(const Json& o, std::string_view k) {
  std::vector<Number> out;
  if (const Json* list = json::optArray(o, k)) {
    out.reserve(list->size());
    for (const Json& e : *list) out.push_back(Number::fromJson(e, k));
  }
  return out;
}

NumberMap numberMap(const Json& o, std::string_view k) {
  NumberMap out;
  if (const Json* map = json::optObject(o, k)) {
    for (auto it = map->begin(); it != map->end(); ++it) {
      if (it.value().is_null()) {
        // A null entry is kept as a key without a number, distinct from a key that is not there;
        // numberMapJson writes it back as null.
        out.set(qs(it.key()), std::nullopt);
      } else {
        out.set(qs(it.key()), Number::fromJson(it.value(), k));
      }
    }
  }
  return out;
}

JsonPtr optValue(const Json& o, std::string_view k) {
  const Json* v = present(o, k);
  return v ? std::make_shared<Json>(*v) : nullptr;
}

JsonPtr optMap(const Json& o, std::string_view k) {
  const Json* v = json::optObject(o, k);
  return v ? std::make_shared<Json>(*v) : nullptr;
}

JsonPtr objectOrEmpty(const Json& o, std::string_view k) {
  const Json* v = json::optObject(o, k);
  // The map is newly allocated on each call, so callers can skip the null test and fill it without
  // touching `o`.
  return std::make_shared<Json>(v ? *v : Json::object());
}

JsonPtr optList(const Json& o, std::string_view k) {
  const Json* v = json::optArray(o, k);
  return v ? std::make_shared<Json>(*v) : nullptr;
}

JsonPtr listOrEmpty(const Json& o, std::string_view k) {
  const Json* v = json::optArray(o, k);
  return std::make_shared<Json>(v ? *v : Json::array());
}

std::optional<QString> optId(const Json& map) { return json::optString(map, "_id"); }
QString reqId(const Json& map) { return json::reqString(map, "_id"); }

// Checks all elements before handing out the list, so callers can loop without testing again. An
// empty list gives a valid pointer, while nullptr means absent or null. The pointer leads into
// `o`.
const Json* optMapList(const Json& o, std::string_view k) {
  const Json* list = json::optArray(o, k);
  if (list) {
    for (const Json& e : *list) requireMap(e, k);
  }
  return list;
}

void requireMap(const Json& element, std::string_view k) {
  if (!element.is_object()) json::fail(std::string(k) + " element", "a map");
}

JsonPtr copyOf(const JsonPtr& v) { return v ? std::make_shared<Json>(*v) : nullptr; }

const Json& nullValue() {
  // A function-local static is built once and lives to the end of the program, so the reference
  // handed out stays valid.
  static const Json none;
  return none;
}

Json text(const std::optional<QString>& v) { return v ? Json(u8(*v)) : Json(nullptr); }
Json number(const std::optional<Number>& v) { return v ? v->toJson() : Json(nullptr); }
Json flag(const std::optional<bool>& v) { return v ? Json(*v) : Json(nullptr); }

Json texts(const QStringList& v) {
  Json out = Json::array();
  for (const QString& s : v) out.push_back(u8(s));
  return out;
}

Json numbers(const std::vector<Number>& v) {
  Json out = Json::array();
  for (const Number& n : v) out.push_back(n.toJson());
  return out;
}

Json numberMapJson(const NumberMap& v) {
  ObjectWriter w;
  // ObjectWriter does not look for duplicates; that a key is written once rests on the map's own
  // keys.
  for (const auto& [key, n] : v) w.put(u8(key), number(n));
  return w.take();
}

Json value(const JsonPtr& v) { return v ? *v : Json(nullptr); }
Json dateText(const std::optional<DateTime>& v) { return v ? Json(u8(v->toText())) : Json(nullptr); }
Json dateIso(const std::optional<DateTime>& v) { return v ? Json(u8(v->toIso8601())) : Json(nullptr); }
Json localDateText(const std::optional<DateTime>& v) {
  return v ? Json(u8(v->toLocal().toText())) : Json(nullptr);
}

QString show(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }
QString show(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
// `*v` is a plain bool and picks the bool overload, so this does not call itself.
QString show(const std::optional<bool>& v) { return v ? show(*v) : QStringLiteral("null"); }
QString show(const std::optional<Number>& v) { return v ? v->toString() : QStringLiteral("null"); }
QString show(const std::optional<DateTime>& v) { return v ? v->toText() : QStringLiteral("null"); }
QString show(const QStringList& v) { return u'[' + v.join(QStringLiteral(", ")) + u']'; }
QString show(const JsonPtr& v) { return v ? qs(jsonText(*v)) : QStringLiteral("null"); }

}  // namespace zelmora::sales::rj
