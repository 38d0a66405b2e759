/*
 * Prepares the records for changing how a paid fiscal group was paid: the old receipt is returned
 * and a fresh correction check takes its place. The return group fixes the amount and tenders, its
 * lines are copied from the source check, and both go into the register payload. The remaining
 * lines and the source's client and order data then fill the new check. The functions work only on
 * the records passed in. The return group must be built before the return is booked on the source,
 * because its amount is reduced by what was already returned.
 */
#include "services/payment/payment_change.h"

#include "records/check.h"
#include "records/printer_device.h"
#include "services/pricing/pricing_engine.h"

#include <nlohmann/json.hpp>

#include <array>

namespace zelmora::payment {

namespace {

// Cash must stay first, because changeCashOnly zeroes the tenders from index 1 on.
const std::array<const char*, 5> changeTenderKeys = {"cash", "card", "qr", "idgen", "online"};

// A missing map and a missing tender both read as 0.
double changeTenderValue(const sales::TenderMap* tenders, const char* key) {
  if (!tenders) return 0;
  const sales::Number* value = tenders->find(QString::fromLatin1(key));
  return value ? value->toDouble() : 0;
}

// A line without a group number belongs to no group, so it is left out of returns and of the new
// check.
bool changeSameNumber(const std::optional<sales::Number>& lineNumber, const sales::Number& groupNumber) {
  return lineNumber && *lineNumber == groupNumber;
}

// Cash for the whole amount, nothing on the four other tenders.
sales::TenderMap changeCashOnly(double amount) {
  sales::TenderMap tenders;
  tenders.set(QStringLiteral("cash"), sales::Number(amount));
  for (std::size_t i = 1; i < changeTenderKeys.size(); ++i) tenders.set(QString::fromLatin1(changeTenderKeys[i]), 0);
  return tenders;
}

double changeTenderSum(const sales::TenderMap& tenders) {
  double sum = 0;
  for (const auto& entry : tenders) sum += entry.second.toDouble();
  return sum;
}

// A new group of the source group's business unit, number and shift.
std::shared_ptr<sales::FiscalGroup> changeGroupOf(const sales::FiscalGroup& sourceGroup) {
  auto group = sales::FiscalGroup::generateNewFiscalGroup(
      sourceGroup.businessUnitId, sourceGroup.businessUnitInn, sourceGroup.businessUnitNds,
      sourceGroup.businessUnitTaxationType, sourceGroup.fiscalGroupNumber, sourceGroup.shiftNumber,
      sourceGroup.shiftTechnicalName);
  // An unset flag becomes true here, so the new group is fiscalized unless the source explicitly
  // says no.
  group->fiscalization = sourceGroup.fiscalization.value_or(true);
  return group;
}

// Moves each of `fields` from `from` to `to`.
template <class... Fields>
void takeCheckFields(sales::Check& to, sales::Check& from, Fields... fields) {
  ((to.*fields = std::move(from.*fields)), ...);
}

}  // namespace

// Copies the printed receipt's marks and works out what is left to return. With a total of 100, a
// certificate of 30 and 20 already returned, a group without a calculation version gives 50 and a
// versioned one 80, as only the former has its certificate subtracted.
std::shared_ptr<sales::FiscalGroup> buildFiscalReturnGroupForPaymentChange(const sales::Check& source,
                                                                           const sales::FiscalGroup& sourceGroup,
                                                                           const FiscalGroupTotal& groupTotal) {
  auto group = changeGroupOf(sourceGroup);
  group->fiscalPrinted = sourceGroup.fiscalPrinted;
  group->fiscalNumber = sourceGroup.fiscalNumber;
  group->fiscalSign = sourceGroup.fiscalSign;
  group->kktSerialNumber = sourceGroup.kktSerialNumber;
  group->fnSerialNumber = sourceGroup.fnSerialNumber;
  group->ofd = sourceGroup.ofd;
  group->appliedCertificate = sourceGroup.appliedCertificate;
  group->fiscalCalculationVersion = sourceGroup.fiscalCalculationVersion;

  const double certificate = sales::valueOr0(sourceGroup.appliedCertificate);
  const double returned = sales::valueOr0(sourceGroup.fiscalReturnAmount);
  const double total = groupTotal ? groupTotal(source, sourceGroup) : 0;
  const bool versioned = sourceGroup.fiscalCalculationVersion.has_value();
  double amount = versioned ? total - returned : total - certificate - returned;

  sales::TenderMap tenders;
  // With a total and certificate of 100 each and no earlier return, the amount is 0 and becomes
  // 0.01 in cash. Versioned groups never take this branch.
  if (amount <= 0 && certificate > 0 && !versioned) {
    // A certificate paid the whole group: the register still needs a cent to return.
    amount = 0.01;
    tenders = changeCashOnly(amount);
  } else {
    // After an earlier partial return the tenders are cut down to the remaining amount; otherwise
    // the source's tenders are copied and absent ones stay absent.
    if (returned > 0) {
      tenders = buildRemainingPaymentMethodsForPaymentChange(sourceGroup, amount);
    } else if (sourceGroup.paymentMethods) {
      for (const char* key : changeTenderKeys)
        if (const sales::Number* value = sourceGroup.paymentMethods->find(QString::fromLatin1(key)))
          tenders.set(QString::fromLatin1(key), *value);
    }
    // The stored paid total decides, and the tender sum stands in only when it is unset. If
    // nothing was paid, the whole amount is returned in cash.
    const double paid = sourceGroup.paidTotal ? sourceGroup.paidTotal->toDouble() : changeTenderSum(tenders);
    if (paid <= 0) tenders = changeCashOnly(amount);
  }
  // Taken from the final tenders, so paidTotal and paymentMethods agree. It has to come before the
  // map is moved away on the next line.
  group->paidTotal = sales::Number(changeTenderSum(tenders));
  group->paymentMethods = std::move(tenders);
  group->fiscalReturnAmount = sales::Number(amount);
  return group;
}

// Lowers the source's tenders until they add up to the amount, using up one tender before touching
// the next. With cash 30, card 70 and an amount of 50, the excess is 50: cash drops to 0 and card
// to 50. Tenders that do not exceed the amount are returned unchanged.
sales::TenderMap buildRemainingPaymentMethodsForPaymentChange(const sales::FiscalGroup& sourceGroup, double amount) {
  const sales::TenderMap* own = sourceGroup.paymentMethods ? &*sourceGroup.paymentMethods : nullptr;
  sales::TenderMap tenders;
  double sum = 0;
  for (const char* key : changeTenderKeys) {
    const sales::Number* value = own ? own->find(QString::fromLatin1(key)) : nullptr;
    // Every key is set, even to 0, so the lookup in the second loop always finds an entry and can
    // be dereferenced.
    tenders.set(QString::fromLatin1(key), value ? *value : sales::Number(0));
    sum += changeTenderValue(own, key);
  }
  double excess = sum - amount;
  if (excess <= 0) return tenders;
  // This order decides which tender is reduced first and differs from changeTenderKeys: here
  // online comes before idgen.
  for (const char* key : {"cash", "card", "qr", "online", "idgen"}) {
    if (excess <= 0) break;
    sales::Number* value = tenders.find(QString::fromLatin1(key));
    const double have = value->toDouble();
    const double take = have < excess ? have : excess;
    if (take == 0) continue;
    *value = sales::Number(have - take);
    excess -= take;
  }
  return tenders;
}

// Spreads the amount over the group's lines in check order. For 50 and lines with 30 and 40 left,
// the result is 30 and 20. If the lines have less left than the amount, the result adds up to
// less.
sales::ProductList buildRemainingProductsForPaymentChange(const sales::Check& source,
                                                          const sales::FiscalGroup& sourceGroup, double amount) {
  sales::ProductList lines;
  double remaining = amount;
  for (const auto& line : source.productsOrdered) {
    if (!line || !changeSameNumber(line->fiscalGroupNumber, sourceGroup.fiscalGroupNumber)) continue;
    const double left = pricing::PricingEngine::getProductFiscalAmount(*line) - sales::valueOr0(line->fiscalReturnAmount);
    if (left <= 0 || remaining <= 0) continue;
    const double part = left < remaining ? left : remaining;
    auto copy = line->makeCopy();
    // The copy stands for a sum, not for the goods sold: one unit at exactly this part of the
    // amount. Modifiers are dropped so that they cannot add to that price.
    copy->setQuantity(sales::Number(1));
    copy->modifiers.clear();
    copy->price = sales::Number(part);
    copy->priceWithDiscounts = sales::Number(part);
    // The return marks belong to the source line; the copy starts without any.
    copy->fiscalReturnAmount.reset();
    copy->fiscalReturnQuantity.reset();
    lines.push_back(std::move(copy));
    remaining -= part;
  }
  return lines;
}

// Works on copies, so the source check keeps its prices and modifiers.
sales::ProductList buildProductsForFiscalReturnCorrection(const sales::Check& check,
                                                          const sales::FiscalGroup& returnGroup) {
  sales::ProductList lines;
  for (const auto& line : check.productsOrdered)
    if (line && changeSameNumber(line->fiscalGroupNumber, returnGroup.fiscalGroupNumber))
      lines.push_back(line->makeCopy());
  const double returnAmount = sales::valueOr0(returnGroup.fiscalReturnAmount);
  // Catches the 0.01 return made for a certificate that paid the whole group. Full line prices
  // would far exceed that sum, so the first line gets 0.01 and the others 0.
  if (!returnGroup.fiscalCalculationVersion && returnAmount > 0 && returnAmount < 1 && !lines.empty()) {
    // Less than one unit to return: it all goes on the first line.
    bool first = true;
    for (const auto& copy : lines) {
      copy->modifiers.clear();
      copy->setQuantity(sales::Number(1));
      const sales::Number price = first ? sales::Number(returnAmount) : sales::Number(0);
      copy->price = price;
      copy->priceWithDiscounts = price;
      first = false;
    }
  }
  return lines;
}

// Books a return on the source check. The amount is added to earlier ones: 20 already returned
// plus 50 gives 70.
void applyFiscalReturnAmountToSourceCheck(sales::Check& source, sales::FiscalGroup& sourceGroup, double amount) {
  const sales::Number returned(sales::valueOr0(sourceGroup.fiscalReturnAmount) + amount);
  sourceGroup.fiscalReturnAmount = returned;
  double checkReturned = 0;
  for (const auto& group : source.fiscalGroups) {
    if (!group) continue;
    // Matched by number, because sourceGroup may be a separate object rather than the one in the
    // check's list. The check total is then rebuilt from all groups.
    if (group->fiscalGroupNumber == sourceGroup.fiscalGroupNumber) group->fiscalReturnAmount = returned;
    checkReturned += sales::valueOr0(group->fiscalReturnAmount);
  }
  source.fiscalReturnAmount = sales::Number(checkReturned);
  for (const auto& line : source.productsOrdered) {
    if (!line || !changeSameNumber(line->fiscalGroupNumber, sourceGroup.fiscalGroupNumber)) continue;
    // The discounted price goes before the plain one and a missing quantity counts as 1, so 40 at
    // quantity 2 marks 80 as returned.
    const double unit = line->priceWithDiscounts ? line->priceWithDiscounts->toDouble()
                                                 : (line->price ? line->price->toDouble() : 0.0);
    const double quantity = line->quantity ? line->quantity->toDouble() : 1.0;
    line->fiscalReturnAmount = sales::Number(unit * quantity);
    // For a line priced at zero the returned amount is 0 too, so only the quantity can show that
    // it was returned.
    if (line->sellByParts || unit == 0) line->fiscalReturnQuantity = line->quantity;
  }
}

Json fiscalReturnCorrectionPayload(const sales::PrinterDevice& reg, const sales::Check& source,
                                   const sales::FiscalGroup& returnGroup, const CorrectionCashier& cashier,
                                   const sales::ProductList& lines, const CalendarDate& date,
                                   const QString& sourceFiscalSign) {
  Json linesJson = Json::array();
  for (const auto& line : lines)
    if (line) linesJson.push_back(line->toJson());
  Json tenders = Json::object();
  if (returnGroup.paymentMethods)
    for (const auto& [name, value] : *returnGroup.paymentMethods) tenders[u8(name)] = value.toJson();
  // The common head comes first, so the assignments below win wherever they use the same key.
  Json payload = fiscalReceiptHead(reg, source, returnGroup, u8(cashier.name), cashier.inn);
  payload["productsOrdered"] = jsonText(linesJson);
  payload["paymentMethods"] = std::move(tenders);
  // Missing tax values are written as null, so the keys are present in every payload.
  payload["taxationType"] = returnGroup.businessUnitTaxationType ? returnGroup.businessUnitTaxationType->toJson()
                                                                 : Json(nullptr);
  payload["nds"] = returnGroup.businessUnitNds ? returnGroup.businessUnitNds->toJson() : Json(nullptr);
  payload["correctionType"] = 0;
  payload["correctionFnsNumber"] = nullptr;
  // A nine-character sign gets a leading zero, so 123456789 becomes 0123456789. Other lengths pass
  // unchanged.
  payload["sourceFiscalSign"] = u8(sourceFiscalSign.size() == 9 ? QStringLiteral("0") + sourceFiscalSign : sourceFiscalSign);
  payload["sourceCheckYear"] = date.year;
  payload["sourceCheckMonth"] = date.month;
  payload["sourceCheckDay"] = date.day;
  payload["serialNumber"] = textOrNull(reg.macAddress);
  return payload;
}

// Turns a new check into the correction of one source group. Whatever groups and lines it had are
// replaced, so it ends up with exactly one group, not yet paid.
void fillPaymentChangeCorrectionCheck(sales::Check& fresh, const sales::Check& source,
                                      const sales::FiscalGroup& sourceGroup,
                                      const std::optional<sales::ProductList>& remainingLines) {
  auto group = changeGroupOf(sourceGroup);
  group->fiscalCalculationVersion = sourceGroup.fiscalCalculationVersion;
  // The bank references move over to the new group, while its tenders and paid total are cleared
  // so that the payment can be entered anew.
  group->bankPaymentRRN = sourceGroup.bankPaymentRRN;
  group->bankPaymentAuthCode = sourceGroup.bankPaymentAuthCode;
  group->appliedCertificate.reset();
  group->paymentMethods.reset();
  group->paidTotal.reset();
  fresh.fiscalGroups = {group};

  sales::ProductList lines;
  if (remainingLines) {
    // Lines prepared by the caller are used as they are; otherwise all lines of the group are
    // copied without their return marks.
    lines = *remainingLines;
  } else {
    for (const auto& line : source.productsOrdered) {
      if (!line || !changeSameNumber(line->fiscalGroupNumber, sourceGroup.fiscalGroupNumber)) continue;
      auto copy = line->makeCopy();
      copy->fiscalReturnAmount.reset();
      copy->fiscalReturnQuantity.reset();
      // Groups with a calculation version keep the discounted prices they were sold at.
      if (!sourceGroup.fiscalCalculationVersion) {
        // Priced afresh on the new check.
        copy->priceWithDiscounts.reset();
        for (const auto& modifier : copy->modifiers)
          if (modifier)
            for (const auto& option : modifier->options)
              if (option) option->addPriceWithDiscounts.reset();
      }
      lines.push_back(std::move(copy));
    }
  }
  fresh.productsOrdered = std::move(lines);

  // A copy of the source, so the new check shares no list with it.
  const std::shared_ptr<sales::Check> own = source.makeCopy();
  using C = sales::Check;
  // Fields not listed here keep the fresh check's own values, among them its operation number,
  // paid total and closing time.
  takeCheckFields(fresh, *own, &C::makeUntilDateTime, &C::precheckPrintedDateTime, &C::sentToKitchenDateTime,
                  &C::online, &C::takeaway, &C::payInApp, &C::productsDateTimes, &C::comments, &C::badgeString,
                  &C::clientAddress, &C::clientId, &C::clientPhone, &C::clientName, &C::clientEmail,
                  &C::appliedBonus, &C::appliedPersonalDiscount, &C::appliedDiscount, &C::appliedDiscounts,
                  &C::discountCalculationMode, &C::tableName, &C::hallName, &C::servings,
                  &C::constructorQuantityMap, &C::selectedPromocodeId, &C::selectedPromocodeName,
                  &C::foundDiscountId, &C::yookassaPaymentId, &C::onlineOrderId, &C::onlineOrderNumber,
                  &C::discountTotal);
  fresh.appliedCertificate.reset();
  // printFiscalCheck tests this flag before it asks the payment change callback for the correction
  // keys.
  fresh.correctionCheck = true;
}

}  // namespace zelmora::payment
