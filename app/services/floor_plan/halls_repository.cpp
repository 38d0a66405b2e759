/*
 * Configures the shared list repository for halls and builds the bodies for creating and deleting
 * one, which sendFloorPlanChange sends through the repository's client. Loading and saving the
 * list stay with the base class.
 */
#include "services/floor_plan/halls_repository.h"

#include "services/floor_plan/floor_plan_http.h"

namespace zelmora::floor_plan {

namespace {
std::shared_ptr<sales::GuestHall> readHallRow(const Json& row) { return sales::GuestHall::fromJson(row); }
}  // namespace

HallsRepository::HallsRepository()
    : ReferenceListRepository(QStringLiteral("/hall"), "halls", storeKey, readHallRow, readHallRow) {}

QCoro::Task<Json> HallsRepository::addHall(QString host, QString name, std::optional<QString> organizationId) {
  Json body = Json::object();
  body["name"] = u8(name);
  // The key is sent even without an organization, as an explicit null.
  body["organizationId"] = organizationId ? Json(u8(*organizationId)) : Json(nullptr);
  return sendFloorPlanChange(client(), "POST", std::move(host), QStringLiteral("/hall"), std::move(body));
}

// Same path as addHall; only the method and the body tell the two apart.
QCoro::Task<Json> HallsRepository::deleteHall(QString host, QString hallId) {
  Json body = Json::object();
  body["id"] = u8(hallId);
  return sendFloorPlanChange(client(), "DELETE", std::move(host), QStringLiteral("/hall"), std::move(body));
}

}  // namespace zelmora::floor_plan
