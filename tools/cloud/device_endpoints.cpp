// The demo venue's device registry writes: POST /device saves a device and
// DELETE /device unbinds one. Both take {"device": a device object with a
// text "type"} from a demo venue token and answer {"statusCode": 200,
// "updatedDate": the UTC time without zone marker}; a body without a device
// gets 400.

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"

#include <QDateTime>

namespace zelmora::standin {

namespace {

using demo::Json;

HttpAnswer deviceWrite(const HttpRequest& r) {
  if (!demo::isDemoAuthorization(r.header("Authorization")))
    return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401);
  const Json body = Json::parse(r.body.toStdString(), nullptr, false);
  const bool readable = body.is_object() && body.contains("device") && body["device"].is_object() &&
                        body["device"].contains("type") && body["device"]["type"].is_string();
  if (!readable) return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
  const QString updated = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  return jsonAnswer(Json{{"statusCode", 200}, {"updatedDate", updated.toStdString()}});
}

void installDeviceEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  mobileApi.route("POST", QStringLiteral("/device"), HttpHandler(&deviceWrite));
  mobileApi.route("DELETE", QStringLiteral("/device"), HttpHandler(&deviceWrite));
}

const EndpointRegistration devicesRegistration("devices", &installDeviceEndpoints);

}  // namespace

}  // namespace zelmora::standin
