#pragma once
// Why a check may not be edited or paid here, and the tests that answer it
// from the check record alone. The state object's guards combine these with
// the session, the loaded references and the payment recovery.

#include "records/sales_fwd.h"
#include "services/pricing/pricing_engine.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace zelmora::checks {

enum class CheckIssue { differentVenue, invalidFiscalData, settingsUnavailable };

// The reason message of an issue (shown by the blocked-check panel and the editor).
QString checkIssueReasonMessage(CheckIssue issue);
const char* checkIssueName(CheckIssue issue);

// Raised by the edit guard for a check with an issue; its text is the reason message.
class CheckBlockedException : public std::runtime_error {
 public:
  explicit CheckBlockedException(CheckIssue issue);
  CheckIssue issue() const { return _issue; }
  QString userText() const { return checkIssueReasonMessage(_issue); }

 private:
  CheckIssue _issue;
};

// Raised by the edit guard while money is moving on the check; carries the
// Russian text shown to the user (kept byte for byte for the translation).
class CheckStateError : public std::runtime_error {
 public:
  explicit CheckStateError(const char* userTextUtf8);
  const QString& userText() const { return _userText; }

 private:
  QString _userText;
};

namespace texts {
inline constexpr const char* cardPaymentPending = "Ожидается подтверждение оплаты чека.";
inline constexpr const char* giftPaymentPending =
    "Ожидается завершение оплаты сертификатом или подтверждение её отмены.";
inline constexpr const char* giftPartlyPaid =
    "Часть чека уже оплачена подарочным сертификатом. Завершите оплату или выполните возврат.";
inline constexpr const char* scanMarkingCodes = "Отсканируйте коды маркировок.";
inline constexpr const char* differentVenue =
    "Чек относится к другому заведению или облаку. Оплата и изменение на этой кассе заблокированы.";
inline constexpr const char* invalidFiscalData =
    "В чеке неполные или противоречивые фискальные данные. Оплата и изменение заблокированы. Обратитесь к "
    "администратору для проверки оплаты и отмены чека.";
inline constexpr const char* settingsUnavailable =
    "Настройки кассы не загружены полностью. Обновите настройки, чтобы продолжить работу с этим чеком.";
}  // namespace texts

// The money part of one fiscal group: paid, certificate applied, printed, or a tender above 0.
bool isGroupCommitted(const sales::FiscalGroup& group);
bool hasCommittedPayment(const sales::Check& check);
bool hasPendingGiftPayment(const sales::Check& check);
bool hasFrozenFiscalSnapshot(const sales::Check& check);
// A gift certificate already paid part of the check (cents ≥ 1 and a paid total).
bool hasGiftPaidPart(const sales::Check& check);
// invalidFiscalData tests of the issue (groups and lines), or none.
std::optional<CheckIssue> fiscalDataIssue(const sales::Check& check);
// The first faulty marked or beer-tap line's text, or none.
std::optional<QString> checkMarkingError(const sales::Check& check, std::optional<double> fiscalGroupNumber);

using PricingGuards = pricing::CheckGuards;
PricingGuards pricingGuardsOfStore();

// What the restore from the cloud's fallback file did.
enum class FallbackRestoreFailure {
  none,
  noOrganization,    // the terminal has no organization: nothing can be merged
  noApiHost,         // the cloud's API host is not known yet
  loadFailed,        // the request or the file failed (see detail)
  timedOut,          // no file within 60 s
  localEditRecent,   // a local check edit is less than 3 s old
  operationsQueued,  // unsent operations wait in the queue
};
struct FallbackRestoreOutcome {
  FallbackRestoreFailure failure = FallbackRestoreFailure::none;
  int received = 0;  // checks in the file
  int merged = 0;    // checks that joined or replaced local ones
  QString detail;    // the failure's diagnostic text
  bool ok() const { return failure == FallbackRestoreFailure::none; }
};

}  // namespace zelmora::checks
