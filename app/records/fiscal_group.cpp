/*
 * Creates fiscal groups, moves them between JSON and memory, prints them and puts lists of them in
 * order. The difference between an absent and a present value carries meaning here: paidTotal
 * marks a group as paid by merely being set, so readers and writers keep it optional instead of
 * putting in zero. toJson follows two styles, and fromJson accepts both: most keys are written
 * even when null, while the calculation version, the reservation prepayments and most
 * gift-certificate fields appear only when they hold something.
 */
#include "records/fiscal_group.h"

#include "records/record_json.h"
#include "utils/money.h"

#include <algorithm>

namespace zelmora::sales {

namespace {

// Returns nullopt rather than an empty map when there is no map to read, and leaves the choice to
// the caller: fromJson turns it into an empty map for paymentMethods but keeps it absent for
// giftPendingPaymentMethods.
std::optional<TenderMap> tenderMap(const Json& json, std::string_view key) {
  const Json* map = json::optObject(json, key);
  if (!map) return std::nullopt;
  TenderMap out;
  for (auto it = map->begin(); it != map->end(); ++it) out.set(qs(it.key()), Number::fromJson(it.value(), key));
  return out;
}

Json tenderJson(const TenderMap& map) {
  rj::ObjectWriter w(map.size());
  for (const auto& [k, v] : map) w.put(u8(k), v.toJson());
  return w.take();
}

}  // namespace

std::shared_ptr<FiscalGroup> FiscalGroup::generateNewFiscalGroup(
    const std::optional<QString>& businessUnitId, const std::optional<QString>& businessUnitInn,
    const std::optional<Number>& businessUnitNds, const std::optional<Number>& businessUnitTaxationType,
    Number fiscalGroupNumber, const std::optional<Number>& shiftNumber,
    const std::optional<QString>& shiftTechnicalName) {
  // Only the identity and shift fields are filled. paidTotal stays absent, so isPaid() is false,
  // and paymentMethods stays absent too, unlike in a group from fromJson. Code that takes new
  // groups as well as loaded ones has to test paymentMethods before using it.
  auto g = std::make_shared<FiscalGroup>();
  g->businessUnitId = businessUnitId;
  g->businessUnitInn = businessUnitInn;
  g->businessUnitNds = businessUnitNds;
  g->businessUnitTaxationType = businessUnitTaxationType;
  g->fiscalGroupNumber = fiscalGroupNumber;
  g->shiftNumber = shiftNumber;
  g->shiftTechnicalName = shiftTechnicalName;
  return g;
}

std::shared_ptr<FiscalGroup> FiscalGroup::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("fiscalGroups element", "a map");
  auto g = std::make_shared<FiscalGroup>();
  g->fiscalGroupNumber = rj::reqNumber(json, "fiscalGroupNumber");
  g->shiftTechnicalName = rj::optText(json, "shiftTechnicalName");
  g->shiftNumber = rj::optNumber(json, "shiftNumber");
  g->businessUnitId = rj::optText(json, "businessUnitId");
  g->businessUnitInn = rj::optText(json, "businessUnitInn");
  g->businessUnitTaxationType = rj::optNumber(json, "businessUnitTaxationType");
  g->businessUnitNds = rj::optNumber(json, "businessUnitNds");
  g->fiscalization = rj::optFlag(json, "fiscalization");
  g->fiscalCalculationVersion = json::optInt(json, "fiscalCalculationVersion");
  g->paymentMethods = tenderMap(json, "paymentMethods").value_or(TenderMap{});
  g->paidTotal = rj::optNumber(json, "paidTotal");
  // The default of 0 pairs with toJson, which leaves the key out unless the amount is above zero.
  g->giftCertificateCents = rj::optTruncated(json, "giftCertificateCents").value_or(0);
  g->giftRedemptionRequestId = rj::optText(json, "giftRedemptionRequestId");
  g->giftBankPending = rj::exactlyTrue(json, "giftBankPending");
  g->giftCancellationPending = rj::exactlyTrue(json, "giftCancellationPending");
  g->giftPendingPaymentMethods = tenderMap(json, "giftPendingPaymentMethods");
  g->appliedCertificate = rj::optNumber(json, "appliedCertificate");
  if (const Json* map = json::optObject(json, "reservationPrepayments")) {
    CentsMap cents;
    // The sum is never stored; it only proves that the later addition cannot overflow. It is
    // optional so that an overflow sticks: once checkedAdd gives no value, the remaining entries
    // are still read but no longer added, and the test after the loop rejects the group. For
    // example, 9223372036854775807 followed by 1 fails, even if a later -1 would bring the total
    // back into range.
    std::optional<qint64> sum = 0;  // the payment adds them up
    for (auto it = map->begin(); it != map->end(); ++it) {
      const qint64 value = json::asInt(it.value(), "reservationPrepayments");
      cents.set(qs(it.key()), value);
      if (sum) sum = money::checkedAdd(*sum, value);
    }
    if (!sum) json::fail("reservationPrepayments", "cents that add up within 64 bits");
    g->reservationPrepayments = std::move(cents);
  }
  g->fiscalReturnAmount = rj::optNumber(json, "fiscalReturnAmount");
  g->fiscalPrinted = rj::optFlag(json, "fiscalPrinted");
  g->fiscalNumber = rj::optText(json, "fiscalNumber");
  g->fiscalSign = rj::optText(json, "fiscalSign");
  g->kktSerialNumber = rj::optText(json, "kktSerialNumber");
  g->fnSerialNumber = rj::optText(json, "fnSerialNumber");
  g->ofd = rj::optText(json, "ofd");
  g->bankPaymentRRN = rj::optText(json, "bankPaymentRRN");
  g->bankPaymentAuthCode = rj::optText(json, "bankPaymentAuthCode");
  g->bankReturnAmount = rj::optNumber(json, "bankReturnAmount");
  return g;
}

Json FiscalGroup::toJson() const {
  // 28 counts the keys put below, conditional ones included, so a new field changes it.
  rj::ObjectWriter w(28);
  w.put("fiscalGroupNumber", fiscalGroupNumber.toJson());
  w.put("shiftTechnicalName", rj::text(shiftTechnicalName));
  w.put("shiftNumber", rj::number(shiftNumber));
  w.put("businessUnitId", rj::text(businessUnitId));
  w.put("businessUnitInn", rj::text(businessUnitInn));
  w.put("businessUnitTaxationType", rj::number(businessUnitTaxationType));
  w.put("businessUnitNds", rj::number(businessUnitNds));
  w.put("fiscalization", rj::flag(fiscalization));
  // qint64 is long long, while std::int64_t is plain long on some platforms. The cast hands Json
  // the integer type it stores by default.
  if (fiscalCalculationVersion) w.put("fiscalCalculationVersion", Json(std::int64_t(*fiscalCalculationVersion)));
  // A group from generateNewFiscalGroup writes null here until tenders are set; a present but
  // empty map goes through tenderJson instead.
  w.put("paymentMethods", paymentMethods ? tenderJson(*paymentMethods) : Json(nullptr));
  w.put("paidTotal", rj::number(paidTotal));
  if (giftCertificateCents > 0) w.put("giftCertificateCents", Json(std::int64_t(giftCertificateCents)));
  if (giftRedemptionRequestId) w.put("giftRedemptionRequestId", u8(*giftRedemptionRequestId));
  // The two pending flags are written only when true, so a missing key stands for false.
  if (giftBankPending) w.put("giftBankPending", true);
  if (giftCancellationPending) w.put("giftCancellationPending", true);
  // Tests presence, not content: a present but empty map still gets its key, which keeps it
  // distinct from an absent one.
  if (giftPendingPaymentMethods) w.put("giftPendingPaymentMethods", tenderJson(*giftPendingPaymentMethods));
  w.put("appliedCertificate", rj::number(appliedCertificate));
  // As with the pending tenders, presence alone decides whether the key is written. The amounts
  // are whole cents, not Number values in currency units like the tenders.
  if (reservationPrepayments) {
    rj::ObjectWriter m;
    for (const auto& [k, v] : *reservationPrepayments) m.put(u8(k), Json(std::int64_t(v)));
    w.put("reservationPrepayments", m.take());
  }
  w.put("fiscalReturnAmount", rj::number(fiscalReturnAmount));
  w.put("fiscalPrinted", rj::flag(fiscalPrinted));
  w.put("fiscalNumber", rj::text(fiscalNumber));
  w.put("fiscalSign", rj::text(fiscalSign));
  w.put("kktSerialNumber", rj::text(kktSerialNumber));
  w.put("fnSerialNumber", rj::text(fnSerialNumber));
  w.put("ofd", rj::text(ofd));
  w.put("bankPaymentRRN", rj::text(bankPaymentRRN));
  w.put("bankPaymentAuthCode", rj::text(bankPaymentAuthCode));
  w.put("bankReturnAmount", rj::number(bankReturnAmount));
  return w.take();
}

// Shows only part of the state. The calculation version, the reservation prepayments, both pending
// flags, the pending tenders, the redemption request id and giftCertificateCents are left out, so
// two groups with equal text may still differ. Absent tenders show as "null" and an empty map as
// "{}".
QString FiscalGroup::toString() const {
  QString tenders = QStringLiteral("null");
  if (paymentMethods) {
    QStringList parts;
    for (const auto& [k, v] : *paymentMethods) parts.push_back(k + u": " + v.toString());
    tenders = u'{' + parts.join(QStringLiteral(", ")) + u'}';
  }
  return u"{fiscalGroupNumber: " + fiscalGroupNumber.toString() + u", bankPaymentRRN: " + rj::show(bankPaymentRRN) +
         u", bankPaymentAuthCode: " + rj::show(bankPaymentAuthCode) + u", bankReturnAmount: " +
         rj::show(bankReturnAmount) + u", shiftTechnicalName: " + rj::show(shiftTechnicalName) +
         u", shiftNumber: " + rj::show(shiftNumber) + u", businessUnitId: " + rj::show(businessUnitId) +
         u", businessUnitInn: " + rj::show(businessUnitInn) + u", businessUnitTaxationType: " +
         rj::show(businessUnitTaxationType) + u", businessUnitNds: " + rj::show(businessUnitNds) +
         u", fiscalization: " + rj::show(fiscalization) + u", paymentMethods: " + tenders + u", paidTotal: " +
         rj::show(paidTotal) + u", appliedCertificate: " + rj::show(appliedCertificate) +
         u", fiscalReturnAmount: " + rj::show(fiscalReturnAmount) + u", fiscalPrinted: " + rj::show(fiscalPrinted) +
         u", fiscalNumber: " + rj::show(fiscalNumber) + u", fiscalSign: " + rj::show(fiscalSign) +
         u", kktSerialNumber: " + rj::show(kktSerialNumber) + u", fnSerialNumber: " + rj::show(fnSerialNumber) +
         u", ofd: " + rj::show(ofd) + u"}";
}

void sortByFiscalGroupNumber(FiscalGroupList& groups) {
  // Comparing as doubles gives numeric order, so group 10 comes after group 2. The comparator
  // dereferences both pointers, so the list must hold no null entry. Only the pointers move; the
  // groups themselves stay where they are.
  std::stable_sort(groups.begin(), groups.end(), [](const std::shared_ptr<FiscalGroup>& a, const std::shared_ptr<FiscalGroup>& b) {
    return a->fiscalGroupNumber.toDouble() < b->fiscalGroupNumber.toDouble();
  });
}

}  // namespace zelmora::sales
