/*
 * Builds the register's JSON for return and correction receipts and writes the outcome back into
 * the check. For a return the order matters: bankAmountToRefund comes first, recordBankRefund
 * stores an approved card refund, and recordFiscalReturn follows once the receipt is printed.
 * Until then bankReturnAmount stands above the card share of the recorded returns, which keeps a
 * retry from refunding twice. Groups sharing a number are twins and get the same return totals,
 * because lookups go by number.
 */
#include "services/fiscal_return/fiscal_return_receipt.h"

#include "records/printer_device.h"
#include "records/product_category.h"
#include "services/payment/fiscal_check_payload.h"
#include "utils/money.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zelmora::fiscal_return {

namespace {

double receiptTender(const TenderMap& split, const char* name) {
  const sales::Number* n = split.find(QLatin1String(name));
  return n ? n->toDouble() : 0.0;
}

void copyReturnFieldsToTwins(Check& check, const FiscalGroup& group) {
  for (const auto& other : check.fiscalGroups) {
    if (!other || other.get() == &group || !(other->fiscalGroupNumber == group.fiscalGroupNumber)) continue;
    other->fiscalReturnAmount = group.fiscalReturnAmount;
    other->bankReturnAmount = group.bankReturnAmount;
  }
}

double checkReturnSum(const Check& check) {
  double sum = 0;
  for (const auto& g : check.fiscalGroups)
    if (g) sum += sales::valueOr0(g->fiscalReturnAmount);
  return sum;
}

void putSourceDate(Json& payload, const Check& check) {
  const std::optional<SourceDate> date = sourceCheckDate(check);
  payload["sourceCheckYear"] = date ? Json(date->year) : Json();
  payload["sourceCheckMonth"] = date ? Json(date->month) : Json();
  payload["sourceCheckDay"] = date ? Json(date->day) : Json();
}

// The fields both receipts share. productsOrdered is already serialized, so it goes in as one JSON
// string and not as a nested array, while the tenders go in as an object.
Json receiptHead(const sales::PrinterDevice& device, const Check& check, const FiscalGroup& group,
                 const Cashier& cashier, const QString& productsOrdered, const TenderMap& split) {
  Json payload = payment::fiscalReceiptHead(device, check, group, textOrNull(cashier.name), cashier.inn);
  payload["productsOrdered"] = u8(productsOrdered);
  payload["paymentMethods"] = tendersJson(split);
  payload["taxationType"] = group.businessUnitTaxationType ? group.businessUnitTaxationType->toJson() : Json();
  payload["nds"] = group.businessUnitNds ? group.businessUnitNds->toJson() : Json();
  return payload;
}

}  // namespace

Json sourceFiscalSign(const std::optional<QString>& sign) {
  if (!sign) return nullptr;
  if (sign->size() == 9) return u8(QStringLiteral("0") + *sign);
  return u8(*sign);
}

std::optional<SourceDate> sourceCheckDate(const Check& check) {
  if (!check.closedDateTime) return std::nullopt;
  // The calendar day depends on the zone: 22:30 UTC is already the next day at UTC+3.
  const DateTime local = check.closedDateTime->toLocal();
  return SourceDate{local.year(), local.month(), local.day()};
}

// Writes into the lines it is given, so it must run before productsOrderedText serializes them. A
// matched category without a prefix sets an empty one, while a line without categories or without
// a match keeps what it had. The lines must not be null.
void applyCategoryPrefixes(std::vector<ProductPtr>& lines,
                           const std::vector<std::shared_ptr<sales::ProductCategory>>& categories) {
  for (auto& line : lines) {
    const QStringList ids = line->categoryIds();
    if (ids.isEmpty()) continue;
    std::shared_ptr<sales::ProductCategory> found;
    for (const auto& c : categories)
      if (c && c->id && *c->id == ids.front()) found = c;
    if (found) line->fiscPrefix = found->fiscPrefix ? found->fiscPrefix : std::optional<QString>(QString());
  }
}

QString productsOrderedText(const std::vector<ProductPtr>& lines) {
  Json list = Json::array();
  for (const auto& line : lines) list.push_back(line->toJson());
  return QString::fromStdString(jsonText(list));
}

Json tendersJson(const TenderMap& split) {
  Json out = Json::object();
  for (const auto& [name, value] : split) out[u8(name)] = value.toJson();
  return out;
}

Json buildFiscalReturnPayload(const sales::PrinterDevice& device, const Check& check, const FiscalGroup& group,
                              const Cashier& cashier, const QString& productsOrdered, const TenderMap& split,
                              bool channelAtol) {
  Json payload = receiptHead(device, check, group, cashier, productsOrdered, split);
  payload["correctionType"] = 0;
  payload["sourceFiscalSign"] = sourceFiscalSign(group.fiscalSign);
  putSourceDate(payload, check);
  payload["serialNumber"] = textOrNull(device.macAddress);
  if (channelAtol) payload["bluetoothMacAddress"] = textOrNull(device.bluetoothMacAddress);
  return payload;
}

Json buildFiscalCorrectionPayload(const sales::PrinterDevice& device, const Check& check, const FiscalGroup& group,
                                  const Cashier& cashier, const QString& productsOrdered, const TenderMap& split,
                                  qint64 correctionType, const QString& taxOrderNumber, bool channelAtol) {
  Json payload = receiptHead(device, check, group, cashier, productsOrdered, split);
  payload["sourceFiscalSign"] = sourceFiscalSign(group.fiscalSign);
  putSourceDate(payload, check);
  payload["serialNumber"] = textOrNull(device.macAddress);
  payload["correctionType"] = correctionType;
  payload["correctionFnsNumber"] = taxOrderNumber.isEmpty() ? Json() : Json(u8(taxOrderNumber));
  if (channelAtol) payload["bluetoothMacAddress"] = textOrNull(device.bluetoothMacAddress);
  return payload;
}

// The receipt counts as printed when the reply is a JSON object whose errorString is missing or
// null. Unreadable JSON or another JSON type gives the general text, and an errorString that is
// not text is shown as its JSON dump.
ReplyJudgement judgeRegisterReply(const std::optional<QString>& reply, const QString& failedText) {
  if (!reply || *reply == u"FAIL") return {false, failedText};
  const std::optional<Json> parsed = tryParseJson(reply->toStdString());
  if (!parsed || !parsed->is_object()) return {false, failedText};
  const auto it = parsed->find("errorString");
  if (it == parsed->end() || it->is_null()) return {true, {}};
  return {false, it->is_string() ? qs(it->get<std::string>()) : qs(it->dump())};
}

// Splits the recorded total again as if it were one first return. fiscalReturnAmount is cleared on
// a local copy, because the gift split would otherwise count the same money as returned before. A
// split the gift rule refuses answers 0.
double recordedTenderShare(const Check& check, const FiscalGroup& group, const QString& tender,
                           const GiftReturnSplit& giftSplit) {
  const double recorded = sales::valueOr0(group.fiscalReturnAmount);
  if (!(recorded > 0)) return 0;
  FiscalGroup fromStart = group;
  fromStart.fiscalReturnAmount = std::nullopt;
  try {
    const TenderMap split = buildReturnPaymentMethods(check, fromStart, recorded, giftSplit);
    const sales::Number* n = split.find(tender);
    return n ? n->toDouble() : 0.0;
  } catch (const GiftSplitError&) {
    return 0;
  }
}

// For a group paid 100.00 by card with 30.00 returned and recorded, a return of 20.00 has nothing
// waiting and refunds 20.00. If the bank has refunded those 20.00 but the receipt failed,
// bankReturnAmount is 50.00, 20.00 is waiting and the retry refunds 0.
double bankAmountToRefund(const Check& check, const FiscalGroup& group, const TenderMap& split,
                          const GiftReturnSplit& giftSplit) {
  const double card = receiptTender(split, "card");
  const double refunded = sales::valueOr0(group.bankReturnAmount);
  const double recordedCard = recordedTenderShare(check, group, QStringLiteral("card"), giftSplit);
  // A cent apart is the rounding of several returns' shares, not a refund waiting for its receipt.
  double waiting = roundMoney(refunded - recordedCard);
  // Also drops a negative difference, so card shares recorded without a bank refund do not raise
  // the new one.
  if (waiting <= 0.01) waiting = 0;
  return roundMoney(card - waiting);
}

void recordBankRefund(Check& check, FiscalGroup& group, double amount) {
  group.bankReturnAmount = sales::Number(roundMoney(sales::valueOr0(group.bankReturnAmount) + amount));
  for (const auto& other : check.fiscalGroups) {
    if (other && other.get() != &group && other->fiscalGroupNumber == group.fiscalGroupNumber) {
      other->bankReturnAmount = group.bankReturnAmount;
    }
  }
}

// Adds to the totals, so it must run once per printed receipt. The copies are matched to the
// check's lines by uniqueIdInCheck; a copy without one counts in the group and check totals
// through amount but changes no line.
void recordFiscalReturn(Check& check, FiscalGroup& group, const std::vector<ProductPtr>& returnedLines,
                        double amount) {
  group.fiscalReturnAmount = sales::Number(sales::valueOr0(group.fiscalReturnAmount) + amount);
  copyReturnFieldsToTwins(check, group);
  check.fiscalReturnAmount = sales::Number(sales::valueOr0(check.fiscalReturnAmount) + amount);
  for (const auto& copy : returnedLines) {
    if (!copy || !copy->uniqueIdInCheck) continue;
    for (const auto& line : check.productsOrdered) {
      if (!line || !line->uniqueIdInCheck || *line->uniqueIdInCheck != *copy->uniqueIdInCheck) continue;
      // Priced whole units need no quantity, since what is left of them is worked out from the
      // money.
      if (line->sellByParts || getProductUnitAmount(*line) == 0) {
        line->fiscalReturnQuantity =
            sales::quantityNumber(sales::valueOr0(line->fiscalReturnQuantity) + copy->quantityValue());
      }
      line->fiscalReturnAmount = sales::Number(sales::valueOr0(line->fiscalReturnAmount) +
                                               getProductFiscalAmount(*copy, copy->quantityValue()));
    }
  }
}

// Adds amount to the group but sets the lines outright, whatever was returned before. A line of
// 300.00 with 100.00 returned goes to 300.00, not 400.00, so nothing of it is left to offer.
void recordFiscalCorrection(Check& check, FiscalGroup& group, double amount) {
  group.fiscalReturnAmount = sales::Number(sales::valueOr0(group.fiscalReturnAmount) + amount);
  for (const auto& other : check.fiscalGroups) {
    if (other && other.get() != &group && other->fiscalGroupNumber == group.fiscalGroupNumber) {
      other->fiscalReturnAmount = group.fiscalReturnAmount;
    }
  }
  check.fiscalReturnAmount = sales::Number(checkReturnSum(check));
  const double number = group.fiscalGroupNumber.toDouble();
  for (const auto& line : check.productsOrdered) {
    if (!line || (line->fiscalGroupNumber ? line->fiscalGroupNumber->toDouble() : 1.0) != number) continue;
    line->fiscalReturnAmount = sales::Number(getProductFiscalAmount(*line, line->quantityValue()));
    // These lines are counted by quantity first, so a partial one from an earlier return would
    // keep them on offer despite the full amount.
    if (line->sellByParts || getProductUnitAmount(*line) == 0) line->fiscalReturnQuantity = line->quantity;
  }
}

}  // namespace zelmora::fiscal_return
