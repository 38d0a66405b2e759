/*
 * Checks what the user entered for a keg on a draught tap and turns it into the JSON bodies of the
 * requests that connect a keg, pour from it or take it off. Both body builders throw a
 * TapsRequestError with a code at the first check that fails, so the order of the checks decides
 * which message is seen, and no partly filled body gets out. The GTIN functions find the one
 * ingredient a scanned keg stands for. Apart from constant code lists and a compiled pattern
 * nothing is kept between calls, and the current time comes in with the input.
 */
#include "state/taps/tap_keg_rules.h"

#include "services/taps/taps_repository.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace zelmora::taps {

// std::to_chars writes the shortest digits that read back as the same double, independent of the
// locale. A whole number gets ".0" added: 5 becomes "5.0" and 0.5 stays "0.5", while "1e+30",
// infinity and NaN are left as they are.
QString shortestDecimalText(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  // to_chars writes no terminating zero, so the length has to be passed.
  QString text = QString::fromLatin1(buffer, int(end - buffer));
  if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
    text += QStringLiteral(".0");
  return text;
}

// Accepts the four GTIN lengths after trimming and gives nothing for other input, so callers can
// compare two results without checking the texts themselves.
std::optional<QString> kegGtin14(const QString& gtin) {
  const QString trimmed = gtin.trimmed();
  const auto size = trimmed.size();
  if (size != 8 && size != 12 && size != 13 && size != 14) return std::nullopt;
  bool nonZero = false;
  for (const QChar c : trimmed) {
    // Compares with ASCII digits on purpose: QChar::isDigit would also accept digits of other
    // scripts.
    if (c < u'0' || c > u'9') return std::nullopt;
    if (c != u'0') nonZero = true;
  }
  if (!nonZero) return std::nullopt;
  return AppStateModel::normalizeToGtin14(trimmed);
}

// Answers an ingredient only when the match is unique. Both sides go through kegGtin14, so codes
// are compared in their normalized form.
std::shared_ptr<catalog::Ingredient> ingredientForKegGtin(const catalog::IngredientList& ingredients,
                                                          const QString& gtin) {
  const auto wanted = kegGtin14(gtin);
  if (!wanted) return nullptr;
  std::shared_ptr<catalog::Ingredient> found;
  for (const auto& ingredient : ingredients) {
    if (!ingredient) continue;
    bool matches = false;
    // Sets a flag instead of counting, so two matching barcodes on one ingredient are still one
    // match. An invalid barcode yields no value and cannot equal `wanted`.
    for (const QString& barcode : ingredient->barcodes)
      if (kegGtin14(barcode) == wanted) matches = true;
    if (!matches) continue;
    // A second match makes the keg ambiguous; null leaves the choice to the user instead of taking
    // the first.
    if (found) return nullptr;
    found = ingredient;
  }
  return found;
}

// The tolerance absorbs binary rounding: 4.35 with two decimals scales to 434.99999999999994,
// close enough to 435 to pass, while 0.0005 with three scales to 0.5 and fails. NaN and infinity
// fail too.
bool hasAtMostDecimals(double q, int decimals) {
  const double scaled = q * std::pow(10.0, decimals);
  return std::abs(scaled - std::round(scaled)) <= 1e-6;
}

Json kegConnectBody(const KegConnectInput& in) {
  // A keg that was not chosen is reported with the same code as a missing capacity.
  if (!in.kegChosen || !in.capacityLitres) throw TapsRequestError("INVALID_QUANTITY");
  const double q = *in.capacityLitres;
  if (!std::isfinite(q) || !(q > 0) || !hasAtMostDecimals(q, 3)) throw TapsRequestError("INVALID_QUANTITY");
  if (!in.businessUnitId) throw TapsRequestError("INVALID_BUSINESS_UNIT");
  if (!in.ingredient || in.ingredient->name.trimmed().isEmpty()) throw TapsRequestError("INVALID_INGREDIENT");
  // The expiry must lie strictly after `now`; one equal to it is refused. No expiry at all is
  // allowed.
  if (in.expires && !(*in.expires > in.now)) throw TapsRequestError("INVALID_EXPIRY_DATE");
  Json keg = Json::object();
  // The prefix put here is what kegOperationBody later looks for before it lets a demo keg pour,
  // so both must use the same constant.
  keg["cis"] = u8(in.demoCloud ? QString::fromLatin1(demoKegPrefix) + in.operationId : in.cis);
  keg["gtin"] = in.demoCloud ? std::string("00000000000000") : u8(in.gtin);
  keg["productName"] = u8(in.ingredient->name.trimmed());
  keg["capacityLitres"] = q;
  keg["businessUnitId"] = u8(*in.businessUnitId);
  keg["ingredientId"] = u8(in.ingredientId.value_or(QString()));
  // Without an expiry the key is absent rather than null.
  if (in.expires) keg["expiresDateTime"] = u8(in.expires->toUtc().toIso8601());
  Json body = Json::object();
  body["operationId"] = u8(in.operationId);
  body["tapId"] = u8(in.tapId);
  body["keg"] = std::move(keg);
  return body;
}

const QStringList& tapWriteoffReasonCodes() {
  static const QStringList codes = {
      QStringLiteral("RETAIL"),      QStringLiteral("OWN_USE"),        QStringLiteral("PRODUCTION_USE"),
      QStringLiteral("DONATION"),    QStringLiteral("STATE_CONTRACT"), QStringLiteral("BEYOND_EEC_EXPORT"),
      QStringLiteral("EAS_TRADE"),   QStringLiteral("LOSS"),           QStringLiteral("DESTRUCTION"),
      QStringLiteral("CONFISCATION"), QStringLiteral("OTHER"),         QStringLiteral("UTILIZATION"),
      QStringLiteral("EXPIRATION"),  QStringLiteral("MISMATCH")};
  return codes;
}

// Kept as text because "051" would lose its leading zero as a number.
const QStringList& tapWriteoffCountryCodes() {
  static const QStringList codes = {QStringLiteral("051"), QStringLiteral("112"), QStringLiteral("398"),
                                    QStringLiteral("417")};
  return codes;
}

// An unset reason compares unequal to every code, so these four predicates then answer false.
// DONATION answers true to both the cost and the INN question and so needs two details.
bool reasonAsksCost(const std::optional<QString>& r) { return r == u"RETAIL" || r == u"DONATION"; }
bool reasonAsksInn(const std::optional<QString>& r) { return r == u"DONATION"; }
bool reasonAsksContract(const std::optional<QString>& r) { return r == u"STATE_CONTRACT"; }
bool reasonAsksCountry(const std::optional<QString>& r) { return r == u"EAS_TRADE"; }

namespace {

// A decimal number with "," read as "."; none for a text that is no number.
std::optional<double> decimal(const QString& text) {
  bool ok = false;
  const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

// A mode other than "sale" takes the keg off the tap. The quantity is then what is left in it, not
// what the user typed.
Json kegOperationBody(const KegOperationInput& in) {
  const bool sale = in.mode == u"sale";
  // 1. The quantity.
  const std::optional<double> q = sale ? decimal(in.quantity) : std::optional<double>(in.remainingLitres);
  // Zero is refused for a sale only: taking off an empty keg is a normal case and needs no reason
  // further down.
  if (!q || !std::isfinite(*q) || *q < 0 || (*q == 0 && sale) || !hasAtMostDecimals(*q, 3))
    throw TapsRequestError("INVALID_QUANTITY");
  // 2. Only a demo keg of the demo cloud pours.
  if (sale && !(in.demoCloud && in.kegCis.startsWith(QLatin1String(demoKegPrefix))))
    throw TapsRequestError("CZ_NOT_CONNECTED");
  // 3. A keg with beer left goes for a reason.
  const bool reasonCase = !sale && *q > 0;
  if (reasonCase) {
    if (!in.reason || !tapWriteoffReasonCodes().contains(*in.reason)) throw TapsRequestError("LOSS_REASON_REQUIRED");
    if (*in.reason == u"OTHER" && in.comment.trimmed().isEmpty()) throw TapsRequestError("LOSS_COMMENT_REQUIRED");
  }
  // 4. Counted untrimmed.
  if (in.comment.size() > 1000) throw TapsRequestError("INVALID_COMMENT");
  // 5. The details the marking system asks for the reason.
  Json details = Json::object();
  // Details are gathered only for a keg with beer left in a cloud that is not a demo; otherwise
  // the object stays empty and its key is left out of the body.
  if (reasonCase && !in.demoCloud) {
    const auto bad = [] { return TapsRequestError("INVALID_WRITEOFF_DETAILS"); };
    if (reasonAsksCost(in.reason)) {
      const auto cost = decimal(in.kegCost);
      // At most two decimals: "150,50" passes as 150.5, "10.005" does not.
      if (!cost || !std::isfinite(*cost) || *cost < 0 || !hasAtMostDecimals(*cost, 2)) throw bad();
      details["productCostRub"] = *cost;
    }
    if (reasonAsksInn(in.reason)) {
      static const QRegularExpression inn(QStringLiteral("^(?:[0-9]{10}|[0-9]{12})$"));
      const QString text = in.buyerInn.trimmed();
      if (!inn.match(text).hasMatch()) throw bad();
      details["buyerInn"] = u8(text);
    }
    if (reasonAsksContract(in.reason)) {
      // The length is counted with surrounding spaces, though the trimmed text is sent.
      if (in.stateContractId.trimmed().isEmpty() || in.stateContractId.size() > 255) throw bad();
      details["stateContractId"] = u8(in.stateContractId.trimmed());
    }
    if (reasonAsksCountry(in.reason)) {
      if (!in.destinationCountryCode) throw bad();
      details["destinationCountryCode"] = u8(*in.destinationCountryCode);
    }
  }
  // 6.
  Json body = Json::object();
  body["operationId"] = u8(in.operationId);
  body["tapId"] = u8(in.tapId);
  body["kegId"] = u8(in.kegId);
  body["type"] = u8(in.mode);
  body["quantityLitres"] = *q;
  body["reason"] = u8(in.reason.value_or(QString()));
  // A sale sends an empty comment whatever was typed, yet the length limit above applies to it as
  // well.
  body["comment"] = u8(sale ? QString() : in.comment.trimmed());
  if (!details.empty()) body["writeoffDetails"] = std::move(details);
  return body;
}

}  // namespace zelmora::taps
