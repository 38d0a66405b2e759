#pragma once
// The "printFiscalCheck" register command of a fiscal group: its payload and
// how its reply is judged. The payment screen and the journal's reprint send
// the same command.
//
//   FiscalCheckPayloadInput in{...};
//   Json payload = fiscalCheckPayload(in);
//   FiscalCheckReply judged = judgeFiscalCheckReply(replyText);

#include "records/product.h"
#include "records/sales_fwd.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <optional>

#include "records/pending_operation.h"

namespace zelmora::payment {

// The correction receipt's keys ("Чек коррекции").
struct FiscalCorrectionKeys {
  int correctionType = 0;          // 0 self-initiated, 1 by order of the tax authority
  QString sourceFiscalSign;        // as typed; a 9-character sign gets "0" in front (correctionSourceFiscalSign)
  DateTime sourceClosedDateTime;   // the source receipt's closing time, in whatever zone it is held
  std::optional<QString> correctionFnsNumber;
};

// The receipt's calendar date in local time (a UTC time is converted first).
struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
};
CalendarDate correctionSourceDate(const DateTime& closedDateTime);

struct FiscalCheckPayloadInput {
  const sales::Check* check = nullptr;
  const sales::FiscalGroup* group = nullptr;
  const sales::PrinterDevice* fiscalRegister = nullptr;
  QString staffName;
  std::optional<QString> staffInn;
  // The group's lines with `fiscPrefix` taken from their categories.
  sales::ProductList lines;
  QStringList productInformation;
  bool printElectronicQueueNumber = false;  // also the table and the order number
  std::optional<FiscalCorrectionKeys> correction;
  // Printing channel, ATOL register: "bluetoothMacAddress" goes last.
  bool withBluetoothMacAddress = false;
};

Json fiscalCheckPayload(const FiscalCheckPayloadInput& input);

// The tap-line rule of a receipt: a whole quantity, one code per unit, a keg
// chosen for every code. The text for the first tap line that breaks it.
std::optional<QString> tapLineError(const sales::ProductList& lines);

// The keys every receipt sent to a register starts with, in this order:
// fiscalIp, fiscalPort, checkTechnicalName, shiftTechnicalName, staffName, staffInn.
Json fiscalReceiptHead(const sales::PrinterDevice& reg, const sales::Check& check, const sales::FiscalGroup& group,
                       Json staffName, const std::optional<QString>& staffInn);

// What a successful receipt gives the fiscal group.
struct PrintedReceipt {
  QString fiscalNumber;     // "documentNumber"
  QString fiscalSign;       // decimal, leading zeros dropped
  std::optional<QString> kktSerialNumber;
  std::optional<QString> fnSerialNumber;
  std::optional<QString> ofd;  // "ofdInn"
};

enum class FiscalCheckReplyKind {
  printed,
  failed,          // nothing, "FAIL", or no usable receipt data
  registerError,   // an "errorString"
};

struct FiscalCheckReply {
  FiscalCheckReplyKind kind = FiscalCheckReplyKind::failed;
  std::optional<PrintedReceipt> receipt;  // printed
  QString message;                        // failed and registerError: the text to show
  std::optional<QString> errorString;     // registerError
};

// Raises std::runtime_error for a "fiscalSign" that is not decimal text.
FiscalCheckReply judgeFiscalCheckReply(const std::optional<QString>& reply);

// Writes a printed receipt into its group, counts the check's operation and
// makes its "MARK_CHECK_FISCAL_PRINTED" (the payment and the journal's
// reprint alike); `operationShift` is the shift the operation itself carries.
PendingOperation fiscalPrintedMark(sales::Check& check, sales::FiscalGroup& group, const PrintedReceipt& receipt,
                                   const std::optional<QString>& terminalId,
                                   const std::optional<QString>& operationShift = {});

// "При печати фискального чека произошла ошибка. Попробуйте распечатать его позже в разделе 'Чеки'."
QString fiscalCheckFailedText();

}  // namespace zelmora::payment
