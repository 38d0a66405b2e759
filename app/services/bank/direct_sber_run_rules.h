#pragma once
// The pure rules of the direct Sber payment run and its recovery: the ERN, the
// waiting time of an interim message, the result map of an answer, the tests
// on a stored journal record, and the local checks and reservations it reads
// from the store. No socket, no clock, no widgets.

#include "records/sales_fwd.h"
#include "services/bank/bank_terminal_service.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::bank::direct {

// The first ten characters of the check's display name.
QString ernOf(const QString& checkHumanName);
// Tag 1F7C without blanks as a decimal integer; 10 when missing or not a
// number; clamped to 0 .. 2147483647.
qint64 waitingTimeOf(const TlvRecords& records);
// The result map of one final answer; `approved` null when it is not final.
Json operationResult(const TlvRecords& records);
// A tag's text, null when the answer lacks the tag.
Json tagTextOrNull(const TlvRecords& records, const char* tag);
// The journal record's "requestId" as a whole number (a real is truncated); none for another kind.
std::optional<qint64> requestIdOf(const Json& record);

// "failed", or "success" without a pending local commit.
bool finalAndSafeToReplace(const Json& record);
// A purchase of that check whose money may have moved and that nobody settled
// yet: approved and waiting for its booking, or sent with its outcome unknown.
// A cancelled one belongs to the cancellation queue and holds nothing.
bool holdsCheckPurchase(const Json& record, const QString& checkTechnicalName);
// The record's check, tag and amount are those of the sheet.
bool sameOperation(const Json& record, const QString& checkTechnicalName, const QString& operationCode,
                   qint64 amountKopecks);
// True without a number, false for a non-number, else equality with `checkOperationNumber`.
bool revisionMatches(const Json& record, qint64 checkOperationNumber);

// The local check of the terminal's organization, read from allLocalChecksBox.
std::shared_ptr<sales::Check> storedLocalCheck(const QString& organization, const QString& checkTechnicalName);
// The organization and cloud prefix the terminal is signed in to, from the store.
std::optional<QString> storedOrganization();
std::optional<QString> storedCloudPrefix();
// The reservation map under "<prefix>_<organization>_<id>" of the open
// reservations box; nullopt when the box is not open; null when absent.
std::optional<Json> storedReservation(const QString& cloudPrefix, const QString& organization,
                                      const QString& reservationId);

// Whether the opener already booked the record's operation: in the
// reservation's prepayments and refunds when there is one, else in the fiscal
// group of `check`. A purchase counts only once it is "success" with the RRN
// the group holds.
bool committedInReservation(const Json& record, const Json& reservation);
bool committedInCheck(const Json& record, const sales::Check* check);

}  // namespace zelmora::bank::direct
