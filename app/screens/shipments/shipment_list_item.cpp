/*
 * Draws one shipment as a card that a tap opens or closes to show its goods lines. rebuild() first
 * takes a snapshot of the values the card looks up (shown()) and stops if it equals the last one;
 * otherwise it builds a whole new card and swaps it for the old. Opening and closing takes the
 * same path, because the expanded flag is part of the snapshot. buildLine() makes the row of one
 * line and records its texts in _lineTexts, which rebuild() empties before each new card. The
 * small helpers at the top turn loosely typed JSON into text or amounts without throwing on absent
 * or null values.
 */
#include "screens/shipments/shipment_list_item.h"

#include "components/account_currency.h"
#include "components/flow_layout.h"
#include "components/stock/stock_document_card.h"
#include "components/theme.h"
#include "l10n/default_names.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/business_unit.h"
#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "records/organization.h"
#include "records/counteragent.h"
#include "records/shipment_category.h"
#include "records/warehouse.h"
#include "screens/shipments/shipment_recognition_hints.h"
#include "services/stock/stock_document_costs.h"
#include "state/app_state_model.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

// A line that is no object, a missing key and a value that is no string all give an empty text, so
// callers test isEmpty() alone.
QString cardLineText(const Json& line, const char* key) {
  const Json* v = line.is_object() ? json::member(line, key) : nullptr;
  return v && v->is_string() ? qs(v->get<std::string>()) : QString();
}

// Null or text becomes "no amount", which stays distinct from an amount of 0.
stock::Amount cardAmount(const Json& value) {
  return value.is_number() ? stock::Amount(value.get<double>()) : std::nullopt;
}

stock::Amount cardLineAmount(const Json& line, const char* key) {
  const Json* v = line.is_object() ? json::member(line, key) : nullptr;
  return v ? cardAmount(*v) : std::nullopt;
}

// Whole JSON numbers go through the integer overload and the rest through the double one, so the
// text follows the kind stored in the line. The integer test must come first, since is_number() is
// also true for integers.
QString cardNumberText(const Json& v) {
  if (v.is_number_integer()) return numberText(v.get<qint64>());
  if (v.is_number()) return numberText(v.get<double>());
  return QString();
}

// Just a JSON true hides a line: a missing key, null, 1 or "true" leaves it visible.
bool cardLineHidden(const Json& line) {
  const Json* v = line.is_object() ? json::member(line, "hidden") : nullptr;
  return v && v->is_boolean() && v->get<bool>();
}

// The colour is written as #AARRGGBB so that a translucent colour keeps its alpha, which the
// default name() would drop. Wrapping is on here; a caller that needs a one-line label turns it
// off.
QLabel* cardText(const QString& s, int size, QFont::Weight weight, const QColor& colour, QWidget* parent) {
  auto* l = new QLabel(s, parent);
  l->setFont(theme::font(size, weight));
  l->setWordWrap(true);
  l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(colour.name(QColor::HexArgb)));
  return l;
}

}  // namespace

// The order of the tests decides the status. Without finance rights the result is one neutral
// status, whatever the payment flags say. With them, an overdue shipment paid from the kassa is
// green, because either paid flag cancels the red; one that is overdue, unpaid and already sent to
// the bank is red, because overdue is tested before sentToBank.
ShipmentCardStatus shipmentCardStatus(const stock::Shipment& s, bool finance) {
  if (!finance) return {theme::grey, StockGlyph::Document, QStringLiteral("Поставка")};
  if (s.overdue && !s.paid && !s.paidFromKassa) return {theme::red, StockGlyph::ExclamationCircle, s.statusLabel()};
  if (s.paid || s.paidFromKassa) return {theme::green, StockGlyph::TickCircle, s.statusLabel()};
  if (s.sentToBank) return {theme::orange, StockGlyph::Document, s.statusLabel()};
  return {theme::grey, StockGlyph::Document, s.statusLabel()};
}

ShipmentListItem::ShipmentListItem(AppStateModel& model, std::shared_ptr<stock::Shipment> shipment, QWidget* parent)
    : Screen(parent), _model(model), _shipment(std::move(shipment)) {
  setObjectName(QStringLiteral("shipmentListItem"));
  // The layout has to exist before the first rebuild(), which fetches it back through layout() and
  // casts it to QVBoxLayout.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Rights, currency and language (session); organizations, units, suppliers (references, or a full pass);
  // ingredient and unit names of the lines (catalog).
  listenTo(model, area::session | area::references | area::catalog);
  rebuild();
}

// Collects what the card takes from the model, the theme, the language and the expanded flag. The
// shipment's own fields are not copied in, so a change to them alone leaves the snapshot equal. A
// new lookup in rebuild() or buildLine() needs its value here too, or the card will not follow
// that value when it changes.
ShipmentListItem::Shown ShipmentListItem::shown() const {
  const stock::Shipment& s = *_shipment;
  Shown out;
  out.texts = &l10n::l10n(this);
  out.dark = theme::isDarkMode();
  out.finance = _model.staffHasAccessToShipmentsFinance();
  out.expanded = _expanded;
  out.sign = accountCurrencySymbol(_model);
  if (const auto counteragent = _model.getCounteragentById(s.counteragentId)) out.counteragent = counteragent->name;
  if (const auto org = _model.getOrganizationById(s.organizationId)) {
    out.organization = org->spotName;
    if (_model.getWarehousesByOrganizationId(s.organizationId).size() >= 2) {
      const auto warehouse = _model.getStockWarehouse(s.organizationId, s.warehouseId);
      // The separator is added even when the warehouse is not found, so "Spot" with one warehouse
      // and "Spot" with several but an unknown one compare as different; the card draws them
      // differently too, as "Spot" and "Spot ()".
      out.organization += u'\n' + (warehouse ? warehouse->name : QString());
    }
  }
  if (const auto unit = _model.getBusinessUnitById(s.businessUnitId)) out.businessUnit = unit->name;
  if (const auto category = _model.getShipmentCategoryById(s.shipmentCategoryId)) out.category = category->name;
  // A closed card draws no lines, so their names are left out and a renamed ingredient does not
  // rebuild it.
  if (_expanded) {
    for (const Json& line : s.ingredients) {
      const QString id = cardLineText(line, "ingredientId");
      const auto ingredient = id.isEmpty() ? nullptr : _model.getIngredientById(id);
      // Each line adds exactly two entries, ingredient then unit, with an empty text for one not
      // found. That keeps the positions fixed: {"Flour", ""} cannot be mistaken for {"", "Flour"}.
      // Hidden lines are included as well.
      out.lineNames.push_back(ingredient ? ingredient->name : QString());
      const QString unitId = cardLineText(line, "measurementItemId");
      const auto item = unitId.isEmpty() ? nullptr : _model.getMeasurementItemById(unitId);
      out.lineNames.push_back(item ? item->name : QString());
    }
  }
  return out;
}

ShipmentListItem::~ShipmentListItem() = default;

void ShipmentListItem::toggle() {
  _expanded = !_expanded;
  rebuild();
}

// Searches the current card and not the whole widget, because a replaced card remains a child of
// this widget until its deferred deletion runs.
QStringList ShipmentListItem::texts() const {
  QStringList out;
  if (!_card) return out;
  for (const QLabel* l : _card->findChildren<QLabel*>()) {
    if (!l->text().isEmpty()) out << l->text();
  }
  return out;
}

void ShipmentListItem::rebuild() {
  Shown now = shown();
  // The first call always builds, since there is no card yet. Returning here also keeps
  // _lineTexts, which still describes the card on screen.
  if (_card && _shown == now) return;
  _shown = std::move(now);
  ++_cardBuilds;
  const auto& t = l10n::l10n(this);
  const stock::Shipment& s = *_shipment;
  const bool dark = theme::isDarkMode();
  const bool finance = _model.staffHasAccessToShipmentsFinance();
  const ShipmentCardStatus status = shipmentCardStatus(s, finance);
  const QString sign = accountCurrencySymbol(_model);
  _lineTexts.clear();

  auto* card = new StockCardShell(this);
  card->setObjectName(QStringLiteral("shipmentCard"));
  card->setFrame(stock::stockDocumentDecoration(dark, status.color));
  // The handler is stored in the card and its header, so it holds a guarded pointer that turns
  // null if this widget is destroyed first.
  QPointer<ShipmentListItem> self(this);
  const auto onToggle = [self] {
    if (self) self->toggle();
  };
  card->onTap = onToggle;
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(14, 12, 14, 14);
  column->setSpacing(10);

  StockDocumentHeader::Fields header;
  header.title = s.shipmentDate ? stockDocumentDateText(*s.shipmentDate) : t.terminal089ab0c991();  // "Дата не указана"
  header.subtitle = finance ? l10n::localizeTerminalMessage(this, status.subtitle) : t.terminal6bf2f67b63();  // "Поставка"
  header.icon = status.icon;
  header.color = status.color;
  header.isDark = dark;
  header.expanded = _expanded;
  header.onToggle = onToggle;
  header.toggleTooltip = _expanded ? t.terminal95bad39007()   // "Свернуть товары"
                                   : t.terminal0f1c29e219();  // "Показать товары"
  _header = new StockDocumentHeader(std::move(header), card);
  column->addWidget(_header);

  // Route: the supplier, then the organization (and its warehouse when it has several).
  const auto counteragent = _model.getCounteragentById(s.counteragentId);
  // The text stays at this default when the organization is unknown. The warehouse is named in
  // brackets from two warehouses up, as in "Spot (Main)"; with one, the name stands alone.
  QString organization = t.terminal72cca1d34a();  // "Не указана"
  if (const auto org = _model.getOrganizationById(s.organizationId)) {
    organization = org->spotName;
    if (_model.getWarehousesByOrganizationId(s.organizationId).size() >= 2) {
      const auto warehouse = _model.getStockWarehouse(s.organizationId, s.warehouseId);
      organization += QStringLiteral(" (") + (warehouse ? warehouse->name : QString()) + u')';
    }
  }
  const std::vector<StockDocumentLocation> route = {
      {QStringLiteral("Поставщик"), counteragent ? counteragent->name : t.terminal3b3c4f1578(), theme::grey, {}},  // "Не указан"
      {QStringLiteral("Организация"), organization, status.color, {}}};

  auto* amounts = new QWidget(card);
  amounts->setObjectName(QStringLiteral("shipmentFinance"));
  amounts->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the fill and the rounded corners on this box and off the labels inside
  // it. It matches the object name set above, so the two must change together.
  amounts->setStyleSheet(QStringLiteral("#shipmentFinance{background:%1;border-radius:10px;}")
                             .arg(dark ? theme::stockCardFillDark.name() : theme::stockCardFill.name()));
  auto* amountColumn = new QVBoxLayout(amounts);
  amountColumn->setContentsMargins(12, 8, 12, 8);
  amountColumn->setSpacing(2);
  amountColumn->addWidget(stockMutedLabel(l10n::localizeTerminalMessage(this, QStringLiteral("Сумма поставки")), dark, 12, amounts));
  auto* total = cardText(stock::stockMoneyText(s.documentTotal(), sign), 18, QFont::Bold, stockTextColor(dark), amounts);
  total->setObjectName(QStringLiteral("shipmentTotal"));
  amountColumn->addWidget(total);
  amountColumn->addWidget(stockMutedLabel(t.terminald79ba5bfc3(stock::stockMoneyText(cardAmount(s.shipmentNds), sign)),  // "НДС {0}"
                                          dark, 12, amounts));
  // The type test guards the read, since get<double>() throws on null. A delivery cost of 0 is
  // left out just like a missing one.
  if (s.shipmentDeliveryCost.is_number() && s.shipmentDeliveryCost.get<double>() != 0) {
    const QString where = s.shipmentDeliveryIncludedInTotal ? t.terminal260761ce26()   // "в сумме док-та"
                                                            : t.terminal7dd4f05c82();  // "вне суммы док-та"
    amountColumn->addWidget(stockMutedLabel(t.terminal23ae23fada(stock::stockMoneyText(cardAmount(s.shipmentDeliveryCost), sign),  // "Доставка {0} ({1})"
                                                                 where),
                                            dark, 12, amounts));
  }
  column->addWidget(new StockRouteAndAmounts(makeStockRoute(route, dark, stockMutedColor(dark), card), amounts, card));
  column->addWidget(makeStockDivider(dark, card));

  std::vector<StockMetaChip> chips;
  chips.push_back({StockGlyph::Document, t.terminal46d3683ad0(s.documentNumber && !s.documentNumber->isEmpty()  // "Документ № {0}"
                                                                  ? *s.documentNumber
                                                                  : QStringLiteral("—"))});
  if (const auto unit = _model.getBusinessUnitById(s.businessUnitId)) chips.push_back({StockGlyph::Building, unit->name});
  if (const auto category = _model.getShipmentCategoryById(s.shipmentCategoryId)) {
    chips.push_back({StockGlyph::Box, l10n::localizeDefaultName(this, category->name, u"shipmentCategory")});
  }
  // staffCreatedName wins whenever it is present; staffName is the fallback, and the dash remains
  // when neither is set.
  QString author = QStringLiteral("—");
  if (s.staffCreatedName) author = *s.staffCreatedName;
  else if (s.staffName) author = *s.staffName;
  chips.push_back({StockGlyph::Person, t.terminalc18346bc95(author)});  // "Оформил(-а): {0}"
  if (finance && s.paymentDate) {
    chips.push_back({StockGlyph::Clock, t.terminal79b5367694(stockDocumentDateText(*s.paymentDate))});  // "Оплата: {0}"
  }
  if (finance && s.paymentNumber && !s.paymentNumber->isEmpty()) {
    chips.push_back({StockGlyph::Document, t.terminaldf276338e3(*s.paymentNumber)});  // "Платёж № {0}"
  }
  if (finance && s.doNotSendTo1C) chips.push_back({StockGlyph::CrossCircle, t.terminal453ac9144f()});  // "Не отправлять в 1С"
  if (_expanded && s.updatedDate) {
    chips.push_back({StockGlyph::Clock, t.terminaleb9377d0e7(stockDocumentDateText(*s.updatedDate))});  // "Изменена: {0}"
  }
  column->addWidget(makeStockMetaRow(chips, dark, card));

  if (_expanded) {
    // The visible lines are gathered first so that the heading and the row indexes agree: five
    // lines with two hidden give a count of 3 and indexes 0, 1 and 2. The pointers refer into
    // s.ingredients, which must not change while the rows are built.
    std::vector<const Json*> lines;
    for (const Json& line : s.ingredients) {
      if (!cardLineHidden(line)) lines.push_back(&line);
    }
    column->addWidget(makeStockDivider(dark, card));
    auto* heading = cardText(t.terminal478125ba2a(QString::number(lines.size())), 14, QFont::DemiBold,  // "Товары · {0}"
                          stockTextColor(dark), card);
    heading->setObjectName(QStringLiteral("shipmentLinesTitle"));
    column->addWidget(heading);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) column->addWidget(makeStockDivider(dark, card));
      column->addWidget(buildLine(*lines[i], int(i), dark, sign, card));
    }
  }

  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  // A tap reaches this point from a handler of the old card itself, so deleting it at once would
  // destroy an object whose code is still running. It is taken out of the layout and hidden now,
  // and deleted once control is back in the event loop.
  if (_card) {
    layout->removeWidget(_card);
    _card->hide();
    _card->deleteLater();
  }
  _card = card;
  layout->addWidget(card);
}

// Builds one row and appends one entry to _lineTexts, so the entries follow the order of the
// visible lines. The returned box belongs to parent; the caller places it in a layout.
QWidget* ShipmentListItem::buildLine(const Json& line, int index, bool dark, const QString& sign, QWidget* parent) {
  const auto& t = l10n::l10n(this);
  const auto [box, column, row, position] = stockCardLine(QStringLiteral("shipmentLine"), index, 4, dark, parent);
  QStringList texts;
  // The name stored in the line comes first, then the catalog's name for its ingredientId, then
  // the "no name" text.
  QString name = cardLineText(line, "ingredientName");
  if (name.isEmpty()) {
    const QString id = cardLineText(line, "ingredientId");
    if (const auto ingredient = id.isEmpty() ? nullptr : _model.getIngredientById(id)) name = ingredient->name;
  }
  if (name.isEmpty()) name = t.terminal32b74a3c47();  // "Без названия"
  auto* nameLabel = cardText(name, 13, QFont::Medium, stockTextColor(dark), box);
  row->addWidget(nameLabel, 6, Qt::AlignTop);
  const Json* q = line.is_object() ? json::member(line, "quantity") : nullptr;
  QString quantity = q && q->is_number() ? cardNumberText(*q) : QStringLiteral("—");
  QString unit;
  const QString unitId = cardLineText(line, "measurementItemId");
  if (const auto item = unitId.isEmpty() ? nullptr : _model.getMeasurementItemById(unitId)) {
    unit = l10n::localizeDefaultName(this, item->name, u"measurementItem");
  }
  // The space is added even without a unit, so a line with neither quantity nor unit reads "— ".
  auto* quantityLabel = cardText(quantity + u' ' + unit, 13, QFont::DemiBold, stockTextColor(dark), box);
  quantityLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
  row->addWidget(quantityLabel, 4, Qt::AlignTop);  // at most 40 % of the row
  column->addLayout(row);
  texts << position->text() << nameLabel->text() << quantityLabel->text();

  auto* hints = new ShipmentRecognitionHints(_model, line, std::nullopt, box);
  // Empty hints get no place in the column and so add no spacing; they remain a child of box and
  // are freed with it.
  if (!hints->isEmpty()) column->addWidget(hints);
  texts << hints->texts();

  auto* prices = new QWidget(box);
  auto* flow = new FlowLayout(prices, 12, 2, FlowLayout::ItemHeight::ForWidth);
  auto* price = stockMutedLabel(t.terminal99edd7563f(stock::stockMoneyText(cardLineAmount(line, "cost"), sign)), dark, 12, prices);  // "Цена {0}"
  auto* sum = cardText(t.terminal2ed07a2275(stock::stockMoneyText(cardLineAmount(line, "totalItemCost"), sign)), 12,  // "Сумма {0}"
                    QFont::DemiBold, stockTextColor(dark), prices);
  for (QLabel* l : {price, sum}) {
    // Undoes the wrapping set by cardText, so that each amount stays on one line and the flow
    // layout moves whole labels.
    l->setWordWrap(false);
    flow->addWidget(l);
    texts << l->text();
  }
  column->addWidget(prices);
  _lineTexts.push_back(texts);
  return box;
}

}  // namespace zelmora::ui
