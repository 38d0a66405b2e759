#include "services/payment/fiscal_check_payload.h"

#include "services/payment/receipt_options.h"

#include <nlohmann/json.hpp>

namespace zelmora::payment {

CalendarDate correctionSourceDate(const DateTime&) { return {}; }

Json fiscalCheckPayload(const FiscalCheckPayloadInput&) { return Json::object(); }

FiscalCheckReply judgeFiscalCheckReply(const std::optional<QString>&) { return {}; }

QString fiscalCheckFailedText() {
  return QStringLiteral(
      "При печати фискального чека произошла ошибка. Попробуйте распечатать его позже в разделе 'Чеки'.");
}

}  // namespace zelmora::payment
