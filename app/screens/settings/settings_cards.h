#pragma once
// The cards of the settings grid, worked out from the sign-in, the staff
// member's access modules, the selected organization and the devices at
// every rebuild; and the grid's column rule.

#include "components/settings_icons.h"
#include "records/sales_fwd.h"
#include "screens/common/screen_forward.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace zelmora::l10n {
class AppLocalizations;
}

namespace zelmora::ui {

struct SettingsCard {
  QString name;       // the Russian title (catalog titles already in the interface language)
  SettingsGlyph icon = SettingsGlyph::Gear;
  QString iconAsset;  // a bundled vector picture drawn instead of the icon
  QColor color;
  QString route;      // the page a tap opens (a key of SettingsPageBuilders)
  std::function<void(QWidget* card)> onTap;  // runs instead of the route
  bool disabled = false;
  qint64 notificationCount = 0;
  std::shared_ptr<sales::Organization> organization;  // the taps page's organization

  // Neither an action nor a page: the card signs out.
  bool isSignOut() const { return !onTap && route.isEmpty(); }
};

inline constexpr auto kCurrentShiftPage = "CurrentShiftPage";
inline constexpr auto kDevicesPage = "DevicesPage";
inline constexpr auto kBarcodesPage = "BarcodesPage";
inline constexpr auto kSchedulePage = "SchedulePage";
inline constexpr auto kCheckinsPage = "CheckinsPage";
inline constexpr auto kCheckoutsPage = "CheckoutsPage";
inline constexpr auto kChecklistsPage = "ChecklistsPage";
inline constexpr auto kEgaisTTNsPage = "EgaisTTNsPage";
inline constexpr auto kEgaisWriteoffsPage = "EgaisWriteoffsPage";
inline constexpr auto kTapsPage = "TapsPage";
inline constexpr auto kStickersIngredientsPrintingPage = "StickersIngredientsPrintingPage";
inline constexpr auto kProductionPage = "ProductionPage";
inline constexpr auto kTransfersPage = "TransfersPage";
inline constexpr auto kRealizationsPage = "RealizationsPage";
inline constexpr auto kShipmentsPage = "ShipmentsPage";
inline constexpr auto kInventoriesPage = "InventoriesPage";
inline constexpr auto kLeftoversPage = "LeftoversPage";
inline constexpr auto kWriteoffsPage = "WriteoffsPage";
inline constexpr auto kReservationsArchivePage = "ReservationsPage";
inline constexpr auto kArchiveOrdersPage = "ArchiveOrdersPage";
inline constexpr auto kDeliveryOrderCreatePage = "DeliveryOrderCreatePage";
inline constexpr auto kCustomizationPage = "CustomizationPage";
inline constexpr auto kCloudChoicePage = "CloudChoicePage";

// The cards in grid order. `openDocumentation` becomes the documentation card's action.
std::vector<SettingsCard> settingsCardsFor(const AppStateModel& model, const l10n::AppLocalizations& texts,
                                           std::function<void(QWidget*)> openDocumentation);

// 4 (portrait) or 7 (landscape) columns from a shortest side of 600 on, else 3 or 5.
int settingsGridColumns(int width, int height);

}  // namespace zelmora::ui
