#pragma once
// Giver and receiver of a gift certificate sold as a check line.

#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class GiftCertificatePurchase {
 public:
  QString senderPhone;
  QString senderName;
  QString recipientPhone;
  QString recipientName;
  QString message;

  static constexpr int maxNameLength = 150;
  static constexpr int maxMessageLength = 1000;

  // Digits with "+", "(", ")", ".", "-" and white space → "+" and 10 to 15
  // digits not beginning with "0" (a leading "8" of 11 digits becomes "7").
  static std::optional<QString> normalizePhone(const QString& text);

  bool senderValid() const;
  bool recipientValid() const;
  bool isValid() const;

  static std::shared_ptr<GiftCertificatePurchase> fromJson(const Json& json);
  Json toJson() const;
  std::shared_ptr<GiftCertificatePurchase> makeCopy() const {
    return std::make_shared<GiftCertificatePurchase>(*this);
  }
};

}  // namespace zelmora::sales
