#pragma once
// The cloud's staff roles, loaded on demand by the staff schedule screens.

#include "records/role.h"
#include "services/references/list_answer.h"

#include <QString>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace zelmora::cloud {
class InterceptorHttpClient;
}

namespace zelmora::references {

class RolesRepository final {
 public:
  RolesRepository();
  ~RolesRepository();

  // GET "/role": the body's "roles" read as records.
  QCoro::Task<ListAnswer<sales::Role>> loadRolesByToken(QString host);

 private:
  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

}  // namespace zelmora::references
