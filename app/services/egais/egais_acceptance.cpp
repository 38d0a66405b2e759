/*
 * Reduces each waybill position to one received number, taken from its validated marks or from the
 * typed text, and builds both the verdict and the outgoing positions on it. Since egaisAcceptance
 * and egaisAcceptedPositions both go through egaisReceived, the values checked are the values
 * sent. Screen values are the stored quantity times egaisFactor, and sending divides by that same
 * factor.
 */
#include "services/egais/egais_acceptance.h"

#include <nlohmann/json.hpp>

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <QRegularExpression>

#include <cmath>

namespace zelmora::egais {

int egaisFactor(const EgaisTTNPosition& position) { return position.isUnpacked() ? 10 : 1; }

double egaisExpected(const EgaisTTNPosition& position) { return egaisNumber(position.quantity).value_or(0); }

std::vector<QString> egaisReceivedMarks(const EgaisTTNPosition& position) {
  const EgaisMarkSet all = position.marks("marks");
  std::vector<QString> out;
  for (const QString& mark : position.marks("validatedMarks"))
    if (all.contains(mark)) out.push_back(mark);
  return out;
}

std::optional<double> egaisReceived(const EgaisTTNPosition& position, const QString& typed) {
  // Once a position lists marks, the typed text is ignored and the count of matching marks
  // decides, even when it is 0.
  if (!position.marks("marks").isEmpty()) return double(egaisReceivedMarks(position).size());
  QString text = typed.trimmed();
  text.replace(u',', u'.');
  if (text.isEmpty()) return std::nullopt;
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok) return std::nullopt;
  return value;
}

QString egaisRuNumber(double value) {
  UErrorCode status = U_ZERO_ERROR;
  static const icu::Locale ru("ru_RU");
  // The formatter adopts the symbols object, so it must not be deleted here.
  auto* symbols = new icu::DecimalFormatSymbols(ru, status);
  icu::DecimalFormat format(icu::UnicodeString("0.####"), symbols, status);
  if (U_FAILURE(status)) return QString::number(value);
  format.setGroupingUsed(false);
  icu::UnicodeString out;
  format.format(value, out);
  // Both libraries use UTF-16, so the units are copied as they are; the copy outlives `out`.
  return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

// An unpacked position with quantity 1.25 and no accepted quantity starts as "12,5".
QString egaisInitialReceivedText(const EgaisTTNPosition& position) {
  std::optional<double> start = egaisNumber(position.acceptedQuantity);
  if (!start) start = egaisNumber(position.quantity);
  return egaisRuNumber(start.value_or(0) * egaisFactor(position));
}

// Meant for text still being typed: an empty field and "12," both pass for bulk goods, and range
// is left to egaisAcceptance.
bool egaisReceivedTextAllowed(const EgaisTTNPosition& position, const QString& text) {
  static const QRegularExpression bulk(QStringLiteral("^\\d*[.,]?\\d{0,3}$"));
  static const QRegularExpression pieces(QStringLiteral("^\\d*$"));
  return (position.isUnpacked() ? bulk : pieces).match(text).hasMatch();
}

// The flags are independent. A waybill without positions is full but not valid; 11.5 received of a
// bulk limit of 12 is valid but not full, and 12.5 is neither.
EgaisAcceptance egaisAcceptance(const EgaisTTN& ttn, const EgaisReceivedTexts& texts) {
  EgaisAcceptance a;
  a.valid = !ttn.positions.empty();
  a.full = true;
  for (const EgaisTTNPosition& p : ttn.positions) {
    const double limit = egaisExpected(p) * egaisFactor(p);
    const std::optional<double> received = egaisReceived(p, texts.value(p.positionNumber));
    if (received.value_or(0) > 0) a.hasReceived = true;
    if (!received || *received != limit) a.full = false;
    if (!received || !std::isfinite(*received) || *received < 0 || *received > limit) {
      a.valid = false;
      continue;
    }
    // Bulk goods may have three decimals. The tolerance is needed because decimals are inexact in
    // binary: 1.005 * 1000 comes out just below 1005.
    const bool whole = p.isUnpacked() ? std::abs(*received * 1000 - std::round(*received * 1000)) < 0.00001
                                      : *received == std::floor(*received);
    if (!whole) a.valid = false;
  }
  return a;
}

Json egaisAcceptedPositions(const EgaisTTN& ttn, const EgaisReceivedTexts& texts) {
  Json out = Json::array();
  for (const EgaisTTNPosition& p : ttn.positions) {
    // A position with nothing usable received is still listed, with "0.0000". Four decimals hold
    // three litre decimals after the division by 10: 12.345 becomes "1.2345".
    const double received = egaisReceived(p, texts.value(p.positionNumber)).value_or(0);
    Json entry = Json::object();
    entry["positionNumber"] = u8(p.positionNumber);
    entry["quantity"] = QString::asprintf("%.4f", received / egaisFactor(p)).toStdString();
    if (!p.marks("marks").isEmpty()) {
      Json marks = Json::array();
      for (const QString& mark : egaisReceivedMarks(p)) marks.push_back(u8(mark));
      entry["marks"] = std::move(marks);
    }
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace zelmora::egais
