#pragma once
// The terminal's reservation store: every change of its own organization's
// reservations is answered at once from the `reservations` box and queued as
// an operation that carries the whole resulting record. Reservations of other
// organizations go to the cloud client this class extends.
//
// An instance keeps no data of its own: records live in the box, the rest in
// the app state, so any number of instances may work at once.
//
//   TerminalReservationsRepository store(state);
//   auto answer = co_await store.createReservation(host, reservation);  // {statusCode 200, reservation}

#include "services/reservations/reservations_repository.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora {
class AppStateModel;
namespace store {
class Box;
}
}  // namespace zelmora

namespace zelmora::reservations {

class TerminalReservationsRepository final : public ReservationsRepository {
 public:
  using ReservationPtr = std::shared_ptr<sales::Reservation>;

  explicit TerminalReservationsRepository(AppStateModel& state);

  QCoro::Task<std::optional<ReservationAnswer>> createReservation(QString host, ReservationPtr reservation) override;
  QCoro::Task<std::optional<ReservationAnswer>> updateReservation(QString host, ReservationPtr reservation) override;
  // {statusCode 200, reservation} or {statusCode, error}.
  QCoro::Task<std::optional<Json>> changeReservationStatus(QString host, QString reservationId, QString status) override;
  QCoro::Task<std::optional<PreorderAnswer>> updateReservationPreorder(QString host, Json preorder,
                                                                       QString reservationId) override;
  // The check or the error alone (no status).
  QCoro::Task<std::optional<SeatAnswer>> seatReservation(QString host, std::shared_ptr<sales::Check> check,
                                                         std::optional<QString> checkTechnicalName,
                                                         QString reservationId, std::optional<QString> staffId,
                                                         std::optional<QString> tableId) override;
  QCoro::Task<Json> recordReservationPrinting(QString host, QString reservationId, QString printType) override;
  // The reservation alone (no status), the 404 answer, or the cloud's answer.
  QCoro::Task<std::optional<ReservationAnswer>> loadReservationById(QString host, QString reservationId) override;

  // The current reservations of the terminal's organization, each status
  // derived from its linked check; a stored record the reader refuses is left
  // out (and logged), never deleted for that.
  QCoro::Task<std::vector<ReservationPtr>> localReservations();

  // None when the reservation may be stored, else the Russian reason.
  QCoro::Task<std::optional<QString>> validateReservation(ReservationPtr reservation);
  std::optional<QString> validateReservationAgainst(const sales::Reservation& reservation,
                                                    const std::vector<ReservationPtr>& current) const;

  // Queues the change and writes the record; the success answer.
  QCoro::Task<ReservationAnswer> saveOperation(QString type, Json data, Json record);
  // The record the store keeps for the reservation (its extra keys from the
  // table, hall and organization lookups).
  Json reservationData(const sales::Reservation& reservation) const;
  // "<cloud prefix>_<organization>_": the start of every key of this terminal's records.
  QString scope() const;
  QCoro::Task<store::Box*> openBox();

  // An order's preorder: no table mode, no servings, no serving or guest numbers.
  static void normaliseOrderPreorder(Json& record);

 private:
  bool _isOwn(const sales::Reservation& reservation) const;
  bool _ordersAccess() const;
  bool _allOrganizations() const;
  bool _canReadOtherOrganizations() const;
  // Name and now for a status change.
  void _stampStatusChange(Json& record) const;
  QCoro::Task<ReservationPtr> _storedReservation(QString host, QString reservationId);

  AppStateModel& _state;
};

}  // namespace zelmora::reservations
