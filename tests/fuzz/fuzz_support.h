#pragma once
// Seeded mutation of real inputs for the fuzz tests: byte edits (bit flips,
// inserts, deletes, cuts, splices) and tree edits of JSON (type swaps, huge
// numbers, deep nesting, overlong texts, splices from other samples). Every
// reader gets a fixed seed and a bounded count; ZELMORA_FUZZ_ITERATIONS sets
// the count of every reader for a longer run, ZELMORA_FUZZ_SEED another seed.
// The store's, the first records' and the bank codecs' fuzz tests take the count too.

#include "utils/json.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace zelmora::fuzz {

// The inputs one reader gets: `ciRounds`, or more when the environment asks
// for more. A reader whose every input costs a connection takes a `share` of
// the count asked.
inline int rounds(int ciRounds, int share = 1) {
  const char* set = std::getenv("ZELMORA_FUZZ_ITERATIONS");
  if (!set || !*set) return ciRounds;
  const long n = std::strtol(set, nullptr, 10);
  if (n <= 0 || n >= std::numeric_limits<int>::max()) return ciRounds;
  return std::max(ciRounds, int(n / std::max(share, 1)));
}

// The seed of a reader: its fixed one, moved by ZELMORA_FUZZ_SEED when set.
inline unsigned seed(unsigned fixed) {
  const char* set = std::getenv("ZELMORA_FUZZ_SEED");
  if (!set || !*set) return fixed;
  return fixed ^ unsigned(std::strtoul(set, nullptr, 10) * 2654435761u);
}

class Random {
 public:
  explicit Random(unsigned seed) : _engine(seed) {}

  // In [0, n); 0 for n = 0.
  std::size_t below(std::size_t n) { return n ? std::size_t(_engine() % n) : 0; }
  qsizetype below(qsizetype n) { return n > 0 ? qsizetype(_engine() % std::uint64_t(n)) : 0; }
  int below(int n) { return n > 0 ? int(_engine() % unsigned(n)) : 0; }
  bool oneIn(int n) { return below(n) == 0; }
  char byte() { return char(_engine() & 0xFF); }
  QByteArray bytes(qsizetype maxSize) {
    QByteArray out(below(maxSize + 1), Qt::Uninitialized);
    for (char& c : out) c = byte();
    return out;
  }
  template <typename T, std::size_t N>
  const T& pick(const T (&list)[N]) {
    return list[below(N)];
  }
  template <typename T>
  const T& pick(const std::vector<T>& list) {
    return list[below(list.size())];
  }

 private:
  std::mt19937_64 _engine;
};

// Bytes that mean something to the readers: line ends, frame starts, UTF-8
// lead and continuation bytes, JSON punctuation.
inline const char* const specialBytes[] = {"\r", "\n", "\r\n", "\x02", "\x06", "\x15", "\x04", "\xD0",
                                           "\x80", "\xE2\x82", "\xF0\x9F\x99", "\xFF", "\"", "{", "}", "[",
                                           "]", ",", ":", "\\", "\\u", "\\uD800", "data:", "\x00"};

// A few edits of `bytes`; `donors` lend pieces for splices (may be empty).
inline QByteArray mutateBytes(Random& random, QByteArray bytes, const std::vector<QByteArray>& donors = {}) {
  for (int edit = 1 + random.below(4); edit-- > 0;) {
    const qsizetype size = bytes.size();
    const qsizetype at = random.below(size + 1);
    switch (random.below(9)) {
      case 0:  // bit flips
        for (int i = 1 + random.below(4); size > 0 && i-- > 0;) bytes[random.below(size)] ^= char(1 << random.below(8));
        break;
      case 1:  // a byte replaced
        if (size > 0) bytes[random.below(size)] = random.byte();
        break;
      case 2:  // random bytes inserted
        bytes.insert(at, random.bytes(8));
        break;
      case 3: {  // a meaningful byte inserted
        const char* special = random.pick(specialBytes);
        bytes.insert(at, special[0] ? QByteArray(special) : QByteArray(1, '\0'));
        break;
      }
      case 4:  // a run deleted
        bytes.remove(at, 1 + random.below(qsizetype(16)));
        break;
      case 5:  // cut off
        bytes.truncate(at);
        break;
      case 6:  // a run repeated
        if (size > 0) {
          const qsizetype from = random.below(size);
          bytes.insert(at, bytes.mid(from, 1 + random.below(qsizetype(32))).repeated(1 + random.below(4)));
        }
        break;
      case 7:  // a piece of another sample spliced in, or the tail replaced by one
        if (!donors.empty()) {
          const QByteArray& donor = random.pick(donors);
          const qsizetype from = random.below(donor.size() + 1);
          const QByteArray piece = donor.mid(from, random.below(donor.size() - from + 1));
          if (random.oneIn(2)) {
            bytes.insert(at, piece);
          } else {
            bytes = bytes.left(at) + donor.mid(from);
          }
        }
        break;
      default:  // a byte that means something overwritten in place
        if (size > 0) bytes[random.below(size)] = random.pick(specialBytes)[0];
    }
  }
  return bytes;
}

// Every value of a tree, containers included, found without recursion.
inline std::vector<Json*> nodesOf(Json& root) {
  std::vector<Json*> nodes{&root};
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    Json& n = *nodes[i];
    if (n.is_array() || n.is_object()) {
      for (auto it = n.begin(); it != n.end(); ++it) nodes.push_back(&*it);
    }
  }
  return nodes;
}

inline const char* const oddTexts[] = {"", " ", "x", "0", "-1", "1e999", "12,5", "1 234,5|", "NaN", "true", "null",
                                       "2024-03-05T10:00:00.000Z", "2024-03-05 14:07:09.120", "2024-02-30",
                                       "2024-13-45T99:99:99", "300000-01-01T00:00:00Z", "-99999-01-01 00:00:00.000",
                                       "2024-03-05T12:00:00+99:99", "T", "Z", "\xD0\x96", "\xF0\x9F\x99\x82",
                                       "\xEF\xBB\xBF", "ЁЖЩ ", "~^~^", "\x1F", "\t\r\n"};

// Any value: nulls, extremes, odd texts, and now and then a long text or a deep pile.
inline Json oddValue(Random& random, int depth = 0) {
  switch (random.below(depth > 2 ? 12 : 15)) {
    case 0: return nullptr;
    case 1: return random.oneIn(2);
    case 2: return std::numeric_limits<std::int64_t>::min();
    case 3: return std::numeric_limits<std::int64_t>::max();
    case 4: return std::numeric_limits<std::uint64_t>::max();
    case 5: return std::int64_t(random.below(7)) - 3;
    case 6: {
      static const double reals[] = {1e308, -1e308, 0.5, -0.0, 12.7, 4.9e-324, -9.2e18, 9.3e18, 1e19, 0.1 + 0.2,
                                     9007199254740993.0, 2147483648.0, -2147483649.0};
      return random.pick(reals);
    }
    case 7: return std::int64_t(random.below(std::size_t(1) << 40)) * (random.oneIn(2) ? 1 : -1);
    case 8:
    case 9:
    case 10: return random.pick(oddTexts);
    case 11: return std::string(std::size_t(1) << (8 + random.below(9)), random.oneIn(2) ? 'w' : '9');
    case 12: return Json::object();
    case 13: {
      Json list = Json::array();
      for (int i = random.below(3); i-- > 0;) list.push_back(oddValue(random, depth + 1));
      return list;
    }
    default: {
      Json map = Json::object();
      for (int i = random.below(3); i-- > 0;) map[random.pick(oddTexts)] = oddValue(random, depth + 1);
      return map;
    }
  }
}

// The value as a value of another kind that a careless reader might take for it.
inline Json swappedKind(Random& random, const Json& v) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if (random.oneIn(2)) {
      char* end = nullptr;
      const double d = std::strtod(s.c_str(), &end);
      if (end && *end == '\0' && !s.empty()) return d;
    }
    return random.oneIn(2) ? Json(Json::array({v})) : Json(s.size());
  }
  if (v.is_number_integer() || v.is_number_unsigned()) {
    return random.oneIn(2) ? Json(v.dump()) : Json(v.get<double>() + 0.5);
  }
  if (v.is_number_float()) return random.oneIn(2) ? Json(v.dump()) : Json(std::int64_t(v.get<double>() > 0 ? 1 : -1));
  if (v.is_boolean()) return random.oneIn(2) ? Json(v.get<bool>() ? 1 : 0) : Json(v.get<bool>() ? "true" : "false");
  if (v.is_array()) {
    Json map = Json::object();
    for (std::size_t i = 0; i < v.size(); ++i) map[std::to_string(i)] = v[i];
    return map;
  }
  if (v.is_object()) {
    Json list = Json::array();
    for (const auto& item : v) list.push_back(item);
    return list;
  }
  return random.oneIn(2) ? Json("") : Json(0);
}

// The value `depth` lists or maps deep.
inline Json nested(Random& random, Json inner, std::size_t depth) {
  const bool maps = random.oneIn(2);
  for (std::size_t i = 0; i < depth; ++i) {
    Json outer = maps ? Json::object() : Json::array();
    if (maps) {
      outer["subItems"] = std::move(inner);
    } else {
      outer.push_back(std::move(inner));
    }
    inner = std::move(outer);
  }
  return inner;
}

// A few edits of the tree; `donors` lend subtrees (may be empty).
inline void mutateJson(Random& random, Json& root, const std::vector<Json>& donors = {}) {
  for (int edit = 1 + random.below(3); edit-- > 0;) {
    std::vector<Json*> nodes = nodesOf(root);
    Json& target = *nodes[random.below(nodes.size())];
    switch (random.below(10)) {
      case 0:  // a member or element removed
        if (target.is_object() && !target.empty()) {
          auto it = target.begin();
          std::advance(it, long(random.below(target.size())));
          target.erase(it.key());
        } else if (target.is_array() && !target.empty()) {
          target.erase(target.begin() + long(random.below(target.size())));
        } else {
          target = nullptr;
        }
        break;
      case 1:
      case 2: target = oddValue(random); break;
      case 3:
      case 4: target = swappedKind(random, target); break;
      case 5: {  // a copy of another place of the tree
        const Json copy = *nodes[random.below(nodes.size())];
        target = copy;
        break;
      }
      case 6:  // a subtree of another sample
        if (!donors.empty()) {
          Json donor = random.pick(donors);
          std::vector<Json*> from = nodesOf(donor);
          const Json copy = *from[random.below(from.size())];
          target = copy;
        }
        break;
      case 7: {  // an element repeated, or a member added
        if (target.is_array() && !target.empty()) {
          const Json copy = target[random.below(target.size())];
          for (int i = 1 + random.below(3); i-- > 0;) target.push_back(copy);
        } else if (target.is_object()) {
          target[random.pick(oddTexts)] = oddValue(random);
        } else {
          target = oddValue(random);
        }
        break;
      }
      case 8:  // deep nesting: within the readers' depth, or beyond it
        if (random.oneIn(8)) target = nested(random, target, random.oneIn(2) ? 200 + random.below(300) : 600);
        break;
      default:  // a member's value replaced
        if (target.is_object() && !target.empty()) {
          auto it = target.begin();
          std::advance(it, long(random.below(target.size())));
          it.value() = random.oneIn(2) ? oddValue(random) : swappedKind(random, it.value());
        } else if (target.is_array() && !target.empty()) {
          target[random.below(target.size())] = oddValue(random);
        } else {
          target = oddValue(random);
        }
    }
  }
}

// The tree's text as the wire carries it; deeper than any writer writes is cut back to a list.
inline std::string wireText(const Json& value) {
  try {
    return jsonText(value);
  } catch (const JsonWriteError&) {
    return "[]";
  }
}

}  // namespace zelmora::fuzz
