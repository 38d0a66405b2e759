/*
 * Applies one operation to a reservation prepayment: a payment start or result, a fiscal receipt
 * step, or a refund step. applyAttemptOperation picks the path, which checks the operation against
 * what is recorded, edits the JSON form of the record and reads it back as a new object, leaving
 * the given one unchanged. Getting the same pointer back means nothing had to be recorded, as with
 * a repeated result. A refused operation throws ReservationFormatError. Payments of a refund pass
 * through applyAttemptOperation a second time, on a temporary prepayment built from the refund
 * entry.
 */
#include "records/prepayment_attempt.h"

#include "records/record_json.h"

#include <nlohmann/json.hpp>

#include <initializer_list>

namespace zelmora::sales {

namespace {

// Being noreturn matters to the callers: they go on to use the checked value right after the call,
// with no return of their own.
[[noreturn]] void attemptRefuse(const char* text) { throw ReservationFormatError(QString::fromUtf8(text)); }

// A member that is present and not null.
const Json* attemptMember(const Json& o, std::string_view k) {
  // A value that is not a map counts as having no members. The returned pointer leads into o and
  // is valid only while o stays alive and unchanged.
  if (!o.is_object()) return nullptr;
  const auto it = o.find(k);
  return it == o.end() || it->is_null() ? nullptr : &*it;
}

// A value of another kind reads as an empty text, just like a missing one, so comparing it with a
// known word simply fails.
QString attemptText(const Json& o, std::string_view k) {
  const Json* v = attemptMember(o, k);
  return v && v->is_string() ? qs(v->get<std::string>()) : QString();
}

bool attemptTextSized(const Json& v, qsizetype most) {
  if (!v.is_string()) return false;
  // The length is counted in UTF-16 units of the QString, not in UTF-8 bytes.
  const qsizetype n = qs(v.get<std::string>()).size();
  return n >= 1 && n <= most;
}

bool attemptHasRequestId(const Json& op) {
  const Json* v = attemptMember(op, "requestId");
  return v && attemptTextSized(*v, 128);
}

bool attemptIn(const QString& v, std::initializer_list<const char*> values) {
  for (const char* x : values)
    if (v == QLatin1String(x)) return true;
  return false;
}

// Same keys with equal values, whatever their order.
bool attemptSameMap(const Json* a, const Json* b) {
  // With equal sizes it is enough to find every key of a in b. A null pointer matches nothing, not
  // even another null pointer.
  if (!a || !b || !a->is_object() || !b->is_object() || a->size() != b->size()) return false;
  for (const auto& [k, v] : a->items()) {
    const auto it = b->find(k);
    if (it == b->end() || *it != v) return false;
  }
  return true;
}

// Accepts a closed set of keys; one unknown key or null value rejects the whole evidence. Refunds
// may not carry fiscal or device numbers, and their amount must be 1 to 10^11 cents, while a
// payment may state 0. Missing keys are not noticed here, so even an empty map passes and the
// callers check what they require.
bool attemptEvidenceAllowed(const Json& evidence, bool refund) {
  static const std::initializer_list<const char*> paymentKeys = {
      "source", "amountCents", "reference", "bankPaymentRRN", "bankPaymentAuthCode",
      "fiscalNumber", "fiscalSign", "kktSerialNumber", "fnSerialNumber", "resultCode"};
  static const std::initializer_list<const char*> refundKeys = {
      "source", "amountCents", "reference", "bankPaymentRRN", "bankPaymentAuthCode", "resultCode"};
  if (!evidence.is_object()) return false;
  for (const auto& [k, v] : evidence.items()) {
    const QString key = qs(k);
    if (!attemptIn(key, refund ? refundKeys : paymentKeys)) return false;
    if (key == u"amountCents") {
      if (!v.is_number_integer()) return false;
      const qint64 cents = v.get<qint64>();
      if (refund ? (cents < 1 || cents > 100000000000LL) : cents < 0) return false;
    } else if (!attemptTextSized(v, 256)) {
      return false;
    }
  }
  return true;
}

qint64 attemptCents(const Json& o, std::string_view k) {
  const Json* v = attemptMember(o, k);
  return v && v->is_number_integer() ? v->get<qint64>() : 0;
}

// The refunded cents per method of a refund action, or none when not allowed.
std::optional<CentsMap> attemptRefundMethods(const Json& op) {
  const Json* m = attemptMember(op, "paymentMethodsCents");
  // One to 30 methods are allowed, and a single bad name or amount rejects the whole map.
  if (!m || !m->is_object() || m->empty() || m->size() > 30) return std::nullopt;
  CentsMap out;
  for (const auto& [k, v] : m->items()) {
    const QString key = qs(k);
    if (key.isEmpty() || key.size() > 128 || key.contains(u'.') || key.contains(u'$') || key == u"prepaid") return std::nullopt;
    // The kind is tested first, because reading a text as a number would throw the JSON library's
    // own exception instead of giving no result.
    if (!v.is_number_integer() || v.get<qint64>() < 1 || v.get<qint64>() > 100000000000LL) return std::nullopt;
    out.set(key, v.get<qint64>());
  }
  return out;
}

bool attemptSameCents(const CentsMap& a, const Json* b) {
  if (!b || !b->is_object() || a.size() != b->size()) return false;
  for (const auto& [k, v] : a) {
    const auto it = b->find(u8(k));
    // A stored 500.0 is not an integer to the JSON library and so does not match 500.
    if (it == b->end() || !it->is_number_integer() || it->get<qint64>() != v) return false;
  }
  return true;
}

// Handles the start and result of one payment method and of the fiscal receipt. It dereferences
// paymentResults unchecked, relying on applyAttemptOperation to have refused a prepayment without
// it.
ReservationPrepaymentPtr attemptPaymentStep(const ReservationPrepaymentPtr& p, const Json& op, const DateTime& now) {
  const QString action = attemptText(op, "action");
  const QString requestId = attemptText(op, "requestId");
  const bool payment = action == u"start_payment" || action == u"payment_result";
  const QString method = payment ? attemptText(op, "paymentMethod") : QString();
  const Json* results = p->paymentResults.get();
  if (payment) {
    if (!attemptMember(op, "paymentMethod") || !p->paymentMethodsCents.contains(method))
      attemptRefuse("Способ оплаты не входит в начатую предоплату.");
  } else {
    // A receipt needs fiscalization switched on and every method confirmed: with cash confirmed
    // and card still uncertain, the step is refused.
    bool all = p->fiscalization == true;
    for (const auto& [m, cents] : p->paymentMethodsCents) {
      const auto it = results->find(u8(m));
      all = all && it != results->end() && attemptText(*it, "status") == u"confirmed";
    }
    if (!all) attemptRefuse("Чек предоплаты можно напечатать после получения всей оплаты.");
  }
  // Holds the attempt recorded so far; for a payment method that was never started it stays empty.
  Json current = Json::object();
  if (payment) {
    const auto it = results->find(u8(method));
    if (it != results->end() && it->is_object()) current = *it;
  } else if (p->fiscalResult && attemptText(*p->fiscalResult, "status") == u"confirmed") {
    current = *p->fiscalResult;
  } else {
    // With no confirmed receipt on record, the operation's own requestId is taken as the current
    // one. The id check below then passes, and an earlier failed or uncertain receipt is replaced.
    current["requestId"] = u8(requestId);
  }
  // The lookup cannot come back empty, since the method was checked above. A receipt covers the
  // whole prepayment, not one method.
  const qint64 expected = payment ? *p->paymentMethodsCents.find(method) : p->amountCents;

  // Starting a receipt only runs the checks above; nothing is recorded until its result arrives.
  if (action == u"start_fiscal") return p;
  Json next;
  if (action == u"start_payment") {
    Json earlier = Json::array();
    if (const Json* before = attemptMember(current, "previousRequestIds"); before && before->is_array()) earlier = *before;
    if (const Json* id = attemptMember(current, "requestId")) earlier.push_back(*id);
    const QString status = attemptText(current, "status");
    bool used = false;
    for (const Json& id : earlier) used = used || (id.is_string() && qs(id.get<std::string>()) == requestId);
    // A method can be started when it has no attempt or a failed one; after an uncertain one the
    // money may already have been taken. Ids are not reused: when "a" failed, "b" may start and is
    // stored with previousRequestIds ["a"], but a second "a" is refused.
    if (status == u"confirmed" || status == u"uncertain" || used)
      attemptRefuse("Проверьте результат предыдущей операции перед повтором.");
    next = Json::object();
    next["requestId"] = u8(requestId);
    // The attempt counts as uncertain from its start, so a result that never arrives leaves the
    // method blocked against a second charge.
    next["status"] = "uncertain";
    next["previousRequestIds"] = std::move(earlier);
    if (const Json* shift = attemptMember(op, "shiftTechnicalName")) next["shiftTechnicalName"] = *shift;
    const Json* nds = attemptMember(op, "businessUnitNds");
    next["businessUnitNds"] = nds ? *nds : Json(nullptr);
  } else {
    const QString status = attemptText(op, "status");
    const Json* evidence = attemptMember(op, "evidence");
    if (!attemptIn(status, {"confirmed", "failed", "uncertain"}) || !evidence || !evidence->is_object())
      attemptRefuse("Некорректный результат предоплаты.");
    if (!attemptEvidenceAllowed(*evidence, false)) attemptRefuse("Некорректное подтверждение предоплаты.");
    // An empty current means the method was never started; a different id means the result belongs
    // to an attempt that has since been replaced.
    if (current.empty() || attemptText(current, "requestId") != requestId)
      attemptRefuse("Результат не относится к текущей попытке оплаты.");
    const QString was = attemptText(current, "status");
    // Confirmed and failed are final. The same result sent again is accepted without a change,
    // while another status or other evidence is refused. An uncertain attempt can still take any
    // of the three.
    if (was == u"confirmed" || was == u"failed") {
      if (status == was && attemptSameMap(evidence, attemptMember(current, "evidence"))) return p;
      attemptRefuse("Подтверждённый результат операции нельзя изменить.");
    }
    if (status == u"confirmed") {
      const Json* amount = attemptMember(*evidence, "amountCents");
      const QString source = attemptText(*evidence, "source");
      // Reading the amount as an integer cannot fail here, because attemptEvidenceAllowed has
      // already refused other kinds. The amount must match exactly: 4999 does not confirm a method
      // of 5000 cents.
      bool ok = amount && amount->get<qint64>() == expected;
      if (payment) {
        ok = ok && (source == u"manual" || source == u"bank");
        // A bank payment must be traceable by a reference or an RRN; a manual one needs only the
        // matching amount.
        if (source == u"bank")
          ok = ok && (attemptMember(*evidence, "reference") || attemptMember(*evidence, "bankPaymentRRN"));
      } else {
        ok = ok && source == u"fiscal" && attemptMember(*evidence, "fiscalNumber") && attemptMember(*evidence, "fiscalSign");
      }
      if (!ok) attemptRefuse("Не хватает подтверждения оплаты или фискального чека.");
    }
    if (status == u"failed" && !attemptMember(*evidence, "resultCode")) attemptRefuse("Укажите подтверждённую причину отказа.");
    // Starting from the current attempt keeps its requestId, earlier ids and shift.
    next = current;
    next["status"] = u8(status);
    next["evidence"] = *evidence;
  }
  next["updatedDateTime"] = rj::dateIso(now.toUtc());
  Json map = p->toJson();
  if (payment) {
    // A shift recorded at the start is kept. If there was none, the result may supply it, and
    // businessUnitNds is then taken from the same operation so that the two belong together.
    if (!attemptMember(next, "shiftTechnicalName")) {
      if (const Json* shift = attemptMember(op, "shiftTechnicalName")) {
        next["shiftTechnicalName"] = *shift;
        const Json* nds = attemptMember(op, "businessUnitNds");
        next["businessUnitNds"] = nds ? *nds : Json(nullptr);
      }
    }
    map["paymentResults"][u8(method)] = std::move(next);
  } else {
    // The status has to be copied before the next line moves the result away.
    map["fiscalStatus"] = next["status"];
    map["fiscalResult"] = std::move(next);
  }
  // The overall status is worked out from all methods, so it must come after the new result has
  // been put into the map.
  map["status"] = u8(ReservationPrepayment::attemptStatus(p->paymentMethodsCents, &map["paymentResults"]));
  return ReservationPrepayment::fromJson(map);
}

// Refund entries are found by requestId, which makes repeated requests recognisable. The cancel
// and print actions change an existing entry; the other two add one.
ReservationPrepaymentPtr attemptRefundAction(const ReservationPrepaymentPtr& p, const Json& op, const DateTime& now) {
  const QString action = attemptText(op, "action");
  const QString requestId = attemptText(op, "requestId");
  int index = -1;
  for (int i = 0; i < int(p->refunds.size()); ++i) {
    if (attemptText(p->refunds[i], "requestId") == requestId) {
      index = i;
      break;
    }
  }
  const Json* entry = index >= 0 ? &p->refunds[index] : nullptr;
  // Builds a new record with the found entry replaced. It may be called only once an entry is
  // known to exist, as index is -1 otherwise.
  auto withEntry = [&](Json changed) {
    Json map = p->toJson();
    map["refunds"][index] = std::move(changed);
    return ReservationPrepayment::fromJson(map);
  };
  const bool cancelled = entry && attemptMember(*entry, "cancelled") && (*entry)["cancelled"] == true;

  if (action == u"cancel_refund") {
    const Json* results = entry ? attemptMember(*entry, "paymentResults") : nullptr;
    // A missing entry, or one recorded without payment results, counts as open and is refused, so
    // entry is set beyond this check. One uncertain method is enough to block the cancellation.
    bool open = !results || !results->is_object();
    if (!open)
      for (const auto& [m, r] : results->items()) open = open || attemptText(r, "status") == u"uncertain";
    if (open) attemptRefuse("Сначала проверьте результат банковского возврата.");
    if (cancelled) return p;
    Json changed = *entry;
    changed["cancelled"] = true;
    return withEntry(std::move(changed));
  }
  if (action == u"refund_printed") {
    if (!entry) attemptRefuse("Возврат предоплаты не найден.");
    const bool tracked = attemptMember(*entry, "paymentResults") != nullptr;
    // A tracked refund that was cancelled can still be printed when part of the money was
    // returned. Without any returned cents there is nothing to print.
    if (ReservationPrepayment::refundCollectedCents(*entry) < 1 ||
        (tracked && attemptText(*entry, "status") != u"confirmed" && !cancelled)) {
      attemptRefuse("Сначала завершите возврат денег.");
    }
    const Json* printed = attemptMember(*entry, "fiscalPrinted");
    if (printed && *printed == true) return p;
    Json changed = *entry;
    changed["fiscalPrinted"] = true;
    return withEntry(std::move(changed));
  }

  const bool start = action == u"start_refund";
  const char* badRefund = "Проверьте сумму и способы возврата предоплаты.";
  const std::optional<CentsMap> methods = attemptRefundMethods(op);
  if (!methods) attemptRefuse(badRefund);
  qint64 sum = 0;
  for (const auto& [m, cents] : *methods) sum += cents;  // at most 30 × 10^11: no overflow
  Json evidence;
  // A started refund has no evidence yet, so a stand-alone one is made up to pass the same checks
  // below; it is not stored. A plain refund that brings none keeps a null value and is refused.
  if (start) {
    evidence = Json::object();
    evidence["source"] = "manual";
    evidence["amountCents"] = sum;
  } else if (const Json* given = attemptMember(op, "evidence")) {
    evidence = *given;
  }
  if (!attemptEvidenceAllowed(evidence, true)) attemptRefuse(badRefund);
  const QString source = attemptText(evidence, "source");
  if ((source != u"manual" && source != u"bank") || attemptCents(evidence, "amountCents") != sum) attemptRefuse(badRefund);
  if (source == u"bank" && !attemptMember(evidence, "reference") && !attemptMember(evidence, "bankPaymentRRN"))
    attemptRefuse(badRefund);

  // A known requestId is accepted only as a repeat: the same methods and amounts, plus a tracked
  // entry for a start or equal evidence for a plain refund.
  if (entry) {
    const bool sameMethods = attemptSameCents(*methods, attemptMember(*entry, "paymentMethodsCents"));
    if (start && sameMethods && attemptMember(*entry, "paymentResults")) return p;
    if (!start && sameMethods && attemptSameMap(&evidence, attemptMember(*entry, "evidence"))) return p;
    attemptRefuse("Подтверждённый возврат нельзя изменить.");
  }
  // With 5000 cents available, 3000 by card and 2500 in cash are refused, although each would fit
  // alone.
  if (p->status != u"confirmed" || sum > p->availableCents())
    attemptRefuse("Сумма возврата превышает доступный остаток предоплаты.");
  // A started refund is also limited per method, and a method with nothing left to return counts
  // as 0.
  if (start) {
    const CentsMap refundable = p->refundableMethodsCents();
    for (const auto& [m, cents] : *methods) {
      const qint64* left = refundable.find(m);
      if (cents > (left ? *left : 0)) attemptRefuse("Сумма возврата превышает оплату этим способом.");
    }
  }
  Json added = Json::object();
  added["requestId"] = u8(requestId);
  added["amountCents"] = sum;
  added["paymentMethodsCents"] = centsMapJson(*methods);
  if (start) {
    added["status"] = "pending";
    // These results fill up as the methods are paid back, and refundedCents grows with them in
    // attemptRefundPayment. A plain refund has already happened, so its full sum is added at once
    // below.
    added["paymentResults"] = Json::object();
    added["fiscalization"] = false;
    added["fiscalStatus"] = "not_required";
  } else {
    added["evidence"] = evidence;
  }
  added["fiscalPrinted"] = false;
  added["createdDateTime"] = rj::dateIso(now.toUtc());
  for (const char* k : {"terminalId", "staffId", "staffName"}) {
    const Json* v = attemptMember(op, k);
    added[k] = v ? *v : Json(nullptr);
  }
  Json map = p->toJson();
  if (!map.contains("refunds")) map["refunds"] = Json::array();
  map["refunds"].push_back(std::move(added));
  if (!start) map["refundedCents"] = p->refundedCents + sum;
  return ReservationPrepayment::fromJson(map);
}

ReservationPrepaymentPtr attemptRefundPayment(const ReservationPrepaymentPtr& p, const Json& op, const DateTime& now) {
  const char* unavailable = "Возврат предоплаты недоступен.";
  const Json* name = attemptMember(op, "refundTechnicalName");
  const QString action = attemptText(op, "action");
  int index = -1;
  // A name that is not a text ends the loop at once and leaves index at -1, which is refused like
  // an unknown refund.
  for (int i = 0; name && name->is_string() && i < int(p->refunds.size()); ++i) {
    if (attemptText(p->refunds[i], "requestId") == qs(name->get<std::string>())) {
      index = i;
      break;
    }
  }
  if (index < 0) attemptRefuse(unavailable);
  const Json& entry = p->refunds[index];
  const Json* results = attemptMember(entry, "paymentResults");
  const Json* cancelled = attemptMember(entry, "cancelled");
  if (!results || !results->is_object() || (cancelled && *cancelled == true) ||
      (action != u"start_payment" && action != u"payment_result")) {
    attemptRefuse(unavailable);
  }
  if (action == u"start_payment") {
    const QString method = attemptText(op, "paymentMethod");
    const auto it = results->find(u8(method));
    // A retry after a failure checks the limits anew, since other refunds may have been recorded
    // after this one was created. The first start of a method relies on the check made at
    // creation.
    if (it != results->end() && attemptText(*it, "status") == u"failed") {
      qint64 cents = 0;
      if (const Json* m = attemptMember(entry, "paymentMethodsCents")) cents = attemptCents(*m, u8(method));
      const CentsMap refundable = p->refundableMethodsCents();
      const qint64* left = refundable.find(method);
      if (cents > p->availableCents() || cents > (left ? *left : 0))
        attemptRefuse("Сумма возврата превышает доступный остаток предоплаты.");
    }
  }
  // The refund's own attempt, run as a prepayment of its amount and methods.
  Json working = p->toJson();
  // The entry's amount, methods, results and status replace those of the prepayment, so the
  // payment step measures the evidence against the refund.
  for (const auto& [k, v] : entry.items()) working[k] = v;
  working["prepaymentTechnicalName"] = entry["requestId"];
  working["refundedCents"] = 0;
  working["appliedCents"] = 0;
  working["appliedChecks"] = Json::object();
  working["refunds"] = Json::array();
  working["fiscalization"] = false;
  working["fiscalStatus"] = "not_required";
  working.erase("fiscalResult");
  const auto before = ReservationPrepayment::fromJson(working);
  Json step = op;
  // With this key left in, the nested call would be routed back here and refused, because the
  // working copy has no refunds.
  step.erase("refundTechnicalName");
  // The nested call also checks the requestId, which this function does not do itself.
  const auto after = applyAttemptOperation(before, step, now);
  // An unchanged pointer means a repeated result, so the caller gets its own record back.
  if (after == before) return p;
  Json map = p->toJson();
  map["refunds"][index]["status"] = u8(after->status);
  map["refunds"][index]["paymentResults"] = *after->paymentResults;
  // Only the difference made by this step is added: when the refund's collected cents go from 0 to
  // 3000 and 2000 were refunded before, the total becomes 5000.
  map["refundedCents"] = p->refundedCents + after->collectedCents() - before->collectedCents();
  return ReservationPrepayment::fromJson(map);
}

}  // namespace

ReservationPrepaymentPtr applyAttemptOperation(const ReservationPrepaymentPtr& prepayment, const Json& operation,
                                               const DateTime& now) {
  if (!operation.is_object()) attemptRefuse("Некорректная операция предоплаты.");
  // Tested before the action, because payments of a refund use the same action names as payments
  // of the prepayment itself.
  if (attemptMember(operation, "refundTechnicalName")) return attemptRefundPayment(prepayment, operation, now);
  const QString action = attemptText(operation, "action");
  if (attemptIn(action, {"refund", "start_refund", "cancel_refund", "refund_printed"})) {
    if (!attemptHasRequestId(operation)) attemptRefuse("Некорректная операция возврата предоплаты.");
    return attemptRefundAction(prepayment, operation, now);
  }
  // Placed after the refund branch, so a prepayment without a recorded payment attempt can still
  // reach the refund actions.
  if (!prepayment->paymentResults || !prepayment->fiscalization) attemptRefuse("Попытка внесения предоплаты не найдена.");
  if (!attemptIn(action, {"start_payment", "payment_result", "start_fiscal", "fiscal_result"}) ||
      !attemptHasRequestId(operation)) {
    attemptRefuse("Некорректная операция предоплаты.");
  }
  return attemptPaymentStep(prepayment, operation, now);
}

}  // namespace zelmora::sales
