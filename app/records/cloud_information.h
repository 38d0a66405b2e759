#pragma once
// The terminal's configuration as the cloud reports it (GET /cloudInformation):
// its cloud, language and currency, the latest app version, the terminal's
// token, identity and switches, navigation badge counts and one latest hash
// per reference list. A plain value: every reader decodes its own copy.

#include "utils/json.h"

#include <QString>

#include <optional>
#include <string_view>

namespace zelmora {

class CloudInformation final {
 public:
  QString cloudPrefix;
  std::optional<QString> language;
  std::optional<QString> currency;
  std::optional<QString> latestVersion;
  std::optional<QString> terminalToken;
  std::optional<QString> terminalId;
  std::optional<QString> organizationId;
  std::optional<QString> terminalName;
  std::optional<bool> canEditAvailabilityForAllOrganizations;
  std::optional<bool> canGrabOrdersFromAllOrganizations;
  std::optional<bool> useTableMode;
  std::optional<bool> printPrecheck;
  std::optional<bool> printElectronicQueueNumberOnFiscalCheck;
  std::optional<bool> printProductInformationOnFiscalCheck;
  std::optional<bool> openCashDrawer;
  std::optional<bool> allowWriteoffsWithoutPhoto;
  std::optional<bool> displayMode;
  std::optional<QString> displayModeTerminalId;
  std::optional<QString> apiToken;
  std::optional<bool> obligatoryTargetWarehouseInRealizations;
  std::optional<qint64> transfersNotificationsAmount;
  std::optional<qint64> realizationsNotificationsAmount;
  std::optional<qint64> reservationsNotificationsAmount;
  std::optional<bool> hasReservationsWithoutCheckToday;
  std::optional<QString> latestOrganizationsHash;
  std::optional<QString> latestCategoriesHash;
  std::optional<QString> latestProductsHash;
  std::optional<QString> latestCookingPlacesHash;
  std::optional<QString> latestModifiersHash;
  std::optional<QString> latestTransactionCategoriesHash;
  std::optional<QString> latestDevicesHash;
  std::optional<QString> latestDiscountsHash;
  std::optional<QString> latestStaffHash;
  std::optional<QString> latestIngredientsHash;
  std::optional<QString> latestPreparationsHash;
  std::optional<QString> latestCouponsHash;
  std::optional<QString> latestMeasurementItemsHash;
  std::optional<QString> latestPaymentMethodsHash;
  std::optional<QString> latestBusinessUnitsHash;
  std::optional<QString> latestCounteragentsHash;
  std::optional<QString> latestShipmentCategoriesHash;
  std::optional<QString> latestWriteoffCategoriesHash;
  std::optional<QString> latestWarehousesHash;
  std::optional<QString> latestHallsHash;
  std::optional<QString> latestTablesHash;
  std::optional<QString> latestTapsHash;
  std::optional<QString> latestGradesHash;
  std::optional<QString> latestTranslationsHash;

  // Fails with JsonReadError on a value of the wrong kind or a missing cloudPrefix.
  static CloudInformation fromJson(const Json& json);
  // Every key in field order; absent texts as null, absent flags as false,
  // absent counts as 0.
  Json toJson() const;
  CloudInformation makeCopy() const { return *this; }

  // The latest hash of a reference list by its field name
  // ("latestProductsHash"); nullopt for an unknown name or an absent hash.
  std::optional<QString> latestHash(std::string_view field) const;
  // The currency, "RUB" when the cloud gives none.
  QString currencyOrDefault() const { return currency.value_or(QStringLiteral("RUB")); }
};

}  // namespace zelmora
