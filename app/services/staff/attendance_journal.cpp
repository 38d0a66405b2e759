#include "services/staff/attendance_journal.h"

#include <QUrl>

#include <nlohmann/json.hpp>

namespace zelmora::staff {

QString formEncode(const QString& value) {
  // Form encoding: what is not unreserved is percent-encoded, a blank becomes "+".
  return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArray(" "))).replace(u' ', u'+');
}

QString attendanceQuery(const DateTime& start, const DateTime& end, const std::optional<QString>& organizationId,
                        const QString& deviceTimezone) {
  QString q = QStringLiteral("startDate=") + formEncode(start.toLocal().toText()) + QStringLiteral("&endDate=") +
              formEncode(end.toLocal().toText()) + QStringLiteral("&organizationId");
  if (organizationId) q += u'=' + formEncode(*organizationId);
  q += QStringLiteral("&deviceTimezone=") + formEncode(deviceTimezone);
  return q;
}

CheckinsAnswer decodeCheckinsReply(const QByteArray& body) {
  const Json reply = parseJson(body);
  CheckinsAnswer out;
  for (const Json& row : json::reqArray(reply, "checkins")) out.checkins.push_back(Checkin::fromJson(row));
  out.lates = json::reqObject(reply, "lates");
  return out;
}

CheckoutsAnswer decodeCheckoutsReply(const QByteArray& body) {
  const Json reply = parseJson(body);
  CheckoutsAnswer out;
  for (const Json& row : json::reqArray(reply, "checkouts")) out.checkouts.push_back(Checkout::fromJson(row));
  return out;
}

}  // namespace zelmora::staff
