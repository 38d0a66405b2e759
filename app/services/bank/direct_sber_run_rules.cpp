/*
 * Decides what a stored Sber operation record still means: whether it may be replaced, whether it
 * matches a given operation or revision, and whether its money is already booked in a check or a
 * reservation. Other functions turn the terminal's TLV records into a JSON result with an approval
 * that may stay unknown. The stored... readers fetch the check or reservation that the
 * committedIn... functions then compare with the record. Nothing here writes to the store, and the
 * functions keep no state between calls. Amounts are compared in whole kopecks, so sums held in
 * units are converted first.
 */
#include "services/bank/direct_sber_run_rules.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "services/bank/bank_operation_sync_store.h"
#include "services/bank/sber_cancellation_service.h"
#include "services/bank/sber_cancellation_transport.h"
#include "services/session/session_keys.h"
#include "utils/money.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace zelmora::bank::direct {

namespace {

using books::memberOrNull;
using books::textAt;

// Rounding matters because 19.99 * 100 is slightly below 1999 in binary floating point, and plain
// truncation would give 1998.
qint64 runRulesKopecks(double units) { return money::roundHalfAwayFromZero(units * 100).value_or(0); }

// Anything that is not a number becomes 0, which committedInCheck() rejects as an amount.
qint64 runRulesInteger(const Json& value) {
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_float()) return qint64(value.get<double>());
  return 0;
}

// The pointer leads into `entry` and is valid only as long as that object lives and stays
// unchanged.
const Json* runRulesCardResult(const Json& entry) {
  const Json& results = memberOrNull(entry, "paymentResults");
  const Json& card = memberOrNull(results, "card");
  return card.is_object() ? &card : nullptr;
}

bool runRulesConfirmedCard(const Json& entry, const Json& record) {
  const Json* card = runRulesCardResult(entry);
  if (!card) return false;
  // The booking's requestId is compared with the record's sessionId, not with the record's own
  // requestId.
  if (!books::sameValue(memberOrNull(*card, "requestId"), memberOrNull(record, "sessionId"))) return false;
  if (textAt(*card, "status") != QStringLiteral("confirmed")) return false;
  const Json& cents = memberOrNull(memberOrNull(entry, "paymentMethodsCents"), "card");
  // The number test keeps a missing amount on both sides from counting as equal.
  return cents.is_number() && books::sameValue(cents, memberOrNull(record, "operationAmountKopecks"));
}

}  // namespace

QString ernOf(const QString& checkHumanName) { return checkHumanName.left(10); }

// A missing or unreadable tag gives 10. Readable values are clamped: "-5" becomes 0 and
// "3000000000" becomes 2147483647, so the result fits a 32-bit int.
qint64 waitingTimeOf(const TlvRecords& records) {
  const auto raw = tlvTagValue(records, QStringLiteral("1F7C"));
  if (!raw) return 10;
  bool ok = false;
  const qint64 value = raw->trimmed().toLongLong(&ok, 10);
  if (!ok) return 10;
  return std::clamp<qint64>(value, 0, std::numeric_limits<qint32>::max());
}

// Null means that the tag was absent, which stays distinct from a tag with empty text.
Json tagTextOrNull(const TlvRecords& records, const char* tag) {
  const auto value = tlvTagValue(records, QString::fromLatin1(tag));
  return value ? Json(u8(*value)) : Json();
}

std::optional<qint64> requestIdOf(const Json& record) {
  const Json& id = memberOrNull(record, "requestId");
  if (id.is_number_integer()) return id.get<qint64>();
  if (id.is_number_float()) return qint64(id.get<double>());
  return std::nullopt;
}

Json operationResult(const TlvRecords& records) {
  Json m = SberCancellationService::shared().transport().result(records);
  const auto a1 = tlvTagValue(records, QStringLiteral("A1"));
  const auto code = tlvTagValue(records, QStringLiteral("9B"));
  // A1 outranks the code: "N" with code "00" is not approved. Any other A1 value falls through to
  // the code, and with neither the approval is null, which means unknown and must not be read as a
  // refusal.
  if (a1 == QStringLiteral("Y")) {
    m["approved"] = true;
  } else if (a1 == QStringLiteral("N")) {
    m["approved"] = false;
  } else if (code) {
    m["approved"] = *code == u"00";
  } else {
    m["approved"] = nullptr;
  }
  // These members are set after the transport's own result and replace its values of the same
  // name.
  m["responseCode"] = tagTextOrNull(records, "9B");
  m["approve"] = tagTextOrNull(records, "A1");
  m["rrn"] = tagTextOrNull(records, "98");
  m["authCode"] = tagTextOrNull(records, "8C");
  m["visualResponse"] = tagTextOrNull(records, "A0");
  m["errorCode"] = tagTextOrNull(records, "A5");
  m["errorText"] = tagTextOrNull(records, "A0");
  return m;
}

bool finalAndSafeToReplace(const Json& record) {
  const QString status = textAt(record, "status").value_or(QString());
  if (status == QStringLiteral("failed")) return true;
  // A success that still awaits its local commit must stay, because the money is taken but not yet
  // booked. Any unfinished or missing status also gives false.
  return status == QStringLiteral("success") && !books::isTrue(record, "pendingLocalCommit");
}

// Tells whether this check has a purchase that still needs settling, so that a second charge is
// not started over it.
bool holdsCheckPurchase(const Json& record, const QString& checkTechnicalName) {
  if (textAt(record, "tag") != QStringLiteral("PUR")) return false;
  if (textAt(record, "checkTechnicalName") != checkTechnicalName) return false;
  if (!memberOrNull(record, "reservationId").is_null() || books::isTrue(record, "cancellationRequested")) return false;
  const QString status = textAt(record, "status").value_or(QString());
  if (status == QStringLiteral("success")) return books::isTrue(record, "pendingLocalCommit");
  // An unfinished request counts once it may have reached the terminal, since the card may then
  // have been charged. If it was never sent, it holds nothing.
  return status != QStringLiteral("failed") && books::isTrue(record, "requestMayHaveBeenSent");
}

bool sameOperation(const Json& record, const QString& checkTechnicalName, const QString& operationCode,
                   qint64 amountKopecks) {
  const Json& amount = memberOrNull(record, "operationAmountKopecks");
  return textAt(record, "checkTechnicalName") == checkTechnicalName && textAt(record, "tag") == operationCode &&
         amount.is_number() && books::sameValue(amount, Json(amountKopecks));
}

bool revisionMatches(const Json& record, qint64 checkOperationNumber) {
  const Json& stored = memberOrNull(record, "sourceCheckOperationNumber");
  // A record without a revision matches any check. Otherwise 5 and 5.0 both match operation number
  // 5, while 5.5 or a text does not.
  if (stored.is_null()) return true;
  if (!stored.is_number()) return false;
  if (stored.is_number_float()) return stored.get<double>() == double(checkOperationNumber);
  return stored.get<qint64>() == checkOperationNumber;
}

// Null covers a closed box, an empty name, a value that is not a map and a check that cannot be
// built, so it does not prove that the check never existed.
std::shared_ptr<sales::Check> storedLocalCheck(const QString& organization, const QString& checkTechnicalName) {
  store::Store* s = store::Store::instance();
  store::Box* box = s ? s->box(QString::fromLatin1(store::boxes::allLocalChecksBox)) : nullptr;
  if (!box || !box->isOpen() || checkTechnicalName.isEmpty()) return nullptr;
  try {
    // A packed box: the check is built from its bytes, no pointer into the box.
    const store::Value stored = box->get(store::Key(organization + u'_' + checkTechnicalName));
    if (!stored.isMap()) return nullptr;
    const Json map = stored.toJson();
    return sales::Check::fromJson(map, textAt(map, "_id"));
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::optional<QString> storedOrganization() {
  const store::Box* box = books::informationBox();
  return box ? books::boxText(*box, session::keys::terminalOrganization) : std::nullopt;
}

std::optional<QString> storedCloudPrefix() {
  const store::Box* box = books::informationBox();
  return box ? books::boxText(*box, session::keys::cloudPrefix) : std::nullopt;
}

std::optional<Json> storedReservation(const QString& cloudPrefix, const QString& organization,
                                      const QString& reservationId) {
  store::Store* s = store::Store::instance();
  store::Box* box = s ? s->box(QString::fromLatin1(store::boxes::reservations)) : nullptr;
  if (!box || !box->isOpen()) return std::nullopt;
  // Nullopt means that the box could not be read, and a JSON null that it was read without finding
  // a map. Callers need the difference: only the second says anything about the reservation.
  return books::boxMap(*box, cloudPrefix + u'_' + organization + u'_' + reservationId).value_or(Json());
}

bool committedInReservation(const Json& record, const Json& reservation) {
  const Json& prepayments = memberOrNull(reservation, "prepayments");
  if (!prepayments.is_array()) return false;
  const bool refund = textAt(record, "tag") == QStringLiteral("REF");
  const auto name = textAt(record, "checkTechnicalName");
  for (const Json& prepayment : prepayments) {
    if (!refund) {
      // `name` is tested as well because two absent optionals compare equal, and a record without
      // a name would match a prepayment without one.
      if (textAt(prepayment, "prepaymentTechnicalName") == name && name && runRulesConfirmedCard(prepayment, record))
        return true;
      continue;
    }
    const Json& refunds = memberOrNull(prepayment, "refunds");
    if (!refunds.is_array()) continue;
    // A refund is looked for under every prepayment, by the requestId of its entry rather than by
    // the prepayment's name.
    for (const Json& r : refunds) {
      if (name && textAt(r, "requestId") == name && runRulesConfirmedCard(r, record)) return true;
    }
  }
  return false;
}

bool committedInCheck(const Json& record, const sales::Check* check) {
  if (!check) return false;
  const sales::FiscalGroup* group = nullptr;
  const Json& number = memberOrNull(record, "fiscalGroupNumber");
  for (const auto& g : check->fiscalGroups) {
    if (!g) continue;
    // Once the record has a group number, that number alone decides. The business unit is used
    // only for records without one, even if the number finds no group.
    if (!number.is_null()) {
      if (number.is_number() && g->fiscalGroupNumber.toDouble() == number.get<double>()) {
        group = g.get();
        break;
      }
    } else if (g->businessUnitId && textAt(record, "businessUnitId") == g->businessUnitId) {
      group = g.get();
      break;
    }
  }
  if (!group) return false;
  const qint64 amount = runRulesInteger(memberOrNull(record, "operationAmountKopecks"));
  if (amount <= 0) return false;
  const QString tag = textAt(record, "tag").value_or(QString());
  if (tag == QStringLiteral("REF")) {
    const Json& before = memberOrNull(record, "bankReturnAmountBefore");
    const qint64 beforeKopecks = before.is_number() ? runRulesKopecks(before.get<double>()) : 0;
    // The group's return amount is a running total, so the sum before this refund is added. With
    // 100.00 returned earlier and a refund of 5000 kopecks, the total must reach 15000; comparing
    // with 5000 alone would take the earlier refund for this one. Later refunds may raise it
    // further.
    return runRulesKopecks(sales::valueOr0(group->bankReturnAmount)) >= amount + beforeKopecks;
  }
  if (tag != QStringLiteral("PUR")) return false;
  // Only an approval the bank gave and the group booked under its RRN: an
  // unfinished purchase of a check later paid another way is still open.
  if (textAt(record, "status") != QStringLiteral("success")) return false;
  const auto rrn = textAt(record, "rrn");
  if (!rrn || rrn->isEmpty() || group->bankPaymentRRN != rrn) return false;
  const sales::Number* card = group->paymentMethods ? group->paymentMethods->find(QStringLiteral("card")) : nullptr;
  // The card sum may exceed this purchase but not fall short of it. A group without a card entry
  // counts as 0 and fails, since the amount is above zero here.
  if (runRulesKopecks(card ? card->toDouble() : 0.0) < amount) return false;
  return sales::valueOr0(group->paidTotal) > 0;
}

}  // namespace zelmora::bank::direct
