#pragma once
// The return and correction receipts as a register takes them, how its reply
// is judged, the card part still to refund, and how a printed return or
// correction is written into the check.

#include "records/sales_fwd.h"
#include "services/fiscal_return/fiscal_correction_groups.h"

#include <QString>

#include <optional>

namespace zelmora::fiscal_return {

inline constexpr const char* returnFailedText =
    "При оформлении фискального возврата произошла ошибка. Попробуйте ещё раз.";
inline constexpr const char* correctionFailedText =
    "При оформлении фискальной коррекции произошла ошибка. Попробуйте ещё раз.";

struct Cashier {
  std::optional<QString> name;
  std::optional<QString> inn;
};

// "0" in front of a 9-character sign; null when there is none.
Json sourceFiscalSign(const std::optional<QString>& sign);

struct SourceDate {
  int year = 0;
  int month = 0;
  int day = 0;
};
// The receipt's calendar date where the check was closed (local time, also
// for a time held in UTC); none without a closing time.
std::optional<SourceDate> sourceCheckDate(const Check& check);

// Sets each line's fiscPrefix from its first category (the last match wins).
void applyCategoryPrefixes(std::vector<ProductPtr>& lines,
                           const std::vector<std::shared_ptr<sales::ProductCategory>>& categories);
QString productsOrderedText(const std::vector<ProductPtr>& lines);

// The keys of the receipt; `channelAtol` adds the register's Bluetooth address
// (an ATOL register reached over the printing channel).
Json buildFiscalReturnPayload(const sales::PrinterDevice& device, const Check& check, const FiscalGroup& group,
                              const Cashier& cashier, const QString& productsOrdered, const TenderMap& split,
                              bool channelAtol);
Json buildFiscalCorrectionPayload(const sales::PrinterDevice& device, const Check& check, const FiscalGroup& group,
                                  const Cashier& cashier, const QString& productsOrdered, const TenderMap& split,
                                  qint64 correctionType, const QString& taxOrderNumber, bool channelAtol);
Json tendersJson(const TenderMap& split);

// none: the receipt is done; else the text to show. No reply and "FAIL" give `failedText`.
struct ReplyJudgement {
  bool printed = false;
  QString error;
};
ReplyJudgement judgeRegisterReply(const std::optional<QString>& reply, const QString& failedText);

// The card part this return still has to refund through the bank: the
// group's card share, less a bank refund already made for a return whose
// receipt is not recorded yet (bankReturnAmount above the card share of the
// recorded returns). Earlier, recorded returns do not reduce it.
double bankAmountToRefund(const Check& check, const FiscalGroup& group, const TenderMap& split,
                          const GiftReturnSplit& giftSplit);
// The card share of the group's recorded returns.
double recordedTenderShare(const Check& check, const FiscalGroup& group, const QString& tender,
                           const GiftReturnSplit& giftSplit);

// A bank refund approved: added to bankReturnAmount of the group and its twins.
void recordBankRefund(Check& check, FiscalGroup& group, double amount);
// The return printed: amounts on the group, its twins, the check and the lines.
void recordFiscalReturn(Check& check, FiscalGroup& group, const std::vector<ProductPtr>& returnedLines,
                        double amount);
// The correction printed: the group's lines count as wholly returned.
void recordFiscalCorrection(Check& check, FiscalGroup& group, double amount);

}  // namespace zelmora::fiscal_return
