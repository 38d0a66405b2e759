/*
 * Shows one transfer or one realization as a card in a list and carries out its acceptance or
 * rejection. Each item keeps a shared record, an expanded flag and two flags for a running
 * decision, and its rebuild is the single place that turns them and the model into widgets.
 * Rebuild first gathers everything visible into a StockDocumentItemShown and returns early when
 * that equals the last one. A decision goes out as a copy of the record; the shown record changes
 * only after the cloud agrees. The two classes follow the same path, but a transfer fills the
 * inputs of a ready card, while a realization lays out its own with prices and lines.
 */
#include "components/stock/transfer_list_item.h"

#include "components/account_currency.h"
#include "components/device_mode.h"
#include "components/flow_layout.h"
#include "components/stock/stock_decision_buttons.h"
#include "components/stock/stock_document_card.h"
#include "components/stock_document_presentation.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/business_unit.h"
#include "records/measurement_item.h"
#include "records/staff_member.h"
#include "services/stock/realizations_repository.h"
#include "services/stock/transfers_repository.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

const QColor standardGrey = theme::grey;

// A missing or unfamiliar status gets the clock, as one still waiting does.
StockGlyph statusGlyph(const std::optional<QString>& status) {
  if (status == QStringLiteral("accepted")) return StockGlyph::TickCircle;
  if (status == QStringLiteral("rejected")) return StockGlyph::CrossCircle;
  return StockGlyph::Clock;
}

// An empty optional equals neither word, so a document without a status counts as undecided.
bool decided(const std::optional<QString>& status) {
  return status == QStringLiteral("accepted") || status == QStringLiteral("rejected");
}

// Gives an empty string when there is no id or the model does not know the warehouse; the rebuilds
// put "Не указан" in its place.
QString warehouseName(const AppStateModel& model, const std::optional<QString>& id) {
  const auto warehouse = model.getWarehouseById(id);
  return warehouse ? warehouse->name : QString();
}

QString orgOfWarehouse(const AppStateModel& model, const std::optional<QString>& id) {
  const auto warehouse = model.getWarehouseById(id);
  return warehouse && warehouse->organizationId ? *warehouse->organizationId : QString();
}

// "Принято: Мария · 01.05.24, 10:00" through the catalog's pattern.
QString decisionText(const std::function<QString(const QString&, const QString&)>& pattern,
                     const std::optional<QString>& name, const std::optional<DateTime>& time) {
  // Each part brings its own separator, so a missing one leaves no stray mark. With the pattern
  // "Принято{0}{1}" and no name, the result is "Принято · 01.05.24, 10:00"; without a time it is
  // "Принято: Мария".
  const QString who = name && !name->isEmpty() ? QStringLiteral(": ") + *name : QString();
  const QString when = time ? QStringLiteral(" · ") + stockDocumentDateText(*time) : QString();
  return pattern(who, when);
}

bool hasText(const std::optional<QString>& v) { return v && !v->isEmpty(); }

// Warehouses and counteragents come with the stock lists, units and preparations with the catalog,
// the finance rights and the terminal's organization with the session.
constexpr NoticeAreas stockDocumentItemAreas = area::stock | area::catalog | area::references | area::session | area::staff;

// Collects the part of the snapshot both kinds of document share; the rebuilds add the rest.
// Whatever a card draws must be in the snapshot, or a change to it would be taken for no change
// and the old card would stay. The texts are kept as a pointer to the catalog, so a switch of
// language shows up as another address, and the whole record is held as JSON, so a change in any
// of its serialized fields counts.
StockDocumentItemShown itemShown(const AppStateModel& model, const QWidget& item, Json record, const Json& items,
                                 bool expanded, bool accepting, bool rejecting) {
  StockDocumentItemShown s;
  s.record = std::move(record);
  s.expanded = expanded;
  s.accepting = accepting;
  s.rejecting = rejecting;
  s.phonePortrait = windowDeviceMode(item) == u"phonePortrait";
  s.dark = theme::isDarkMode();
  s.texts = &l10n::l10n(&item);
  s.currency = accountCurrencySymbol(model);
  s.lines = stockLinesState(model, items);
  return s;
}

// The deciding staff member into the copy that is sent (none without one).
template <typename Record>
void writeDecider(Record& copy, const AppStateModel& model, bool accept) {
  // Both fields are written even when nobody is signed in, so an earlier name in the copy cannot
  // go out as the one who made this decision.
  std::optional<QString> id;
  std::optional<QString> name;
  if (const auto& staff = model.getAuthenticatedStaffMember()) {
    id = staff->id;
    name = staff->name;
  }
  if (accept) {
    copy.acceptedStaffId = id;
    copy.acceptedStaffName = name;
  } else {
    copy.rejectedStaffId = id;
    copy.rejectedStaffName = name;
  }
}

// Takes the decision the cloud agreed to into the shown record.
template <typename Record>
void takeDecision(Record& shown, const Record& sent, bool accept) {
  // Takes just the status and the decider's id and name, from the copy that was sent and not from
  // the model: another staff member may have signed in while the call ran.
  if (accept) {
    shown.status = QStringLiteral("accepted");
    shown.acceptedStaffId = sent.acceptedStaffId;
    shown.acceptedStaffName = sent.acceptedStaffName;
  } else {
    shown.status = QStringLiteral("rejected");
    shown.rejectedStaffId = sent.rejectedStaffId;
    shown.rejectedStaffName = sent.rejectedStaffName;
  }
}

// The holder's layout must be the QVBoxLayout its constructor sets, which is why both constructors
// make the layout before their first rebuild. The old content is often the very card whose tap or
// button led here, so it is deleted later and not at once. Hiding it in the meantime keeps two
// cards from being seen together.
void replaceContent(QWidget* holder, QWidget*& content, QWidget* next) {
  auto* layout = static_cast<QVBoxLayout*>(holder->layout());
  if (content) {
    layout->removeWidget(content);
    content->hide();
    content->deleteLater();
  }
  content = next;
  layout->addWidget(next);
}

}  // namespace

// A decision belongs to the receiving side: the document is still initiated and its target
// warehouse is in this terminal's organization. A target without an organization is turned down
// before the comparison, so that an empty value on both sides does not pass as a match. A
// realization to a buyer without a target warehouse therefore gets no buttons.
bool stockDocumentDecisionOffered(const AppStateModel& model, const std::optional<QString>& status,
                                  const std::optional<QString>& targetWarehouseId) {
  if (status != QStringLiteral("initiated")) return false;
  const auto warehouse = model.getWarehouseById(targetWarehouseId);
  if (!warehouse || !warehouse->organizationId || warehouse->organizationId->isEmpty()) return false;
  const std::optional<QString> terminalOrganization = model.getTerminalOrganization();
  return terminalOrganization && *terminalOrganization == *warehouse->organizationId;
}

// ---- TransferListItem ----------------------------------------------------------------------

TransferListItem::TransferListItem(AppStateModel& model, std::shared_ptr<stock::Transfer> transfer, QWidget* parent)
    : Screen(parent),
      _model(model),
      _transfer(std::move(transfer)),
      _expanded(_transfer->status == QStringLiteral("initiated")),
      _repository(std::make_shared<stock::TransfersRepository>()) {
  // The card starts open while the document is still initiated and closed otherwise. That is
  // settled once, here: a later decision leaves the card as the user has it, and toggle is what
  // changes it.
  setObjectName(QStringLiteral("transferListItem"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The card is made anew only when what it shows changed; its own paint shows nothing.
  setRepaintsOnRebuild(false);
  listenTo(model, stockDocumentItemAreas);
  // The first build runs in the constructor, so the item has its card and its size as soon as it
  // exists.
  rebuild();
}

TransferListItem::~TransferListItem() = default;

// The flag is part of the snapshot, so the rebuild sees a difference and makes a new card.
void TransferListItem::toggle() {
  _expanded = !_expanded;
  rebuild();
}

QCoro::Task<void> TransferListItem::accept() { return decide(true); }
QCoro::Task<void> TransferListItem::reject() { return decide(false); }

// Runs one decision from tap to result. The flag is set before the first wait, so a second tap, on
// either button, returns at once while the call is on its way. The rebuild right after it shows
// the buttons in their busy state.
QCoro::Task<void> TransferListItem::decide(bool accept) {
  if (_accepting || _rejecting) co_return;
  (accept ? _accepting : _rejecting) = true;
  rebuild();
  // Works on a copy, so a refused or failed call leaves the shown record as it was. The copy lives
  // in the coroutine's frame and stays valid for the repository until the call ends.
  stock::Transfer sent = *_transfer;
  writeDecider(sent, _model, accept);
  // The call keeps its repository alive even when the card goes meanwhile.
  const std::shared_ptr<stock::TransfersRepository> repository = _repository;
  const std::shared_ptr<stock::Transfer> shown = _transfer;
  QPointer<TransferListItem> alive(this);
  QCoro::Task<bool> call = accept ? repository->acceptTransfer(_model.mobileApiHost(), sent)
                                  : repository->rejectTransfer(_model.mobileApiHost(), sent);
  const bool agreed = co_await std::move(call);
  // The list may have removed the card during the wait. The test must come before the flags, since
  // they are members of the card.
  if (!alive || alive->isDisposed()) co_return;
  (accept ? _accepting : _rejecting) = false;
  // Without agreement the status is still "initiated" and the flag is cleared, so the rebuild
  // brings the buttons back and the user can try again.
  if (agreed) takeDecision(*shown, sent, accept);
  rebuild();
}

// Can be called at any time and as often as needed: it costs the making of a snapshot when nothing
// visible has changed. A new card is built only after the comparison, so an unchanged one keeps
// its widgets.
void TransferListItem::rebuild() {
  const stock::Transfer& tr = *_transfer;
  StockDocumentItemShown shown = itemShown(_model, *this, tr.toJson(), tr.transferItems, _expanded, _accepting, _rejecting);
  shown.finance = _model.staffHasAccessToTransfersFinance();
  shown.decisionOffered = stockDocumentDecisionOffered(_model, tr.status, tr.targetWarehouseId);
  shown.source = warehouseName(_model, tr.sourceWarehouseId);
  shown.target = warehouseName(_model, tr.targetWarehouseId);
  shown.sourceOrganization = orgOfWarehouse(_model, tr.sourceWarehouseId);
  // The test for a card matters on the first call, when there is nothing on screen yet and the
  // snapshots must not decide.
  if (_card && _shown == shown) return;
  _shown = std::move(shown);
  const auto& t = l10n::l10n(this);
  const QColor colour = QColor::fromRgba(AppStateModel::getTransferStatusColor(tr.status));
  StockDocumentCard::Inputs in;
  in.date = tr.createdDateTime;
  in.statusText = l10n::localizeTerminalMessage(this, AppStateModel::getTransferHumanStatus(tr.status));
  in.icon = statusGlyph(tr.status);
  in.color = colour;
  const QString source = warehouseName(_model, tr.sourceWarehouseId);
  const QString target = warehouseName(_model, tr.targetWarehouseId);
  // The receiver takes the status colour and the sender stays grey, so the eye goes to the side
  // that decides.
  in.locations = {{QStringLiteral("Склад-отправитель"), source.isEmpty() ? t.terminal3b3c4f1578() : source, standardGrey, {}},  // "Не указан"
                  {QStringLiteral("Склад-получатель"), target.isEmpty() ? t.terminal3b3c4f1578() : target, colour, {}}};
  in.showFinance = _model.staffHasAccessToTransfersFinance();
  in.useRetailPrices = tr.useRetailPricesInIngredients;
  in.financeLabel = QStringLiteral("Сумма перемещения");
  in.items = tr.transferItems;
  in.organizationId = orgOfWarehouse(_model, tr.sourceWarehouseId);
  in.itemsTitle = QStringLiteral("Перемещаемые позиции");
  in.expanded = _expanded;
  // The callbacks are handed to the card and the buttons, and check through this pointer that the
  // item still exists before they call it.
  QPointer<TransferListItem> self(this);
  in.onToggle = [self] {
    if (self) self->toggle();
  };
  in.metaChips.push_back({StockGlyph::Person, t.terminalc18346bc95(hasText(tr.staffName) ? *tr.staffName : QStringLiteral("—"))});  // "Оформил(-а): {0}"
  // The chip depends on the name or the time and not on the status: either one is enough, and
  // decisionText leaves out the other.
  if (hasText(tr.acceptedStaffName) || tr.acceptedDateTime) {
    in.metaChips.push_back({StockGlyph::TickCircle,
                            decisionText([&t](const QString& a, const QString& b) { return t.terminal9829c3db10(a, b); },  // "Принято{0}{1}"
                                         tr.acceptedStaffName, tr.acceptedDateTime)});
  }
  if (hasText(tr.rejectedStaffName) || tr.rejectedDateTime) {
    in.metaChips.push_back({StockGlyph::CrossCircle,
                            decisionText([&t](const QString& a, const QString& b) { return t.terminal5558116f58(a, b); },  // "Отклонено{0}{1}"
                                         tr.rejectedStaffName, tr.rejectedDateTime)});
  }
  // Wider than the condition for the buttons below: an unfamiliar or missing status still looks
  // pending, but the buttons need exactly "initiated".
  in.pending = !decided(tr.status);
  if (stockDocumentDecisionOffered(_model, tr.status, tr.targetWarehouseId)) {
    // Being offered already implies the status "initiated", so the first argument is true whenever
    // this line runs. The two flags tell the buttons which decision is under way.
    in.actions = makeStockDecisionButtons(
        tr.status == QStringLiteral("initiated"), _accepting, _rejecting, windowDeviceMode(*this) == u"phonePortrait",
        theme::isDarkMode(),
        [self] {
          if (self) self->accept();
        },
        [self] {
          if (self) self->reject();
        },
        this);
  }
  // replaceContent needs a reference to a plain QWidget pointer, which the typed _card cannot
  // give, so the old card goes through a local and _card is set beforehand.
  QWidget* previous = _card;
  _card = new StockDocumentCard(_model, std::move(in), this);
  replaceContent(this, previous, _card);
}

// ---- RealizationListItem -------------------------------------------------------------------

RealizationListItem::RealizationListItem(AppStateModel& model, std::shared_ptr<stock::Realization> realization,
                                         QWidget* parent)
    : Screen(parent),
      _model(model),
      _realization(std::move(realization)),
      _expanded(_realization->status == QStringLiteral("initiated")),
      _repository(std::make_shared<stock::RealizationsRepository>()) {
  setObjectName(QStringLiteral("realizationListItem"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setRepaintsOnRebuild(false);
  listenTo(model, stockDocumentItemAreas);
  rebuild();
}

RealizationListItem::~RealizationListItem() = default;

void RealizationListItem::toggle() {
  _expanded = !_expanded;
  rebuild();
}

QCoro::Task<void> RealizationListItem::accept() { return decide(true); }
QCoro::Task<void> RealizationListItem::reject() { return decide(false); }

// Follows the same steps as TransferListItem::decide, with the same guard against a second tap and
// the same check after the wait.
QCoro::Task<void> RealizationListItem::decide(bool accept) {
  if (_accepting || _rejecting) co_return;
  (accept ? _accepting : _rejecting) = true;
  rebuild();
  // The copy is shared here because acceptRealization takes the pointer itself, so this method and
  // the call look at one object.
  auto sent = std::make_shared<stock::Realization>(*_realization);
  writeDecider(*sent, _model, accept);
  const std::shared_ptr<stock::RealizationsRepository> repository = _repository;
  const std::shared_ptr<stock::Realization> shown = _realization;
  QPointer<RealizationListItem> alive(this);
  QCoro::Task<bool> call = accept ? repository->acceptRealization(_model.mobileApiHost(), sent)
                                  : repository->rejectRealization(_model.mobileApiHost(), *sent);
  const bool agreed = co_await std::move(call);
  if (!alive || alive->isDisposed()) co_return;
  (accept ? _accepting : _rejecting) = false;
  if (agreed) {
    takeDecision(*shown, *sent, accept);
    // Read back from the shared copy after the call, so a change to it made there reaches the
    // shown record. A rejection leaves `paid` alone.
    if (accept) shown->paid = sent->paid;
  }
  rebuild();
}

// Priced for the organization of the receiving warehouse. A sale to a buyer without a warehouse
// passes an empty organization. The result is optional, so callers have to allow for a line
// without a price.
stock::Amount RealizationListItem::salesPrice(const Json& line) const {
  return stock::realizationSalesPrice(line, orgOfWarehouse(_model, _realization->targetWarehouseId),
                                      stockLineWeightInRoot(_model, line));
}

// The counterpart of salesPrice, seen from the sending warehouse's organization: first the cost of
// one unit, then that of the whole line.
stock::Amount RealizationListItem::sourcePrice(const Json& line) const {
  const stock::Amount unit = stock::stockItemUnitCost(line, orgOfWarehouse(_model, _realization->sourceWarehouseId),
                                                      stockLineWeightInRoot(_model, line));
  return stock::stockItemTotalCost(line, unit);
}

// Adds up through the same salesPrice the single lines show, so a change to the pricing rule
// reaches the total and the lines together; costTotal does the same with sourcePrice.
stock::Amount RealizationListItem::salesTotal() const {
  return stock::stockDocumentTotal(_realization->items, [this](const Json& line) { return salesPrice(line); });
}

stock::Amount RealizationListItem::costTotal() const {
  return stock::stockDocumentTotal(_realization->items, [this](const Json& line) { return sourcePrice(line); });
}

namespace {

// The colour is written with its alpha, so a translucent one stays translucent in the style sheet.
// Labels wrap unless the caller turns it off, as the callers do for amounts that should stay on
// one line.
QLabel* realizationLabel(const QString& text, int size, QFont::Weight weight, const QColor& colour, QWidget* parent,
                         const char* name = nullptr) {
  auto* label = new QLabel(text, parent);
  if (name) label->setObjectName(QString::fromLatin1(name));
  label->setFont(theme::font(size, weight));
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(colour.name(QColor::HexArgb)));
  return label;
}

}  // namespace

// Compares snapshots first, as the transfer does, then builds the whole card from top to bottom:
// header, route with amounts, chips, the lines when open, and the buttons. The snapshot also takes
// the target organization, the buyer and the business unit, since the sales prices, the route and
// a chip depend on them.
void RealizationListItem::rebuild() {
  const stock::Realization& re = *_realization;
  {
    StockDocumentItemShown shown = itemShown(_model, *this, re.toJson(), re.items, _expanded, _accepting, _rejecting);
    shown.finance = _model.staffHasAccessToRealizationsFinance();
    shown.decisionOffered = stockDocumentDecisionOffered(_model, re.status, re.targetWarehouseId);
    shown.source = warehouseName(_model, re.sourceWarehouseId);
    shown.target = warehouseName(_model, re.targetWarehouseId);
    shown.sourceOrganization = orgOfWarehouse(_model, re.sourceWarehouseId);
    shown.targetOrganization = orgOfWarehouse(_model, re.targetWarehouseId);
    const auto counteragent = _model.getCounteragentById(re.counteragentId);
    shown.buyer = counteragent ? counteragent->name : QString();
    if (re.businessUnitId)
      if (const auto unit = _model.getBusinessUnitById(*re.businessUnitId)) shown.businessUnit = unit->name;
    if (_content && _shown == shown) return;
    _shown = std::move(shown);
  }
  const auto& t = l10n::l10n(this);
  _dark = theme::isDarkMode();
  const bool dark = _dark;
  const QString sign = accountCurrencySymbol(_model);
  // A paid realization takes the accepted colour whatever its status, while the icon and the
  // frame's pending look still follow the status. Paid but still "initiated" thus shows "Оплачена"
  // in the accepted colour, with the clock and a pending frame.
  const QColor colour =
      QColor::fromRgba(AppStateModel::getTransferStatusColor(re.paid ? std::optional<QString>(QStringLiteral("accepted")) : re.status));
  const bool finance = _model.staffHasAccessToRealizationsFinance();
  const bool retail = re.useRetailPricesInIngredients;
  const QColor muted = stockMutedColor(dark);
  const QColor ink = stockTextColor(dark);

  auto* card = new StockCardShell(this);
  card->setObjectName(QStringLiteral("realizationCard"));
  card->setFrame(stock::stockDocumentDecoration(dark, colour, !decided(re.status)));
  QPointer<RealizationListItem> self(this);
  // The header gets this same function, so a tap on the card and one on its toggle do the same
  // thing.
  card->onTap = [self] {
    if (self) self->toggle();
  };
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(14, 12, 14, 14);
  column->setSpacing(10);

  StockDocumentHeader::Fields header;
  header.title = re.createdDateTime ? stockDocumentDateText(*re.createdDateTime) : t.terminal089ab0c991();  // "Дата не указана"
  header.subtitle = re.paid ? t.terminalb0960d175e()  // "Оплачена"
                            : l10n::localizeTerminalMessage(this, AppStateModel::getRealizationHumanStatus(re.status));
  header.icon = statusGlyph(re.status);
  header.color = colour;
  header.isDark = dark;
  header.expanded = _expanded;
  header.onToggle = card->onTap;
  header.toggleTooltip = _expanded ? t.terminal95bad39007()   // "Свернуть товары"
                                   : t.terminal0f1c29e219();  // "Показать товары"
  column->addWidget(new StockDocumentHeader(std::move(header), card));

  // Route: the sender, an arrow, the receiver (the warehouse, else the buyer).
  const QString source = warehouseName(_model, re.sourceWarehouseId);
  const QString target = warehouseName(_model, re.targetWarehouseId);
  const auto counteragent = _model.getCounteragentById(re.counteragentId);
  const QString buyer = counteragent ? counteragent->name : QString();
  // Starts as "Не указан" and is filled by what is known. With a warehouse, its name is the value
  // and the buyer goes on the second line; with just a buyer, the buyer is the value. The snapshot
  // above has to hold both names for this.
  StockDocumentLocation receiver{QStringLiteral("Получатель"), t.terminal3b3c4f1578(), colour, {}};  // "Не указан"
  if (!target.isEmpty()) {
    receiver.value = target;
    receiver.secondLine = buyer;
  } else if (!buyer.isEmpty()) {
    receiver.value = buyer;
  }
  QWidget* route = makeStockRoute(
      {{QStringLiteral("Склад-отправитель"), source.isEmpty() ? t.terminal3b3c4f1578() : source, standardGrey, {}}, receiver},  // "Не указан"
      dark, muted, card);

  // Stays null when the staff member may not see finance and the document does not use retail
  // prices; the route then has no amounts beside it.
  QWidget* amounts = nullptr;
  if (finance || retail) {
    amounts = new QWidget(card);
    amounts->setObjectName(QStringLiteral("realizationAmounts"));
    auto* amountColumn = new QVBoxLayout(amounts);
    amountColumn->setContentsMargins(0, 0, 0, 0);
    amountColumn->setSpacing(6);
    if (finance) {
      const stock::Amount sales = salesTotal();
      const stock::Amount cost = costTotal();
      // Profit needs both totals. Sales of 1000 and a cost of 700 give 300, shown green with a
      // plus; with the cost unknown there is no profit at all, rather than the full 1000. A zero
      // or unknown profit stays muted and without a plus.
      const stock::Amount profit = sales && cost ? stock::Amount(*sales - *cost) : std::nullopt;
      auto* box = new QWidget(amounts);
      box->setObjectName(QStringLiteral("realizationFinance"));
      box->setAttribute(Qt::WA_StyledBackground);
      box->setStyleSheet(QStringLiteral("#realizationFinance{background:%1;border-radius:10px;}")
                             .arg(dark ? theme::stockCardFillDark.name() : theme::stockCardFill.name()));
      auto* boxColumn = new QVBoxLayout(box);
      boxColumn->setContentsMargins(12, 8, 12, 8);
      boxColumn->setSpacing(4);
      auto* first = new QHBoxLayout;
      first->addWidget(realizationLabel(l10n::localizeTerminalMessage(this, QStringLiteral("Сумма реализации")), 12,
                                        QFont::Normal, muted, box));
      auto* salesLabel = realizationLabel(stock::stockMoneyText(sales, sign), 18, QFont::Bold, ink, box, "realizationSalesTotal");
      salesLabel->setWordWrap(false);
      salesLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      first->addWidget(salesLabel);
      boxColumn->addLayout(first);
      auto* second = new QWidget(box);
      auto* flow = new FlowLayout(second, 14, 2, FlowLayout::ItemHeight::ForWidth);
      auto* costLabel = realizationLabel(l10n::localizeTerminalMessage(this, QStringLiteral("Себест.")) + u' ' +
                                             stock::stockMoneyText(cost, sign),
                                         12, QFont::Normal, ink, second, "realizationCostTotal");
      costLabel->setWordWrap(false);
      flow->addWidget(costLabel);
      QColor profitColour = muted;
      QString profitText = stock::stockMoneyText(profit, sign);
      if (profit && *profit > 0) {
        profitColour = theme::green;
        profitText.prepend(u'+');
      } else if (profit && *profit < 0) {
        profitColour = theme::red;
      }
      auto* profitLabel = realizationLabel(l10n::localizeTerminalMessage(this, QStringLiteral("Прибыль")) + u' ' + profitText,
                                           12, QFont::DemiBold, profitColour, second, "realizationProfit");
      profitLabel->setWordWrap(false);
      flow->addWidget(profitLabel);
      boxColumn->addWidget(second);
      amountColumn->addWidget(box);
    }
    if (retail) {
      amountColumn->addWidget(new StockDocumentRetailSummary(
          re.items, dark, [this](const Json& line) { return salesPrice(line); }, sign, amounts));
    }
  }
  column->addWidget(new StockRouteAndAmounts(route, amounts, card));
  column->addWidget(makeStockDivider(dark, card));

  std::vector<StockMetaChip> chips;
  chips.push_back({StockGlyph::Person, t.terminalc18346bc95(hasText(re.staffName) ? *re.staffName : QStringLiteral("—"))});  // "Оформил(-а): {0}"
  if (re.businessUnitId) {
    // An id the model cannot resolve, or a unit without a name, gives no chip instead of an empty
    // one.
    if (const auto unit = _model.getBusinessUnitById(*re.businessUnitId); unit && !unit->name.isEmpty()) {
      chips.push_back({StockGlyph::Building, unit->name});
    }
  }
  if (hasText(re.acceptedStaffName) || re.acceptedDateTime) {
    chips.push_back({StockGlyph::TickCircle,
                     decisionText([&t](const QString& a, const QString& b) { return t.terminalee302ef91e(a, b); },  // "Принята{0}{1}"
                                  re.acceptedStaffName, re.acceptedDateTime)});
  }
  if (hasText(re.rejectedStaffName) || re.rejectedDateTime) {
    chips.push_back({StockGlyph::CrossCircle,
                     decisionText([&t](const QString& a, const QString& b) { return t.terminal78642ad889(a, b); },  // "Отклонена{0}{1}"
                                  re.rejectedStaffName, re.rejectedDateTime)});
  }
  column->addWidget(makeStockMetaRow(chips, dark, card));

  // The lines are made only for an open card, so a long list of closed ones stays light. Opening
  // always passes through a rebuild.
  if (_expanded) {
    column->addWidget(makeStockDivider(dark, card));
    // Anything but an array counts as no lines: the title then shows 0 and the loop does not run.
    const int count = re.items.is_array() ? int(re.items.size()) : 0;
    column->addWidget(realizationLabel(t.terminal478125ba2a(QString::number(count)), 14, QFont::DemiBold, ink, card,  // "Товары · {0}"
                                       "realizationItemsTitle"));
    for (int i = 0; i < count; ++i) {
      const Json& line = re.items[std::size_t(i)];
      if (i > 0) column->addWidget(makeStockDivider(dark, card));
      auto* lineBox = new QWidget(card);
      lineBox->setObjectName(QStringLiteral("realizationLine"));
      auto* lineColumn = new QVBoxLayout(lineBox);
      lineColumn->setContentsMargins(0, 0, 0, 0);
      lineColumn->setSpacing(3);
      auto* row = new QHBoxLayout;
      auto* position = realizationLabel(QString::number(i + 1) + u'.', 13, QFont::Normal, muted, lineBox);
      position->setWordWrap(false);
      row->addWidget(position, 0, Qt::AlignTop);
      // The lines are raw JSON, so each field is looked up only in an object and its type is
      // checked before it is read. A missing, empty or non-text name becomes "Без названия".
      const Json* nameValue = line.is_object() ? json::member(line, "itemName") : nullptr;
      const QString name = nameValue && nameValue->is_string() ? qs(nameValue->get<std::string>()) : QString();
      row->addWidget(realizationLabel(name.isEmpty() ? t.terminal32b74a3c47() : name, 13, QFont::Medium, ink, lineBox), 6,  // "Без названия"
                     Qt::AlignTop);
      QString unit;
      const Json* quantityUnit = line.is_object() ? json::member(line, "quantityUnit") : nullptr;
      const Json* type = line.is_object() ? json::member(line, "type") : nullptr;
      const Json* unitId = line.is_object() ? json::member(line, "measurementItemId") : nullptr;
      // The order of the tests decides the unit. A preparation counted in portions gives "порц.";
      // counted otherwise it gives "гр.", even when it has a unit id. Next comes the name of a
      // unit the model knows, and a product whose unit is unknown falls back to "шт.". Any other
      // line is left without a unit, and the trimming below removes a blank that may remain at the
      // end.
      if (quantityUnit && quantityUnit->is_string() && quantityUnit->get<std::string>() == "portion") {
        unit = QStringLiteral("порц.");
      } else if (type && type->is_string() && type->get<std::string>() == "preparation") {
        unit = QStringLiteral("гр.");
      } else if (const auto item = unitId && unitId->is_string() ? _model.getMeasurementItemById(qs(unitId->get<std::string>())) : nullptr) {
        unit = item->name;
      } else if (type && type->is_string() && type->get<std::string>() == "product") {
        unit = QStringLiteral("шт.");
      }
      auto* quantity = realizationLabel(stockDocumentQuantity(this, line, QStringLiteral("quantity"), unit).trimmed(), 13,
                                        QFont::DemiBold, ink, lineBox, "realizationLineQuantity");
      quantity->setAlignment(Qt::AlignRight | Qt::AlignTop);
      row->addWidget(quantity, 4, Qt::AlignTop);
      lineColumn->addLayout(row);
      const bool ingredient = stock::stockItemIsIngredient(line);
      if (finance) {
        auto* prices = new QWidget(lineBox);
        auto* flow = new FlowLayout(prices, 12, 2, FlowLayout::ItemHeight::ForWidth);
        auto* cost = realizationLabel(t.terminal6017a12506(stock::stockMoneyText(sourcePrice(line), sign)), 12,  // "Себест. {0}"
                                      QFont::Normal, muted, prices, "realizationLineCost");
        cost->setWordWrap(false);
        flow->addWidget(cost);
        auto* sum = realizationLabel(t.terminal2ed07a2275(stock::stockMoneyText(salesPrice(line), sign)), 12,  // "Сумма {0}"
                                     QFont::DemiBold, ink, prices, "realizationLineSum");
        sum->setWordWrap(false);
        flow->addWidget(sum);
        lineColumn->addWidget(prices);
      }
      // An ingredient gets its retail amounts whenever the document uses retail prices. Other
      // lines get them only when finance is hidden, because the finance row above already shows
      // their sales sum. That is also why the sales price is passed for them and left out for an
      // ingredient.
      if (retail && (ingredient || !finance)) {
        lineColumn->addWidget(new StockItemRetailAmounts(line, finance, dark, ingredient ? std::nullopt : salesPrice(line),
                                                         sign, lineBox));
      }
      column->addWidget(lineBox);
    }
  }
  if (stockDocumentDecisionOffered(_model, re.status, re.targetWarehouseId)) {
    auto buttons = makeStockDecisionButtons(
        re.status == QStringLiteral("initiated"), _accepting, _rejecting, windowDeviceMode(*this) == u"phonePortrait", dark,
        [self] {
          if (self) self->accept();
        },
        [self] {
          if (self) self->reject();
        },
        card);
    auto* actions = new QWidget(card);
    actions->setObjectName(QStringLiteral("stockActions"));
    auto* flow = new FlowLayout(actions, 10, 10, FlowLayout::ItemHeight::ForWidth);
    for (QWidget* button : buttons) {
      // The buttons were made as children of the card and move into their own box, whose flow
      // layout puts them on a further row when the width does not hold them side by side.
      button->setParent(actions);
      flow->addWidget(button);
    }
    column->addWidget(actions);
  }
  // The swap comes last, so the old card stays in place until the new one is complete.
  replaceContent(this, _content, card);
}

}  // namespace zelmora::ui
