/*
 * Builds the list of settings cards from the model's tokens, access checks, organization and
 * counters, and picks the grid's column count. settingsCardsFor asks the model afresh on each call
 * and keeps nothing between calls; the order in which it adds cards is their order on screen. A
 * card ends up with an action, with a route, or with neither, and SettingsItem::onTap tells these
 * three apart. A new card therefore needs an action or a route unless it is meant to sign out.
 */
#include "screens/settings/settings_cards.h"

#include "components/theme.h"
#include "l10n/app_localizations.h"
#include "records/organization.h"
#include "screens/settings/settings_theme.h"
#include "state/app_state_model.h"

#include <algorithm>

namespace zelmora::ui {

namespace {

// An empty token counts as not stored, the same as an absent one.
bool settingsTokenStored(const std::optional<QString>& token) { return token && !token->isEmpty(); }

SettingsCard makeSettingsCard(QString name, SettingsGlyph icon, QColor color, const char* route) {
  SettingsCard c;
  c.name = std::move(name);
  c.icon = icon;
  c.color = std::move(color);
  // A null route leaves the field empty; such a card signs out unless the caller gives it an
  // action afterwards.
  if (route) c.route = QString::fromLatin1(route);
  return c;
}

}  // namespace

std::vector<SettingsCard> settingsCardsFor(const AppStateModel& m, const l10n::AppLocalizations& t,
                                           std::function<void(QWidget*)> openDocumentation) {
  namespace c = settings_theme;
  using G = SettingsGlyph;
  // The two sign-ins are tested separately, so a device holding both tokens gets the cards of
  // both.
  const bool terminal = settingsTokenStored(m.getTerminalToken());
  const bool phone = settingsTokenStored(m.getStaffToken());
  // A courier loses the cards guarded by this flag even when the matching access check passes.
  const bool courier = m.staffIsCourier();
  std::vector<SettingsCard> cards;
  auto add = [&](SettingsCard next) { cards.push_back(std::move(next)); };

  if (terminal) {
    SettingsCard shift = makeSettingsCard(QStringLiteral("КАССОВАЯ СМЕНА"), G::RoubleCoin, c::deepGreen, kCurrentShiftPage);
    // Without the access this card and the next stay in the grid, faded and without a tap; the
    // cards further down are left out instead.
    shift.disabled = !m.staffHasAccessToKassa();
    add(shift);
    SettingsCard devices = makeSettingsCard(QStringLiteral("УСТРОЙСТВА"), G::Printer, c::slate, kDevicesPage);
    devices.disabled = !m.staffHasAccessToDevices();
    add(devices);
  }
  if (!courier && m.staffHasAccessToMenuRegistration())
    add(makeSettingsCard(QStringLiteral("ШТРИХКОДЫ ТОВАРОВ"), G::Barcode, c::indigo, kBarcodesPage));
  if (m.staffHasAccessToSchedule()) {
    add(makeSettingsCard(QStringLiteral("РАСПИСАНИЕ СМЕН"), G::Table, c::blue, kSchedulePage));
    SettingsCard in = makeSettingsCard(QStringLiteral("ЧЕКИНЫ"), G::PhotoFrame, c::teal, kCheckinsPage);
    // The picture takes precedence when painted; the glyph given above remains the fallback if the
    // picture can't be loaded.
    in.iconAsset = QStringLiteral(":/assets/images/camera-plus.svg");
    add(in);
    SettingsCard out = makeSettingsCard(QStringLiteral("ЧЕКАУТЫ"), G::PhotoFrame, c::brown, kCheckoutsPage);
    out.iconAsset = QStringLiteral(":/assets/images/camera-minus.svg");
    add(out);
  }
  if (!courier && m.staffHasAccessToChecklists())
    add(makeSettingsCard(QStringLiteral("ЧЕК-ЛИСТЫ"), G::Checklist, c::cyan, kChecklistsPage));
  if (!courier && m.staffHasAccessToEgais()) {
    add(makeSettingsCard(QStringLiteral("НАКЛАДНЫЕ ЕГАИС"), G::BarcodeReader, c::purple, kEgaisTTNsPage));
    add(makeSettingsCard(QStringLiteral("СПИСАНИЯ ЕГАИС"), G::QrCode, c::purple, kEgaisWriteoffsPage));
  }
  if (m.staffCanUseTaps()) {
    const auto organization = m.getSelectedOrganization();
    // The null test has to come first. The same organization object then travels on the card to
    // the taps page, so that page gets the one tested here.
    if (organization && organization->draftDrinksEnabled) {
      SettingsCard taps = makeSettingsCard(t.tapsTitle().toUpper(), G::Box, c::amber, kTapsPage);
      taps.iconAsset = QStringLiteral(":/assets/images/tap.svg");
      taps.organization = organization;
      add(taps);
    }
  }
  if (!courier && m.staffHasAccessToProduction() && m.hasStickerPrintingDevices())
    add(makeSettingsCard(QStringLiteral("МАРКИРОВКА СЫРЬЯ"), G::PhotoFrame, c::pink, kStickersIngredientsPrintingPage));
  if (!courier && m.staffHasAccessToProduction())
    add(makeSettingsCard(QStringLiteral("ПРОИЗВ-ВО"), G::ConveyorBelt, c::orange, kProductionPage));
  if (!courier && m.staffHasAccessToTransfers()) {
    SettingsCard transfers = makeSettingsCard(QStringLiteral("ПЕРЕМЕЩЕНИЯ"), G::Trolley, c::blue, kTransfersPage);
    // The count is a snapshot taken at build time; a later change shows only after the cards are
    // built again.
    transfers.notificationCount = m.transfersNotificationCount;
    add(transfers);
  }
  if (!courier && m.staffHasAccessToRealizations()) {
    SettingsCard realizations = makeSettingsCard(QStringLiteral("ОПТ. РЕАЛИЗАЦИИ"), G::DeliveryTruck, c::indigo, kRealizationsPage);
    realizations.notificationCount = m.realizationsNotificationCount;
    add(realizations);
  }
  if (m.staffHasAccessToShipments()) add(makeSettingsCard(QStringLiteral("ПОСТАВКИ"), G::Box, c::brown, kShipmentsPage));
  if (!courier) add(makeSettingsCard(QStringLiteral("ИНВЕНТАР-ИЯ"), G::SquareList, c::teal, kInventoriesPage));
  if (m.staffHasAccessToLeftovers())
    add(makeSettingsCard(QStringLiteral("СКЛАДСКИЕ ОСТАТКИ"), G::Refrigerator, c::cyan, kLeftoversPage));
  if (!courier && m.staffHasAccessToWriteoffs())
    add(makeSettingsCard(QStringLiteral("СПИСАНИЯ"), G::Bin, c::slate, kWriteoffsPage));
  if (!courier && m.staffHasAccessToOnlineOrders())
    add(makeSettingsCard(QStringLiteral("АРХИВ БРОНЕЙ"), G::ArchiveBox, c::purple, kReservationsArchivePage));
  if (m.staffHasAccessToOnlineOrders()) {
    add(makeSettingsCard(QStringLiteral("АРХИВ ЗАКАЗОВ"), G::MobilePhone, c::orange, kArchiveOrdersPage));
    add(makeSettingsCard(QStringLiteral("КУРЬЕРЫ"), G::Car, c::deepGreen, kDeliveryOrderCreatePage));
  }
  add(makeSettingsCard(QStringLiteral("НАСТРОЙКИ"), G::Gear, c::slate, kCustomizationPage));
  SettingsCard docs = makeSettingsCard(t.documentationTileTitle(), G::OpenBook, c::blue, nullptr);
  // An empty function is replaced by one that does nothing, because a card with neither action nor
  // route would be taken for the sign-out card.
  docs.onTap = openDocumentation ? std::move(openDocumentation) : [](QWidget*) {};
  add(docs);
  if (phone) {
    SettingsCard cloud = makeSettingsCard(QStringLiteral("СМЕНИТЬ ОБЛАКО"), G::Cloud, c::indigo, kCloudChoicePage);
    const auto prefixes = m.getStaffAvailableCloudPrefixes();
    // Switching needs at least two clouds: no list, an empty list or a single prefix disables the
    // card, two prefixes enable it.
    cloud.disabled = !prefixes || prefixes->size() < 2;
    add(cloud);
  }
  // No route and no action: this is what makes isSignOut() true and leads onTap to the
  // confirmation.
  if (phone || m.staffHasAccessToCloudExit()) add(makeSettingsCard(QStringLiteral("ВЫЙТИ"), G::Logout, theme::red, nullptr));
  return cards;
}

int settingsGridColumns(int width, int height) {
  // A square counts as portrait, because the comparison is strict.
  const bool landscape = width > height;
  // The shorter side decides the size class: 800 by 600 gives 7 columns, 600 by 800 gives 4, and
  // 800 by 599 falls to 5.
  if (std::min(width, height) >= 600) return landscape ? 7 : 4;
  return landscape ? 5 : 3;
}

}  // namespace zelmora::ui
