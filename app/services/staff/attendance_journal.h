#pragma once
// What the journal loads of check-ins and check-outs share: their answers
// and the query of a period, built by hand so that the keys keep their order
// and an organization of "all" goes as a bare key.

#include "records/attendance_record.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <vector>

namespace zelmora::staff {

struct CheckinsAnswer {
  std::vector<Checkin> checkins;
  Json lates = Json::object();  // staff name → {"count", "fine_amount"}, in reply order
};

struct CheckoutsAnswer {
  std::vector<Checkout> checkouts;
};

// "startDate=…&endDate=…&organizationId[=…]&deviceTimezone=…": local
// date-time texts without a zone, form-encoded (a blank is "+").
QString attendanceQuery(const DateTime& start, const DateTime& end, const std::optional<QString>& organizationId,
                        const QString& deviceTimezone);
// One value form-encoded.
QString formEncode(const QString& value);

// The bodies of 200 answers, taken whole or not at all (JsonReadError).
CheckinsAnswer decodeCheckinsReply(const QByteArray& body);
CheckoutsAnswer decodeCheckoutsReply(const QByteArray& body);

}  // namespace zelmora::staff
