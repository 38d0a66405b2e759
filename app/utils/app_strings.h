#pragma once
// Texts that depend on the account (the cloud) rather than on the interface
// language: the currency code and the account-language names of the standard
// units. Callers pass the stored cloud information ("cloudInformation" of
// cloudInformationBox) as read at the moment: null when the box is not open or
// the key is absent. Nothing is cached.

#include "utils/json.h"

#include <QString>

namespace zelmora::ui {

class AppStrings final {
 public:
  // "RUB" unless the cloud information is a map whose "currency" is a text.
  static QString currencyCode(const Json* cloudInformation);
  // The name of a standard unit ("гр", "кг", "мл", "литр", "шт", "л") in the
  // account's "language"; any other name, language or input comes back unchanged.
  static QString cloudMeasurementItemName(const QString& name, const Json* cloudInformation);
};

}  // namespace zelmora::ui
