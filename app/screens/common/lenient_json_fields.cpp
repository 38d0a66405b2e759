/*
 * Checks that the value is an object, that the key is there and that its type fits before
 * converting, so get() is not reached with a type it would throw on.
 */
#include "screens/common/lenient_json_fields.h"

#include <nlohmann/json.hpp>

namespace zelmora::ui {

std::optional<QString> lenientText(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return qs(it->get<std::string>());
}

std::optional<bool> lenientFlag(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

}  // namespace zelmora::ui
