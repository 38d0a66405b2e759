#pragma once
// The cloud's staff roles, loaded on demand by the staff schedule screens.

#include "records/role.h"
#include "services/references/reference_repository.h"

namespace zelmora::references {

class RolesRepository final : public ReferenceRepository {
 public:
  // GET "/role": the body's "roles" read as records.
  QCoro::Task<ListAnswer<sales::Role>> loadRolesByToken(QString host) {
    return _getList<sales::Role>(std::move(host), QStringLiteral("/role"), "roles", &sales::Role::fromJson,
                                 std::nullopt);
  }
};

}  // namespace zelmora::references
