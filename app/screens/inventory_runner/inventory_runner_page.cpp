/*
 * Leads a staff member through a checklist item by item: typed text becomes an amount, the amount
 * is compared with the latest warehouse report, and a press sends it and moves on. Typing, a unit
 * change, a report and a send answer update the fields and then rebuild, which resolves the active
 * item first and derives the labels, field and buttons from it. Position and status live in the
 * checklist shared with the caller, so they outlast the page. Code that resumes after a wait must
 * check that the page still exists, and the busy flag holds off a second send.
 */
#include "screens/inventory_runner/inventory_runner_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/bottom_sheet.h"
#include "components/dialog_manager.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/settings_icons.h"
#include "components/stock_document_presentation.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/default_names.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "records/preparation.h"
#include "records/staff_member.h"
#include "screens/inventories/inventory_icons.h"
#include "services/references/reference_http.h"
#include "services/stock/inventories_repository.h"
#include "services/stock/stock_lists_repositories.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

using stock::InventoryChecklist;
using stock::InventoryVerdict;

// "Произошла ошибка. Проверьте наличие подключения к сети Интернет.\nЕсли проблема сохраняется - сообщите администратору."
const char kSendError[] =
    "Произошла ошибка. Проверьте наличие подключения к сети Интернет.\nЕсли проблема сохраняется - сообщите "
    "администратору.";

QString unitText(const QObject* context, const QString& name) {
  return l10n::localizeDefaultName(context, name, u"measurementItem");
}

// Accepts a null or non-object answer and reports false for it. An empty array still counts as a
// list, so a warehouse without leftovers is not taken for a failed report.
bool hasList(const Json& report, const char* key) {
  const Json* list = report.is_object() ? json::member(report, key) : nullptr;
  return list && list->is_array();
}

}  // namespace

InventoryRunnerPage::InventoryRunnerPage(AppStateModel& model, std::shared_ptr<InventoryChecklist> checklist,
                                         std::function<void()> onInventoryFinished, QWidget* parent)
    : PageScreen(parent),
      _model(model),
      _checklist(std::move(checklist)),
      _onInventoryFinished(std::move(onInventoryFinished)),
      _inventories(std::make_shared<stock::InventoriesRepository>()),
      _warehouses(std::make_shared<stock::WarehousesRepository>()) {
  setObjectName(QStringLiteral("InventoryRunnerPage"));
  appBar()->setLeading(appBarBackButton(this));
  // One controller serves the successive input fields, so the text does not depend on the life of
  // a field widget that a rebuild may replace.
  _controller = state().own(std::make_unique<keyboard::KeyboardTextController>());
  connect(_controller, &keyboard::KeyboardTextController::changed, this,
          [this] { onAmountText(_controller->text()); });

  auto* body = new QWidget;
  auto* outer = new QVBoxLayout(body);
  outer->setContentsMargins(0, 0, 0, 0);
  _scroll = new QScrollArea;
  _scroll->setObjectName(QStringLiteral("inventoryRunnerScroll"));
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  outer->addWidget(_scroll);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("inventoryRunnerContent"));
  auto* centred = new QHBoxLayout(content);
  centred->setContentsMargins(20, 24, 20, 40);
  auto* columnBox = new QWidget;
  columnBox->setMaximumWidth(640);
  _column = new QVBoxLayout(columnBox);
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(14);
  centred->addWidget(columnBox, 1);
  _scroll->setWidget(content);

  _name = new QLabel;
  _name->setObjectName(QStringLiteral("inventoryItemName"));
  _name->setWordWrap(true);
  _name->setFont(theme::font(26, QFont::Bold));
  _column->addWidget(_name);
  _prompt = new QLabel;
  _prompt->setObjectName(QStringLiteral("inventoryPrompt"));
  _prompt->setWordWrap(true);
  // The label interprets HTML, so texts put into it are escaped first; an unescaped "<" in a unit
  // name would be read as a tag.
  _prompt->setTextFormat(Qt::RichText);
  _prompt->setFont(theme::font(16));
  _column->addWidget(_prompt);
  _fieldBox = new QWidget;
  auto* fieldLayout = new QVBoxLayout(_fieldBox);
  fieldLayout->setContentsMargins(0, 0, 0, 0);
  _column->addWidget(_fieldBox);

  _comparison = new QLabel;
  _comparison->setObjectName(QStringLiteral("inventoryComparison"));
  _comparison->setWordWrap(true);
  _comparison->setTextFormat(Qt::RichText);
  _comparison->setFont(theme::font(14));
  _column->addWidget(_comparison);

  _retryRow = new QWidget;
  auto* retryLayout = new QHBoxLayout(_retryRow);
  retryLayout->setContentsMargins(0, 0, 0, 0);
  _retry = new QPushButton;
  _retry->setObjectName(QStringLiteral("inventoryReportRetry"));
  _retry->setCursor(Qt::PointingHandCursor);
  _retry->setFlat(true);
  _retry->setFont(theme::font(15, QFont::DemiBold));
  _retry->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:1px solid %1;border-radius:10px;padding:10px 14px;"
                                       "background:transparent;text-align:left;}")
                            .arg(theme::red.name()));
  connect(_retry, &QPushButton::clicked, this, [this] { QCoro::Task<void> loading = loadReport(); });
  retryLayout->addWidget(_retry, 1);
  _column->addWidget(_retryRow);

  auto* buttonRow = new QHBoxLayout;
  _next = new QPushButton;
  _next->setObjectName(QStringLiteral("inventoryNextButton"));
  _next->setCursor(Qt::PointingHandCursor);
  _next->setMinimumHeight(50);
  _next->setFont(theme::font(17, QFont::ExtraBold));
  connect(_next, &QPushButton::clicked, this, [this] { QCoro::Task<void> pressing = continueToNextItemOrFinish(); });
  _spinner = new LoadingWidget(36, 0, theme::green);
  _spinner->setObjectName(QStringLiteral("inventoryRunnerSpinner"));
  buttonRow->addWidget(_next, 1);
  buttonRow->addWidget(_spinner, 0, Qt::AlignHCenter);
  _column->addLayout(buttonRow);
  _column->addStretch(1);
  setBody(body);

  // The title's warehouse (references, or a full pass), the leftovers right (session), the item's
  // name, unit and portion (catalog). The rebuild sets labels in place; the field is made again
  // only for another item.
  listenTo(model, area::session | area::references | area::catalog);
  rebuild();
  markNeedsRebuild();  // once shown in its window, in its language
  QPointer<InventoryRunnerPage> self(this);
  // The report after the first frame, anew at every opening.
  QTimer::singleShot(0, this, [self] {
    if (self) QCoro::Task<void> loading = self->loadReport();
  });
}

InventoryRunnerPage::~InventoryRunnerPage() = default;

// Resolves the item being counted, and also updates the page: it corrects the index, picks the
// unit mode for a new item and refreshes the skipped flag. Callers must read those fields after
// this call, not before. The returned item pointer leads into the checklist's own list, so it must
// not be kept across a wait or a change of that list. An empty list gives a result without an
// item.
InventoryRunnerPage::Active InventoryRunnerPage::renderActiveItem() {
  Active a;
  auto& items = _checklist->items;
  if (items.empty()) return a;
  // The list may be shorter than when the index was stored. With 5 items an index of 7 becomes 4,
  // and so does a negative one.
  if (_checklist->activeItemIndex >= qint64(items.size()) || _checklist->activeItemIndex < 0) {
    _checklist->activeItemIndex = qint64(items.size()) - 1;
  }
  const stock::InventoryItem& item = items[std::size_t(_checklist->activeItemIndex)];
  a.item = &item;
  const bool preparations = _checklist->type == QStringLiteral("preparation");
  a.name = preparations ? _model.getPreparationNameById(item.ingredientId) : _model.getIngredientNameById(item.ingredientId);
  // Preparations are the one type that gets a portion weight here, so for other types the unit
  // switch stays hidden and portion mode cannot start.
  if (preparations) {
    if (const auto preparation = _model.getPreparationById(item.ingredientId)) a.itemPortionWeight = preparation->portionWeight();
  }
  // The mode is taken from the item when the ingredient changes, not at every rebuild; otherwise
  // each typed character would undo the unit the user has chosen. Portion mode also requires a
  // known weight, so an item marked "portion" without one is counted in its own unit.
  if (_activeItemId != item.ingredientId) {
    _activeItemId = item.ingredientId;
    _portionMode = item.quantityUnit == QStringLiteral("portion") && a.itemPortionWeight.has_value();
    _portionWeight = _portionMode ? a.itemPortionWeight : std::nullopt;
  }
  if (const auto unit = _model.getMeasurementItemById(item.measurementItemId)) {
    a.countUnitId = unit->id;
    if (unit->weightInRoot) {
      a.countWeightInRoot = unit->weightInRoot->toDouble();
      a.weightInRoot = *a.countWeightInRoot;
    }
  }
  a.unitName = unitText(this, _portionMode ? QStringLiteral("порц.") : _model.getMeasurementItemNameById(item.measurementItemId));
  // Worked out from the clock at each call, so a page left open past midnight follows the new
  // weekday at its next rebuild.
  _skippedToday = !item.takesPartOn(stock::inventoryWeekdayName(appClock().now()));
  return a;
}

void InventoryRunnerPage::remakeField() {
  const auto& t = l10n::l10n(this);
  if (_field) {
    // Hidden at once but deleted later, because the rebuild that leads here can itself be started
    // by a text change the old field is still handling.
    _field->hide();
    _field->deleteLater();
  }
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = _controller;
  // Accepts digits with at most one separator, a dot or a comma: "12", "12," and "12.5" match,
  // while ",5", "-1" and "1.2.3" do not.
  o.numberInputRegex.emplace(QStringLiteral("^[0-9]+([.,]?[0-9]*)?$"));
  o.placeholder = _skippedToday ? t.terminala1d9dec070()   // "Значение вводить не нужно."
                                : t.terminalc13a87fc54();  // "Остаток"
  o.enabled = !_skippedToday;
  o.fontSize = 20;
  QPointer<InventoryRunnerPage> self(this);
  // Every change of the text, typed or set, reaches the amount through the controller.
  o.onChanged = [](const QString&, const keyboard::TextValue&) {};
  o.onClear = [self] {
    if (!self) return;
    self->_controller->clear();
    if (self->_field) self->_field->hideKeyboard();
  };
  auto* fridgeBox = new QWidget;
  auto* fridgeLayout = new QHBoxLayout(fridgeBox);
  fridgeLayout->setContentsMargins(6, 0, 4, 0);
  _fridge = new SettingsGlyphView(SettingsGlyph::Refrigerator, 26, _skippedToday ? theme::grey : theme::green);
  fridgeLayout->addWidget(_fridge);
  o.prefix = fridgeBox;
  _unitSwitch = new QPushButton;
  _unitSwitch->setObjectName(QStringLiteral("inventoryUnitSwitch"));
  _unitSwitch->setCursor(Qt::PointingHandCursor);
  _unitSwitch->setFlat(true);
  _unitSwitch->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
  auto* switchRow = new QHBoxLayout(_unitSwitch);
  switchRow->setContentsMargins(6, 0, 6, 0);
  switchRow->setSpacing(4);
  switchRow->addWidget(new InventoryGlyphView(InventoryGlyph::UpDownArrows, 22, theme::green));
  _unitSwitchLabel = new QLabel;
  _unitSwitchLabel->setFont(theme::font(16, QFont::DemiBold));
  _unitSwitchLabel->setStyleSheet(QStringLiteral("color:%1;").arg(theme::green.name()));
  _unitSwitchLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  switchRow->addWidget(_unitSwitchLabel);
  _unitSwitch->setMinimumSize(90, 40);
  connect(_unitSwitch, &QPushButton::clicked, this, [this] {
    // The unit must not change while a count is being sent, since the page's amount and mode
    // should still match that count if the send fails.
    if (_busy) return;
    QCoro::Task<void> asking = openUnitSheet();
  });
  o.suffix = _unitSwitch;
  _field = new keyboard::VirtualKeyboardTextField(std::move(o));
  _field->setObjectName(QStringLiteral("inventoryAmountField"));
  _field->setEnabled(!_skippedToday);
  _fieldBox->layout()->addWidget(_field);
}

void InventoryRunnerPage::onAmountText(const QString& text) {
  // The order matters: validity is judged on the new amount, and the rebuild then reads both to
  // set the prompt, the comparison and the button.
  _amount = stock::inventoryAmountFromText(text);
  checkAmountValidity();
  rebuild();
}

void InventoryRunnerPage::clearAmount() {
  _controller->clear();
  // Reset explicitly, so that the amount is empty whether or not the controller reports the
  // clearing as a change.
  _amount.reset();
}

void InventoryRunnerPage::rebuild() {
  const auto& t = l10n::l10n(this);
  const bool dark = theme::isDarkMode();
  const QString textColor = dark ? theme::white.name() : theme::ink.name();

  QString title = _checklist->name;
  if (_model.getWarehousesByOrganizationId(_checklist->organizationId).size() >= 2) {
    const auto warehouse = _model.getStockWarehouse(_checklist->organizationId, _checklist->warehouseId);
    title += QStringLiteral(" (") + (warehouse ? warehouse->name : QString()) + u')';
  }
  appBar()->setTitle(title);

  // Must come before the field key and the texts below, because it sets the skipped flag and the
  // unit mode they read.
  const Active active = renderActiveItem();
  // The skipped flag and the texts belong to the key because the field receives its placeholder
  // and enabled state when it is made. The amount is left out on purpose: with it, typing would
  // replace the field under the user's fingers.
  const FieldKey fieldKey{_checklist->activeItemIndex, _skippedToday, &t};
  if (!_fieldFor || *_fieldFor != fieldKey) {
    _fieldFor = fieldKey;
    remakeField();
  }
  _name->setText(active.name);
  _name->setStyleSheet(QStringLiteral("color:%1;").arg(textColor));
  if (_skippedToday) {
    _prompt->setText(t.terminal41cc858b09().toHtmlEscaped());  // "Сегодня этот ингредиент не участвует."
  } else {
    QString unit = active.unitName;
    // In portion mode the prompt adds the weight of what was typed: 2.5 portions of 200 give the
    // text for 500 grams.
    if (_portionMode && _amount) unit += u' ' + stockDocumentGrams(this, *_amount * _portionWeight.value_or(0));
    _prompt->setText(t.terminal237b54d58b().toHtmlEscaped() +  // "Введите остаток в "
                     QStringLiteral("<span style=\"font-size:20px; font-weight:700;\">%1</span>").arg(unit.toHtmlEscaped()));
  }
  _prompt->setStyleSheet(QStringLiteral("color:%1;").arg(textColor));
  if (_fridge) _fridge->setColor(_skippedToday ? theme::grey : theme::green);
  if (_unitSwitch) {
    _unitSwitch->setVisible(active.itemPortionWeight.has_value() && !_skippedToday);
    _unitSwitchLabel->setText(active.unitName);
  }

  // Cleared first, since the comparison returns early when something is missing. The label is then
  // hidden rather than left with the verdict on an earlier amount.
  _shownVerdict.reset();
  const bool comparisonAllowed = !_busy && _model.staffHasAccessToLeftovers();
  if (comparisonAllowed && active.item) buildCheckValueResult(active);
  _comparison->setVisible(_shownVerdict.has_value());
  // The client's error answer has no leftovers: offer the report again.
  const bool reportFailed = _report && !_reportHasLists;
  // Offered when an answer arrived but held neither list. Before the first answer there is no
  // report at all, and the row stays hidden.
  _retryRow->setVisible(comparisonAllowed && reportFailed);
  _retry->setText(t.terminal7c019ae574());  // "Не удалось загрузить остатки. Повторить"

  _spinner->setVisible(_busy);
  _next->setVisible(!_busy);
  _next->setText(_skippedToday ? t.terminal20a494d229()    // "ПРОПУСТИТЬ"
                               : t.terminala49f56f642());  // "СЛЕДУЮЩИЙ"
  // A report must have arrived, but it need not contain lists: a failed one removes the comparison
  // without stopping the count. An item skipped today needs no valid amount.
  const bool enabled = active.item && _report.has_value() && (_amountValid || _skippedToday);
  _next->setEnabled(enabled);
  _next->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:12px;}"
                                      "QPushButton:pressed{background:%2;}")
                           .arg(enabled ? theme::green.name() : theme::green.lighter(150).name(),
                                theme::green.darker(115).name(), theme::white.name()));
}

// Sets the verdict and its label, or leaves both untouched when there is no amount, no earlier
// value of the item or no usable report. It relies on the rebuild to have reset the verdict before
// and to show or hide the label afterwards.
void InventoryRunnerPage::buildCheckValueResult(const Active& active) {
  const stock::InventoryItem& item = *active.item;
  if (!_amount || !item.latestValue || !_report || !_reportHasLists) return;
  stock::InventoryUnits units;
  units.countUnitId = active.countUnitId;
  units.countWeightInRoot = active.countWeightInRoot;
  // The base unit depends on the type: an ingredient brings its own measurement unit, a
  // preparation uses "гр". If the lookup fails, the base unit is simply not set here.
  if (_checklist->type == QStringLiteral("ingredient")) {
    if (const auto ingredient = _model.getIngredientById(item.ingredientId)) {
      if (const auto unit = _model.getMeasurementItemById(ingredient->measurementItemId)) units.baseUnitId = unit->id;
    }
  } else if (_checklist->type == QStringLiteral("preparation")) {
    if (const auto gram = _model.getMeasurementItemByName(QStringLiteral("гр"))) units.baseUnitId = gram->id;
  }
  // The expected leftover is asked for in the current mode, portions or the item's unit, so it can
  // be compared directly with the typed amount.
  const double expected = stock::inventoryExpectedLeftover(_reportIndex, true, item.ingredientId, _portionMode,
                                                           _portionWeight, units);
  const InventoryVerdict verdict = stock::inventoryVerdict(*_amount, expected);
  _shownVerdict = verdict;
  const auto& t = l10n::l10n(this);
  QString unit;
  if (_portionMode) {
    // In portion mode the weight follows the unit: an expected 3 portions of 250 add the text for
    // 750 grams.
    unit = unitText(this, QStringLiteral("порц.")) + u' ' + stockDocumentGrams(this, expected * _portionWeight.value_or(0));
  } else if (active.countUnitId) {
    unit = unitText(this, _model.getMeasurementItemNameById(item.measurementItemId));
  }
  // The sentence is put together in Russian with the number in place and then localized as a
  // whole. The number has two decimals, so 7.5 appears as "7.50". The two warning verdicts use it.
  const QString middle = l10n::localizeTerminalMessage(
      this, QStringLiteral("Должно быть ") + QString::number(expected, 'f', 2) + u' ' + unit + QStringLiteral(". "));
  QString first, last;
  QColor color;
  switch (verdict) {
    case InventoryVerdict::Fine:
      color = theme::green;
      _comparison->setText(t.terminal27ea39cb97().toHtmlEscaped() +                        // "С виду "
                           u"<b>" + t.terminale8418bb080().toHtmlEscaped() + u"</b>" +     // "всё в порядке"
                           t.terminal3f8c127519().toHtmlEscaped());                       // ", можно продолжать."
      break;
    case InventoryVerdict::TooMuch:
      color = theme::orange;
      _comparison->setText(t.terminala1083be7ac().toHtmlEscaped() +  // "Слишком много! "
                           u"<b>" + middle.toHtmlEscaped() + u"</b>" +
                           t.terminal8a0ed4925f().toHtmlEscaped());  // "Вы точно всё проверили?"
      break;
    case InventoryVerdict::TooLittle:
      color = theme::red;
      _comparison->setText(t.terminal6d5b8c8308().toHtmlEscaped() +  // "Слишком мало! "
                           u"<b>" + middle.toHtmlEscaped() + u"</b>" +
                           t.terminal8a0ed4925f().toHtmlEscaped());  // "Вы точно всё проверили?"
      break;
  }
  _comparison->setStyleSheet(
      QStringLiteral("QLabel{background:%1;color:%2;border-radius:12px;padding:12px 14px;}")
          .arg(color.name(), theme::white.name()));
  // The colour is also stored as a property, where it can be read without parsing the style sheet.
  _comparison->setProperty("verdictColor", color);
}

// Fetches the report that both the comparison and the next button depend on. It runs after opening
// and again from the retry button, so two loads can overlap; the newest one wins.
QCoro::Task<void> InventoryRunnerPage::loadReport() {
  QPointer<InventoryRunnerPage> self(this);
  const auto warehouse = _model.getStockWarehouse(_checklist->organizationId, _checklist->warehouseId);
  if (!warehouse) co_return;
  // Each load takes the next number. If a retry starts load 2 while load 1 is still waiting, the
  // answer to load 1 finds a newer number and is dropped, whichever arrives first.
  const int load = ++_reportLoads;
  const std::shared_ptr<stock::WarehousesRepository> warehouses = _warehouses;
  QCoro::Task<Json> loading = warehouses->loadLatestWarehouseReport(
      _model.mobileApiHost(), warehouse->organizationId.value_or(_checklist->organizationId), warehouse->id);
  Json answer = co_await std::move(loading);
  // The page is checked before its counter is read, since after the wait it may have been deleted
  // or disposed.
  if (!self || self->isDisposed() || load != self->_reportLoads) co_return;
  if (answer.is_null()) {
    // Another status than 200: no report, the button stays off.
    if (!self->_report || self->_reportHasLists) co_return;
  }
  self->_reportHasLists = hasList(answer, "ingredients") || hasList(answer, "preparations");
  // The index reads the answer, so it has to be built before the next statement moves the answer
  // into the report.
  self->_reportIndex = stock::WarehouseReportIndex(answer);
  self->_report = answer.is_null() ? std::nullopt : std::optional<Json>(std::move(answer));
  self->rebuild();
}

QCoro::Task<void> InventoryRunnerPage::openUnitSheet() {
  QPointer<InventoryRunnerPage> self(this);
  const auto& t = l10n::l10n(this);
  if (_checklist->items.empty()) co_return;
  // The index is used directly because the rebuild has already brought it into range. The
  // reference serves to build the choices and is not used after the wait.
  const stock::InventoryItem& item = _checklist->items[std::size_t(_checklist->activeItemIndex)];
  // The order is a contract with the end of this method: position 0 is the item's own unit and
  // position 1 is portions.
  const QStringList actions{unitText(this, _model.getMeasurementItemNameById(item.measurementItemId)),
                            unitText(this, QStringLiteral("порц."))};
  QCoro::Task<int> asking = showActionSheet(this, t.terminalf0da59cd72(), actions,  // "Единица измерения"
                                            t.terminal0ec753be8d());               // "Отмена"
  const int chosen = co_await std::move(asking);
  // The page is checked again after the sheet closes: it may be gone, or a send may have begun
  // meanwhile. A negative choice means nothing was picked.
  if (!self || self->_busy || chosen < 0) co_return;
  self->chooseUnit(chosen == 1);
}

// Converts the amount so that the same stock is shown in the other unit, not just relabelled.
// Nothing changes if the mode is already the chosen one or the item has no portion weight.
void InventoryRunnerPage::chooseUnit(bool portions) {
  if (portions == _portionMode) return;
  const Active active = renderActiveItem();
  if (!active.item || !active.itemPortionWeight) return;
  if (portions) {
    _amount = stock::inventoryAmountInPortions(_amount, active.weightInRoot, *active.itemPortionWeight);
  } else {
    _amount = stock::inventoryAmountInUnit(_amount, active.weightInRoot, _portionWeight.value_or(*active.itemPortionWeight));
  }
  _portionWeight = active.itemPortionWeight;
  // Mode and weight must be in place before the text is set, because setting it triggers a rebuild
  // that reads them.
  _portionMode = portions;
  // Setting the text sends it back through onAmountText, which replaces the amount with what it
  // parses from the displayed text. The converted value is kept here and restored afterwards, so
  // rounding in the text does not creep into the count; validity and labels are then refreshed
  // from it.
  const std::optional<double> amount = _amount;
  _controller->setText(stock::inventoryAmountText(amount));
  _amount = amount;
  checkAmountValidity();
  rebuild();
}

void InventoryRunnerPage::showSendError() {
  // The dialog is not waited for, so the caller can unlock the page while the message is still
  // open.
  QCoro::Task<void> shown = DialogManager::showErrorDialog(QString::fromUtf8(kSendError));
}

// Sends the count of the active item and then does one of three things: moves to the next item,
// finishes the checklist after the last, or shows an error and stays. An item skipped today goes
// the same way, marked as skipped in the count.
QCoro::Task<void> InventoryRunnerPage::continueToNextItemOrFinish() {
  if (_busy || _checklist->items.empty()) co_return;
  QPointer<InventoryRunnerPage> self(this);
  const Active active = renderActiveItem();
  if (!active.item) co_return;
  // Set before the rebuild, which then swaps the button for the spinner and hides the comparison.
  // Together with the check at the top it keeps a double press from sending the count twice.
  _busy = true;
  rebuild();
  stock::InventoryCount count;
  count.amount = _amount;
  count.portionMode = _portionMode;
  count.portionWeight = _portionWeight;
  count.countWeightInRoot = active.weightInRoot;
  count.skippedToday = _skippedToday;
  std::optional<QString> gramUnitId;
  if (const auto gram = _model.getMeasurementItemByName(QStringLiteral("гр"))) gramUnitId = gram->id;
  // Built before the wait, while the item pointer is still valid and the amount, mode and weight
  // belong together.
  const std::optional<stock::InventoryUpdate> update =
      stock::inventoryItemUpdate(*_checklist, *active.item, count, gramUnitId);
  if (!update) {
    // Counting in portions needs the unit "гр": nothing goes out.
    showSendError();
    _busy = false;
    rebuild();
    co_return;
  }
  // Kept apart from the page: the answer may land after it closed.
  const std::shared_ptr<InventoryChecklist> checklist = _checklist;
  const std::shared_ptr<stock::InventoriesRepository> inventories = _inventories;
  const std::function<void()> onFinished = _onInventoryFinished;
  const QString host = _model.mobileApiHost();
  const auto& staff = _model.getAuthenticatedStaffMember();
  const QString staffName = staff ? staff->name : QString();
  QCoro::Task<Json> sending = inventories->updateInventoryChecklistState(
      host, *checklist, staffName, QString::fromLatin1(stock::kUpdateItemLatestValue), *update);
  const Json answer = co_await std::move(sending);
  const bool accepted = !references::hasError(answer);
  // Judged from the checklist, not the page, so it also works after the page has closed. With 5
  // items, index 4 is the last.
  const bool last = checklist->activeItemIndex >= qint64(checklist->items.size()) - 1;
  if (accepted && !last) {
    // The cloud holds the count: the card resumes at the next item even when the page is gone.
    if (self) {
      // Typed text and mode belong to the item just sent. They are cleared before the index moves,
      // so no rebuild shows the old amount against the next item; the final rebuild then picks
      // that item's own unit.
      self->clearAmount();
      self->_portionMode = false;
      self->_portionWeight.reset();
      self->checkAmountValidity();
    }
    checklist->activeItemIndex += 1;
    if (!self) co_return;
  } else if (accepted) {
    // If the page closed during the last send, the method ends here: the checklist is not marked
    // finished and no finish request goes out.
    if (!self) co_return;
    // Set before the call, because the request is built from this same checklist object.
    checklist->status = InventoryChecklist::finishedStatus();
    QCoro::Task<Json> finishing = inventories->updateInventoryChecklistState(
        host, *checklist, staffName, QString::fromLatin1(stock::kUpdateFinishedDateTime));
    const Json finished = co_await std::move(finishing);
    Q_UNUSED(finished);  // a failed finish is not reported
    if (self) self->clearAmount();
    // Runs even if the page was deleted during the finish request, so the caller still learns of
    // it. The page is checked again right after, since the callback could have removed it.
    if (onFinished) onFinished();
    if (!self) co_return;
    self->_busy = false;
    if (Navigator* nav = Navigator::of(self)) {
      // Closes this page's own route rather than whatever is on top, so a page opened above it is
      // not closed by mistake.
      if (Route* route = nav->routeOf(self)) nav->popRoute(route);
    }
    co_return;
  } else {
    if (!self) co_return;
    // The amount, mode and index stay as they were, so the user can press again without retyping.
    self->showSendError();
  }
  // Reached after a move to the next item and after an error: unlocking comes first so that the
  // rebuild brings the button back.
  self->_busy = false;
  self->rebuild();
}

}  // namespace zelmora::ui
