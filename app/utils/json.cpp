#include "utils/json.h"

#include "utils/number_text.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace zelmora {

QString qs(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

std::string u8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), size_t(bytes.size()));
}

namespace {

void writeString(std::string& out, const std::string& s) {
  static const char* hex = "0123456789abcdef";
  out.push_back('"');
  // Runs without anything to escape are copied whole.
  const char* p = s.data();
  const char* const end = p + s.size();
  const char* run = p;
  for (; p != end; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(run, size_t(p - run));
    run = p + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
  }
  out.append(run, size_t(end - run));
  out.push_back('"');
}

template <typename Int>
void appendInteger(std::string& out, Int value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void write(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: appendInteger(out, v.get<std::int64_t>()); break;
    case Json::value_t::number_unsigned: appendInteger(out, v.get<std::uint64_t>()); break;
    case Json::value_t::number_float: {
      const double d = v.get<double>();
      if (!std::isfinite(d)) {
        out += "null";
      } else {
        appendNumberText(out, d);
      }
      break;
    }
    case Json::value_t::string: writeString(out, v.get_ref<const std::string&>()); break;
    case Json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : v) {
        if (!first) out.push_back(',');
        first = false;
        write(out, item);
      }
      out.push_back(']');
      break;
    }
    case Json::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        writeString(out, it.key());
        out.push_back(':');
        write(out, it.value());
      }
      out.push_back('}');
      break;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded: out += "null"; break;
  }
}

}  // namespace

std::string jsonText(const Json& value) {
  std::string out;
  write(out, value);
  return out;
}

QByteArray jsonBytes(const Json& value) {
  const std::string text = jsonText(value);
  return QByteArray(text.data(), qsizetype(text.size()));
}

Json parseJson(std::string_view text) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    throw JsonReadError(std::string("Invalid JSON: ") + e.what());
  }
}

Json parseJson(const QByteArray& text) { return parseJson(std::string_view(text.constData(), size_t(text.size()))); }

std::optional<Json> tryParseJson(std::string_view text) {
  Json result = Json::parse(text.begin(), text.end(), nullptr, false);
  if (result.is_discarded()) return std::nullopt;
  return result;
}

namespace json {

void fail(std::string_view key, std::string_view expected) {
  throw JsonReadError("'" + std::string(key) + "' is not " + std::string(expected));
}

bool isInt(const Json& value) { return value.is_number_integer(); }
bool isNum(const Json& value) { return value.is_number(); }

const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) throw JsonReadError("not an object where '" + std::string(key) + "' was expected");
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

namespace {
const Json& required(const Json& object, std::string_view key, std::string_view expected) {
  const Json* v = member(object, key);
  if (!v || v->is_null()) fail(key, expected);
  return *v;
}
const Json* optional(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return (!v || v->is_null()) ? nullptr : v;
}
qint64 intOf(const Json& v, std::string_view what) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) fail(what, "a 64-bit integer");
    return v.get<std::int64_t>();
  }
  fail(what, "an integer");
}
}  // namespace

QString asString(const Json& v, std::string_view what) {
  if (!v.is_string()) fail(what, "a string");
  return qs(v.get_ref<const std::string&>());
}
qint64 asInt(const Json& v, std::string_view what) { return intOf(v, what); }
double asNum(const Json& v, std::string_view what) {
  if (!v.is_number()) fail(what, "a number");
  return v.get<double>();
}
bool asBool(const Json& v, std::string_view what) {
  if (!v.is_boolean()) fail(what, "a boolean");
  return v.get<bool>();
}

QString reqString(const Json& o, std::string_view k) { return asString(required(o, k, "a string"), k); }
qint64 reqInt(const Json& o, std::string_view k) { return intOf(required(o, k, "an integer"), k); }
double reqReal(const Json& o, std::string_view k) {
  const Json& v = required(o, k, "a real");
  if (!v.is_number_float()) fail(k, "a real");
  return v.get<double>();
}
double reqNum(const Json& o, std::string_view k) { return asNum(required(o, k, "a number"), k); }
bool reqBool(const Json& o, std::string_view k) { return asBool(required(o, k, "a boolean"), k); }
const Json& reqObject(const Json& o, std::string_view k) {
  const Json& v = required(o, k, "an object");
  if (!v.is_object()) fail(k, "an object");
  return v;
}
const Json& reqArray(const Json& o, std::string_view k) {
  const Json& v = required(o, k, "a list");
  if (!v.is_array()) fail(k, "a list");
  return v;
}

std::optional<QString> optString(const Json& o, std::string_view k) {
  const Json* v = optional(o, k);
  if (!v) return std::nullopt;
  return asString(*v, k);
}
std::optional<qint64> optInt(const Json& o, std::string_view k) {
  const Json* v = optional(o, k);
  if (!v) return std::nullopt;
  return intOf(*v, k);
}
std::optional<double> optReal(const Json& o, std::string_view k) {
  const Json* v = optional(o, k);
  if (!v) return std::nullopt;
  if (!v->is_number_float()) fail(k, "a real");
  return v->get<double>();
}
std::optional<double> optNum(const Json& o, std::string_view k) {
  const Json* v = optional(o, k);
  if (!v) return std::nullopt;
  return asNum(*v, k);
}
std::optional<bool> optBool(const Json& o, std::string_view k) {
  const Json* v = optional(o, k);
  if (!v) return std::nullopt;
  return asBool(*v, k);
}
const Json* optObject(const Json& o, std::string_view k) {
  const Json* v = optional(o, k);
  if (v && !v->is_object()) fail(k, "an object");
  return v;
}
const Json* optArray(const Json& o, std::string_view k) {
  const Json* v = optional(o, k);
  if (v && !v->is_array()) fail(k, "a list");
  return v;
}

}  // namespace json
}  // namespace zelmora
