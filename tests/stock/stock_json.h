#pragma once
// JSON literals of the stock tests.

#include "utils/json.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {

inline Json js(const char* text) { return parseJson(std::string_view(text)); }

}  // namespace zelmora::testing
