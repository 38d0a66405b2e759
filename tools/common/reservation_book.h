#pragma once
// The reservations a server keeps, shared by the cloud and relay-box
// stand-ins: records per cloud prefix and organization, their numbers, the
// operations applied to each, and the answers of the reservation endpoints.
// Tests change the book directly; scripted answers (HttpStandIn::queue) come
// before the book's.

#include "common/http_stand_in.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zelmora::standin {

class ReservationBook {
 public:
  using Json = nlohmann::ordered_json;

  // Records of one cloud prefix and organization, in the order they came.
  std::vector<Json>& records(const std::string& cloudPrefix, const std::string& organizationId);
  // Every record of a cloud prefix (every prefix when empty), in book order.
  std::vector<Json> allRecords(const std::string& cloudPrefix = {}) const;
  // The record of that id under the prefix, any organization; null when none.
  Json* find(const std::string& cloudPrefix, const std::string& id);
  // Stores a record as it is (tests, demo data) under its `cloudPrefix` (else
  // `cloudPrefix`) and `organizationId`; one of the same `_id` is replaced.
  Json& put(Json record, const std::string& cloudPrefix = "demo");
  void clear();

  // Rows per page of GET /reservation; the cursor is the next row's index.
  int pageSize = 2;
  // Off: every row of the asked organization whatever its period and status
  // (tests whose rows sit near a day's edge on a fake clock).
  bool filterByPeriod = true;
  // Now in UTC; the real clock when empty.
  std::function<QDateTime()> now;
  // A venue's IANA zone by organization id; else the zone its records name, else UTC.
  std::map<std::string, std::string> timezones;
  // Creations still to be taken and then left unanswered: the record is
  // stored and the link dropped, as a server that fails after its commit.
  int dropCreateAnswers = 0;
  // The checks guests were seated with, by check technical name.
  std::map<std::string, Json> seatedChecks;

  // The operation log of one reservation, oldest first: {type, reservationId,
  // historyLabel, historyDateTime, createdDateTime, operationData, before, after}.
  std::vector<Json> history(const std::string& cloudPrefix, const std::string& reservationId) const;
  void recordOperation(const std::string& cloudPrefix, const std::string& type, const Json& before, const Json& after,
                       const Json& operationData);

  // The answers of the API for a request of that cloud prefix.
  HttpAnswer list(const std::string& cloudPrefix, const QUrlQuery& query);
  HttpAnswer create(const std::string& cloudPrefix, const QByteArray& body);
  HttpAnswer update(const std::string& cloudPrefix, const QByteArray& body);
  HttpAnswer changeStatus(const std::string& cloudPrefix, const QByteArray& body);
  HttpAnswer updatePreorder(const std::string& cloudPrefix, const QByteArray& body);
  HttpAnswer byId(const std::string& cloudPrefix, const QUrlQuery& query);
  HttpAnswer seat(const std::string& cloudPrefix, const QByteArray& body);
  HttpAnswer historyAnswer(const std::string& cloudPrefix, const QUrlQuery& query);

  // The reservation routes of the cloud's API on `http`; the cloud prefix of a
  // request is its `targetCloudPrefix` ("demo" without one). A request that
  // `authorized` refuses answers 401.
  void installCloudRoutes(HttpStandIn& http, std::function<bool(const HttpRequest&)> authorized);

  // Answers a test queues to make a server fail the way servers fail.
  enum class Failure {
    refusalWithMessage,     // `status` with {statusCode, message}
    refusalWithoutMessage,  // `status` with {statusCode} alone
    statusCodeNot200,       // HTTP 200 whose statusCode is 500
    notJson,                // HTTP 200 with an HTML body
    silence,                // the request is taken and never answered
  };
  static HttpAnswer failure(Failure kind, int status = 400, const char* message = "Отказ сервера.");

  // A venue's day bounds: its midnight of `date` as an instant.
  static QDateTime venueMidnight(const QDate& date, const QString& zone);

  // ---- As a server of queued operations and of the terminals' synchronisation ----
  // Applies an operation received at POST /operation as a server would: a
  // reservation operation stores its `resultReservation` (without
  // `_pendingOperations`, the operation in `appliedOperations`, a number for a
  // new one); an operation of a reservation's linked check moves the reservation
  // with the check (seated, completed, waiting again once it is deleted) and
  // records the check's use of its prepayments. Held back while `lag` is set.
  void receiveOperation(const Json& operation);
  // Applies the operations held back by `lag`, in arrival order.
  void applyHeldOperations();
  bool lag = false;
  std::vector<Json> heldOperations;

  // GET /reservationsSync (`cloudPrefix`, `organizationId`, `cursor`): the
  // records of that scope in pages of `syncPageSize`.
  HttpAnswer syncPage(const QUrlQuery& query);
  int syncPageSize = 50;
  bool doNotSyncAtAll = false;
  // The route on `http`; `authorized` empty: no authentication (the relay box).
  void installSyncRoute(HttpStandIn& http, std::function<bool(const HttpRequest&)> authorized = {});

  // Today's reservations of a demo venue in Moscow by the real clock (or `now`): one due
  // now (no check yet), a confirmed and a draft one later today, an order due now.
  static Json demoVenueToday(const std::string& cloudPrefix, const std::string& organizationId,
                             const std::string& organizationName,
                             const QDateTime& now = QDateTime::currentDateTimeUtc());

 private:
  QDateTime nowUtc() const;
  // `answer`, or a dropped link while creations are to be left unanswered.
  HttpAnswer droppedOr(HttpAnswer answer);
  QString zoneOf(const std::string& cloudPrefix, const std::string& organizationId) const;
  std::string nextNumber(const std::string& cloudPrefix, const std::string& organizationId) const;
  std::string newId();
  // Moves a record to its (new) organization's list; answers the stored one.
  Json& rehome(const std::string& cloudPrefix, const std::string& id);
  void applyOperation(const Json& operation);
  // The record follows its linked check as the terminals derive it (status, check, the check's operation
  // number); answers the history entry's type of a change worth one, else null.
  static const char* followCheck(Json& record, const Json& check, const Json& number);
  // Records how much of each confirmed prepayment the check's fiscal groups use (a check's use only
  // grows; a use beyond a prepayment changes nothing); true when the record changed.
  static bool applyCheckPrepayments(Json& record, const Json& check);

  using Scope = std::pair<std::string, std::string>;  // cloud prefix, organization id
  std::map<Scope, std::vector<Json>> _records;
  std::map<Scope, std::vector<Json>> _history;  // by cloud prefix and reservation id
  quint64 _idCounter = 0;
  quint32 _idSeed = 0;
};

}  // namespace zelmora::standin
