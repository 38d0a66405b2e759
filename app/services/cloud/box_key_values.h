#pragma once
// The session keys as they live in the local store's `cloudInformationBox`.

#include "services/cloud/cloud_key_values.h"

namespace zelmora::store {
class Box;
}

namespace zelmora::cloud {

class BoxKeyValues final : public CloudKeyValues {
 public:
  // `box` null: the app store's `cloudInformationBox`, looked up on each use.
  explicit BoxKeyValues(store::Box* box = nullptr) : _box(box) {}
  std::optional<Json> get(const QString& key) const override;
  QCoro::Task<void> safePut(const QString& key, Json value) override;
  QCoro::Task<void> safeDelete(const QString& key) override;

 private:
  store::Box* box() const;
  store::Box* _box;
};

}  // namespace zelmora::cloud
