#pragma once
// One entry of the durable operation queue: a self-contained record of one
// change (a check, shift, cash transaction or reservation), sent as it is to
// the relay box or the cloud. Its JSON form is exactly what is stored and sent.
//
//   auto op = PendingOperation::generateNewPendingOperationV3(
//       check.checkHumanName, newNumber, check.checkTechnicalName, data, terminalId, "ADD_PRODUCT_TO_CHECK");
//   co_await state.addToPendingOperationsDurable(op);

#include "records/number.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora {

class PendingOperation {
 public:
  QString operationId;             // a letter A-Z and the UTC creation time "HHmmss"; not unique
  QString operationTechnicalName;  // uuid v4, "_", creation epoch ms: the identity
  QString type;
  std::optional<QString> shiftTechnicalName;
  std::optional<QString> terminalId;
  std::optional<QString> checkTechnicalName;
  std::optional<QString> checkHumanName;
  std::shared_ptr<const Json> operationData;  // null pointer: JSON null
  std::optional<DateTime> executionDateTime;  // local; set while a delivery attempt runs
  std::optional<DateTime> localCreatedDateTime;  // UTC
  std::optional<QString> operationTag;  // never filled here; kept as read
  std::optional<QString> status;        // "pending" or "loading"
  std::optional<sales::Number> checkOperationNumber;
  std::optional<sales::Number> schemaVersion;

  static inline const QString statusPending = QStringLiteral("pending");
  static inline const QString statusLoading = QStringLiteral("loading");

  // A check-level change (also used by the reservation store).
  static PendingOperation generateNewPendingOperationV3(const std::optional<QString>& checkHumanName,
                                                        const std::optional<sales::Number>& checkOperationNumber,
                                                        const std::optional<QString>& checkTechnicalName,
                                                        const Json& operationData,
                                                        const std::optional<QString>& terminalId, const QString& type,
                                                        const std::optional<QString>& shiftTechnicalName = {});
  // A shift-level change (open or close shift, cash transaction).
  static PendingOperation generateNewPendingOperation(const Json& operationData,
                                                      const std::optional<QString>& shiftTechnicalName,
                                                      const std::optional<QString>& terminalId, const QString& type);
  // One random letter of a-z, A-Z.
  static QString generateRandomString();

  // Fails with JsonReadError on a wrong kind or a missing text key.
  static PendingOperation fromJson(const Json& json);
  // The same, taking over the data instead of copying it.
  static PendingOperation fromJson(Json&& json);
  Json toJson() const;
  // Diagnostics only.
  QString toString() const;

  // The data as a JSON value (null when absent).
  const Json& data() const;

  // Creation instants are handed out strictly increasing per terminal; an
  // instant seen in the stored queue is noted so a clock set back after a
  // restart cannot order a new operation before the stored ones.
  static void noteCreationInstant(const std::optional<QString>& terminalId, qint64 epochUs);
  static void forgetCreationInstants();  // tests
};

// Oldest first by creation time; an operation without one counts as the
// oldest. Equal items keep their given order.
void sortOldestFirst(std::vector<PendingOperation>& operations);
// Newest first (the queue screen); equal items keep their given order.
void sortNewestFirst(std::vector<PendingOperation>& operations);

}  // namespace zelmora
