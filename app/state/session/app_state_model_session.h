#pragma once
// Session, sign-out, terminal flags, device preferences, staff rights and navigation items: one area of AppStateModel's
// members. AppStateModel derives from this class; members reach the rest of the state object through self().
//
// Stored session values and flags live in `cloudInformationBox`: a setter given
// none removes the key; a flag getter is true only for a stored true. Getters
// of stored values read the box on every call.

#include "services/session/session_store.h"
#include "services/store/pending.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zelmora {

class AppStateModel;
class CloudInformation;

namespace sales {
class StaffMember;
class PrinterDevice;
class MeasurementItem;
class Product;
class Check;
}  // namespace sales

namespace session {
class SessionCloudCalls;
}  // namespace session
using session::SessionValueError;

// The icon of a bottom tab; the app shell draws it.
enum class NavigationIcon {
  PhoneUpright,         // "Заказы"
  GraphInCircle,        // "Продажи", "Доставки"
  RoomServiceOutlined,  // "Раздача"
  Calendar,             // "Брони"
  PointOfSaleOutlined,  // "Касса"
  Document,             // "Чеки"
  RoubleCoinInCircle,   // "Финансы"
  Box,                  // "Наличие"
};

// One entry of the bottom tab bar.
struct NavigationItem {
  QString name;  // the tab's title; other screens find a tab by it
  bool enabled = false;
  int badgeCount = 0;  // 0: no badge
  int badgeValue = 0;  // the counter behind the badge (serving and reservations tabs)
  bool badgeIsUrgent = false;
  NavigationIcon iconData = NavigationIcon::Document;
  bool operator==(const NavigationItem&) const = default;
};

// One sound offered for the scanner beep or the order notification.
struct SoundEntry {
  QString technicalName;
  QString name;
  std::optional<QString> path;  // none: silence
};

// A device type or bank-terminal protocol offered when a device is added.
struct DeviceChoice {
  QString name;
  QString type;
};

class AppStateSession {
 public:
  using StaffMemberPtr = std::shared_ptr<sales::StaffMember>;
  // A running token check whose answer ("error" or the cloud's body) arrives later.
  using TokenCheck = store::Pending<Json>;

  // Empties this area's lists and session state in place at sign-out.
  void _clearSessionOnSignOut();

  // ---- Session keys (stored) ----
  std::optional<QString> getTerminalToken() const;
  std::optional<QString> getStaffToken() const;
  std::optional<QString> getTerminalId() const;
  std::optional<QString> getTerminalName() const;
  std::optional<QString> getTerminalOrganization() const;
  // A copy of the stored list; none when the key is absent.
  std::optional<QStringList> getStaffAvailableCloudPrefixes() const;
  // getTerminalId as a callable that reads the stored id at each call.
  std::function<std::optional<QString>()> terminalIdReader() const;

  // Write or remove, then flush the box.
  QCoro::Task<void> saveTerminalTokenToStorage(std::optional<QString> token);
  QCoro::Task<void> setStaffToken(std::optional<QString> token);
  // The API token is never read back, so it is not kept: this only removes an old one.
  QCoro::Task<void> setInternalApiToken(std::optional<QString> token);
  QCoro::Task<void> setStaffAvailableCloudPrefixes(std::optional<QStringList> prefixes);
  QCoro::Task<void> setTerminalId(std::optional<QString> id);
  QCoro::Task<void> setTerminalName(std::optional<QString> name);
  // A change of organization first resets the kitchen display's paging.
  QCoro::Task<void> setTerminalOrganization(std::optional<QString> organizationId);
  // Resets the catalogs when the stored prefix changes; leaves the in-memory copy alone.
  QCoro::Task<void> saveCloudPrefixToStorage(std::optional<QString> prefix);
  void loadCloudPrefixFromStorage();
  const std::optional<QString>& getCloudPrefix() const { return _cloudPrefix; }

  struct TokensAndCloudPrefix {
    std::optional<QString> cloudPrefix;
    std::optional<QStringList> staffAvailableCloudPrefixes;
    std::shared_ptr<const Json> staffDataForTerminal;  // null: not given
    std::optional<QString> staffToken;
    std::optional<QString> terminalToken;
  };
  // Each step only for a value that is given.
  QCoro::Task<void> setTokensAndCloudPrefix(std::optional<QString> apiToken, TokensAndCloudPrefix values);

  struct TerminalData {
    std::optional<QString> terminalId;
    std::optional<QString> terminalName;
    std::optional<QString> terminalOrganization;
    std::optional<bool> canEditAvailabilityForAllOrganizations;
    std::optional<bool> canGrabOrdersFromAllOrganizations;
    std::optional<bool> useTableMode;
    std::optional<bool> printPrecheck;
    std::optional<bool> printElectronicQueueNumberOnFiscalCheck;
    std::optional<bool> printProductInformationOnFiscalCheck;  // written whatever it is
    std::optional<bool> openCashDrawer;
    std::optional<bool> allowWriteoffsWithoutPhoto;  // written whatever it is
    std::optional<bool> displayMode;
    std::optional<QString> displayModeTerminalId;
  };
  // No notice.
  QCoro::Task<void> setTerminalData(TerminalData data);

  const StaffMemberPtr& getAuthenticatedStaffMember() const { return _authenticatedStaffMember; }
  // No notice. The first member after none resets the tabs; another `_id` drops the current check.
  void setAuthenticatedStaffMember(StaffMemberPtr member);
  // Applies the staff information of a phone session ("staffInfo", "staffToken",
  // "apiToken", "cloudPrefixes"); throws JsonReadError on a malformed "staffInfo"
  // after the tokens were stored.
  QCoro::Task<void> updateStaffInfoFromServer(Json reply);

  // The cloud calls of the session (token checks and release) come from the
  // sign-in client; until one is installed they answer "CONNECTION_ERROR".
  void setSessionCloudCalls(std::shared_ptr<session::SessionCloudCalls> calls);
  // Check the stored token with the cloud. Never fail: every failure, a
  // missing token included, is {"error": "CONNECTION_ERROR"}.
  QCoro::Task<Json> verifyTerminalToken();
  QCoro::Task<Json> verifyStaffToken();
  // Any failure is ignored.
  QCoro::Task<void> freeTerminalToken();

  const std::optional<TokenCheck>& staffTokenCheck() const { return _staffTokenCheck; }
  const std::optional<TokenCheck>& terminalTokenCheck() const { return _terminalTokenCheck; }
  void setStaffTokenCheck(std::optional<TokenCheck> check) { _staffTokenCheck = std::move(check); }
  void setTerminalTokenCheck(std::optional<TokenCheck> check) { _terminalTokenCheck = std::move(check); }

  // Signs the staff member out; the terminal stays signed in.
  void logoutStaffMember();
  QCoro::Task<void> resetTerminalData();
  QCoro::Task<void> resetHashes();
  QCoro::Task<void> clearDataBox();
  // Signs the terminal out completely.
  QCoro::Task<void> removeCloudPrefixAndToken();

  // ---- Terminal flags (stored); getters throw SessionValueError on a stored non-flag ----
  bool terminalDisplayModeEnabled() const;
  QCoro::Task<void> setTerminalDisplayModeEnabled(std::optional<bool> value);
  std::optional<QString> getDisplayModeTerminalId() const;
  QCoro::Task<void> setDisplayModeTerminalId(std::optional<QString> id);
  bool terminalOpenCashDrawerEnabled() const;
  QCoro::Task<void> setTerminalOpenCashDrawerEnabled(std::optional<bool> value);
  bool terminalPrintPrecheckEnabled() const;
  QCoro::Task<void> setTerminalPrintPrecheckEnabled(std::optional<bool> value);
  bool terminalPrintProductInformationOnFiscalCheckEnabled() const;
  QCoro::Task<void> setTerminalPrintProductInformationOnFiscalCheckEnabled(std::optional<bool> value);
  bool terminalPrintElectronicQueueNumberOnFiscalCheckEnabled() const;
  QCoro::Task<void> setTerminalPrintElectronicQueueNumberOnFiscalCheckEnabled(std::optional<bool> value);
  bool terminalCanGrabOrdersFromAllOrganizations() const;
  QCoro::Task<void> setTerminalCanGrabOrdersFromAllOrganizations(std::optional<bool> value);
  bool terminalCanEditAvailabilityForAllOrganizations() const;
  QCoro::Task<void> setTerminalCanEditAvailabilityForAllOrganizations(std::optional<bool> value);
  bool tableModeOn() const;
  QCoro::Task<void> setTableModeOn(std::optional<bool> value);
  // Every value other than a stored true counts as false (never throws).
  bool terminalAllowWriteoffsWithoutPhoto() const;
  QCoro::Task<void> setTerminalAllowWriteoffsWithoutPhoto(std::optional<bool> value);

  // ---- Device preferences (stored, kept at sign-out) ----
  // Reads and normalises the stored language; notifies when the field changes.
  void loadInterfaceLanguageFromStorage();
  QCoro::Task<void> saveInterfaceLanguageToStorage(QString code);
  const std::optional<QString>& interfaceLanguage() const { return _interfaceLanguage; }
  void loadBeepSoundTechnicalNameFromStorage();
  QCoro::Task<void> saveBeepSoundTechnicalNameToStorage(std::optional<QString> name);
  const std::optional<QString>& beepSoundTechnicalName() const { return _beepSoundTechnicalName; }
  void loadNotificationSoundTechnicalNameFromStorage();
  QCoro::Task<void> saveNotificationSoundTechnicalNameToStorage(std::optional<QString> name);
  const std::optional<QString>& orderNotificationSoundTechnicalName() const {
    return _orderNotificationSoundTechnicalName;
  }
  // The key is `leftPanelWidth` for "tabletLandscape", else `leftPanelWidthPortrait`.
  void loadLeftPanelWidthFromStorage(const QString& deviceMode);
  QCoro::Task<void> saveLeftPanelWidthToStorage(QString deviceMode);
  const std::optional<double>& leftPanelWidth() const { return _leftPanelWidth; }
  void setLeftPanelWidth(std::optional<double> width) { _leftPanelWidth = width; }

  // ---- Sounds ----
  static const std::vector<SoundEntry>& beepSounds();
  static const std::vector<SoundEntry>& notificationSounds();
  static std::optional<SoundEntry> getBeepSoundByTechnicalName(const std::optional<QString>& name);
  static std::optional<SoundEntry> getNotificationSoundByTechnicalName(const std::optional<QString>& name);
  // The path to play, or none for silence: the default with no name chosen,
  // else the looked-up entry's path (an unknown name is silence).
  static std::optional<QString> optionalSoundPath(
      const QString& defaultPath, const std::optional<QString>& technicalName,
      const std::function<std::optional<SoundEntry>(const std::optional<QString>&)>& lookup);

  // ---- Layout ----
  // "phonePortrait", "phoneLandscape", "tabletPortrait" or "tabletLandscape".
  static QString getDeviceMode(double width, double height);

  // ---- Top date bar ----
  DateTime getTopMenuSelectedDateTimeBegin() const;
  DateTime getTopMenuSelectedDateTimeEnd() const;
  const std::optional<DateTime>& topMenuSelectedDateTimeBegin() const { return _topMenuSelectedDateTimeBegin; }
  const std::optional<DateTime>& topMenuSelectedDateTimeEnd() const { return _topMenuSelectedDateTimeEnd; }
  void setTopMenuSelectedDateTimeBegin(std::optional<DateTime> instant);
  void setTopMenuSelectedDateTimeEnd(std::optional<DateTime> instant);
  int getSelectedTimeRange() const { return _selectedTimeRange; }
  void setSelectedTimeRange(int kind);

  // ---- Shared selections and progress flags (each setter notifies) ----
  const QString& selectedFinanceModule() const { return _selectedFinanceModule; }
  void setSelectedFinanceModule(const QString& module);
  const Json& statistics() const { return *_statistics; }
  void setStatistics(const Json& statistics);
  const Json& deliveryStatistics() const { return *_deliveryStatistics; }
  void setDeliveryStatistics(const Json& statistics);
  // True while a guest bill prints (or a scanned QR code is processed).
  bool getPrecheckLoading() const;
  void setPrecheckLoading(bool loading);
  const std::optional<QString>& fiscalLoadingForCheckTechnicalName() const {
    return _fiscalLoadingForCheckTechnicalName;
  }
  void setFiscalLoadingForCheckTechnicalName(std::optional<QString> technicalName);

  // The kitchen filter read from storage and the stock units (set by their screens; no notice).
  std::optional<bool> showOnlyOpenKitchenChecks;
  std::optional<QString> leftoversMeasurementItemIdForGramm;
  std::optional<QString> leftoversMeasurementItemIdForMl;

  // ---- What the list-page bars need of other areas ----
  // The beer taps page: not for couriers; the EGAIS module, else the café settings module.
  bool staffCanUseTaps() const;
  // Until the online-order area fills it, recounting the badge counters does nothing.
  struct OnlineOrdersSeam {
    std::function<void()> countOrders;
  };
  OnlineOrdersSeam& onlineOrdersSeam() { return _onlineOrdersSeam; }
  // Recounts today's, tomorrow's and later online orders of the selected organization; no notice.
  void countOrders();
  // The units whose root is the unit named "гр" (or "мл"), in list order; empty without that unit.
  using MeasurementItemPtr = std::shared_ptr<sales::MeasurementItem>;
  std::vector<MeasurementItemPtr> getAvailableMeasurementItemsForGramm() const;
  std::vector<MeasurementItemPtr> getAvailableMeasurementItemsForMl() const;
  // The leftovers display units: none deletes the key; saving leaves the loaded value (callers reload).
  QCoro::Task<void> saveLeftoversMeasurementItemIdForGrammToStorage(std::optional<QString> id);
  QCoro::Task<void> saveLeftoversMeasurementItemIdForMlToStorage(std::optional<QString> id);
  QCoro::Task<void> loadLeftoversMeasurementItemIdForGrammFromStorage();
  QCoro::Task<void> loadLeftoversMeasurementItemIdForMlFromStorage();

  // ---- Tax labels and device choices ----
  static QString getNds(int code);
  static QString getTaxationType(int code);
  // The VAT choices of incoming-shipment lines: [{"name", "value"}], "Без НДС" with the integer 0.
  static Json getTaxTypes();
  static std::vector<DeviceChoice> getDeviceTypes();
  static std::vector<DeviceChoice> getDeviceBankProtocols();

  // ---- Devices of the session's device list ----
  using PrinterDevicePtr = std::shared_ptr<sales::PrinterDevice>;
  // A new list of the devices whose type is one of `types`, in list order.
  std::vector<PrinterDevicePtr> getDevicesOfType(const QStringList& types) const;
  // An entry of the device's bound terminals whose "terminalId" (text or number) is the stored terminal id.
  bool isDeviceBindedToCurrentTerminal(const sales::PrinterDevice& device) const;
  // Fiscal registers of the terminal's organization that print reports, and
  // such receipt printers bound to this terminal.
  std::vector<PrinterDevicePtr> getReportPrintingDevices() const;
  bool hasStickerPrintingDevices() const;

  // ---- Staff rights: true only when the access value equals true ----
  bool staffIsCourier() const;
  bool staffHasAccessToOnlineOrders() const;
  bool staffHasAccessToFinance() const;
  bool staffHasAccessToShiftFinance() const;
  bool staffHasAccessToKassa() const;
  bool staffHasAccessToChecks() const;
  bool staffHasAccessToTimingControl() const;
  bool staffHasAccessToKassaAdmin() const;
  bool staffHasAccessToKassaDangerous() const;
  bool staffHasAccessToCheckRemoval() const;
  bool staffHasAccessToOrdersActions() const;
  bool staffHasAccessToCourierActions() const;
  bool staffHasAccessToCourierAssign() const;
  bool staffHasAccessToCourierSelfAssign() const;
  bool staffHasAccessToDisableDevices() const;
  bool staffHasAccessToDevices() const;
  bool staffHasAccessToCloudExit() const;
  bool staffHasAccessToEgais() const;
  bool staffHasAccessToWriteoffs() const;
  bool staffHasAccessToLeftovers() const;
  bool staffHasAccessToShipments() const;
  bool staffHasAccessToRealizations() const;
  bool staffHasAccessToTransfers() const;
  bool staffHasAccessToProduction() const;
  bool staffHasAccessToChecklists() const;
  bool staffHasAccessToSchedule() const;
  bool staffHasAccessToMenuRegistration() const;
  bool staffHasAccessToShipmentsFinance() const;
  bool staffHasAccessToTransfersFinance() const;
  bool staffHasAccessToProductionFinance() const;
  bool staffHasAccessToRealizationsFinance() const;
  bool staffUsesRetailPricesInWriteoffs() const;
  bool staffHasAccessToReservations() const;
  bool staffHasAccessToAllChecks() const;

  // ---- Navigation items ----
  // Rebuilds the nine entries; no notice (callers notify).
  // True when the shown tabs or the selected one changed: the caller notifies,
  // or the tab bar stays stale, its indices pointing at other tabs than the state's.
  bool setNavigationItems();
  const std::vector<NavigationItem>& navigationItems() const { return _navigationItems; }
  const std::vector<NavigationItem>& getNavigationItemsFiltered() const { return _navigationItemsFiltered; }
  const std::vector<NavigationItem>& navigationItemsFiltered() const { return _navigationItemsFiltered; }
  // Empties both lists, index 0; no notice.
  void resetNavigationItems();
  int currentTabIndex() const { return _currentTabIndex; }
  void setCurrentTabIndex(int index);
  // Applies the counters of a cloud information record; rebuilds and notifies only on a change.
  void setWarehouseNotificationsFromCloudInfo(const CloudInformation& cloudInformation);

  // ---- Badge counters (set by the online-order, kitchen and reservation loads) ----
  int ordersTodayCount = 0;
  int ordersTomorrowCount = 0;
  int ordersLaterCount = 0;
  bool newOrdersToday = false;
  bool newOrdersTomorrow = false;
  bool newOrdersLater = false;
  int overdueKitchenLineCount = 0;
  int transfersNotificationCount = 0;
  int realizationsNotificationCount = 0;
  int reservationsBadgeCount = 0;
  bool reservationsBadgeUrgent = false;
  // Set when the load of today's reservations gave the count (terminal session) or the urgency: until
  // the next load they stand, and a cloud information record in between does not take them away.
  bool reservationsCountFromToday = false;
  bool reservationsUrgencyFromToday = false;

  // The initial `statistics` and `deliveryStatistics` maps.
  static Json initialStatistics();
  static Json initialDeliveryStatistics();

  session::SessionStore& sessionStore() { return *_sessionStore; }

 protected:
  AppStateSession();
  ~AppStateSession();
  AppStateSession(const AppStateSession&) = delete;
  AppStateSession& operator=(const AppStateSession&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;

 private:
  bool storedFlag(const char* key) const;
  bool staffAccess(const char* key) const;

  // Sign-outs: the current check is set to none (stored pointer included); a failed write does not stop them.
  QCoro::Task<void> _clearCurrentCheckAtSignOut();
  // A flag of the loaded organization whose id is the stored terminal
  // organization; false when it is not loaded or the flag is not true.
  enum class TerminalOrganizationFlag { TimingControl, ReservationsEnabled };
  bool _terminalOrganizationFlag(TerminalOrganizationFlag flag) const;
  bool _anyOrganizationHasReservations() const;
  // The access modules of the cloud's staff-list entry with this `_id`, or nullptr.
  const Json* _cloudStaffAccessModules(const QString& id) const;
  std::vector<NavigationItem> buildNavigationItems() const;
  // Throws JsonReadError on a malformed "staffInfo".
  StaffMemberPtr _staffMemberFromStaffInfo(const Json& info, const QString& cloudPrefix) const;
  void resetSessionFields();

  std::unique_ptr<session::SessionStore> _sessionStore;
  std::shared_ptr<session::SessionCloudCalls> _cloudCalls;

  std::optional<QString> _cloudPrefix;
  std::optional<TokenCheck> _staffTokenCheck;
  std::optional<TokenCheck> _terminalTokenCheck;
  StaffMemberPtr _authenticatedStaffMember;

  int _currentTabIndex = 0;
  std::vector<NavigationItem> _navigationItems;
  std::vector<NavigationItem> _navigationItemsFiltered;
  std::optional<DateTime> _topMenuSelectedDateTimeBegin;
  std::optional<DateTime> _topMenuSelectedDateTimeEnd;
  int _selectedTimeRange = 0;
  QString _selectedFinanceModule;
  std::optional<double> _leftPanelWidth;
  std::optional<QString> _interfaceLanguage;
  std::optional<QString> _orderNotificationSoundTechnicalName;
  std::optional<QString> _beepSoundTechnicalName;
  std::unique_ptr<Json> _statistics;
  std::unique_ptr<Json> _deliveryStatistics;
  bool _precheckLoading = false;
  std::optional<QString> _fiscalLoadingForCheckTechnicalName;
  OnlineOrdersSeam _onlineOrdersSeam;
};

}  // namespace zelmora
