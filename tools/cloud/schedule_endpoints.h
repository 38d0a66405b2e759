#pragma once
// The demo venue's staff schedule: GET /schedule, a month of days around
// today for the demo staff (day and night shifts, leave, shift leaders,
// venues with a colour and one the venue list does not know, cooking places
// with icons), and POST /schedule, which writes the changed cells into the
// days. The icons of the demo cooking places are served under
// /images/cookingPlace/. A test can make the save answer an error status or
// refuse (a 200 answer whose `statusCode` is 400) and slow it down; every
// body posted is kept.
//
// Control routes for tests in another process:
//   POST /standIn/scheduleFault {"status": 500 | "refuse": true, "times": -1, "delayMs": 0}
//   GET  /standIn/schedulePosted → {"bodies": [...]}
//   POST /standIn/scheduleReset

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDate>

#include <vector>

namespace zelmora::standin::schedule {

struct ScheduleFault {
  int status = 500;     // the HTTP status answered
  bool refuse = false;  // a 200 answer that refuses: {"statusCode": 400}
  int times = -1;       // how many saves it spoils; -1: until cleared
  int delayMs = 0;      // before the answer, also without a failure
};

void setScheduleFault(ScheduleFault fault);
void clearScheduleFault();
std::vector<nlohmann::ordered_json> postedScheduleBodies();
// The days as GET /schedule answers them.
nlohmann::ordered_json scheduleDays();
void setScheduleDays(nlohmann::ordered_json days);
// The demo month around `today` (31 days, today the 16th).
nlohmann::ordered_json demoScheduleDays(const QDate& today);
// A demo cooking place's icon (PNG), empty for an unknown name.
QByteArray cookingPlaceIcon(const QString& name);
void resetSchedule();

}  // namespace zelmora::standin::schedule
