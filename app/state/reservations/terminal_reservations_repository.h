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
#include "utils/date_time.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "state/app_state_model.h"

namespace zelmora::store {
class Box;
}

namespace zelmora::reservations {

class TerminalReservationsRepository final : public ReservationsRepository {
 public:
  using ReservationPtr = std::shared_ptr<sales::Reservation>;

  explicit TerminalReservationsRepository(AppStateModel& state);

  // The sign-in, cloud, venue and catalog a read started under: a read that
  // finds another one after a wait stops at once.
  struct ReadSession {
    QString cloudPrefix;
    QString organizationId;
    std::optional<QString> staffToken;
    std::optional<QString> terminalToken;
    qint64 catalogGeneration = 0;
    bool operator==(const ReadSession&) const = default;
  };
  // None without a cloud prefix, an organization or a terminal token.
  std::optional<ReadSession> _readSession() const;

  // Pages of the sync: the relay box's, else the cloud's; each bounded.
  static constexpr qint64 syncPageTimeoutMs = 5000;

  // The list from the box after a synchronisation on a first page; other
  // organizations' lists from the cloud on a terminal that serves them all.
  QCoro::Task<std::optional<ReservationsPage>> loadReservationsByToken(QString host, bool archived,
                                                                       std::optional<QString> cursor,
                                                                       std::optional<QString> organizationId,
                                                                       QString period,
                                                                       ReservationsQuery query = {}) override;
  // Writes back, oldest first, what queued operations carry and the store or
  // the local checks do not show yet.
  QCoro::Task<void> restorePendingReservations();
  // Brings the box in line with the server's records (relay box, else cloud).
  QCoro::Task<void> syncReservations();
  // The list's period test: the list holds what starts within [from, to), the
  // timeline what overlaps it.
  static bool inPeriod(const sales::Reservation& reservation, bool timeline, const std::optional<DateTime>& from,
                       const std::optional<DateTime>& to);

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

  // ---- Prepayments: each answers {statusCode, reservation} or {statusCode, error} ----
  // Only one runs at a time (the state's prepaymentOperationInProgress): a
  // second one is answered 409 at once.
  QCoro::Task<Json> createPrepaymentAttempt(QString host, qint64 amountCents, QString businessUnitId,
                                            Json paymentMethodsCents, QString prepaymentTechnicalName,
                                            QString reservationId) override;
  QCoro::Task<Json> updatePrepaymentAttempt(QString host, QString action, QString prepaymentTechnicalName,
                                            QString requestId, QString reservationId,
                                            PrepaymentStepValues values = {}) override;
  // The advance receipt, or the return receipt of `values.refundTechnicalName`,
  // on the register of the prepayment's legal entity; the failure answers
  // carry the reservation too. Printed at most once unasked: before the
  // command leaves, the request is noted on disk beside the reservation; the
  // note goes once the register's answer is recorded, and while it stands a
  // new request is answered 409 (`receiptRequested` true) unless the cashier
  // found no receipt on the register.
  QCoro::Task<Json> printPrepaymentReceipt(QString host, QString prepaymentTechnicalName, QString reservationId,
                                           PrepaymentReceiptValues values = {}) override;
  // Records in the stored reservation how much of its prepayments the check
  // uses (one write under the key's lock, nothing queued); raises the record's
  // refusal of a use beyond a prepayment.
  QCoro::Task<void> applyCheckPrepayments(std::shared_ptr<sales::Check> check);

  // A receipt was asked of the register and its answer is not recorded.
  bool prepaymentReceiptRequested(const QString& reservationId, const QString& prepaymentTechnicalName,
                                  const std::optional<QString>& refundTechnicalName) const;
  // Told "receiptRequested" once the note is on disk, "registerAnswered" when
  // the reply came and "receiptRecorded" once the step is stored (tests kill a
  // terminal between them).
  static inline std::function<void(const QString& point)> receiptStepHook;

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
  // Told "queued" once the operation is on disk and "stored" once the record
  // is (tests kill a terminal between the two).
  static inline std::function<void(const QString& point)> saveStepHook;
  // The record the store keeps for the reservation (its extra keys from the
  // table, hall and organization lookups).
  Json reservationData(const sales::Reservation& reservation) const;
  // "<cloud prefix>_<organization>_": the start of every key of this terminal's records.
  QString scope() const;
  QCoro::Task<store::Box*> openBox();

  // An order's preorder: no table mode, no servings, no serving or guest numbers.
  static void normaliseOrderPreorder(Json& record);

 private:
  bool _current(const ReadSession& session) const;
  bool _isOwn(const sales::Reservation& reservation) const;
  bool _ordersAccess() const;
  bool _allOrganizations() const;
  bool _canReadOtherOrganizations() const;
  // Name and now for a status change.
  void _stampStatusChange(Json& record) const;
  QCoro::Task<ReservationPtr> _storedReservation(QString host, QString reservationId);
  // localReservations without the restore of the queued records first.
  QCoro::Task<std::vector<ReservationPtr>> _readStoredReservations(ReadSession session);
  // The name, or the first of it followed by "_next" (once or more) that no stored or queued check holds.
  QString _untakenCheckName(QString name) const;
  // The step itself; `flagHeld`: the caller (a receipt print) holds the busy flag.
  QCoro::Task<Json> _updatePrepaymentAttempt(QString host, QString action, QString prepaymentTechnicalName,
                                             QString requestId, QString reservationId, PrepaymentStepValues values,
                                             bool flagHeld);
  // Records what the register answered (a printed receipt), the note first.
  QCoro::Task<Json> _recordPrintedReceipt(QString host, QString reply, QString noteKey, QString prepaymentTechnicalName,
                                          QString reservationId, std::optional<QString> refundTechnicalName,
                                          ReservationPtr reservation);
  QString _receiptNoteKey(const QString& reservationId, const QString& prepaymentTechnicalName,
                          const std::optional<QString>& refundTechnicalName) const;

  AppStateModel& _state;
  AppStateModel::Guard _stateAlive;  // false once the state object goes: checked after each wait
};

}  // namespace zelmora::reservations
