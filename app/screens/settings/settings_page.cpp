/*
 * Shows the settings page: a scrolling column of an update card, the grid of cards and a footer,
 * and registers the builders that turn card routes into pages. Model notices lead to
 * SettingsGrid::rebuild, which works out the cards again, compares them with what is shown and
 * keeps the widgets of cards still offered. Cells are positioned by hand in placeCards, after a
 * change of cards and after resizes; a column count of zero marks that placing is due.
 * SettingsPage has to register the builders before a card can be tapped, and does so before it
 * creates the grid.
 */
#include "screens/settings/settings_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/dialog_manager.h"
#include "components/notification_badge.h"
#include "components/rebuild_events.h"
#include "components/terminal_update_notice.h"
#include "components/theme.h"
#include "components/url_launcher.h"
#include "l10n/app_locale.h"
#include "l10n/localization.h"
#include "l10n/privacy_policy.h"
#include "records/cloud_information.h"
#include "screens/barcodes/barcodes_page.h"
#include "screens/checklists/checklists_page.h"
#include "screens/devices/devices_page.h"
#include "screens/egais/egais_ttns_page.h"
#include "screens/egais/egais_writeoffs_page.h"
#include "screens/schedule/schedule_page.h"
#include "screens/taps/taps_page.h"
#include "screens/cloud_choice/cloud_choice_page.h"
#include "screens/current_shift/current_shift_page.h"
#include "screens/labels/stickers_ingredients_printing_page.h"
#include "screens/online_orders/archive_orders_page.h"
#include "screens/online_orders/delivery_order_create_page.h"
#include "screens/shipments/shipments_page.h"
#include "screens/inventories/inventories_page.h"
#include "screens/stock/leftovers_page.h"
#include "screens/reservations/reservations_page.h"
#include "screens/production/production_page.h"
#include "screens/stock/stock_document_pages.h"
#include "screens/settings/customization_page.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page_builders.h"
#include "screens/writeoffs/writeoffs_page.h"
#include "screens/attendance/attendance_journal_page.h"
#include "services/settings/maker_sites.h"
#include "state/app_state_model.h"
#include "utils/app_version.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace zelmora::ui {

namespace {

// Width divided by height: a cell 100 wide is 86 high after rounding down.
constexpr qreal kSettingsCellRatio = 1.15;
constexpr int kSettingsGridMargin = 10;
constexpr int kSettingsRowGap = 10;

QLabel* settingsFooterLabel(const char* objectName) {
  auto* label = new QLabel;
  label->setObjectName(QString::fromLatin1(objectName));
  label->setFont(theme::font(13));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::grey.name()));
  // Rich text means that every plain string put into these labels has to be HTML-escaped first.
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  return label;
}

// Reduces the cards to values that can be compared, so that rebuild can tell whether anything
// relevant changed. The action has no place in it, and the organization is represented by its id:
// another organization with the same titles still counts as a change.
std::vector<SettingsGrid::CardShown> settingsCardsShown(const std::vector<SettingsCard>& cards) {
  std::vector<SettingsGrid::CardShown> shown;
  shown.reserve(cards.size());
  for (const SettingsCard& c : cards)
    shown.push_back({c.name, c.route, int(c.icon), c.iconAsset, c.color.rgba(), c.disabled, c.notificationCount,
                     c.organization ? std::optional<QString>(c.organization->id) : std::nullopt});
  return shown;
}

// What makes two builds' cards the same card: the rest may change on it.
QString settingsCardKey(const SettingsCard& c) { return c.name + u'|' + c.route; }

}  // namespace

// The context widget only supplies the translation; the line is created without a parent, and the
// caller has to put it in a layout or otherwise own it. The text colour is chosen from the theme
// at this moment.
QLabel* makeMadeByLine(QWidget* context, Qt::Alignment alignment) {
  const QString textColor = theme::isDarkMode() ? theme::white.name() : theme::black.name();
  auto* line = new QLabel;
  line->setObjectName(QStringLiteral("madeByLink"));
  line->setTextFormat(Qt::RichText);
  line->setAlignment(alignment);
  line->setFont(theme::font(14, QFont::Light));
  line->setCursor(Qt::PointingHandCursor);
  // "Сделано " 🤓 " Zelmora for HoReCa."
  line->setText(QStringLiteral("<a href=\"site\" style=\"text-decoration: none;\"><span style=\"color: %1;\">%2</span>"
                               "<span style=\"font-size: 20px; color: %1;\">🤓</span>"
                               "<span style=\"color: %3;\"> Zelmora for HoReCa.</span></a>")
                    .arg(textColor, l10n::l10n(context).terminal044d10920b().toHtmlEscaped(), theme::green.name()));  // "Сделано "
  // The link target in the text is just a placeholder: the handler ignores it and asks for the
  // address when the link is clicked.
  QObject::connect(line, &QLabel::linkActivated, line, [] { openExternalUrl(settings::MakerSites::productSiteUrl()); });
  return line;
}

// Ties each route constant of settings_cards.h to the page it opens. A new routed card needs an
// entry here under the same constant, since SettingsItem::onTap builds its page by that key. The
// builders capture nothing and take what they need from the context; the pages are created without
// a parent and handed to the navigator by the card.
void installBuiltInSettingsPages() {
  SettingsPageBuilders::set(QString::fromLatin1(kCustomizationPage), [](const SettingsPageContext& c) -> QWidget* {
    return new CustomizationPage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kCloudChoicePage), [](const SettingsPageContext& c) -> QWidget* {
    // This page and the reservations page also receive the rebuild events, which may be null
    // because the card holds them by a guarded pointer.
    return new CloudChoicePage(c.model, c.rebuildEvents);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kCurrentShiftPage), [](const SettingsPageContext& c) -> QWidget* {
    return new CurrentShiftPage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kDevicesPage), [](const SettingsPageContext& c) -> QWidget* {
    return new DevicesPage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kBarcodesPage), [](const SettingsPageContext& c) -> QWidget* {
    return new BarcodesPage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kEgaisTTNsPage), [](const SettingsPageContext& c) -> QWidget* {
    return new EgaisTTNsPage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kEgaisWriteoffsPage), [](const SettingsPageContext& c) -> QWidget* {
    return new EgaisWriteoffsPage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kTapsPage), [](const SettingsPageContext& c) -> QWidget* {
    // The organization is the one stored on the card when it was built; settingsCardsFor adds the
    // taps card only with a non-null one.
    return new TapsPage(c.model, c.organization);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kTransfersPage), [](const SettingsPageContext& c) -> QWidget* {
    return new TransfersPage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kRealizationsPage), [](const SettingsPageContext& c) -> QWidget* {
    return new RealizationsPage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kProductionPage), [](const SettingsPageContext& c) -> QWidget* {
    return new ProductionPage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kShipmentsPage), [](const SettingsPageContext& c) -> QWidget* {
    return new ShipmentsPage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kInventoriesPage), [](const SettingsPageContext& c) -> QWidget* {
    return new InventoriesPage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kWriteoffsPage), [](const SettingsPageContext& c) -> QWidget* {
    return new WriteoffsPage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kLeftoversPage), [](const SettingsPageContext& c) -> QWidget* {
    return new LeftoversPage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kStickersIngredientsPrintingPage),
                            [](const SettingsPageContext& c) -> QWidget* { return new StickersIngredientsPrintingPage(c.model); });
  SettingsPageBuilders::set(QString::fromLatin1(kArchiveOrdersPage), [](const SettingsPageContext& c) -> QWidget* {
    return new ArchiveOrdersPage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kReservationsArchivePage), [](const SettingsPageContext& c) -> QWidget* {
    return new ReservationsPage(c.model, c.rebuildEvents, true);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kDeliveryOrderCreatePage), [](const SettingsPageContext& c) -> QWidget* {
    return new DeliveryOrderCreatePage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kSchedulePage), [](const SettingsPageContext& c) -> QWidget* {
    return new SchedulePage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kChecklistsPage), [](const SettingsPageContext& c) -> QWidget* {
    return new ChecklistsPage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kCheckinsPage), [](const SettingsPageContext& c) -> QWidget* {
    return new CheckinsPage(c.model);
  });
  SettingsPageBuilders::set(QString::fromLatin1(kCheckoutsPage), [](const SettingsPageContext& c) -> QWidget* {
    return new CheckoutsPage(c.model);
  });
}

// ---- SettingsGrid ----

SettingsGrid::SettingsGrid(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : Screen(parent), _model(model), _rebuildEvents(rebuildEvents) {
  setObjectName(QStringLiteral("settingsGrid"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _scroll = new QScrollArea;
  _scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's width, so with the horizontal bar switched off it is the
  // cells that have to adapt.
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  outer->addWidget(_scroll);

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("settingsGridContent"));
  _column = new QVBoxLayout(content);
  _column->setContentsMargins(0, 0, 0, 20);
  _column->setSpacing(0);
  // Stays as an empty container at the top, so an update card can come and go without disturbing
  // the order of the column.
  _updateBox = new QWidget;
  auto* updateLayout = new QVBoxLayout(_updateBox);
  updateLayout->setContentsMargins(15, 10, 15, 0);
  _column->addWidget(_updateBox);
  // Deliberately without a layout: placeCards sets the position and size of the cells and the
  // height of this box.
  _gridBox = new QWidget;
  _gridBox->setObjectName(QStringLiteral("settingsCards"));
  _column->addWidget(_gridBox);

  auto* footer = new QWidget;
  footer->setObjectName(QStringLiteral("settingsFooter"));
  auto* footerColumn = new QVBoxLayout(footer);
  footerColumn->setContentsMargins(20, 10, 20, 0);
  footerColumn->setSpacing(0);
  _cloudLine = settingsFooterLabel("footerCloud");
  _versionLine = settingsFooterLabel("footerVersion");
  _privacyLink = settingsFooterLabel("privacyPolicyLink");
  _privacyLink->setCursor(Qt::PointingHandCursor);
  connect(_privacyLink, &QLabel::linkActivated, this, [this] { openPrivacyPolicy(); });
  footerColumn->addWidget(_cloudLine);
  footerColumn->addSpacing(5);
  footerColumn->addWidget(_versionLine);
  footerColumn->addSpacing(5);
  footerColumn->addWidget(_privacyLink);
  _madeByLink = makeMadeByLine(this, Qt::AlignLeft);
  footerColumn->addWidget(_madeByLink);
  _column->addWidget(footer);
  // Takes up spare height, so that a short grid keeps its footer directly beneath it and not
  // spread down the page.
  _column->addStretch(1);
  _scroll->setWidget(content);
  // The cells follow the viewport's width, which the scroll area settles after this widget's own resize.
  _scroll->viewport()->installEventFilter(this);

  // The cards follow the rights, the counts and the language (session), the selected
  // organization (references), the sticker printers (devices, also loaded with the references)
  // and the staff; a notice that changes none of what they show repaints nothing: each card and
  // line repaints itself when what it shows changes.
  setRepaintsOnRebuild(false);
  // A card that starts to depend on another part of the model needs that part's area added here,
  // or it won't follow its changes.
  listenTo(model, area::session | area::references | area::devices | area::staff);
  // The first build is done here; the widgets above must all exist by now, because rebuild fills
  // the update box, the grid and the footer.
  rebuild();
}

QList<SettingsItem*> SettingsGrid::items() const {
  QList<SettingsItem*> list;
  // The cells are the badges; the card sits inside its badge as the child. The list comes out in
  // grid order.
  for (QWidget* cell : _cells) {
    if (auto* badge = qobject_cast<NotificationBadge*>(cell))
      if (auto* item = qobject_cast<SettingsItem*>(badge->child())) list << item;
  }
  return list;
}

SettingsItem* SettingsGrid::itemNamed(const QString& russianName) const {
  for (SettingsItem* item : items())
    if (item->card().name == russianName) return item;
  return nullptr;
}

std::vector<SettingsCard> SettingsGrid::_buildSettingsCards() {
  // The action is copied into cards and may be called later, so it holds a guarded pointer and
  // does nothing once the grid is gone.
  QPointer<SettingsGrid> self(this);
  return settingsCardsFor(_model, l10n::l10n(this), [self](QWidget*) {
    if (self) self->_openDocumentation();
  });
}

void SettingsGrid::_openDocumentation() {
  const settings::MakerSites& sites = settings::makerSites();
  bool opened = false;
  // An exception while making or opening the address is treated like a refusal, so both end in the
  // same message naming the host to open by hand.
  try {
    const QUrl url = sites.documentationUrl();
    opened = openExternalUrl(url);
  } catch (...) {
    opened = false;
  }
  if (opened) return;
  // "Не удалось открыть документацию. Откройте {0} в браузере."
  DialogManager::showErrorDialog(l10n::l10n(this).documentationOpenError(sites.documentationHost));
}

void SettingsGrid::openPrivacyPolicy() {
  // Stays unset while there is no cloud information. Once there is, an absent or empty language
  // becomes "ru", so unset and "ru" are different cases for the address.
  std::optional<QString> accountLanguage;
  if (auto info = _model.getCloudInformation()) {
    accountLanguage = info->language && !info->language->isEmpty() ? *info->language : QStringLiteral("ru");
  }
  // The language in force around this widget comes first; the model's interface language is used
  // only where no localization scope encloses the grid.
  const auto* scope = l10n::LocalizationScope::of(this);
  const QString tag = scope ? scope->locale().languageTag()
                            : l10n::AppLocale::appLocaleFor(_model.interfaceLanguage()).languageTag();
  openExternalUrl(l10n::privacyPolicyUri(accountLanguage, tag));
}

void SettingsGrid::_buildSettingsFooter() {
  const auto& t = l10n::l10n(this);
  const std::optional<QString>& prefix = _model.getCloudPrefix();
  // The prefix is escaped before the bold tags are added, so that only the tags act as markup.
  // With no prefix the bold part is empty.
  _cloudLine->setText(t.terminal6f558bb13c().toHtmlEscaped() +  // "Облако "
                      QStringLiteral("<b>") + prefix.value_or(QString()).toHtmlEscaped() + QStringLiteral("</b>"));
  _versionLine->setText(t.terminal450a87cddd(terminalVersion()).toHtmlEscaped());  // "Версия {0}"
  // Passing both values in one call fills the places in a single pass, so a percent sign and digit
  // in the translated text isn't taken for another place.
  _privacyLink->setText(QStringLiteral("<a href=\"privacy\" style=\"color: %1; text-decoration: none;\">%2</a>")
                            .arg(theme::grey.name(), t.terminal5b18de9267().toHtmlEscaped()));  // "Политика конфиденциальности"
}

// Brings the update card, the cards and the footer into line with the model. It runs on every
// notice, so each part first checks whether its input changed; only the footer texts are set each
// time.
void SettingsGrid::rebuild() {
  // The update card: only for a valid, newer announced version.
  std::optional<QString> latest;
  if (auto info = _model.getCloudInformation()) latest = info->latestVersion;
  const std::optional<QString> shown = hasNewTerminalVersion(latest) ? latest : std::nullopt;
  const QString language = _model.interfaceLanguage().value_or(QString());
  // The second test compares whether a card exists with whether one is wanted, which catches a
  // mismatch even when the version is unchanged. An unchanged version keeps its widget.
  if (shown != _shownVersion || !_updateCard != !shown) {
    delete _updateCard;
    _updateCard = nullptr;
    if (shown) {
      _updateCard = new TerminalUpdateCard(*shown);
      _updateBox->layout()->addWidget(_updateCard);
    }
    // Remembered for the next notice; it is unset when no card is shown.
    _shownVersion = shown;
  }
  _updateBox->setVisible(_updateCard != nullptr);

  std::vector<SettingsCard> cards = _buildSettingsCards();
  std::vector<CardShown> shownCards = settingsCardsShown(cards);
  // The language is compared separately because most names are fixed Russian texts translated only
  // for display, so they look equal after a switch. The size test also forces a build when the
  // widgets don't match the list in number.
  if (shownCards != _shownCards || language != _cardsLanguage || _cells.size() != qsizetype(cards.size())) {
    const bool sameLanguage = language == _cardsLanguage;
    _shownCards = std::move(shownCards);
    _cardsLanguage = language;
    // A card still offered keeps its widget, so a finger on it when a count or
    // another card changes still opens its page.
    std::map<QString, NotificationBadge*> kept;
    // After a language change no widget is kept. SettingsItem::setCard would see the same names
    // and return before renewing the accessible name, so new cards are made instead.
    if (sameLanguage) {
      for (QWidget* cell : std::as_const(_cells)) {
        // The casts rely on this method being the one that fills the cell list, always with a
        // badge around a SettingsItem.
        auto* badge = static_cast<NotificationBadge*>(cell);
        kept.emplace(settingsCardKey(static_cast<SettingsItem*>(badge->child())->card()), badge);
      }
    }
    QList<QWidget*> cells;
    for (const SettingsCard& card : cards) {
      const auto it = kept.find(settingsCardKey(card));
      if (it != kept.end()) {
        // The item and its badge are updated separately: the item doesn't draw the count, the
        // badge does.
        static_cast<SettingsItem*>(it->second->child())->setCard(card);
        it->second->setCount(card.notificationCount);
        cells << it->second;
        // Each widget can be claimed once. If two cards shared a key, the second would get a new
        // widget and not the same one twice.
        kept.erase(it);
        continue;
      }
      auto* item = new SettingsItem(_model, card, _rebuildEvents);
      auto* badge = new NotificationBadge(card.notificationCount, item, 6, 12, 38, 38, 14, _gridBox);
      // A child added to a parent that is already visible stays hidden until it is shown
      // explicitly.
      badge->show();
      cells << badge;
    }
    // Deletes the badges that no new card claimed. This has to precede the assignment below, while
    // the old list still names them.
    for (QWidget* cell : std::as_const(_cells))
      if (!cells.contains(cell)) delete cell;
    // The lists hold pointers, so this compares both identity and order. Going from A, B, C to A,
    // C resets the column count; a changed count on B keeps the same three pointers and the
    // placing.
    if (cells != _cells) _columns = 0;  // cards came, went or moved: place again
    _cells = std::move(cells);
    _cards = std::move(cards);
  }
  _buildSettingsFooter();
  // Placed again only when the cards changed: a resize places them on its own, and placing the
  // same cards again lays out (and repaints) every badge.
  if (_columns == 0) placeCards();
}

// Lays the cells out in rows. The column count follows the window's size, while the cell width
// comes from the viewport, which may be narrower. With a viewport of 360 and 3 columns, a cell is
// (360 - 20) / 3 = 113.33 wide and 98 high.
void SettingsGrid::placeCards() {
  const QWidget* w = window();
  const int columns = settingsGridColumns(w->width(), w->height());
  const int width = _scroll->viewport()->width();
  // Held at 1 or more, so a viewport narrower than the two margins doesn't give negative sizes.
  const qreal cellWidth = qMax<qreal>(1.0, qreal(width - 2 * kSettingsGridMargin) / columns);
  const int cellHeight = int(std::floor(cellWidth / kSettingsCellRatio));
  // Rounds up: 7 cards in 3 columns make (7 + 2) / 3 = 3 rows, and no cards make none.
  const int rows = (int(_cells.size()) + columns - 1) / columns;
  for (int i = 0; i < _cells.size(); ++i) {
    const int row = i / columns;
    const int col = i % columns;
    // Each cell's right edge is rounded the same way as the next cell's left edge, so no gaps or
    // overlaps build up. In the example the edges are 10, 123, 237 and 350, giving widths of 113,
    // 114 and 113.
    const int x = kSettingsGridMargin + int(std::round(col * cellWidth));
    const int nextX = kSettingsGridMargin + int(std::round((col + 1) * cellWidth));
    auto* badge = static_cast<NotificationBadge*>(_cells[i]);
    badge->child()->setFixedSize(nextX - x, cellHeight);
    // Right to left, the first card stands at the top right.
    const int left = isRightToLeft() ? width - nextX : x;
    badge->move(left, kSettingsGridMargin + row * (cellHeight + kSettingsRowGap));
    // The badge takes its size from the card, so this follows the card's new fixed size.
    badge->adjustSize();
  }
  // A non-zero count tells rebuild that the present cells are placed.
  _columns = columns;
  // The gap stands between rows only: 3 rows of 98 need 20 + 294 + 2 * 10 = 334. Without cards
  // just the two margins remain, as the general formula would subtract a gap.
  _gridBox->setFixedHeight(rows > 0 ? 2 * kSettingsGridMargin + rows * cellHeight + (rows - 1) * kSettingsRowGap : 2 * kSettingsGridMargin);
}

void SettingsGrid::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  // Placed here as well as from the event filter, because the column count depends on the window's
  // height too, not on the viewport's width alone.
  placeCards();
}

bool SettingsGrid::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed: it goes on to the base class, so the scroll area still handles its
  // own resize.
  if (watched == _scroll->viewport() && event->type() == QEvent::Resize) placeCards();
  return Screen::eventFilter(watched, event);
}

// ---- SettingsPage ----

SettingsPage::SettingsPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : PageScreen(parent), _model(model) {
  setObjectName(QStringLiteral("settingsPage"));
  // Runs for each settings page created and must precede any tap, as a card's route is looked up
  // among these builders.
  installBuiltInSettingsPages();
  appBar()->setLeading(appBarBackButton(this));
  _grid = new SettingsGrid(model, rebuildEvents);
  setBody(_grid);
  // The page itself shows only the title, so the interface language is the one value it selects
  // from the model; the grid listens for its own changes.
  select<std::optional<QString>>(model, area::session, [&model] { return model.interfaceLanguage(); });
  rebuild();
}

// The title is set here and not in the constructor, so that a rebuild after a language change
// translates it again.
void SettingsPage::rebuild() { appBar()->setTitle(l10n::l10n(this).terminal41254b0355()); }  // "Управление заведением"

}  // namespace zelmora::ui
