/*
 * Reads a reservation from its JSON map, writes it back in a fixed key order and works out how a
 * check uses its prepayments. fromJson sorts the keys into named fields and otherKeys and proves
 * that the prepayment totals fit 64 bits, which the summing methods then rely on.
 * prepaymentsForCheck proposes the cents a fiscal group may take, while applyCheckPrepayments
 * reads the cents the groups hold and returns a new record with them booked. Neither changes the
 * reservation it is called on.
 */
#include "records/reservation.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/record_json.h"
#include "utils/money.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zelmora::sales {

namespace {

// The record's keys in the order its JSON form writes them.
constexpr std::array<std::string_view, 25> reservationKeyOrder = {
    "_id",         "type",          "reservationNumber",  "organizationName",
    "tableName",   "hallName",      "checkTechnicalName", "checkHumanName",
    "status",      "statusChangedStaffName", "statusChangedDateTime", "availablePrepaymentCents",
    "prepayments", "appliedOperations", "syncError", "preorder",
    "reservationTechnicalName", "organizationId", "startDateTime", "endDateTime",
    "guestName",   "guestPhone",    "guestCount",         "tableId",
    "comments"};

// Reader and writer share this test, so a key goes either to a named field or to otherKeys. A key
// added to the list also needs its read in fromJson and its branch in toJson, or its value is
// dropped and null is written.
bool isReservationOrderedKey(std::string_view key) {
  for (std::string_view k : reservationKeyOrder)
    if (k == key) return true;
  return false;
}

// Any value as text: a text as it is, a number or other value in its JSON form.
std::optional<QString> reservationAnyAsText(const Json& o, std::string_view k) {
  const Json* v = json::member(o, k);
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_string()) return qs(v->get<std::string>());
  return qs(jsonText(*v));
}

}  // namespace

// Only the `id` argument sets the record's id: an `_id` in the map is neither read here nor kept
// in otherKeys, as it is one of the ordered keys. The checks throw before anything is returned, so
// no half-read record gets out.
std::shared_ptr<Reservation> Reservation::fromJson(const Json& json, const std::optional<QString>& id) {
  if (!json.is_object()) json::fail("reservation", "a map");
  auto r = std::make_shared<Reservation>();
  r->id = id;
  r->type = rj::optText(json, "type").value_or(QStringLiteral("reservation"));
  r->reservationNumber = reservationAnyAsText(json, "reservationNumber");
  r->organizationId = rj::reqText(json, "organizationId");
  r->startDateTime = rj::reqDateTime(json, "startDateTime");
  r->endDateTime = rj::optDateTime(json, "endDateTime");
  r->guestName = rj::optText(json, "guestName");
  r->guestPhone = rj::optText(json, "guestPhone");
  r->guestCount = rj::optTruncated(json, "guestCount");
  r->tableId = rj::optText(json, "tableId");
  r->tableName = rj::optText(json, "tableName");
  r->hallName = rj::optText(json, "hallName");
  r->checkTechnicalName = rj::optText(json, "checkTechnicalName");
  r->status = rj::optText(json, "status");
  r->comments = rj::optText(json, "comments");
  if (const Json* preorder = json::optObject(json, "preorder")) r->preorder = std::make_shared<const Json>(*preorder);
  r->syncError = rj::optText(json, "syncError");
  r->appliedOperations = rj::textList(json, "appliedOperations");
  r->reservationTechnicalName = rj::optText(json, "reservationTechnicalName");
  r->organizationName = rj::optText(json, "organizationName");
  r->checkHumanName = rj::optText(json, "checkHumanName");
  r->statusChangedStaffName = rj::optText(json, "statusChangedStaffName");
  r->statusChangedDateTime = rj::optDateTime(json, "statusChangedDateTime");
  r->storedAvailablePrepaymentCents = rj::optTruncated(json, "availablePrepaymentCents");
  // Without a list `prepayments` stays unset, meaning not loaded; an empty list sets it, and the
  // available amount is then 0 rather than the sender's figure.
  if (const Json* prepayments = json::optArray(json, "prepayments")) {
    std::vector<ReservationPrepaymentPtr> list;
    list.reserve(prepayments->size());
    for (const Json& element : *prepayments) {
      auto p = ReservationPrepayment::fromJson(element);
      // Names must be unique because the fiscal groups' cents and the result of
      // prepaymentsForCheck are keyed by name; two alike would share one entry.
      for (const auto& q : list)
        if (q->prepaymentTechnicalName == p->prepaymentTechnicalName)
          throw ReservationFormatError(QStringLiteral("Повторяющаяся предоплата."));
      list.push_back(std::move(p));
    }
    // The reservation's totals over its prepayments must fit as well.
    std::optional<qint64> available = 0, applied = 0, refunded = 0, received = 0;
    // Once a sum leaves 64 bits it is empty and stays so, and the test after the loop refuses the
    // record. The plain additions in the total methods count on this.
    const auto add = [](std::optional<qint64>& sum, qint64 cents) {
      if (sum) sum = money::checkedAdd(*sum, cents);
    };
    for (const auto& p : list) {
      add(available, p->availableCents());
      add(applied, p->appliedCents);
      add(refunded, p->refundedCents);
      add(received, p->receivedCents());
    }
    if (!available || !applied || !refunded || !received)
      throw ReservationFormatError(QStringLiteral("Некорректные данные предоплаты."));
    r->prepayments = std::move(list);
  }
  Json other = Json::object();
  for (const auto& [key, value] : json.items()) {
    if (!isReservationOrderedKey(key)) other[key] = value;
  }
  r->otherKeys = std::make_shared<const Json>(std::move(other));
  return r;
}

Json Reservation::toJson() const {
  static const Json noKeys = Json::object();
  const Json& other = otherKeys ? *otherKeys : noKeys;
  rj::ObjectWriter w(25 + (other.is_object() ? other.size() : 0));
  for (std::string_view key : reservationKeyOrder) {
    // `v` starts as null, so prepayments that are not loaded come out as null and read back as not
    // loaded.
    Json v;
    if (key == "_id") v = rj::text(id);
    else if (key == "type") v = u8(type);
    else if (key == "reservationNumber") v = rj::text(reservationNumber);
    else if (key == "tableName") v = rj::text(tableName);
    else if (key == "hallName") v = rj::text(hallName);
    else if (key == "checkTechnicalName") v = rj::text(checkTechnicalName);
    else if (key == "status") v = rj::text(status);
    else if (key == "preorder") v = preorder ? *preorder : Json(nullptr);
    else if (key == "organizationId") v = u8(organizationId);
    else if (key == "startDateTime") v = rj::dateIso(startDateTime);
    else if (key == "endDateTime") v = rj::dateIso(endDateTime);
    else if (key == "guestName") v = rj::text(guestName);
    else if (key == "guestPhone") v = rj::text(guestPhone);
    else if (key == "guestCount") v = guestCount ? Json(*guestCount) : Json(nullptr);
    else if (key == "tableId") v = rj::text(tableId);
    else if (key == "comments") v = rj::text(comments);
    else if (key == "appliedOperations") v = rj::texts(appliedOperations);
    else if (key == "syncError") v = rj::text(syncError);
    else if (key == "reservationTechnicalName") v = rj::text(reservationTechnicalName);
    else if (key == "organizationName") v = rj::text(organizationName);
    else if (key == "checkHumanName") v = rj::text(checkHumanName);
    else if (key == "statusChangedStaffName") v = rj::text(statusChangedStaffName);
    else if (key == "statusChangedDateTime") v = rj::dateIso(statusChangedDateTime);
    else if (key == "availablePrepaymentCents") {
      const auto available = availablePrepaymentCents();
      v = available ? Json(*available) : Json(nullptr);
    } else if (key == "prepayments") {
      if (prepayments) {
        v = Json::array();
        for (const auto& p : *prepayments) v.push_back(p->toJson());
      }
    }
    w.put(std::string(key), std::move(v));
  }
  if (other.is_object()) {
    for (const auto& [key, value] : other.items()) {
      // ObjectWriter appends without a duplicate search, and otherKeys is a public field: without
      // this test an own key placed there would be written twice.
      if (!isReservationOrderedKey(key)) w.put(key, value);
    }
  }
  return w.take();
}

std::optional<qint64> Reservation::availablePrepaymentCents() const {
  if (!prepayments) return storedAvailablePrepaymentCents;
  // Plain addition in list order, the same sums fromJson has already checked; a list put in place
  // by other means has to fit as well.
  qint64 sum = 0;
  for (const auto& p : *prepayments) sum += p->availableCents();
  return sum;
}

// Unlike the available amount, this gives 0 when prepayments are not loaded, as
// reservationPrepayments then returns an empty list. The refunded and received totals do the same.
qint64 Reservation::appliedPrepaymentCents() const {
  qint64 sum = 0;
  for (const auto& p : reservationPrepayments(*this)) sum += p->appliedCents;
  return sum;
}

qint64 Reservation::refundedPrepaymentCents() const {
  qint64 sum = 0;
  for (const auto& p : reservationPrepayments(*this)) sum += p->refundedCents;
  return sum;
}

qint64 Reservation::receivedPrepaymentCents() const {
  qint64 sum = 0;
  for (const auto& p : reservationPrepayments(*this)) sum += p->receivedCents();
  return sum;
}

namespace {

// A reservation with no linked check accepts a check that names its id; once linked, only the
// check with that technical name passes.
bool reservationHoldsCheck(const Reservation& r, const Check& check) {
  if (check.reservationId != r.id) return false;
  return !r.checkTechnicalName || *r.checkTechnicalName == check.checkTechnicalName;
}

}  // namespace

// Books what the check's fiscal groups take by editing the prepayments' JSON and reading the whole
// record again. Going through fromJson puts the new amounts through the same validation as outside
// data, so applied cents beyond what refunds have left throw ReservationFormatError.
std::shared_ptr<Reservation> Reservation::applyCheckPrepayments(const Check& check) const {
  if (!reservationHoldsCheck(*this, check) || !prepayments) return makeCopy();
  Json list = Json::array();
  for (const auto& p : *prepayments) {
    Json map = p->toJson();
    // Each group's cents fit; their sum over the check's groups is checked here.
    std::optional<qint64> sum = 0;
    for (const auto& g : check.fiscalGroups) {
      // Both the unit's id and its INN must agree: a group of another unit does not count even if
      // it lists the prepayment's name.
      if (!g || g->businessUnitId != p->businessUnitId || g->businessUnitInn != p->businessUnitInn) continue;
      if (!g->reservationPrepayments) continue;
      if (const qint64* cents = g->reservationPrepayments->find(p->prepaymentTechnicalName); cents && sum)
        sum = money::checkedAdd(*sum, *cents);
    }
    if (!sum) throw ReservationFormatError(QStringLiteral("Некорректные данные предоплаты."));
    const qint64* had = p->appliedChecks.find(check.checkTechnicalName);
    const qint64 before = had ? *had : 0;
    // Only the rise over what this check booked before is added, so applying the same check twice
    // changes nothing. With 300 booked, 800 applied in all and 500 in the groups now, applied
    // becomes 1000 and the check's entry 500; a fall to 100 leaves both as they are.
    if (p->status == u"confirmed" && *sum > before) {
      const std::optional<qint64> applied = money::checkedAdd(p->appliedCents, *sum - before);
      if (!applied) throw ReservationFormatError(QStringLiteral("Некорректные данные предоплаты."));
      map["appliedCents"] = *applied;
      CentsMap checks = p->appliedChecks;
      checks.set(check.checkTechnicalName, *sum);
      map["appliedChecks"] = centsMapJson(checks);
    }
    list.push_back(std::move(map));
  }
  Json self = toJson();
  // The available amount in `self` still predates the change, but with prepayments loaded it is
  // computed anew and not read from there.
  self["prepayments"] = std::move(list);
  return fromJson(self, id);
}

// Goes through the matching confirmed prepayments in list order and takes as much as it can from
// each until the limit is used up, so earlier ones are drained first.
CentsMap Reservation::prepaymentsForCheck(const Check& check, const FiscalGroup& group, qint64 limitCents) const {
  CentsMap out;
  if (!reservationHoldsCheck(*this, check)) return out;
  qint64 remaining = limitCents;
  for (const auto& p : reservationPrepayments(*this)) {
    if (p->status != u"confirmed" || group.businessUnitId != p->businessUnitId ||
        group.businessUnitInn != p->businessUnitInn) {
      continue;
    }
    const qint64* held = p->appliedChecks.find(check.checkTechnicalName);
    // What this check booked is inside appliedCents, so it is added back first. With 1000
    // received, 600 applied and 400 of that by this check, 800 is usable; a further 300 held by
    // another group of the check leaves 500, and a limit of 450 then takes 450.
    qint64 usable = (held ? *held : 0) + p->receivedCents() - p->refundedCents - p->appliedCents - p->reservedRefundCents();
    for (const auto& other : check.fiscalGroups) {
      // The group asked about is skipped, so cents it already holds do not lower its own share.
      if (!other || other->fiscalGroupNumber == group.fiscalGroupNumber || !other->reservationPrepayments) continue;
      const qint64* cents = other->reservationPrepayments->find(p->prepaymentTechnicalName);
      if (cents && __builtin_sub_overflow(usable, *cents, &usable)) {
        usable = 0;  // cents past 64 bits leave nothing to take
        break;
      }
    }
    // `usable` can be negative, and so can `remaining` if the limit is; such a take is skipped, so
    // the map holds positive cents only.
    const qint64 take = std::min(usable, remaining);
    if (take > 0) {
      out.set(p->prepaymentTechnicalName, take);
      remaining -= take;
    }
  }
  return out;
}

QString Reservation::toString() const {
  return guestName.value_or(QString()) + u" (id: " + rj::show(id) + u", organizationId: " + organizationId +
         u", startDateTime: " + startDateTime.toIso8601() + u", status: " + rj::show(status) + u')';
}

}  // namespace zelmora::sales
