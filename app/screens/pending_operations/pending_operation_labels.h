#pragma once
// The Russian labels of the operation queue screen: an operation's readable
// type and its status. The rows pass both through the message translation.

#include "utils/json.h"

#include <QString>

#include <optional>

namespace zelmora::ui {

// "СИНХРОНИЗОВАНО", "ОТПРАВЛЯЕТСЯ", "ОЖИДАЕТ СОЕДИНЕНИЯ", else empty (also for none).
QString getStatusNameByTechnicalName(const std::optional<QString>& status);

// The type label; `operationData` may be null, `currencyCode` is the account's
// ("RUB" when unset). An unknown type gives the empty text.
QString getOperationTypeByTechnicalName(const QString& type, const Json& operationData,
                                        const std::optional<QString>& checkHumanName,
                                        const QString& currencyCode);

// "dd.MM, HH:mm" of the instant in the machine's local time.
QString pendingOperationTimeText(qint64 epochUs);

}  // namespace zelmora::ui
