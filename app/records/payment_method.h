#pragma once
// A tender kind of the organization ("cash", "card", "qr", "idgen", "online"
// or another kind the cloud defines). The payment screen works on copies and
// writes the entered amount into each copy.

#include "records/number.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class PaymentMethod {
 public:
  std::optional<QString> id;
  QString name;
  QString technicalName;
  QString icon;   // chosen from technicalName, not stored: "credit_card", "qr_code", "gift", "phone", "banknotes"
  QString color;  // theme colour name chosen with the icon: "purple", "blue", "pink", "orange", "green"
  std::optional<Number> order;
  std::optional<bool> countAsIncome;
  std::optional<Number> appliedAmount;  // read when present, never written
  std::optional<bool> enabled;

  static constexpr int iconSize = 28;

  static std::shared_ptr<PaymentMethod> fromJson(const Json& json, const std::optional<QString>& id);
  Json toJson() const;
  std::shared_ptr<PaymentMethod> makeCopy() const { return std::make_shared<PaymentMethod>(*this); }
  QString toString() const;

  // Sets icon and colour from technicalName.
  void chooseIcon();
};

}  // namespace zelmora::sales
