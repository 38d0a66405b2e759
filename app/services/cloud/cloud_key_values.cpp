/*
 * Adds text reading on top of get() and holds the shared session source, created on first request.
 */
#include "services/cloud/cloud_key_values.h"

#include "services/cloud/box_key_values.h"

#include <nlohmann/json.hpp>

namespace zelmora::cloud {

std::optional<QString> CloudKeyValues::text(const QString& key) const {
  const std::optional<Json> value = get(key);
  // A stored number 5 yields nullopt, not "5".
  if (!value || !value->is_string()) return std::nullopt;
  return qs(value->get<std::string>());
}

namespace {
std::shared_ptr<CloudKeyValues>& installed() {
  static std::shared_ptr<CloudKeyValues> values;
  return values;
}
}  // namespace

std::shared_ptr<CloudKeyValues> defaultCloudKeyValues() {
  // Unless something else is installed: the app store's box.
  if (!installed()) installed() = std::make_shared<BoxKeyValues>();
  return installed();
}
// Earlier holders keep their old source; installing null makes the next defaultCloudKeyValues()
// call create a new BoxKeyValues.
void setDefaultCloudKeyValues(std::shared_ptr<CloudKeyValues> values) { installed() = std::move(values); }

}  // namespace zelmora::cloud
