#pragma once
// Nutrition values of a product: carbohydrates, protein and fat (the calories
// themselves are the product's kcalTotal).

#include "records/number.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class KcalDetails {
 public:
  std::optional<Number> carbs;
  std::optional<Number> protein;
  std::optional<Number> fat;

  static std::shared_ptr<KcalDetails> fromJson(const Json& json);
  Json toJson() const;
  std::shared_ptr<KcalDetails> makeCopy() const { return std::make_shared<KcalDetails>(*this); }
  QString toString() const { return QStringLiteral("kcaldetails"); }
};

}  // namespace zelmora::sales

namespace zelmora::sales {

// The daily reference values the product page shows nutrition against:
// protein, fat and carbohydrates are 20 %, 25 % and 55 % of the energy at
// 4, 9 and 4 kcal per gram. Kept as the literal values.
struct DailyIntake {
  double kcal = 2230.608;
  double protein = 111.5304;
  double fat = 61.961333333333336;
  double carbs = 306.70860000000005;
};
inline DailyIntake recommendedDailyIntake() { return {}; }

}  // namespace zelmora::sales
