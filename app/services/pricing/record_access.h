#pragma once
// Small readers that let the engine treat optional and plain record fields
// alike ("absent as 0", "set and true"). Internal to the pricing engine.

#include "records/number.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::pricing::detail {

inline double asDouble(double v) { return v; }
inline double asDouble(qint64 v) { return double(v); }
inline double asDouble(int v) { return double(v); }
inline double asDouble(const sales::Number& v) { return v.toDouble(); }

template <class T>
double numOr(const std::optional<T>& v, double fallback) {
  return v ? asDouble(*v) : fallback;
}
template <class T>
double numOr(const T& v, double) {
  return asDouble(v);
}

template <class T>
std::optional<double> numOpt(const std::optional<T>& v) {
  return v ? std::optional<double>(asDouble(*v)) : std::nullopt;
}
template <class T>
std::optional<double> numOpt(const std::optional<T>* v) {
  return v && *v ? std::optional<double>(asDouble(**v)) : std::nullopt;
}
template <class T>
std::optional<double> numOpt(const T* v) {
  return v ? std::optional<double>(asDouble(*v)) : std::nullopt;
}

inline bool truthy(const std::optional<bool>& v) { return v.value_or(false); }
inline bool truthy(bool v) { return v; }

// Whether `text` reads `literal`, whose length is known when compiled.
template <std::size_t N>
bool isText(const QString& text, const char16_t (&literal)[N]) {
  return QStringView(text) == QStringView(literal, qsizetype(N - 1));
}

inline bool isBlank(const std::optional<QString>& v) { return !v || v->isEmpty(); }
inline bool isBlank(const QString& v) { return v.isEmpty(); }

template <class T>
const std::vector<T>& items(const std::optional<std::vector<T>>& v) {
  static const std::vector<T> empty;
  return v ? *v : empty;
}
template <class T>
const std::vector<T>& items(const std::vector<T>& v) {
  return v;
}

inline const QStringList& items(const QStringList& v) { return v; }

template <class T>
T& deref(const std::shared_ptr<T>& p) {
  return *p;
}
template <class T>
T& deref(T& v) {
  return v;
}
template <class T>
const T& deref(const T& v) {
  return v;
}

inline bool isWhole(double v) { return std::isfinite(v) && std::floor(v) == v; }

}  // namespace zelmora::pricing::detail

namespace zelmora::pricing::detail {

// The entry under `key` of a map field (or of an optional one), or null.
template <class M>
auto lookup(const M& map, const QString& key) {
  return map.find(key);
}
template <class M>
auto lookup(const std::optional<M>& map, const QString& key) -> decltype(map->find(key)) {
  if (!map) return nullptr;
  return map->find(key);
}

template <class M>
auto lookup(const std::shared_ptr<M>& map, const QString& key) -> decltype(map->find(key)) {
  if (!map) return nullptr;
  return map->find(key);
}

}  // namespace zelmora::pricing::detail
