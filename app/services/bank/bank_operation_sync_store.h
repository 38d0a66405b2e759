#pragma once
// Small helpers of the bank books (the direct journal, the cancellation
// queue and the upload): the open cloudInformationBox, JSON reads and
// writes of its values, value comparison and UTC stamps.

#include "services/store/box.h"
#include "services/store/store.h"
#include "utils/clock.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace zelmora::bank::books {

// The open cloudInformationBox, or nullptr.
inline store::Box* informationBox() { return store::openedBox(store::boxes::cloudInformationBox); }

// The open box, or BoxClosedError.
inline store::Box& requireInformationBox() { return store::requireOpenedBox(store::boxes::cloudInformationBox); }

inline QString nowText() { return appClock().nowUtc().toIso8601(); }

// A text member, or nullopt (absent, null or another kind).
inline std::optional<QString> textAt(const Json& object, const char* key) { return json::lenientText(object, key); }

// A text value of the box, or nullopt.
inline std::optional<QString> boxText(const store::Box& box, const char* key) {
  const store::Value* v = box.peek(store::Key(key));
  if (!v || !v->isText()) return std::nullopt;
  return v->toText();
}

inline bool isTrue(const Json& object, const char* key) { return json::lenientFlag(object, key).value_or(false); }

// Values compare by value, numbers numerically (100 equals 100.0).
inline bool sameValue(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) {
    if (a.is_number_float() || b.is_number_float()) return a.get<double>() == b.get<double>();
    if (a.is_number_unsigned() && b.is_number_unsigned()) return a.get<std::uint64_t>() == b.get<std::uint64_t>();
    return a.get<std::int64_t>() == b.get<std::int64_t>();
  }
  return a == b;
}

inline const Json& memberOrNull(const Json& object, const char* key) {
  static const Json none;
  if (!object.is_object()) return none;
  const auto it = object.find(key);
  return it == object.end() ? none : *it;
}

// The key's value as JSON when it is a map, else nullopt.
inline std::optional<Json> boxMap(const store::Box& box, const QString& key) {
  const store::Value* v = box.peek(store::Key(key));
  if (!v || !v->isMap()) return std::nullopt;
  return v->toJson();
}

}  // namespace zelmora::bank::books
