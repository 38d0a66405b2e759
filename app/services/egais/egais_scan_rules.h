#pragma once
// Finding a scanned excise mark among a waybill's positions and the running
// count of confirmed marks against all shipped ones.

#include "records/egais_ttn_position.h"

#include <QString>

#include <vector>

namespace zelmora::egais {

// The first position, in waybill order, whose `informF2.marks` holds exactly `code`; none otherwise.
const EgaisTTNPosition* findPositionByBarcode(const std::vector<EgaisTTNPosition>& positions, const QString& code);
// One element of the position's `informF2.validatedMarks` equals `code`.
bool markAlreadyWasScanned(const EgaisTTNPosition& position, const QString& code);
// "valid / total" over the positions with a `marks` list, elements counted as they stand.
QString getAmountOfValidMarksVsTotalMarks(const std::vector<EgaisTTNPosition>& positions);

}  // namespace zelmora::egais
