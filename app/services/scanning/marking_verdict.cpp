/*
 * Turns the register's result number and the marking service's reply into one verdict: a failure
 * text, or an accepted code with the record to keep for it. decideMarkingVerdict runs its tests in
 * a fixed order and returns at the first one that fails, so the text shown belongs to the earliest
 * problem found. A reply that is malformed, incomplete or carries a nonzero code ends in
 * connectionFailure, while the tests on the code's own flags go through the local fail helper,
 * which adds the service's message.
 */
#include "services/scanning/marking_verdict.h"

#include "services/scanning/scanned_code_rules.h"

#include <nlohmann/json.hpp>

namespace zelmora::scanning {

namespace {

// A flag that is missing or unreadable counts as false. For flags that must be set, such as
// "found", this refuses an online check; for "sold" and "isBlocked" it does not.
bool verdictFlag(const Json& verdict, const char* key) { return json::lenientFlag(verdict, key).value_or(false); }

// The calendar date a date text gives ("2024-03-05", "2024-03-05T00:00:00.000Z"), as written.
std::optional<QDate> expiryCalendarDate(const QString& text) {
  // The length test has to come first because at(4) and at(7) need those positions to exist. Text
  // after the tenth character is ignored and no time zone is applied, so
  // "2024-03-05T22:00:00.000Z" still gives 5 March.
  if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-') return std::nullopt;
  bool yOk = false, mOk = false, dOk = false;
  const int y = QStringView(text).mid(0, 4).toInt(&yOk);
  const int m = QStringView(text).mid(5, 2).toInt(&mOk);
  const int d = QStringView(text).mid(8, 2).toInt(&dOk);
  if (!yOk || !mOk || !dOk) return std::nullopt;
  const QDate date(y, m, d);
  // Three readable numbers need not make a date: "2024-02-30" ends here.
  if (!date.isValid()) return std::nullopt;
  return date;
}

QString connectionFailure(const MarkingServiceReply& service) {
  QString detail;
  if (service.kind == MarkingServiceReply::Kind::reply && service.reply && service.reply->is_object()) {
    const Json& reply = *service.reply;
    const auto code = reply.find("code");
    const bool codeZero = code != reply.end() && code->is_number() && code->get<double>() == 0;
    // A reply with code 0 can still land here, for example with an empty "codes" list or no
    // "reqId". Its description is then left out, since the service did not report an error with
    // it.
    if (!codeZero) {
      if (auto description = json::lenientText(reply, "description")) detail = QStringLiteral(": ") + *description;
    }
  }
  return QString::fromUtf8(marking_texts::connectionFailed) + detail + QString::fromUtf8(marking_texts::illegalSaleSuffix);
}

MarkingVerdict failure(QString text) {
  MarkingVerdict v;
  v.failure = std::move(text);
  return v;
}

}  // namespace

MarkingServiceReply MarkingServiceReply::failed() {
  MarkingServiceReply r;
  r.kind = Kind::failed;
  return r;
}

MarkingServiceReply MarkingServiceReply::of(Json map) {
  MarkingServiceReply r;
  r.kind = Kind::reply;
  // Copies of the reply share this one parsed map, and const keeps any holder from changing it for
  // the others.
  r.reply = std::make_shared<const Json>(std::move(map));
  return r;
}

MarkingVerdict decideMarkingVerdict(const MarkingVerdictInput& input) {
  if (input.registerResult == 0) return failure(QString::fromUtf8(marking_texts::registerFailed));
  if (input.registerResult == 2) return failure(QString::fromUtf8(marking_texts::registerUnknownCode));
  // A register answer with no defined meaning must still end the check.
  if (input.registerResult != 1) return failure(QString::fromUtf8(marking_texts::registerFailed));

  const MarkingServiceReply& service = input.service;
  if (service.kind == MarkingServiceReply::Kind::none && input.unitUsesService)
    return failure(QString::fromUtf8(marking_texts::unitNotConfigured));

  // Gives the reference below something to bind to when there is no reply. A null Json is not an
  // object, so isMap comes out false and the code is not looked up.
  static const Json noReply;
  const Json& reply = service.reply ? *service.reply : noReply;
  const bool isMap = service.kind == MarkingServiceReply::Kind::reply && reply.is_object();
  const auto code = isMap ? reply.find("code") : reply.end();
  // The code must be a number equal to 0; the text "0" or a missing code counts as no check.
  const bool checked = isMap && code != reply.end() && code->is_number() && code->get<double>() == 0;
  if (!checked) return failure(connectionFailure(service));

  const auto codes = reply.find("codes");
  // The order matters: front() may be called only on an array that has an element. Just the first
  // entry is read, as one code is decided per call.
  if (codes == reply.end() || !codes->is_array() || codes->empty() || !codes->front().is_object())
    return failure(connectionFailure(service));
  const Json& verdict = codes->front();
  // Read from the reply itself, not from the code's entry. An offline check waives the tests from
  // "valid" through "sold"; the block and the expiry date still count.
  const bool offline = verdictFlag(reply, "isCheckedOffline");
  const std::optional<QString> message = json::lenientText(verdict, "message");
  const QString m = message ? QStringLiteral(": ") + *message : QString();
  auto fail = [&](const char* headline) {
    return failure(QString::fromUtf8(headline) + m + QString::fromUtf8(marking_texts::illegalSaleSuffix));
  };

  if (!verdictFlag(verdict, "valid") && !offline) return fail("Структура НЕВАЛИДНА");
  if (!verdictFlag(verdict, "found") && !offline) return fail("Марка НЕ НАЙДЕНА");
  if (!verdictFlag(verdict, "utilised") && !offline) return fail("Марка НЕ НАНЕСЕНА");
  if (!verdictFlag(verdict, "verified") && !offline) {
    // A draught code without a group separator gets a request to scan the full code in place of
    // the signature text.
    if (input.tapSale && !input.code.contains(QChar(groupSeparator)))
      return failure(QString::fromUtf8(marking_texts::fullKegDataMatrix));
    return fail("Криптоподпись НЕ ВАЛИДНА");
  }
  // Either flag is enough: a code that is not realizable still passes when grayZone is set.
  if (!verdictFlag(verdict, "realizable") && !verdictFlag(verdict, "grayZone") && !offline)
    return fail("Марка НЕ В ОБОРОТЕ");
  if (verdictFlag(verdict, "sold") && !offline) return fail("Марка уже была РЕАЛИЗОВАНА");
  if (verdictFlag(verdict, "isBlocked")) return fail("Продажа ЗАБЛОКИРОВАНА по решению ОГВ");
  const std::optional<QString> expireDate = json::lenientText(verdict, "expireDate");
  if (expireDate) {
    const std::optional<QDate> date = expiryCalendarDate(*expireDate);
    // The comparison is strict, so goods may still be sold on their last day: with today at
    // 2024-03-05, "2024-03-05" passes and "2024-03-04" fails. A date text that cannot be read does
    // not refuse the sale.
    if (date && *date < input.today) return fail("Товар ПРОСРОЧЕН");
  }

  // An accepted code is kept with the service's request id and time; without them it cannot be.
  const std::optional<QString> reqId = json::lenientText(reply, "reqId");
  const auto reqTimestamp = reply.find("reqTimestamp");
  if (!reqId || reqTimestamp == reply.end() || !reqTimestamp->is_number()) return failure(connectionFailure(service));

  auto checkedCode = std::make_shared<sales::CheckedKmCode>();
  checkedCode->reqId = *reqId;
  checkedCode->reqTimestamp = sales::Number::fromJson(*reqTimestamp, "reqTimestamp");
  checkedCode->code = input.code;
  // Kept as the service's text rather than the parsed date, so a text that expiryCalendarDate
  // could not read is stored too.
  checkedCode->expireDate = expireDate;
  checkedCode->productionDate = json::lenientText(verdict, "productionDate");
  const auto mrp = verdict.find("mrp");
  if (mrp != verdict.end() && mrp->is_number()) checkedCode->mrp = sales::Number::fromJson(*mrp, "mrp");
  MarkingVerdict accepted;
  accepted.accepted = true;
  accepted.checkedCode = std::move(checkedCode);
  return accepted;
}

}  // namespace zelmora::scanning
