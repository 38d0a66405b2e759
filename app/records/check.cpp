/*
 * Reads, writes, copies and creates checks, and derives their state and certificate sums. A check
 * starts in generateNewCheck or in fromJson, which gives up the whole read on a bad required
 * value, and goes back out through toJson. Lines, servings, fiscal groups and timings are held
 * through pointers, so makeCopy has to replace each of them. The state is not stored: state()
 * works it out from the deleted flag and the dates at each call. Electronic certificate money
 * stays in integer cents until certificatePaymentTotal turns it into a double.
 */
#include "records/check.h"

#include "records/record_json.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "utils/technical_name.h"

namespace zelmora::sales {

QString checkStateText(CheckState state) {
  switch (state) {
    case CheckState::deleted: return QStringLiteral("Удалён");
    case CheckState::closed: return QStringLiteral("Закрыт");
    case CheckState::billPrinted: return QStringLiteral("Выбит пречек");
    case CheckState::open: return QStringLiteral("Открыт");
    case CheckState::inKitchen: return QStringLiteral("На кухне");
  }
  // Reached only by a value outside the listed states. The switch has no default, so a compiler
  // with switch warnings on can point out a new state without a text.
  return QStringLiteral("Открыт");
}

// The id comes from the caller, not from the "_id" key that toJson writes. A caller that passes
// none gets a check without an id, even if the JSON holds one.
std::shared_ptr<Check> Check::fromJson(const Json& json, const std::optional<QString>& id) {
  if (!json.is_object()) json::fail("check", "a map");
  auto c = std::make_shared<Check>();
  c->id = id;
  c->checkHumanName = rj::reqText(json, "checkHumanName");
  c->checkTechnicalName = rj::reqText(json, "checkTechnicalName");
  c->cloudPrefix = rj::reqText(json, "cloudPrefix");
  c->terminalId = rj::optText(json, "terminalId");
  c->openedBy = rj::optText(json, "openedBy");
  c->openedById = rj::optText(json, "openedById");
  c->organizationId = rj::optText(json, "organizationId");
  c->localCreatedDateTime = rj::optDateTime(json, "localCreatedDateTime");
  c->createdDateTime = rj::optDateTime(json, "createdDateTime");
  c->makeUntilDateTime = rj::optDateTime(json, "makeUntilDateTime");
  c->precheckPrintedDateTime = rj::optDateTime(json, "precheckPrintedDateTime");
  c->sentToKitchenDateTime = rj::optDateTime(json, "sentToKitchenDateTime");
  c->kitchenSortDateTime = rj::optDateTime(json, "kitchenSortDateTime");
  c->closedDateTime = rj::optDateTime(json, "closedDateTime");
  c->checkPaidTotal = rj::optNumber(json, "checkPaidTotal");
  c->discountTotal = rj::optNumber(json, "discountTotal");
  if (const Json* list = rj::optMapList(json, "productsOrdered")) {
    c->productsOrdered.reserve(list->size());
    // The id of a line is required, while the applied discount and the timings are read with
    // optional ids.
    for (const Json& e : *list) c->productsOrdered.push_back(Product::fromJson(e, rj::reqId(e)));
  }
  c->online = rj::flagOrFalse(json, "online");
  c->takeaway = rj::optNumber(json, "takeaway");
  c->payInApp = rj::flagOrFalse(json, "payInApp");
  c->comments = rj::optText(json, "comments");
  c->badgeString = rj::optText(json, "badgeString");
  c->clientAddress = rj::optText(json, "clientAddress");
  c->clientId = rj::optText(json, "clientId");
  c->clientPhone = rj::optText(json, "clientPhone");
  c->clientName = rj::optText(json, "clientName");
  c->clientEmail = rj::optText(json, "clientEmail");
  c->yookassaPaymentId = rj::optText(json, "yookassaPaymentId");
  c->reservationId = rj::optText(json, "reservationId");
  c->reservationNumber = rj::optText(json, "reservationNumber");
  c->onlineOrderId = rj::optText(json, "onlineOrderId");
  c->onlineOrderTotalCents = rj::optTruncated(json, "onlineOrderTotalCents");
  c->onlineOrderNumber = rj::optNumber(json, "onlineOrderNumber");
  c->yandexEatsOrderId = rj::optText(json, "yandexEatsOrderId");
  c->thirdPartyOrder = rj::exactlyTrue(json, "thirdPartyOrder");
  c->kioskApiKey = rj::optText(json, "kioskApiKey");
  c->appliedBonus = rj::optNumber(json, "appliedBonus");
  // An absent key reads as 0, and toJson leaves the key out again at 0.
  c->appliedGiftCents = rj::optTruncated(json, "appliedGiftCents").value_or(0);
  c->appliedCertificate = rj::optNumber(json, "appliedCertificate");
  c->appliedPersonalDiscount = rj::optNumber(json, "appliedPersonalDiscount");
  if (const Json* d = json::optObject(json, "appliedDiscount")) c->appliedDiscount = Discount::fromJson(*d, rj::optId(*d));
  c->appliedDiscounts = Discount::listFromJson(json::member(json, "appliedDiscounts"));
  c->discountCalculationMode = rj::optText(json, "discountCalculationMode");
  c->selectedPromocodeId = rj::optText(json, "selectedPromocodeId");
  c->selectedPromocodeName = rj::optText(json, "selectedPromocodeName");
  c->foundDiscountId = rj::optText(json, "foundDiscountId");
  c->deleted = rj::flagOrFalse(json, "deleted");
  c->sendFiscalSMS = rj::flagOrFalse(json, "sendFiscalSMS");
  c->sendFiscalEmail = rj::flagOrFalse(json, "sendFiscalEmail");
  c->correctionCheck = rj::flagOrFalse(json, "correctionCheck");
  c->tableId = rj::optText(json, "tableId");
  c->hallId = rj::optText(json, "hallId");
  c->tableName = rj::optText(json, "tableName");
  c->hallName = rj::optText(json, "hallName");
  if (const Json* list = rj::optMapList(json, "servings")) {
    c->servings.reserve(list->size());
    for (const Json& e : *list) c->servings.push_back(Serving::fromJson(e));
  }
  if (const Json* list = rj::optMapList(json, "fiscalGroups")) {
    c->fiscalGroups.reserve(list->size());
    for (const Json& e : *list) c->fiscalGroups.push_back(FiscalGroup::fromJson(e));
  }
  // The paid groups' certificate cents are added up (electronicCertificateCents).
  std::optional<qint64> giftCents = 0;
  // When a sum passes 64 bits, giftCents becomes empty, the loop adds no more and the read fails
  // below. With paid groups of 9223372036854775807 and 1 cents, the second addition does this;
  // unpaid groups are skipped. electronicCertificateCents adds the same groups in the same order
  // with a plain +=, so it relies on this check for a list that was read.
  for (const auto& g : c->fiscalGroups)
    if (g->paidTotal && giftCents) giftCents = money::checkedAdd(*giftCents, g->giftCertificateCents);
  if (!giftCents) json::fail("fiscalGroups", "certificate cents that add up within 64 bits");
  c->fiscalReturnAmount = rj::optNumber(json, "fiscalReturnAmount");
  c->constructorQuantityMap = rj::optMap(json, "constructorQuantityMap");
  if (const Json* list = rj::optMapList(json, "productsDateTimes")) {
    c->productsDateTimes.reserve(list->size());
    for (const Json& e : *list) c->productsDateTimes.push_back(ProductDateTimesObject::fromJson(e, rj::optId(e)));
  }
  c->checkOperationNumber = rj::optNumber(json, "checkOperationNumber");
  c->electronicQueueNumber = rj::optNumber(json, "electronicQueueNumber");
  c->schemaVersion = rj::optNumber(json, "schemaVersion");
  c->current = rj::optFlag(json, "current");
  return c;
}

Json Check::toJson() const {
  rj::ObjectWriter w(66);
  w.put("_id", rj::text(id));
  w.put("checkHumanName", u8(checkHumanName));
  w.put("checkTechnicalName", u8(checkTechnicalName));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("terminalId", rj::text(terminalId));
  w.put("openedBy", rj::text(openedBy));
  w.put("openedById", rj::text(openedById));
  w.put("organizationId", rj::text(organizationId));
  w.put("checkPaidTotal", rj::number(checkPaidTotal));
  w.put("online", rj::flag(online));
  w.put("takeaway", rj::number(takeaway));
  w.put("payInApp", rj::flag(payInApp));
  w.put("appliedBonus", rj::number(appliedBonus));
  // Zero and negative amounts leave the key out; fromJson then gives 0, so a negative amount does
  // not survive a round trip.
  if (appliedGiftCents > 0) w.put("appliedGiftCents", Json(std::int64_t(appliedGiftCents)));
  w.put("appliedCertificate", rj::number(appliedCertificate));
  w.put("discountTotal", rj::number(discountTotal));
  w.put("appliedPersonalDiscount", rj::number(appliedPersonalDiscount));
  w.put("localCreatedDateTime", rj::dateText(localCreatedDateTime));
  w.put("createdDateTime", rj::dateText(createdDateTime));
  // Local wall-clock text without "Z"; a UTC value is converted first so the
  // instant is kept.
  w.put("makeUntilDateTime", rj::localDateText(makeUntilDateTime));
  w.put("precheckPrintedDateTime", rj::dateText(precheckPrintedDateTime));
  w.put("sentToKitchenDateTime", rj::dateText(sentToKitchenDateTime));
  w.put("kitchenSortDateTime", rj::dateText(kitchenSortDateTime));
  w.put("closedDateTime", rj::dateText(closedDateTime));
  Json lines = Json::array();
  // The list is written even when empty, as are the servings, groups and timings below. The
  // entries must not be null.
  for (const auto& p : productsOrdered) lines.push_back(p->toJson());
  w.put("productsOrdered", std::move(lines));
  w.put("comments", rj::text(comments));
  w.put("badgeString", rj::text(badgeString));
  w.put("clientAddress", rj::text(clientAddress));
  w.put("clientId", rj::text(clientId));
  w.put("clientPhone", rj::text(clientPhone));
  w.put("clientName", rj::text(clientName));
  w.put("clientEmail", rj::text(clientEmail));
  w.put("deleted", rj::flag(deleted));
  w.put("appliedDiscount", appliedDiscount ? appliedDiscount->toJson() : Json(nullptr));
  // An absent list leaves its key out, whereas an absent single discount is written as null.
  if (appliedDiscounts) w.put("appliedDiscounts", discountListToJson(*appliedDiscounts));
  if (discountCalculationMode) w.put("discountCalculationMode", u8(*discountCalculationMode));
  w.put("sendFiscalSMS", rj::flag(sendFiscalSMS));
  w.put("sendFiscalEmail", rj::flag(sendFiscalEmail));
  w.put("tableId", rj::text(tableId));
  w.put("hallId", rj::text(hallId));
  w.put("tableName", rj::text(tableName));
  w.put("hallName", rj::text(hallName));
  Json servingList = Json::array();
  for (const auto& s : servings) servingList.push_back(s->toJson());
  w.put("servings", std::move(servingList));
  Json groups = Json::array();
  for (const auto& g : fiscalGroups) groups.push_back(g->toJson());
  w.put("fiscalGroups", std::move(groups));
  w.put("correctionCheck", rj::flag(correctionCheck));
  w.put("constructorQuantityMap", rj::value(constructorQuantityMap));
  w.put("selectedPromocodeId", rj::text(selectedPromocodeId));
  w.put("selectedPromocodeName", rj::text(selectedPromocodeName));
  w.put("foundDiscountId", rj::text(foundDiscountId));
  Json timing = Json::array();
  for (const auto& t : productsDateTimes) timing.push_back(t->toJson());
  w.put("productsDateTimes", std::move(timing));
  w.put("yookassaPaymentId", rj::text(yookassaPaymentId));
  w.put("reservationId", rj::text(reservationId));
  w.put("reservationNumber", rj::text(reservationNumber));
  w.put("onlineOrderId", rj::text(onlineOrderId));
  if (onlineOrderTotalCents) w.put("onlineOrderTotalCents", Json(std::int64_t(*onlineOrderTotalCents)));
  w.put("onlineOrderNumber", rj::number(onlineOrderNumber));
  w.put("yandexEatsOrderId", rj::text(yandexEatsOrderId));
  // An unset flag is written as false, so this key holds a boolean in each written check.
  w.put("thirdPartyOrder", thirdPartyOrder.value_or(false));
  w.put("checkOperationNumber", rj::number(checkOperationNumber));
  w.put("electronicQueueNumber", rj::number(electronicQueueNumber));
  w.put("kioskApiKey", rj::text(kioskApiKey));
  w.put("current", rj::flag(current));
  w.put("fiscalReturnAmount", rj::number(fiscalReturnAmount));
  w.put("schemaVersion", rj::number(schemaVersion));
  return w.take();
}

std::shared_ptr<Check> Check::makeCopy() const {
  auto c = std::make_shared<Check>(*this);
  // The copy above has its own lists, but they still point to the original's entries. Without
  // these replacements, a change to a line of the copy would show in the original check too.
  for (auto& p : c->productsOrdered) p = p->makeCopy();
  if (appliedDiscount) c->appliedDiscount = appliedDiscount->makeCopy();
  if (appliedDiscounts) c->appliedDiscounts = copyDiscounts(*appliedDiscounts);
  for (auto& g : c->fiscalGroups) g = g->makeCopy();
  for (auto& s : c->servings) s = s->makeDeepCopy();
  for (auto& t : c->productsDateTimes) t = t->makeCopy();
  c->constructorQuantityMap = rj::copyOf(constructorQuantityMap);
  return c;
}

std::shared_ptr<Check> Check::generateNewCheck(const QString& cloudPrefix, FiscalGroupList fiscalGroups,
                                               const std::optional<QString>& openedBy,
                                               const std::optional<QString>& openedById,
                                               const std::optional<QString>& organizationId,
                                               const std::optional<QString>& terminalId) {
  // One reading gives the hour, minute and second, the milliseconds in the technical name and both
  // creation dates, so these agree. The microsecond part comes from a second reading and may
  // belong to a slightly later moment.
  const DateTime t = appClock().now();
  // In C++ the remainder takes the sign of the left side. For a clock value of -1 the first
  // remainder is -1, and adding 1000 before the second gives 999, so the result stays within 0 to
  // 999.
  const qint64 microsecondPart = ((appClock().nowUs() % 1000) + 1000) % 1000;
  auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  auto c = std::make_shared<Check>();
  // The last part is not padded: 09:05:07 with 42 gives "09050742". Names have 7 to 9 characters
  // and can repeat on another day, so they do not identify a check.
  c->checkHumanName = two(t.hour()) + two(t.minute()) + two(t.second()) + QString::number(microsecondPart);
  // The UUID keeps names apart even for checks made in the same millisecond.
  c->checkTechnicalName = cloudPrefix + u'_' + uuidV4() + u'_' + QString::number(t.millisecondsSinceEpoch());
  c->cloudPrefix = cloudPrefix;
  c->createdDateTime = t;
  c->localCreatedDateTime = t;
  c->appliedGiftCents = 0;
  // Explicit zeros: a new check has these numbers set, where fromJson leaves an absent one unset.
  c->checkOperationNumber = Number(0);
  c->electronicQueueNumber = Number(0);
  c->fiscalReturnAmount = Number(0);
  c->schemaVersion = Number(currentSchemaVersion);
  c->current = true;
  // The list is moved in but its groups are not copied, so a caller that keeps pointers to them
  // shares them with the new check.
  c->fiscalGroups = std::move(fiscalGroups);
  c->openedBy = openedBy;
  c->openedById = openedById;
  c->organizationId = organizationId;
  c->terminalId = terminalId;
  return c;
}

// The order of the tests matters, since one check can carry several dates. Sent to the kitchen at
// 12:05, bill printed at 12:40 and closed at 12:50, it must read as closed; with the kitchen date
// tested first it would stay inKitchen. A deleted check reads as deleted whatever its dates.
CheckState Check::state() const {
  if (deleted.value_or(false)) return CheckState::deleted;
  if (closedDateTime) return CheckState::closed;
  if (precheckPrintedDateTime) return CheckState::billPrinted;
  if (!sentToKitchenDateTime) return CheckState::open;
  return CheckState::inKitchen;
}

// Once checkPaidTotal is set, only the paid groups count; before that, or without groups,
// appliedGiftCents does. With appliedGiftCents 800, a paid group of 500 and an unpaid one of 300,
// the result is 800 while checkPaidTotal is unset and 500 afterwards.
qint64 Check::electronicCertificateCents() const {
  if (checkPaidTotal && !fiscalGroups.empty()) {
    qint64 sum = 0;
    for (const auto& g : fiscalGroups) {
      if (g->paidTotal) sum += g->giftCertificateCents;
    }
    return sum;
  }
  return appliedGiftCents;
}

// The electronic part is in cents and appliedCertificate is not, hence the division: 500 and 12345
// cents give 623.45. As a double the result can be inexact; exact sums need the cents.
double Check::certificatePaymentTotal() const {
  return (appliedCertificate ? appliedCertificate->toDouble() : 0.0) + double(electronicCertificateCents()) / 100.0;
}

Json Check::toItemMap() const {
  rj::ObjectWriter w;
  w.put("itemId", u8(checkTechnicalName));
  w.put("itemName", u8(checkHumanName));
  // Holds openedById, unlike the openedBy key of toJson, which holds the openedBy text.
  w.put("openedBy", rj::text(openedById));
  w.put("type", "check");
  return w.take();
}

QString Check::toString() const {
  QStringList servingTexts;
  for (const auto& s : servings) servingTexts.push_back(s->toString());
  QStringList lines;
  for (const auto& p : productsOrdered) lines.push_back(p->toString());
  QStringList groups;
  for (const auto& g : fiscalGroups) groups.push_back(g->toString());
  auto list = [](const QStringList& l) -> QString { return u'[' + l.join(QStringLiteral(", ")) + u']'; };
  // Meant for reading, not parsing, as values go in unescaped. The client's contact fields and
  // kioskApiKey are not in the text.
  return u"{id: " + rj::show(id) + u", tableName: " + rj::show(tableName) + u", hallName: " + rj::show(hallName) +
         u", checkHumanName: " + checkHumanName + u", openedBy: " + rj::show(openedBy) + u", openedById: " +
         rj::show(openedById) + u", createdDateTime: " + rj::show(createdDateTime) + u", servings: " +
         list(servingTexts) + u", productsOrdered: " + list(lines) + u", organizationId: " +
         rj::show(organizationId) + u", comments: " + rj::show(comments) + u", fiscalGroups: " + list(groups) + u"}";
}

}  // namespace zelmora::sales
