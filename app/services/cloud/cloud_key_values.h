#pragma once
// The cloud client's view of the session keys of `cloudInformationBox`
// (tokens, cloud prefix, organization, cached hosts, cloudInformation): a
// narrow seam so the HTTP machinery does not depend on how the box is held.

#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::cloud {

class CloudKeyValues {
 public:
  virtual ~CloudKeyValues() = default;
  // The stored value, or nullopt when the key is absent.
  virtual std::optional<Json> get(const QString& key) const = 0;
  // Writes through the box's per-key write lock and waits for the write.
  virtual QCoro::Task<void> safePut(const QString& key, Json value) = 0;
  virtual QCoro::Task<void> safeDelete(const QString& key) = 0;

  // The stored text; nullopt when absent or not a text.
  std::optional<QString> text(const QString& key) const;
};

// The process-wide session source: the app store's `cloudInformationBox`
// unless another one is installed.
std::shared_ptr<CloudKeyValues> defaultCloudKeyValues();
void setDefaultCloudKeyValues(std::shared_ptr<CloudKeyValues> values);

}  // namespace zelmora::cloud
