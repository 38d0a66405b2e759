/*
 * Writes JSON values as compact text, parses text back into ordered values, and reads typed
 * members out of them. The writer recurses through the value, while the parser keeps its own stack
 * of open containers and gathers their contents in shared pending lists. The typed readers all
 * find their member through member(), which remembers per thread where the last search ended.
 * Parse errors and members of the wrong kind are both thrown as JsonReadError; a value nested too
 * deep to write throws JsonWriteError.
 */
#include "utils/json.h"

#include "utils/number_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <vector>

namespace zelmora {

// The length is passed explicitly here and in u8(), so a NUL character inside the text does not
// cut it short.
QString qs(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

std::string u8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), size_t(bytes.size()));
}

// An empty text stays a JSON string; a missing one becomes null.
Json textOrNull(const std::optional<QString>& text) { return text ? Json(u8(*text)) : Json(nullptr); }

namespace {

void writeString(std::string& out, const std::string& s) {
  static const char* hex = "0123456789abcdef";
  out.push_back('"');
  // Runs without anything to escape are copied whole.
  const char* p = s.data();
  const char* const end = p + s.size();
  const char* run = p;
  for (; p != end; ++p) {
    // Unsigned, so the bytes of a UTF-8 sequence count as 0x80 and above. As negative chars they
    // would pass for control characters and index outside hex.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(run, size_t(p - run));
    // The next run starts after the escaped byte, which was not part of the run just copied.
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
  // The longest 64-bit values, signed or unsigned, take 20 characters, so to_chars cannot run out
  // of room here.
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Depth is the number of containers around v. It is checked when a container opens, so a scalar is
// written at whatever depth it stands, and the check bounds the recursion. Members keep the order
// in which the object holds them.
void write(std::string& out, const Json& v, int depth) {
  switch (v.type()) {
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: appendInteger(out, v.get<std::int64_t>()); break;
    case Json::value_t::number_unsigned: appendInteger(out, v.get<std::uint64_t>()); break;
    case Json::value_t::number_float: {
      const double d = v.get<double>();
      // JSON has no form for NaN or infinity. writtenAsNull() has to list the same kinds that end
      // up as null here.
      if (!std::isfinite(d)) {
        out += "null";
      } else {
        appendNumberText(out, d);
      }
      break;
    }
    case Json::value_t::string: writeString(out, v.get_ref<const std::string&>()); break;
    case Json::value_t::array: {
      if (std::size_t(depth) >= maxJsonWriteDepth) throw JsonWriteError("JSON value nested deeper than 1024 levels");
      out.push_back('[');
      bool first = true;
      for (const auto& item : v) {
        if (!first) out.push_back(',');
        first = false;
        write(out, item, depth + 1);
      }
      out.push_back(']');
      break;
    }
    case Json::value_t::object: {
      if (std::size_t(depth) >= maxJsonWriteDepth) throw JsonWriteError("JSON value nested deeper than 1024 levels");
      out.push_back('{');
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        writeString(out, it.key());
        out.push_back(':');
        write(out, it.value(), depth + 1);
      }
      out.push_back('}');
      break;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded: out += "null"; break;
  }
}

// Reads JSON text straight into ordered values. Iterative, so hostile nesting
// cannot exhaust the stack; members of an object are gathered first and the
// object is made once at its end, which spares the ordered map's duplicate
// search and its copies on growth. Same grammar and value kinds as the
// library's parser: non-negative integers unsigned, negative ones signed,
// integers too large for 64 bits and numbers with a fraction or exponent real,
// strings checked as UTF-8, a leading byte-order mark skipped, and a repeated
// key keeps its first place and its last value.
class JsonTextReader {
 public:
  // The text is not copied, so it must outlive the reader. _begin takes its value from _p, which
  // works because _p is declared first.
  explicit JsonTextReader(std::string_view text) : _p(text.data()), _end(text.data() + text.size()), _begin(_p) {}

  Json read() {
    if (_end - _p >= 3 && std::memcmp(_p, "\xEF\xBB\xBF", 3) == 0) _p += 3;
    Json result = readValue();
    skipSpace();
    // Refuses a second value or stray characters: "1 2" fails at byte 2.
    if (_p != _end) error("unexpected text after the value");
    return result;
  }

 private:
  struct Frame {
    bool object;
    // Containers share the pending lists, so start marks where this one's part begins. In
    // [1,[2,3]] the inner array starts at 1; closing it takes 2 and 3, cuts the list back to 1
    // item and then adds the finished array as the second.
    std::size_t start;  // first pending member or item of this container
  };

  [[noreturn]] void error(const char* what) const {
    throw JsonReadError("Invalid JSON: " + std::string(what) + " at byte " + std::to_string(_p - _begin));
  }

  void skipSpace() {
    while (_p != _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t')) ++_p;
  }

  // Each round of the outer loop reads the start of one value; the inner loop hands a finished
  // value upward. For {"a":[1]} the brace opens a frame and stores the name, the bracket opens
  // another, 1 goes to _items, "]" makes the array the value of "a", and "}" completes the object,
  // which is returned because no frame is left.
  Json readValue() {
    std::vector<Frame> frames;
    Json value;
    while (true) {
      skipSpace();
      if (_p == _end) error("unexpected end of text");
      // Start of a value: a scalar completes at once, a container opens a frame.
      const char c = *_p;
      bool complete = true;
      if (c == '{' || c == '[') {
        // Checked before the push, so the limit counts containers already open. It is lower than
        // the writer's limit, so a value that was parsed can be written back.
        if (frames.size() >= maxJsonDepth) error("nesting deeper than 512 levels");
        ++_p;
        const bool object = c == '{';
        frames.push_back({object, object ? _members.size() : _items.size()});
        skipSpace();
        // An empty container is recognised only here, right after its opening. Later a closing
        // bracket must follow a value, so [1,] and {"a":1,} are refused.
        if (_p != _end && *_p == (object ? '}' : ']')) {
          ++_p;
          frames.pop_back();
          value = object ? Json::object() : Json::array();
        } else if (object) {
          readKey();
          complete = false;
        } else {
          complete = false;
        }
      } else {
        value = readScalar();
      }
      if (!complete) continue;
      // Hand the finished value to its container; close every container it completes.
      while (true) {
        if (frames.empty()) return value;
        Frame& top = frames.back();
        if (top.object) {
          // The last pending member belongs to this object: a nested object has already cut the
          // list back to its own start when it closed.
          _members.back().second = std::move(value);
        } else {
          _items.push_back(std::move(value));
        }
        skipSpace();
        if (_p == _end) error("unexpected end of text");
        if (*_p == ',') {
          ++_p;
          // After a comma an object needs its next name stored before the outer loop reads the
          // value; an array goes straight to the next item.
          if (top.object) {
            skipSpace();
            readKey();
          }
          break;
        }
        if (*_p != (top.object ? '}' : ']')) error(top.object ? "expected ',' or '}'" : "expected ',' or ']'");
        ++_p;
        // The frame is popped after closing, since top refers into frames and its start is still
        // needed here.
        value = top.object ? closeObject(top.start) : closeArray(top.start);
        frames.pop_back();
      }
    }
  }

  void readKey() {
    if (_p == _end || *_p != '"') error("expected a member name");
    // The name waits with a null placeholder, which readValue() replaces once the value is
    // finished.
    _members.emplace_back(readString(), Json());
    skipSpace();
    if (_p == _end || *_p != ':') error("expected ':'");
    ++_p;
  }

  Json closeArray(std::size_t start) {
    Json array = Json::array();
    auto& items = array.get_ref<Json::array_t&>();
    // The count is known, so the array is allocated once. Cutting _items back afterwards leaves
    // the items of the outer containers and keeps the capacity for the next array.
    items.reserve(_items.size() - start);
    for (std::size_t i = start; i < _items.size(); ++i) items.push_back(std::move(_items[i]));
    _items.resize(start);
    return array;
  }

  // First finds out whether a name is repeated, then builds the object. Without repeats the
  // members are simply appended; the slower search for an earlier member is paid only when a
  // repeat exists.
  Json closeObject(std::size_t start) {
    Json object = Json::object();
    auto& members = object.get_ref<Json::object_t&>();
    const std::size_t count = _members.size() - start;
    members.reserve(count);
    bool repeated = false;
    // Up to eight names are compared pairwise, at most 28 comparisons, which needs no table.
    if (count > 1 && count <= 8) {
      for (std::size_t i = start + 1; i < _members.size() && !repeated; ++i)
        for (std::size_t k = start; k < i && !repeated; ++k) repeated = _members[k].first == _members[i].first;
    } else if (count > 8) {
      // An open-addressed table of member positions; names are compared only
      // when their cheap hashes meet.
      std::size_t slots = 32;
      while (slots < count * 2) slots <<= 1;
      // The table has at least twice as many slots as members, so probing always meets a free one
      // and ends. The size is a power of two, so a mask can replace the remainder: 16 members use
      // 32 slots, 17 use 64. Zero marks a free slot, which is why positions are stored plus one.
      _slots.assign(slots, 0);
      for (std::size_t i = start; i < _members.size() && !repeated; ++i) {
        const std::string& name = _members[i].first;
        // Length and the first and last eight bytes are hash enough for member names.
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        const std::size_t n = name.size();
        std::memcpy(&head, name.data(), std::min<std::size_t>(n, 8));
        // The tail does not overlap the head: a name of 12 bytes gives bytes 0 to 7 and 8 to 11.
        // In one of 20 bytes, bytes 8 to 11 are left out, so different names can share a hash and
        // are told apart by the full comparison below.
        if (n > 8) std::memcpy(&tail, name.data() + n - std::min<std::size_t>(n - 8, 8), std::min<std::size_t>(n - 8, 8));
        std::uint64_t h = (n * 0x9E3779B97F4A7C15ull) ^ head;
        h = (h * 0xBF58476D1CE4E5B9ull) ^ tail;
        h *= 0x94D049BB133111EBull;
        // The shift folds high bits into the low ones that the mask keeps. A taken slot with
        // another name moves the probe on by one, wrapping at the end.
        for (std::size_t slot = (h ^ (h >> 29)) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
          const std::uint32_t held = _slots[slot];
          if (held == 0) {
            _slots[slot] = std::uint32_t(i - start + 1);
            break;
          }
          if (_members[start + held - 1].first == name) {
            repeated = true;
            break;
          }
        }
      }
    }
    for (std::size_t i = start; i < _members.size(); ++i) {
      auto& m = _members[i];
      if (repeated) {
        // With a repeat, {"a":1,"b":2,"a":3} becomes {"a":3,"b":2}: the value is replaced in place
        // and the name is not added again.
        auto it = std::find_if(members.begin(), members.end(), [&](const auto& e) { return e.first == m.first; });
        if (it != members.end()) {
          it->second = std::move(m.second);
          continue;
        }
      }
      // emplace_back adds without looking for an equal key, so repeats must have been ruled out or
      // handled before this point.
      members.emplace_back(std::move(m.first), std::move(m.second));
    }
    _members.resize(start);
    return object;
  }

  // Expects at least one character to be left, which readValue() has checked.
  Json readScalar() {
    const char c = *_p;
    if (c == '"') return Json(readString());
    if (c == '-' || (c >= '0' && c <= '9')) return readNumber();
    if (literal("true")) return Json(true);
    if (literal("false")) return Json(false);
    if (literal("null")) return Json(nullptr);
    error("unexpected character");
  }

  // Moves past the word only on a match. What follows is not looked at: "truex" leaves the x,
  // which the caller then refuses.
  bool literal(std::string_view word) {
    if (std::size_t(_end - _p) < word.size() || std::memcmp(_p, word.data(), word.size()) != 0) return false;
    _p += word.size();
    return true;
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // Walks the JSON grammar first and converts afterwards, so the kind of the number depends on how
  // it is written: 5 is an integer, 5.0 and 5e0 are real.
  Json readNumber() {
    const char* const start = _p;
    const bool negative = *_p == '-';
    if (negative) ++_p;
    if (_p == _end || !digit(*_p)) error("invalid number");
    // A leading zero ends the whole part. In "01" the 1 is left over and refused by the caller.
    if (*_p == '0') {
      ++_p;
    } else {
      while (_p != _end && digit(*_p)) ++_p;
    }
    bool real = false;
    if (_p != _end && *_p == '.') {
      real = true;
      ++_p;
      if (_p == _end || !digit(*_p)) error("invalid number");
      while (_p != _end && digit(*_p)) ++_p;
    }
    if (_p != _end && (*_p == 'e' || *_p == 'E')) {
      real = true;
      ++_p;
      if (_p != _end && (*_p == '+' || *_p == '-')) ++_p;
      if (_p == _end || !digit(*_p)) error("invalid number");
      while (_p != _end && digit(*_p)) ++_p;
    }
    // The digits are already checked, so conversion fails here only when the value does not fit,
    // and control falls through to double. 18446744073709551615 stays an integer; one more becomes
    // a real.
    if (!real) {
      if (negative) {
        std::int64_t v = 0;
        if (std::from_chars(start, _p, v).ec == std::errc()) return Json(v);
      } else {
        std::uint64_t v = 0;
        if (std::from_chars(start, _p, v).ec == std::errc()) return Json(v);
      }
    }
    double d = 0;
    // from_chars ignores the locale but reports overflow and underflow with the same code, so
    // strtod_l decides between them: 1e400 gives infinity and is refused below, 1e-400 gives 0.
    const auto r = std::from_chars(start, _p, d);
    if (r.ec == std::errc::result_out_of_range) {
      // Beyond double: an overflow is refused, an underflow reads as the nearest tiny value or zero.
      static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
      // strtod_l needs a terminated string, and the text being parsed need not have a NUL after
      // the number.
      const std::string digits(start, _p);
      d = strtod_l(digits.c_str(), nullptr, cLocale);
    } else if (r.ec != std::errc() || r.ptr != _p) {
      error("invalid number");
    }
    if (!std::isfinite(d)) error("number out of range");
    return Json(d);
  }

  // Takes exactly four digits, in either case, so the result is at most 0xFFFF; characters after
  // them belong to the string again.
  unsigned hex4() {
    if (_end - _p < 4) error("invalid \\u escape");
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *_p++;
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= unsigned(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= unsigned(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= unsigned(c - 'A' + 10);
      } else {
        error("invalid \\u escape");
      }
    }
    return v;
  }

  // Callers pass no surrogates, since readString() has joined or refused them. For example, 0xE9
  // gives C3 A9 and 0x20AC gives E2 82 AC.
  static void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }

  // One UTF-8 sequence starting at _p (its lead byte is 0x80 or above), as RFC 3629 allows.
  void skipUtf8Sequence() {
    const auto b = [this](std::ptrdiff_t i) { return static_cast<unsigned char>(_p[i]); };
    const auto cont = [](unsigned char x) { return x >= 0x80 && x <= 0xBF; };
    const unsigned char lead = b(0);
    const std::ptrdiff_t left = _end - _p;
    if (lead >= 0xC2 && lead <= 0xDF) {
      if (left < 2 || !cont(b(1))) error("invalid UTF-8");
      _p += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      if (left < 3) error("invalid UTF-8");
      // The second byte has narrower limits after some leads: E0 and F0 would otherwise allow
      // overlong forms, ED the surrogates, and F4 values above U+10FFFF. Leads C0 and C1 could
      // only be overlong and fall to the last branch.
      const unsigned char lo = lead == 0xE0 ? 0xA0 : 0x80;
      const unsigned char hi = lead == 0xED ? 0x9F : 0xBF;
      if (b(1) < lo || b(1) > hi || !cont(b(2))) error("invalid UTF-8");
      _p += 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      if (left < 4) error("invalid UTF-8");
      const unsigned char lo = lead == 0xF0 ? 0x90 : 0x80;
      const unsigned char hi = lead == 0xF4 ? 0x8F : 0xBF;
      if (b(1) < lo || b(1) > hi || !cont(b(2)) || !cont(b(3))) error("invalid UTF-8");
      _p += 4;
    } else {
      error("invalid UTF-8");
    }
  }

  static bool plainByte(unsigned char c) {
    static constexpr auto table = [] {
      std::array<bool, 256> t{};
      for (int b = 0x20; b < 0x80; ++b) t[std::size_t(b)] = b != '"' && b != '\\';
      return t;
    }();
    return table[c];
  }

  // Starts at the opening quote and ends just after the closing one. Unescaped text is not copied
  // byte by byte: run marks where it begins, and it is appended when an escape or the closing
  // quote is reached.
  std::string readString() {
    ++_p;  // the opening quote
    std::string out;
    const char* run = _p;
    while (true) {
      // Plain ASCII runs are skipped eight bytes per step while no byte in the
      // word is a quote, a backslash, a control character or non-ASCII.
      while (_end - _p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, _p, 8);
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        constexpr std::uint64_t highs = 0x8080808080808080ull;
        const std::uint64_t q = w ^ (ones * '"');
        const std::uint64_t b = w ^ (ones * '\\');
        // Each term sets the high bit of a byte that must stop the scan. A quote makes its byte in
        // q zero, and 0 - 1 borrows into the high bit; backslashes in b and bytes under 0x20 work
        // alike, and w itself shows non-ASCII. A borrow can also mark a neighbour of a real hit,
        // so the word is only tested for zero and the byte loop finds the exact place.
        const std::uint64_t stop = (w | ((w - ones * 0x20) & ~w) | ((q - ones) & ~q) | ((b - ones) & ~b)) & highs;
        if (stop) break;
        _p += 8;
      }
      while (_p != _end && plainByte(static_cast<unsigned char>(*_p))) ++_p;
      if (_p == _end) error("unterminated string");
      const unsigned char c = static_cast<unsigned char>(*_p);
      if (c == '"') {
        out.append(run, std::size_t(_p - run));
        ++_p;
        return out;
      }
      if (c < 0x20) error("control character in string");
      if (c >= 0x80) {
        skipUtf8Sequence();
        continue;
      }
      if (c != '\\') {
        ++_p;
        continue;
      }
      out.append(run, std::size_t(_p - run));
      ++_p;
      if (_p == _end) error("unterminated string");
      switch (*_p++) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          unsigned cp = hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (_end - _p < 2 || _p[0] != '\\' || _p[1] != 'u') error("lone surrogate in \\u escape");
            _p += 2;
            const unsigned low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) error("lone surrogate in \\u escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            error("lone surrogate in \\u escape");
          }
          appendUtf8(out, cp);
          break;
        }
        // Steps back so that the reported position is that of the unknown escape character.
        default: --_p; error("invalid escape");
      }
      // Text after the escape starts a new run; the escape's own characters must not be copied.
      run = _p;
    }
  }

  const char* _p;
  const char* const _end;
  const char* const _begin;
  // Pending members and items of the open containers, innermost last.
  std::vector<std::pair<std::string, Json>> _members;
  std::vector<Json> _items;
  // Kept as a member so that one large object after another reuses its storage.
  std::vector<std::uint32_t> _slots;
};

}  // namespace

namespace {

// What the JSON writer prints as null: null itself, and reals that are not finite.
bool writtenAsNull(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::binary:
    case Json::value_t::discarded: return true;
    case Json::value_t::number_float: return !std::isfinite(v.get<double>());
    default: return false;
  }
}

}  // namespace

// Compares two values by what the writer would print, without building the text. Recursion goes
// member by member and stops at the first difference.
bool writesSameText(const Json& a, const Json& b) {
  const bool nullA = writtenAsNull(a);
  const bool nullB = writtenAsNull(b);
  if (nullA || nullB) return nullA && nullB;
  const auto ta = a.type();
  const auto tb = b.type();
  const auto whole = [](Json::value_t t) { return t == Json::value_t::number_integer || t == Json::value_t::number_unsigned; };
  if (whole(ta) && whole(tb)) {
    if (ta == tb)
      return ta == Json::value_t::number_integer ? a.get<std::int64_t>() == b.get<std::int64_t>()
                                                 : a.get<std::uint64_t>() == b.get<std::uint64_t>();
    // The same whole number can be held signed or unsigned, depending on where it came from. The
    // negative case is ruled out before the cast, which would otherwise turn -1 into the largest
    // unsigned value.
    const std::int64_t x = (ta == Json::value_t::number_integer ? a : b).get<std::int64_t>();
    const std::uint64_t y = (ta == Json::value_t::number_unsigned ? a : b).get<std::uint64_t>();
    return x >= 0 && std::uint64_t(x) == y;
  }
  // A whole number and a real count as different, even 1 and 1.0.
  if (ta != tb) return false;
  switch (ta) {
    case Json::value_t::boolean: return a.get<bool>() == b.get<bool>();
    case Json::value_t::number_float: {
      // Finite here; the shortest digits tell every value apart, and -0.0 from 0.0.
      const double x = a.get<double>();
      const double y = b.get<double>();
      return x == y && std::signbit(x) == std::signbit(y);
    }
    case Json::value_t::string: return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    case Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!writesSameText(a[i], b[i])) return false;
      return true;
    }
    case Json::value_t::object: {
      if (a.size() != b.size()) return false;
      // Both objects are walked in step, so the order of members matters: {"a":1,"b":2} and
      // {"b":2,"a":1} differ. The sizes are equal here, so y cannot pass its end.
      for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
        if (x.key() != y.key() || !writesSameText(x.value(), y.value())) return false;
      return true;
    }
    default: return false;
  }
}

// When write() throws for depth, the partial text is dropped with the local string and the caller
// gets nothing but the exception.
std::string jsonText(const Json& value) {
  std::string out;
  write(out, value, 0);
  return out;
}

QByteArray jsonBytes(const Json& value) {
  const std::string text = jsonText(value);
  return QByteArray(text.data(), qsizetype(text.size()));
}

Json parseJson(std::string_view text) { return JsonTextReader(text).read(); }

Json parseJson(const QByteArray& text) { return parseJson(std::string_view(text.constData(), size_t(text.size()))); }

// Turns malformed text into nullopt. Other exceptions, such as a failed allocation, still reach
// the caller.
std::optional<Json> tryParseJson(std::string_view text) {
  try {
    return JsonTextReader(text).read();
  } catch (const JsonReadError&) {
    return std::nullopt;
  }
}

namespace json {

// Must keep throwing: intOf() ends with this call and has no value to return after it.
void fail(std::string_view key, std::string_view expected) {
  throw JsonReadError("'" + std::string(key) + "' is not " + std::string(expected));
}

// True for signed and unsigned integers alike; isNum() accepts reals as well.
bool isInt(const Json& value) { return value.is_number_integer(); }
bool isNum(const Json& value) { return value.is_number(); }

// Gives null when the key is absent, but throws when the value is not an object. The pointer leads
// into the object and is valid while that object stays unchanged.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) throw JsonReadError("not an object where '" + std::string(key) + "' was expected");
  // Readers ask for members mostly in the order they were written, so the
  // search starts after the member found last in the same object.
  thread_local const Json* hintObject = nullptr;
  thread_local std::size_t hintNext = 0;
  const auto* members = object.get_ref<const Json::object_t&>().data();
  const std::size_t n = object.size();
  // The hint only chooses where to begin, and its address is compared, not followed. The search
  // still wraps round all n members, so an outdated hint costs time but cannot hide a key: with n
  // = 3 and hintNext = 2 the order is 2, 0, 1.
  const std::size_t start = (hintObject == &object && hintNext < n) ? hintNext : 0;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = start + k;
    if (i >= n) i -= n;
    const std::string& name = members[i].first;
    // The test for an empty key comes first because key[0] may not be read then.
    if (name.size() == key.size() && (key.empty() || (name[0] == key[0] && std::memcmp(name.data(), key.data(), key.size()) == 0))) {
      hintObject = &object;
      hintNext = i + 1;
      return &members[i].second;
    }
  }
  return nullptr;
}

namespace {
// An absent member and an explicit null fail alike, with the wording of the caller's expected
// kind.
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
    // The parser stores non-negative integers unsigned, so the range is checked before the
    // conversion: 9223372036854775808 would turn negative and is refused.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) fail(what, "a 64-bit integer");
    return v.get<std::int64_t>();
  }
  fail(what, "an integer");
}
double realOf(const Json& v, std::string_view what) {
  // Strict about the kind: 5 is refused and 5.0 accepted. asNum() takes both.
  if (!v.is_number_float()) fail(what, "a real");
  return v.get<double>();
}
// The member as `read` takes it, or nothing when it is absent or null.
template <class Read>
auto optionalAs(const Json& object, std::string_view key, Read read) -> std::optional<decltype(read(object, key))> {
  const Json* v = optional(object, key);
  if (!v) return std::nullopt;
  // A member that is present but of the wrong kind still throws; only absence and null give
  // nothing.
  return read(*v, key);
}
}  // namespace

QString asString(const Json& v, std::string_view what) {
  if (!v.is_string()) fail(what, "a string");
  return qs(v.get_ref<const std::string&>());
}
qint64 asInt(const Json& v, std::string_view what) { return intOf(v, what); }
double asNum(const Json& v, std::string_view what) {
  if (!v.is_number()) fail(what, "a number");
  // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
  return v.get<double>();
}
bool asBool(const Json& v, std::string_view what) {
  if (!v.is_boolean()) fail(what, "a boolean");
  return v.get<bool>();
}

QString reqString(const Json& o, std::string_view k) { return asString(required(o, k, "a string"), k); }
qint64 reqInt(const Json& o, std::string_view k) { return intOf(required(o, k, "an integer"), k); }
double reqReal(const Json& o, std::string_view k) { return realOf(required(o, k, "a real"), k); }
double reqNum(const Json& o, std::string_view k) { return asNum(required(o, k, "a number"), k); }
bool reqBool(const Json& o, std::string_view k) { return asBool(required(o, k, "a boolean"), k); }
// The reference leads into o, so o must outlive it and stay unchanged meanwhile; the same holds
// for reqArray() and the pointers of optObject() and optArray().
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

std::optional<QString> optString(const Json& o, std::string_view k) { return optionalAs(o, k, asString); }
std::optional<qint64> optInt(const Json& o, std::string_view k) { return optionalAs(o, k, intOf); }
std::optional<double> optReal(const Json& o, std::string_view k) { return optionalAs(o, k, realOf); }
std::optional<double> optNum(const Json& o, std::string_view k) { return optionalAs(o, k, asNum); }
std::optional<bool> optBool(const Json& o, std::string_view k) { return optionalAs(o, k, asBool); }
// Unlike optString(), a wrong kind gives nullopt instead of an exception, and so does an o that is
// not an object. lenientFlag() treats booleans the same way.
std::optional<QString> lenientText(const Json& o, std::string_view k) {
  if (!o.is_object()) return std::nullopt;
  const auto it = o.find(k);
  if (it == o.end() || !it->is_string()) return std::nullopt;
  return qs(it->get<std::string>());
}
std::optional<bool> lenientFlag(const Json& o, std::string_view k) {
  if (!o.is_object()) return std::nullopt;
  const auto it = o.find(k);
  if (it == o.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}
const Json* optObject(const Json& o, std::string_view k) {
  const Json* v = optional(o, k);
  // Null means absent or an explicit null; a value of another kind throws, so a non-null result is
  // an object.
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
