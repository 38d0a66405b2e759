#pragma once
// The answer of a guest request to the cloud as the guest screens read it:
// a request that fails or whose reply does not read answers null, and the
// failure goes to the log after `failure` ("Could not read the …: ").

#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

namespace zelmora::ui {

QCoro::Task<Json> guestCloudAnswer(QCoro::Task<Json> asking, QString failure);

}  // namespace zelmora::ui
