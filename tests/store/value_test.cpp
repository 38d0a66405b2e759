/*
 * Checks that JSON conversion accepts 512 nested levels and throws beyond that, both reading and
 * writing.
 */
#include "services/store/value.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::store {
namespace {

// Wraps a null from the inside out, objects on even turns and arrays on odd ones: depth 3 gives
// {"k":[{"k":null}]}.
Json nestedJson(int depth) {
  Json j;
  for (int i = 0; i < depth; ++i) {
    Json outer = i % 2 ? Json::array() : Json::object();
    if (outer.is_array()) {
      outer.push_back(std::move(j));
    } else {
      outer["k"] = std::move(j);
    }
    j = std::move(outer);
  }
  return j;
}

TEST(Value, JsonNestingStopsAt512Levels) {
  const Value ok = Value::fromJson(nestedJson(512));
  EXPECT_EQ(ok.toJson(), nestedJson(512));
  EXPECT_THROW(Value::fromJson(nestedJson(513)), JsonReadError);
  EXPECT_THROW(Value::fromJson(nestedJson(200000)), JsonReadError);

  Value deep;
  for (int i = 0; i < 513; ++i) deep = Value(Value::List{deep});
  EXPECT_THROW(deep.toJson(), ValueDepthError);
  // A map key counts as one level deeper too.
  Value keyed = Value(Value::List{});
  // The empty list is already one level, so 512 maps nested through their keys make 513.
  for (int i = 0; i < 512; ++i) keyed = Value::map({{keyed, Value(1)}});
  EXPECT_THROW(keyed.toJson(), ValueDepthError);
}

}  // namespace
}  // namespace zelmora::store
