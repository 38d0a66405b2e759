#pragma once
// The reservations client of the cloud's API: today's list page by page,
// seating guests and changing a preorder. No call raises: a failure answers
// none, a refusal the cloud names answers its text with the status.
//
// A terminal's local-first reservation store extends this class and answers
// from its own box; until it exists every device uses this client.

#include "records/sales_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::cloud {
class InterceptorHttpClient;
}

namespace zelmora::reservations {

struct ReservationsPage {
  std::vector<std::shared_ptr<sales::Reservation>> reservations;
  std::optional<QString> nextCursor;  // none: the last page
  Json dateRanges;    // as the reply gives them (null when absent)
  Json periodCounts;  // as the reply gives them (null when absent)
};

// The named filters of a list load.
struct ReservationsQuery {
  bool timeline = false;
  std::optional<QString> hallId;
  std::optional<QString> search;
  std::optional<QString> startDate;  // "yyyy-MM-dd"
  std::optional<QString> endDate;
};

// A seating: the seated check, or the refusal's text and status.
struct SeatAnswer {
  std::shared_ptr<sales::Check> check;
  std::optional<QString> error;
  std::optional<int> statusCode;
};

// A call that answers one reservation: the record, or the refusal's text and status.
struct ReservationAnswer {
  std::shared_ptr<sales::Reservation> reservation;
  std::optional<QString> error;
  std::optional<int> statusCode;
};
using PreorderAnswer = ReservationAnswer;

// The named values of a prepayment step, each only when the action needs it.
struct PrepaymentStepValues {
  std::optional<Json> evidence;
  std::optional<QString> paymentMethod;
  std::optional<Json> paymentMethodsCents;  // method → cents, in the order given
  std::optional<QString> refundTechnicalName;
  std::optional<QString> status;
};

// The named values of a receipt print.
struct PrepaymentReceiptValues {
  std::optional<QString> refundTechnicalName;  // none: the advance receipt
  // The cashier looked at the register and found no receipt of an earlier
  // request whose answer never came: print it again.
  bool receiptNotOnRegister = false;
};

class ReservationsRepository {
 public:
  ReservationsRepository();
  virtual ~ReservationsRepository();
  ReservationsRepository(const ReservationsRepository&) = delete;
  ReservationsRepository& operator=(const ReservationsRepository&) = delete;

  // Every call as a whole, retries of the client included.
  static constexpr qint64 timeoutMs = 25000;

  // GET /reservation. `period`: "today", "tomorrow", "future", "yesterday" or "range".
  virtual QCoro::Task<std::optional<ReservationsPage>> loadReservationsByToken(
      QString host, bool archived, std::optional<QString> cursor, std::optional<QString> organizationId,
      QString period, ReservationsQuery query = {});
  // POST /reservationSeat. `check`: the check to open, or none.
  virtual QCoro::Task<std::optional<SeatAnswer>> seatReservation(QString host, std::shared_ptr<sales::Check> check,
                                                                 std::optional<QString> checkTechnicalName,
                                                                 QString reservationId,
                                                                 std::optional<QString> staffId,
                                                                 std::optional<QString> tableId);
  // PUT /reservationPreorder.
  virtual QCoro::Task<std::optional<PreorderAnswer>> updateReservationPreorder(QString host, Json preorder,
                                                                               QString reservationId);

  // POST /reservation with the creation body.
  virtual QCoro::Task<std::optional<ReservationAnswer>> createReservation(QString host,
                                                                          std::shared_ptr<sales::Reservation> reservation);
  // PUT /reservation with the editing body.
  virtual QCoro::Task<std::optional<ReservationAnswer>> updateReservation(QString host,
                                                                          std::shared_ptr<sales::Reservation> reservation);
  // PUT /reservationStatus: the decoded reply as it came, or {`error`, `statusCode`}.
  virtual QCoro::Task<std::optional<Json>> changeReservationStatus(QString host, QString reservationId, QString status);
  // GET /reservationById.
  virtual QCoro::Task<std::optional<ReservationAnswer>> loadReservationById(QString host, QString reservationId);
  // GET /reservationHistory: the reply's `reservationOperations` (null when it has none).
  virtual QCoro::Task<std::optional<Json>> fetchReservationHistory(QString host, QString reservationId);
  // Prints and prepayments are recorded only on a terminal: refused here without a request.
  virtual QCoro::Task<Json> recordReservationPrinting(QString host, QString reservationId, QString printType);
  // Answers {statusCode, reservation (its JSON form)} or {statusCode, error}.
  virtual QCoro::Task<Json> createPrepaymentAttempt(QString host, qint64 amountCents, QString businessUnitId,
                                                    Json paymentMethodsCents, QString prepaymentTechnicalName,
                                                    QString reservationId);
  virtual QCoro::Task<Json> updatePrepaymentAttempt(QString host, QString action, QString prepaymentTechnicalName,
                                                    QString requestId, QString reservationId,
                                                    PrepaymentStepValues values = {});
  virtual QCoro::Task<Json> printPrepaymentReceipt(QString host, QString prepaymentTechnicalName, QString reservationId,
                                                   PrepaymentReceiptValues values = {});

  // The reservation map of creation; editing sends it without `preorder` (tests).
  static Json reservationBody(const sales::Reservation& reservation);

  cloud::InterceptorHttpClient& client() { return *_client; }
  // Closes the client; later calls answer none.
  void close();

  // The request query of a list load, in the order the cloud reads it (tests).
  static QString listQuery(bool archived, const std::optional<QString>& cursor,
                           const std::optional<QString>& organizationId, const QString& period,
                           const ReservationsQuery& query);
  // The body of a seating request (tests).
  static Json seatBody(const sales::Check* check, const std::optional<QString>& checkTechnicalName,
                       const QString& reservationId, const std::optional<QString>& staffId,
                       const std::optional<QString>& tableId);

 private:
  QCoro::Task<std::optional<ReservationAnswer>> _saveReservation(QByteArray method, QString host, Json body,
                                                                 bool refuse404, const char* ownText);

  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

}  // namespace zelmora::reservations
