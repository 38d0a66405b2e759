/*
 * Shows stored production documents as cards and prints their stickers again. ProductionList loads
 * rows through the model, turns the readable ones into stock::Production objects and gives them to
 * its base list as untyped pointers, from which _makeCard() creates a ProductionListItem. An item
 * replaces its whole card when something recorded in its Shown value has changed, and otherwise
 * keeps it. _printing blocks both sticker buttons while a print run is under way.
 */
#include "screens/production/production_list.h"

#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/stock/stock_document_card.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/organization.h"
#include "records/warehouse.h"
#include "screens/labels/stickers_printing_sheet.h"
#include "screens/production/production_sticker_printing.h"
#include "services/labels/sticker_printer_connection.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>

#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

// Accepts six hex digits with or without a '#'; an absent colour or another form, such as "#FFF",
// gives the theme's green. "#3A7BD5" becomes 3A7BD5, and with the alpha bits set 0xFF3A7BD5.
// Without those bits fromRgba() would make the colour fully transparent.
QColor productionAccentColor(const std::optional<QString>& color) {
  if (!color) return theme::green;
  QString hex = *color;
  if (const qsizetype mark = hex.indexOf(QLatin1Char('#')); mark >= 0) hex.remove(mark, 1);
  static const QRegularExpression six(QStringLiteral("^[0-9A-Fa-f]{6}$"));
  if (!six.match(hex).hasMatch()) return theme::green;
  return QColor::fromRgba(0xFF000000u | hex.toUInt(nullptr, 16));
}

namespace {

// The button has no parent yet, so the caller has to hand it to something that takes it over.
QPushButton* stickerButton(const QString& text, const QColor& colour, int fontSize, const char* name) {
  auto* button = new QPushButton(text);
  button->setObjectName(QString::fromLatin1(name));
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumHeight(40);
  button->setFont(theme::font(fontSize, QFont::DemiBold));
  // arg() fills by number and not by position: %1 is the background, %2 the disabled background,
  // %3 the text colour.
  button->setStyleSheet(QStringLiteral("QPushButton { color: %3; background: %1; border: none; border-radius: 10px; "
                                       "padding: 6px 12px; } QPushButton:disabled { background: %2; }")
                            .arg(colour.name(), theme::lightGrey.name(), theme::white.name()));
  return button;
}

const QColor stickerSheetBlue = theme::blue;

}  // namespace

// ---- ProductionListItem ----------------------------------------------------------------------

ProductionListItem::ProductionListItem(AppStateModel& model, std::shared_ptr<stock::Production> production,
                                       QWidget* parent)
    : Screen(parent),
      _model(model),
      _production(std::move(production)),
      _connection(std::make_shared<labels::StickerPrinterConnection>()) {
  setObjectName(QStringLiteral("productionListItem"));
  // rebuild() casts layout() to a QVBoxLayout and adds the card to it, so the layout has to exist
  // before the first call.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  state().onRelease([connection = _connection] { connection->_closeSocket(); });
  // Organizations and warehouses (references, or a full pass), the finance right and language (session),
  // the sticker printers (devices), the lines' units (catalog).
  listenTo(model, area::references | area::session | area::devices | area::catalog);
  rebuild();
}

ProductionListItem::~ProductionListItem() { _connection->_closeSocket(); }

QPushButton* ProductionListItem::sheetButton() const { return _sheetButton; }
QPushButton* ProductionListItem::reprintButton() const { return _reprintButton; }

void ProductionListItem::toggle() {
  // Only the flag changes here; rebuild() sees that it differs from the last build and makes a
  // card in the other state.
  _expanded = !_expanded;
  rebuild();
}

void ProductionListItem::rebuild() {
  const auto& t = l10n::l10n(this);
  const stock::Production& p = *_production;
  const auto organization = p.organizationId ? _model.getOrganizationById(*p.organizationId) : nullptr;
  const QColor accent = productionAccentColor(organization ? organization->color : std::nullopt);
  const bool printers = stickerPrintersAvailable(_model, p.organizationId);
  const bool narrow = windowDeviceMode(*this) == QLatin1String("phonePortrait");
  {
    // Model changes in the listened areas lead here even when this card is not concerned, so what
    // it would show is compared with the last build first. Whatever is newly shown on the card has
    // to be recorded here too, or the card keeps its old content when that value changes.
    Shown now;
    now.texts = &t;
    now.dark = theme::isDarkMode();
    now.accent = accent.rgba();
    if (organization) now.spot = organization->spotName;
    // Recorded under the same condition as the location line below. With a single warehouse the
    // card has no such line, so renaming that warehouse causes no new card.
    if (_model.getWarehousesByOrganizationId(p.organizationId).size() >= 2) {
      const auto warehouse = _model.getStockWarehouse(p.organizationId, p.warehouseId);
      now.warehouse = warehouse ? std::optional<QString>(warehouse->name) : std::nullopt;
    }
    now.finance = _model.staffHasAccessToProductionFinance();
    now.printers = printers;
    now.narrow = narrow;
    now.expanded = _expanded;
    now.printing = _printing;
    now.lines = stockLinesState(_model, p.producedItems);
    if (_card && _shown == now) return;
    _shown = std::move(now);
    ++_cardBuilds;
  }
  StockDocumentCard::Inputs in;
  in.date = p.createdDateTime;
  in.statusText = t.terminal4503ea0b36();  // "Производство"
  in.icon = StockGlyph::Box;
  in.color = accent;
  in.locations.push_back({QStringLiteral("Заведение"),
                          organization ? organization->spotName : t.terminal5696d9f050(), accent, {}});  // "Не указано"
  if (_model.getWarehousesByOrganizationId(p.organizationId).size() >= 2) {
    const auto warehouse = _model.getStockWarehouse(p.organizationId, p.warehouseId);
    in.locations.push_back({QStringLiteral("Склад"), warehouse ? warehouse->name : t.terminal5696d9f050(), accent, {}});  // "Не указано"
  }
  in.showFinance = _model.staffHasAccessToProductionFinance();
  in.useRetailPrices = false;
  in.financeLabel = QStringLiteral("Себестоимость производства");
  in.items = p.producedItems;
  in.organizationId = p.organizationId.value_or(QString());
  in.itemsTitle = QStringLiteral("Произведённые позиции");
  in.expanded = _expanded;
  QPointer<ProductionListItem> self(this);
  in.onToggle = [self] {
    if (self) self->toggle();
  };
  // An empty name counts as absent; both show a dash.
  const bool named = p.staffName && !p.staffName->isEmpty();
  in.metaChips.push_back({StockGlyph::Person, t.terminalc18346bc95(named ? *p.staffName : QStringLiteral("—"))});  // "Оформил(-а): {0}"
  in.produced = true;
  in.pending = false;
  if (printers) {
    const int size = narrow ? 12 : 14;
    auto* sheet = stickerButton(t.terminal54dc93edfe(), stickerSheetBlue, size, "productionStickersSheetButton");  // "НЕСК. МАРК-К"
    auto* reprint = stickerButton(t.terminal34d79a9417(), theme::green, size, "productionReprintButton");  // "МАРКИРОВКА"
    // Buttons are made anew with each card, so printStickers() changes their state by setting
    // _printing and calling rebuild().
    sheet->setEnabled(!_printing);
    reprint->setEnabled(!_printing);
    connect(sheet, &QPushButton::clicked, this, [self] {
      if (self) self->openStickersSheet();
    });
    connect(reprint, &QPushButton::clicked, this, [self] {
      if (!self) return;
      QCoro::Task<void> printing = self->printStickers();
      Q_UNUSED(printing);
    });
    _sheetButton = sheet;
    _reprintButton = reprint;
    in.actions = {sheet, reprint};
  } else {
    // Cleared so that the accessors do not return buttons of the card being replaced.
    _sheetButton = nullptr;
    _reprintButton = nullptr;
  }
  auto* box = static_cast<QVBoxLayout*>(layout());
  // This can run inside a click on the old card, from its toggle or its reprint button, so the
  // card must live until that handler returns: deleteLater() and not delete. Taking it out and
  // hiding it at once keeps two cards from showing together.
  if (_card) {
    box->removeWidget(_card);
    _card->hide();
    _card->deleteLater();
  }
  _card = new StockDocumentCard(_model, std::move(in), this);
  box->addWidget(_card);
}

void ProductionListItem::openStickersSheet() {
  // While a reprint runs the sheet does not open. Below, an absent organization goes as empty text
  // and an absent date as a default DateTime.
  if (_printing) return;
  StickersPrintingSheet::show(this, _model, _production->organizationId.value_or(QString()),
                              _production->createdDateTime.value_or(DateTime()), _production->producedItems);
}

QCoro::Task<void> ProductionListItem::printStickers() {
  if (_printing) co_return;
  QPointer<ProductionListItem> self(this);
  // Set before the first wait, so a second click during printing returns at once; the rebuild then
  // shows the buttons disabled.
  _printing = true;
  rebuild();
  QCoro::Task<std::optional<QString>> printing =
      printProductionStickers(QPointer<QWidget>(this), _model, _connection, *_production);
  const std::optional<QString> note = co_await std::move(printing);
  if (!self) co_return;
  // Cleared whatever the printers did, so the buttons come back.
  self->_printing = false;
  // Also overwritten by a run without a note, which clears the text of an earlier one.
  self->_stickerNote = note;
  self->rebuild();
  if (note) {
    // Shown after the rebuild and not awaited, so the buttons are back before the dialog is
    // dismissed.
    QCoro::Task<void> shown = DialogManager::showErrorDialog(*note);
    Q_UNUSED(shown);
  }
}

// ---- ProductionList --------------------------------------------------------------------------

ProductionList::ProductionList(AppStateModel& model, QWidget* parent) : StockDocumentsList(model, parent) {
  setObjectName(QStringLiteral("productionList"));
  rebuild();
  // The first load, with the indicator, after the first frame.
  QPointer<ProductionList> self(this);
  // The timer is bound to this object, so it does not fire if the list is destroyed first.
  QTimer::singleShot(0, this, [self] {
    if (self) self->loadProductions(true);
  });
}

QCoro::Task<void> ProductionList::loadProductions(bool showReload) { return _reload(showReload); }

QCoro::Task<bool> ProductionList::_loadDocuments() {
  QPointer<ProductionList> alive(this);
  QCoro::Task<ListLoad<Json>> loading = _model.loadProductionList();
  ListLoad<Json> answer = co_await std::move(loading);
  // False means nothing was taken over: the list is gone or the load was cancelled, and
  // _productions keeps its earlier content. An answer that is not an array goes on and gives an
  // empty list with true.
  if (!alive || answer.cancelled) co_return false;
  stock::ProductionList list;
  if (answer.value.is_array()) {
    for (const Json& row : answer.value) {
      // Each row has its own try, so one that cannot be read is logged and left out: of five rows
      // with one bad, four are listed.
      try {
        list.push_back(stock::Production::fromRow(row));
      } catch (...) {
        debugLog(u"Could not read a production document: " + errorText(std::current_exception()));
      }
    }
  }
  // Replaced in one step after the loop, so _productions does not hold a half-read list.
  _productions = std::move(list);
  co_return true;
}

std::vector<std::shared_ptr<void>> ProductionList::_documents() const {
  // Converting to shared_ptr<void> keeps shared ownership and the right deleter, so the documents
  // are still destroyed as what they are.
  return {_productions.begin(), _productions.end()};
}

std::optional<QString> ProductionList::_targetWarehouseId(const std::shared_ptr<void>& document) const {
  // The cast relies on the base handing back only pointers that came from _documents().
  return static_cast<const stock::Production*>(document.get())->warehouseId;
}

std::optional<QString> ProductionList::_documentOrganizationId(const std::shared_ptr<void>& document) const {
  return static_cast<const stock::Production*>(document.get())->organizationId;
}

QWidget* ProductionList::_makeCard(const std::shared_ptr<void>& document) {
  // The card shares ownership of its document, so it stays valid when a reload replaces
  // _productions.
  return new ProductionListItem(_model, std::static_pointer_cast<stock::Production>(document), _content);
}

QString ProductionList::_emptyText() const { return l10n::l10n(this).terminal8d2b84353d(); }  // "Ещё ничего не производили! 🤓"

}  // namespace zelmora::ui
