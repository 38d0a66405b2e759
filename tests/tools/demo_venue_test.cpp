// The demo venue's relay-box row leads to the relay-box stand-in; its
// reservations of today and its stock documents stay in the day at every hour.

#include "cloud/demo_venue.h"
#include "cloud/stock_document_endpoints.h"
#include "common/relay_box_port.h"
#include "common/reservation_book.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace zelmora::standin {
namespace {

TEST(DemoVenue, RelayBoxRowGivesThePortTheRelayBoxStandInListensOn) {
  int relayBoxes = 0;
  for (const auto& row : demo::rows("devices")) {
    if (row.value("type", "") != "TRELLION") continue;
    ++relayBoxes;
    EXPECT_EQ(row.value("ipAddress", ""), "127.0.0.1");
    ASSERT_TRUE(row["port"].is_number_integer());
    EXPECT_EQ(row["port"].get<int>(), int(relayBoxPort));
  }
  EXPECT_EQ(relayBoxes, 1);
}

// Whatever the hour in Moscow, every row starts within that day (a start past midnight
// is tomorrow's), the due one and the order have started, the confirmed and the draft
// have not, and the due one ends before the draft starts.
TEST(DemoVenue, TodaysReservationsStayInTheDayAtEveryHour) {
  const QTimeZone moscow("Europe/Moscow");
  const QDate day(2026, 12, 17);
  const QDateTime midnight(day, QTime(0, 0), moscow);
  const QDateTime nextMidnight(day.addDays(1), QTime(0, 0), moscow);
  for (const QTime wall : {QTime(0, 0, 30), QTime(0, 3), QTime(0, 30), QTime(2, 30), QTime(12, 0), QTime(21, 59),
                           QTime(23, 0), QTime(23, 29, 30), QTime(23, 36), QTime(23, 50), QTime(23, 59)}) {
    const QDateTime now(day, wall, moscow);
    SCOPED_TRACE(wall.toString().toStdString());
    std::map<std::string, std::pair<QDateTime, QDateTime>> spans;
    for (const auto& row : ReservationBook::demoVenueToday("demo", "demo-org-1", "Зельмора", now.toUTC())) {
      const auto time = [&](const char* key) {
        return row[key].is_string() ? QDateTime::fromString(QString::fromStdString(row[key].get<std::string>()),
                                                            Qt::ISODateWithMs)
                                    : QDateTime();
      };
      const QDateTime start = time("startDateTime");
      EXPECT_GE(start, midnight) << row["_id"];
      EXPECT_LT(start, nextMidnight) << row["_id"];
      spans[row["_id"].get<std::string>()] = {start, time("endDateTime")};
    }
    ASSERT_EQ(spans.size(), 4u);
    const auto& [dueStart, dueEnd] = spans["demo-res-due"];
    EXPECT_LE(dueStart, now);
    EXPECT_GT(dueEnd, now);
    EXPECT_LE(spans["demo-res-order"].first, now);
    EXPECT_GT(spans["demo-res-confirmed"].first, now);
    EXPECT_GT(spans["demo-res-draft"].first, spans["demo-res-confirmed"].first);
    EXPECT_LT(spans["demo-res-draft"].first, spans["demo-res-confirmed"].second) << "the draft books table 3 meanwhile";
    EXPECT_LT(dueEnd, spans["demo-res-draft"].first);
  }
}

// The stock documents' minutes ago: as they are by day, squeezed alike into the day just after
// midnight, so the day's list holds every one of them in the same order.
TEST(DemoVenue, StockDocumentsStayInTheDeviceDayJustAfterMidnight) {
  const nlohmann::ordered_json rows = nlohmann::ordered_json::parse(
      R"([{"_id":"a","createdMinutesAgo":20},{"_id":"b","createdMinutesAgo":50},{"_id":"c","createdMinutesAgo":80}])");
  const QDate day(2026, 12, 17);
  for (const QTime wall : {QTime(0, 0, 30), QTime(0, 30), QTime(2, 30), QTime(12, 0), QTime(23, 50)}) {
    SCOPED_TRACE(wall.toString().toStdString());
    const QDateTime now(day, wall);
    std::vector<QDateTime> created;
    for (const auto& row : stock_documents::datedDocuments(rows, now))
      created.push_back(
          QDateTime::fromString(QString::fromStdString(row["createdDateTime"].get<std::string>()), Qt::ISODateWithMs));
    ASSERT_EQ(created.size(), 3u);
    for (const QDateTime& t : created) {
      EXPECT_GE(t, QDateTime(day, QTime(0, 0)));
      EXPECT_LE(t, now);
    }
    EXPECT_GE(created[0], created[1]);
    EXPECT_GE(created[1], created[2]);
    if (wall >= QTime(2, 0)) {
      EXPECT_EQ(created[2], now.addSecs(-80 * 60)) << "a day old enough keeps the minutes";
    }
  }
}

}  // namespace
}  // namespace zelmora::standin
