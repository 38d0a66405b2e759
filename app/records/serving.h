#pragma once
// One serving (course) of a check: its number, whether it went to the
// kitchen, and the table persons (guests) it has.

#include "records/number.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::sales {

class Serving {
 public:
  Number servingNumber;
  std::optional<bool> sentToKitchen;  // servings the system creates start without it
  std::optional<bool> kitchenNotifiedToStartCooking;
  // Shared with the serving's copies (never null).
  std::shared_ptr<std::vector<Number>> tablePersonsNumbers = std::make_shared<std::vector<Number>>();

  static std::shared_ptr<Serving> fromJson(const Json& json);
  Json toJson() const;
  // Same values; the table-person list is the same object.
  std::shared_ptr<Serving> makeCopy() const { return std::make_shared<Serving>(*this); }
  // Same values with a table-person list of its own.
  std::shared_ptr<Serving> makeDeepCopy() const;
  QString toString() const;
};

using ServingList = std::vector<std::shared_ptr<Serving>>;

}  // namespace zelmora::sales
