#include "state/hashed_list_store.h"

#include "services/store/box.h"
#include "services/store/hive_write_protector.h"
#include "services/store/store.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

namespace zelmora {

namespace {

store::Box* hashedListBox() { return store::openedBox(store::boxes::cloudInformationBox); }

}  // namespace

std::optional<QString> readListHash(const char* key) {
  store::Box* box = hashedListBox();
  if (!box) return std::nullopt;
  const Json v = box->getJson(store::Key(key));
  if (v.is_string()) return qs(v.get<std::string>());
  return std::nullopt;
}

QCoro::Task<void> writeListHash(const char* key, std::optional<QString> hash) {
  store::Box* box = hashedListBox();
  if (!box) throw store::BoxClosedError();
  if (hash) {
    co_await store::HiveWriteProtector::safePut(*box, store::Key(key), store::Value::fromJson(Json(u8(*hash))));
  } else {
    co_await store::HiveWriteProtector::safeDelete(*box, store::Key(key));
  }
}

}  // namespace zelmora
