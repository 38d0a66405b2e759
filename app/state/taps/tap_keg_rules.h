#pragma once
// The rules of the tap form's keg work, free of widgets so tests call them
// directly: the litre text of a keg, finding the ingredient from a keg's
// GTIN, and the checked bodies of POST /tapKegConnect and POST
// /tapKegOperation. A refused check raises TapsRequestError with its code.

#include "records/ingredient.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zelmora::taps {

// The shortest text that reads back as the same double, whole numbers with
// ".0" ("30.0", "12.5", "0.125").
QString shortestDecimalText(double value);

// A keg's GTIN as 14 digits: trimmed, 8, 12, 13 or 14 digits with at least
// one that is not 0; none otherwise.
std::optional<QString> kegGtin14(const QString& gtin);

// The one ingredient with a barcode naming the same 14-digit GTIN; none when
// no ingredient or several do.
std::shared_ptr<catalog::Ingredient> ingredientForKegGtin(const catalog::IngredientList& ingredients,
                                                          const QString& gtin);

// Whether `q` has at most `decimals` decimals (within 1e-6).
bool hasAtMostDecimals(double q, int decimals);

inline constexpr const char* demoKegPrefix = "ZM2-DEMO-KEG-";

struct KegConnectInput {
  QString operationId;
  QString tapId;
  bool demoCloud = false;
  bool kegChosen = false;
  std::optional<double> capacityLitres;  // of the chosen keg
  QString cis;
  QString gtin;
  std::optional<QString> businessUnitId;
  std::optional<QString> ingredientId;
  std::shared_ptr<catalog::Ingredient> ingredient;  // what the state finds for `ingredientId`
  std::optional<DateTime> expires;
  DateTime now;
};

// INVALID_QUANTITY, INVALID_BUSINESS_UNIT, INVALID_INGREDIENT,
// INVALID_EXPIRY_DATE in that order; else the body in its key order.
Json kegConnectBody(const KegConnectInput& input);

struct KegOperationInput {
  QString operationId;
  QString tapId;
  QString kegId;
  QString kegCis;
  double remainingLitres = 0;
  QString mode;  // "sale" or "finish"
  bool demoCloud = false;
  QString quantity;  // the field's text ("sale")
  std::optional<QString> reason;
  QString comment;
  QString kegCost;
  QString buyerInn;
  QString stateContractId;
  std::optional<QString> destinationCountryCode;
};

// The reason codes in the order of the form's list.
const QStringList& tapWriteoffReasonCodes();
// The destination countries' codes, in the order of their sheet.
const QStringList& tapWriteoffCountryCodes();
// Which detail fields the reason asks for (outside the demo cloud).
bool reasonAsksCost(const std::optional<QString>& reason);
bool reasonAsksInn(const std::optional<QString>& reason);
bool reasonAsksContract(const std::optional<QString>& reason);
bool reasonAsksCountry(const std::optional<QString>& reason);

// INVALID_QUANTITY, CZ_NOT_CONNECTED, LOSS_REASON_REQUIRED,
// LOSS_COMMENT_REQUIRED, INVALID_COMMENT, INVALID_WRITEOFF_DETAILS in that
// order; else the body in its key order, `writeoffDetails` only with a key.
Json kegOperationBody(const KegOperationInput& input);

}  // namespace zelmora::taps
