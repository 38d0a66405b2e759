#pragma once
// The cash-shift client of the relay box and the cloud: the relay box's open
// shifts, the cloud's shift numbers, its fallback copy and the shifts of a
// date range. Never throws to its callers: a failure is an answer with
// `error`, an empty list or none.

#include "records/sales_fwd.h"
#include "services/cloud/lazy_cloud_client.h"
#include "services/checks/relay_box_address.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::cloud {
class HttpClient;
}

namespace zelmora::shifts {

using ShiftPtr = std::shared_ptr<sales::Shift>;
using ShiftNumbers = std::map<QString, sales::Number>;

class ShiftsRepository final {
 public:
  using ClientFactory = cloud::LazyCloudClient::Factory;

  static constexpr qint64 boxTimeoutMs = 5000;
  static constexpr qint64 numbersTimeoutMs = 5000;
  static constexpr qint64 listTimeoutMs = 5000;
  static constexpr qint64 fallbackTimeoutMs = 15000;
  static constexpr int numbersBatch = 100;

  // `clientFactory` empty: the cloud client (InterceptorHttpClient), made on first use.
  explicit ShiftsRepository(ClientFactory clientFactory = {});
  ~ShiftsRepository();
  ShiftsRepository(const ShiftsRepository&) = delete;
  ShiftsRepository& operator=(const ShiftsRepository&) = delete;

  // The relay box's reply on status 200, else {"error": "CONNECTION_ERROR"}.
  // A reply listing a shift of another cloud or organization than the box
  // serves counts as failed too.
  QCoro::Task<Json> checkCurrentShiftStateFromBox(std::vector<QString> shiftTechnicalNames,
                                                  checks::RelayBoxAddress box);
  // Name → number of the cloud's numbered shifts among `names`, asked in
  // batches of 100; none when any batch fails.
  QCoro::Task<std::optional<ShiftNumbers>> loadShiftNumbers(QString host, std::vector<QString> names);
  // The cloud's reply on status 200, else {"error": "CONNECTION_ERROR"}.
  QCoro::Task<Json> loadShiftsFallbackFromRemote(QString host);
  // The shifts of the range; empty on any failure.
  QCoro::Task<std::vector<ShiftPtr>> loadShiftsByToken(QString host, DateTime begin, DateTime end);

  // ---- begin of the closed-shift block ----
  static constexpr qint64 reportDataTimeoutMs = 15000;
  static constexpr qint64 latestClosedTimeoutMs = 15000;
  static constexpr qint64 shiftInformationTimeoutMs = 5000;
  // POST /shiftInformation with report data: the reply when its status is 200
  // and it holds `checks` and `reservations` lists; none otherwise.
  QCoro::Task<std::optional<Json>> loadClosedShiftReportData(QString host, ShiftPtr shift);
  // GET /shift?latestClosed=true: the cloud's latest closed shifts; none on
  // any failure or an element that is not a shift.
  QCoro::Task<std::optional<std::vector<ShiftPtr>>> loadLatestClosedShifts(QString host);
  // POST /shiftInformation: the decoded reply on status 200, none on another
  // status, a time-out or a transport failure; a 200 body that is not JSON
  // throws JsonReadError.
  QCoro::Task<std::optional<Json>> fetchShiftInformation(QString host, QString shiftTechnicalName);
  // ---- end of the closed-shift block ----

 private:
  cloud::HttpClient& client();

  cloud::LazyCloudClient _client;
};

// The shifts of a list member read with Shift::fromJson (id = each map's `_id`);
// throws JsonReadError on anything unreadable.
std::vector<ShiftPtr> shiftsFromList(const Json& list, bool fromCloud);

// True when every map of `list` names the box's cloud prefix and organization.
bool allOfRelayBoxScope(const Json& list, const checks::RelayBoxAddress& box);

// The terminal's IANA zone name.
QString deviceTimezoneName();

}  // namespace zelmora::shifts
