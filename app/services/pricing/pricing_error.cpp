/*
 * Turns a UTF-8 text into a thrown exception that keeps it as QString and std::string.
 */
#include "services/pricing/pricing_error.h"

namespace zelmora::pricing {

PricingError::PricingError(const QString& userText)
    : std::runtime_error(userText.toStdString()), _userText(userText) {}

void refuse(const char* userTextUtf8) { throw PricingError(QString::fromUtf8(userTextUtf8)); }

}  // namespace zelmora::pricing
