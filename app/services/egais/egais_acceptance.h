#pragma once
// The rules of accepting a waybill: what each position ships and what the
// sheet receives (bulk goods in litres on screen, decalitres on the wire),
// whether the received values can go out, and the accepted positions sent.

#include "records/egais_ttn.h"
#include "utils/json.h"

#include <QHash>
#include <QString>

#include <optional>

namespace zelmora::egais {

// 10 for bulk goods (decalitres shown as litres), else 1.
int egaisFactor(const EgaisTTNPosition& position);
// The shipped quantity; 0 when absent or unparsable.
double egaisExpected(const EgaisTTNPosition& position);
// A marked position: its validated marks that it shipped. Otherwise the
// typed number ("," read as "."), none when empty or unparsable.
std::optional<double> egaisReceived(const EgaisTTNPosition& position, const QString& typed);
// The marks received of a marked position, in the order of `validatedMarks`.
std::vector<QString> egaisReceivedMarks(const EgaisTTNPosition& position);
// The start text of a position's field: acceptedQuantity, else quantity,
// else 0, times the factor, as "0.####" in ru_RU.
QString egaisInitialReceivedText(const EgaisTTNPosition& position);
// "^\d*[.,]?\d{0,3}$" for bulk, "^\d*$" otherwise.
bool egaisReceivedTextAllowed(const EgaisTTNPosition& position, const QString& text);
// `value` with the pattern "0.####" in ru_RU (decimal comma, no grouping).
QString egaisRuNumber(double value);

// The typed texts by position number.
using EgaisReceivedTexts = QHash<QString, QString>;

struct EgaisAcceptance {
  bool valid = false;
  bool full = false;
  bool hasReceived = false;
};
EgaisAcceptance egaisAcceptance(const EgaisTTN& ttn, const EgaisReceivedTexts& texts);
// One {positionNumber, quantity ("%.4f" of received ÷ factor), marks?} per position, in waybill order.
Json egaisAcceptedPositions(const EgaisTTN& ttn, const EgaisReceivedTexts& texts);

}  // namespace zelmora::egais
