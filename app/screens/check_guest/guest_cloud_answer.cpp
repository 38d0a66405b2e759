/*
 * Awaits a cloud request and turns a thrown exception into a log line and a null Json.
 */
#include "screens/check_guest/guest_cloud_answer.h"

#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

QCoro::Task<Json> guestCloudAnswer(QCoro::Task<Json> asking, QString failure) {
  try {
    Json answer = co_await std::move(asking);
    co_return answer;
  } catch (...) {
    debugLog(failure + errorText(std::current_exception()));
  }
  // The caller can't tell this null from a request that itself answered null.
  co_return Json();
}

}  // namespace zelmora::ui
