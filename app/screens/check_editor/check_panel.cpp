/*
 * Builds the editor's scrollable panel for changes to a whole check: switching discounts, changing
 * its table or staff member, and moving ticked lines to another check. The editor gets the panel
 * through a factory placed in CurrentCheckWidget::parts(), and _build lays out the sections that
 * the check and the staff's access allow. Handlers either call the app model or change shared
 * state and then ask for a repaint. The move target lives in CheckPanelMoveState, a child of the
 * editor state, and the ticks live in the products themselves, so both outlast the widgets.
 * Coroutines hold QPointers because the panel or editor may vanish while they wait.
 */
#include "screens/check_editor/check_panel.h"

#include "components/account_currency.h"
#include "components/dialog_manager.h"
#include "components/list_bar_icons.h"
#include "components/long_list_selector.h"
#include "components/theme.h"
#include "l10n/discount_description.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/check.h"
#include "records/discount.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "records/product.h"
#include "records/serving.h"
#include "records/staff_member.h"
#include "screens/check_editor/check_panel_errors.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/check_editor/current_check_widget_state.h"
#include "utils/json.h"
#include "services/pricing/pricing_engine.h"
#include "state/app_state_model.h"
#include "state/check_editing/check_lines_move.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora::ui {

namespace {

using CheckPtr = std::shared_ptr<sales::Check>;
using DiscountPtr = std::shared_ptr<sales::Discount>;

QLabel* titleOfCheckPanel(QWidget* parent, const QString& text, const char* name) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(theme::font(14, QFont::Bold));
  label->setContentsMargins(0, 12, 0, 4);
  label->setWordWrap(true);
  return label;
}

// A titled section of the panel in `box`; the rest of it goes into the column answered.
QVBoxLayout* sectionColumnOfCheckPanel(QWidget* box, const QString& title, const char* titleName) {
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(titleOfCheckPanel(box, title, titleName));
  return column;
}

void addPickerOfCheckPanel(QVBoxLayout* column, QWidget* box, LongListSelectorOptions options, const QString& name) {
  auto* picker = new LongListSelectorWidget(std::move(options), box);
  picker->setObjectName(name);
  column->addWidget(picker);
}

// Up to 12 significant digits without trailing zeros: 2.0 gives "2" and 0.5 gives "0.5".
QString numberTextOfCheckPanel(double value) { return QString::number(value, 'g', 12); }

// Compares by value, so a stored 1 equals 1.0. An unset number matches nothing, which keeps a line
// without a serving or guest number out of the selection list.
bool sameNumberOfCheckPanel(const std::optional<sales::Number>& a, const sales::Number& b) {
  return a && a->toDouble() == b.toDouble();
}

// The pricing mode decides which field counts: stacked discounts are looked up in the list,
// otherwise only the single applied discount is compared. The match is by id, so a different
// object for the same discount still counts as applied.
bool discountAppliedOfCheckPanel(const sales::Check& check, const sales::Discount& discount) {
  if (pricing::PricingEngine::usesStackedDiscounts(check)) {
    if (!check.appliedDiscounts) return false;
    return std::any_of(check.appliedDiscounts->begin(), check.appliedDiscounts->end(),
                       [&](const DiscountPtr& d) { return d && d->id == discount.id; });
  }
  return check.appliedDiscount && check.appliedDiscount->id == discount.id;
}

// Started and not waited for: a refusal of the check store changes nothing and shows nothing.
QCoro::Task<void> runQuietlyOfCheckPanel(std::function<QCoro::Task<void>()> change) {
  try {
    // The callable is a by-value parameter, so it and everything it captured stay in the coroutine
    // frame until the change has finished, even after the picker that started it is gone.
    QCoro::Task<void> running = change();
    co_await std::move(running);
  } catch (...) {
    debugLog(QStringLiteral("Could not change the check: ") + errorText(std::current_exception()));
  }
}

// The lambda runs once, when this file's statics are initialized, and installs the factory. The
// factory answers null for a null check, so the panel's own code can rely on _check being set; the
// new panel is a child of the editor.
const bool checkPanelPartsRegistered = [] {
  CurrentCheckWidget::Parts& parts = CurrentCheckWidget::parts();
  parts.discountsAndCheckMove = [](CurrentCheckWidget& editor, CheckPtr check) -> QWidget* {
    if (!check) return nullptr;
    return new CheckDiscountsAndMovePanel(editor, std::move(check), &editor);
  };
  return true;
}();

}  // namespace

// Reading the flag does nothing by itself. A call from another file makes the linker keep this
// object file when it sits in a static library, and with it the initializer that installs the
// factory.
void registerCheckPanelParts() { (void)checkPanelPartsRegistered; }

// ---- State and rules -------------------------------------------------------------

CheckPanelMoveState::CheckPanelMoveState(QObject* parent) : QObject(parent) {
  // This name is the key that of() searches by. If the two strings differed, each call would
  // create a fresh state and the chosen target would be lost.
  setObjectName(QStringLiteral("checkPanelMoveState"));
}

// Finds the move state among the direct children of the editor state, or creates it there on first
// use. The editor state owns it, so the reference stays valid for as long as that state lives,
// across any number of panel rebuilds.
CheckPanelMoveState& CheckPanelMoveState::of(CurrentCheckWidgetState& state) {
  auto* found = state.findChild<CheckPanelMoveState*>(QStringLiteral("checkPanelMoveState"), Qt::FindDirectChildrenOnly);
  if (!found) found = new CheckPanelMoveState(&state);
  return *found;
}

// Builds the picker items from the model's tables. Without a terminal token every table is listed;
// with one, only tables of the terminal's organization are, and a terminal with a token but no
// organization gets an empty list.
Json tablesOfCheckPanel(const AppStateModel& model) {
  const bool restricted = model.getTerminalToken().has_value();
  const std::optional<QString> organization = restricted ? model.getTerminalOrganization() : std::nullopt;
  Json items = Json::array();
  for (const auto& table : model.getTables()) {
    if (!table) continue;
    if (restricted && !(organization && table->organizationId == organization)) continue;
    items.push_back(table->toItemMap());
  }
  return items;
}

// Ticking a line selects one unit, or the whole line when it holds less: a quantity of 3 selects
// 1, a quantity of 0.5 selects 0.5. Unticking resets the selected quantity to 0.
void checkLineOfCheckPanel(sales::Product& line, bool on) {
  line.selected = on;
  line.selectedQuantity = on ? sales::Number(std::clamp(line.quantityValue(), 0.0, 1.0)) : sales::Number(qint64(0));
}

// Adds one unit but stops at the line's quantity: on a line of 2.5 the steps are 1, 2, 2.5.
// std::clamp needs an upper bound of at least 0, which holds here because the plus button is
// offered only for quantities above 1.
void addOneOfCheckPanel(sales::Product& line) {
  line.selectedQuantity = sales::Number(std::clamp(line.selectedQuantity.toDouble() + 1, 0.0, line.quantityValue()));
}

// A line of 3 offers the plus at 1 and 2 selected and loses it at 3. A line of 1 or less never
// needs it, since the tick already takes all of it.
bool showsPlusOfCheckPanel(const sales::Product& line) {
  return line.selected && line.quantityValue() > 1 && line.selectedQuantity.toDouble() < line.quantityValue();
}

// ---- The switch ----------------------------------------------------------------------

CheckPanelSwitch::CheckPanelSwitch(bool on, QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  // The initial state is set before a caller can connect to toggled, so building a switch that is
  // already on does not run its handler.
  setChecked(on);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

void CheckPanelSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) p.setOpacity(0.5);
  const QRectF track(2, 4, width() - 4, height() - 8);
  p.setPen(Qt::NoPen);
  p.setBrush(isChecked() ? theme::green : theme::lightGrey);
  p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  // The knob is a circle inset by 6 on each side. In a switch of 52 by 32 it is 20 across and sits
  // at x 6 when off and at x 26 when on.
  const qreal d = height() - 12;
  const qreal x = isChecked() ? width() - d - 6 : 6;
  p.setBrush(theme::white);
  p.drawEllipse(QRectF(x, 6, d, d));
}

// ---- The panel -------------------------------------------------------------------------

CheckDiscountsAndMovePanel::GuestBlock& CheckDiscountsAndMovePanel::guestOfTheCheckBlock() {
  // One block shared by all panels in the process, returned by reference so that other code can
  // assign it. It starts out empty, which is why _build tests it before the call.
  static GuestBlock block;
  return block;
}

CheckDiscountsAndMovePanel::CheckDiscountsAndMovePanel(CurrentCheckWidget& editor, CheckPtr check, QWidget* parent)
    : QScrollArea(parent), _editor(&editor), _check(std::move(check)) {
  setObjectName(QStringLiteral("discountsAndCheckMove"));
  // The content follows the width of the viewport, so the long labels wrap instead of needing the
  // horizontal scroll bar that is turned off below.
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _build();
}

// Builds the content from scratch out of the current check and shared state, so it serves both the
// first display and later rebuilds. Nothing is kept from the previous widgets.
void CheckDiscountsAndMovePanel::_build() {
  if (!_editor) return;
  // takeWidget hands ownership back, so the old content has to be deleted here. Deletion is
  // deferred because the rebuild may have been started by a signal of one of its children.
  if (QWidget* old = takeWidget()) old->deleteLater();
  AppStateModel& model = _editor->editorState().model();
  const auto& t = l10n::l10n(this);
  _content = new QWidget;
  _content->setObjectName(QStringLiteral("checkPanelContent"));
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(6);
  // A check whose prices may not be edited gets the notice and nothing else: the table, staff and
  // move sections are left out too, not just the discounts.
  if (!model.canEditCheckPrices(*_check)) {
    auto* notice = new QLabel(t.terminal271828fdb2(), _content);  // "Изменение цен и состава оплаченного или онлайн-чека недоступно."
    notice->setObjectName(QStringLiteral("checkPanelNotice"));
    notice->setWordWrap(true);
    notice->setFont(theme::font(15));
    notice->setAlignment(Qt::AlignCenter);
    column->addWidget(notice);
    column->addStretch(1);
    setWidget(_content);
    return;
  }
  const auto engine = model.checkEditingPricingEngine();
  // Computed once per build, so the guest block and the discount section work from the same list.
  const std::vector<DiscountPtr> discounts = engine.getDiscountsAvailableForCheck(*_check);
  // 1. The guest of the check.
  if (const GuestBlock& guest = guestOfTheCheckBlock())
    if (QWidget* block = guest(*_editor, _check, discounts)) column->addWidget(block);
  // 2. Check discounts.
  if (model.staffHasAccessToKassaDangerous() && !discounts.empty()) column->addWidget(_buildDiscounts(_content, discounts));
  // Only a check with a table name can change its table or give lines away. The staff picker
  // between those sections depends on access alone.
  const bool hasTable = _check->tableName.has_value();
  // 3. Another table.
  if (hasTable) column->addWidget(_buildTablePicker(_content));
  // 4. Another staff member.
  if (model.staffHasAccessToKassaAdmin()) column->addWidget(_buildStaffPicker(_content));
  // 5. Moving lines, 6. the move button.
  if (hasTable) {
    column->addWidget(_buildMoveSection(_content));
    column->addWidget(_buildMoveButtonRow(_content));
  }
  column->addStretch(1);
  // Set last, once the layout is in place, because QScrollArea does not show content whose layout
  // is added afterwards. From here on the scroll area owns the widget.
  setWidget(_content);
}

QWidget* CheckDiscountsAndMovePanel::_buildDiscounts(QWidget* parent, const std::vector<DiscountPtr>& discounts) {
  AppStateModel& model = _editor->editorState().model();
  const auto& t = l10n::l10n(this);
  const auto engine = model.checkEditingPricingEngine();
  const QString currency = accountCurrencyCode(model);
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("checkPanelDiscounts"));
  auto* column =
      sectionColumnOfCheckPanel(box, t.terminal701e998dba(), "checkPanelDiscountsTitle");  // "ПРИМЕНИТЬ АКЦИЮ К ЧЕКУ"
  const bool canEdit = model.canEditCheckPrices(*_check);
  for (const DiscountPtr& discount : discounts) {
    if (!discount) continue;
    // The two flags are independent: availability dims the texts, while being applied sets the
    // switch. A discount can be applied and dimmed at the same time.
    const bool available = engine.isDiscountAvailableForCheck(*_check, *discount);
    const bool applied = discountAppliedOfCheckPanel(*_check, *discount);
    auto* row = new QWidget(box);
    row->setObjectName(QStringLiteral("checkPanelDiscountRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QWidget(row);
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(2);
    auto* name = new QLabel(discount->name.toUpper(), texts);
    name->setObjectName(QStringLiteral("checkPanelDiscountName"));
    name->setFont(theme::font(15, QFont::DemiBold));
    name->setWordWrap(true);
    auto* description = new QLabel(l10n::localizedDiscountDescription(*discount, t, currency), texts);
    description->setObjectName(QStringLiteral("checkPanelDiscountDescription"));
    description->setFont(theme::font(12));
    description->setStyleSheet(QStringLiteral("color:%1;").arg(theme::grey.name()));
    description->setWordWrap(true);
    textColumn->addWidget(name);
    textColumn->addWidget(description);
    if (!available) {
      auto* dim = new QGraphicsOpacityEffect(texts);
      dim->setOpacity(0.5);
      texts->setGraphicsEffect(dim);
    }
    line->addWidget(texts, 1);
    auto* toggle = new CheckPanelSwitch(applied, row);
    toggle->setObjectName(QStringLiteral("checkPanelDiscountSwitch"));
    // An applied discount that is no longer available can be switched off, not on again.
    toggle->setEnabled(canEdit && (available || applied));
    // The handler holds the discount by shared pointer, so it stays alive with the row. The
    // returned task is dropped on purpose of no loss: a QCoro task starts at once and runs on
    // without its handle, and failures of the change are handled inside it.
    connect(toggle, &QAbstractButton::toggled, this,
            [this, discount](bool on) { switchDiscount(discount, on); });
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    column->addWidget(row);
  }
  return box;
}

// Reprices the check with the discount on or off, stores the result and repaints the panel. Both
// QPointers are taken before the first await, and after it members are touched only when the
// matching pointer is still set.
QCoro::Task<void> CheckDiscountsAndMovePanel::switchDiscount(DiscountPtr discount, bool on) {
  if (!_editor) co_return;
  QPointer<CheckDiscountsAndMovePanel> alive(this);
  QPointer<CurrentCheckWidget> editor = _editor;
  AppStateModel& model = _editor->editorState().model();
  const CheckPtr check = _check;
  std::optional<QString> failure;
  try {
    // The repriced check stays in a local until the update has succeeded. If either call throws,
    // _check still points to the check it had before the switch was touched.
    CheckPtr repriced = model.selectCheckDiscount(check, discount, on);
    QCoro::Task<void> updating = model.updateCheckDiscount(repriced);
    co_await std::move(updating);
    if (alive) _check = repriced;
  } catch (...) {
    failure = userTextOfCheckPanels(std::current_exception());
  }
  // The error is shown down here because C++ does not allow co_await inside a catch handler; the
  // handler only stores the text.
  if (failure) {
    if (!editor) co_return;
    const QString text = l10n::l10n(editor).terminal0549f7c69c(l10n::localizeTerminalMessage(editor, *failure));  // "Не удалось применить акцию: {0}"
    // The click has already flipped the switch although the change failed, so the panel is
    // repainted before the dialog is waited for.
    if (alive) repaintPanel();
    QCoro::Task<void> shown = DialogManager::showErrorDialog(text);
    co_await std::move(shown);
    co_return;
  }
  if (alive) repaintPanel();
}

QWidget* CheckDiscountsAndMovePanel::_buildTablePicker(QWidget* parent) {
  AppStateModel& model = _editor->editorState().model();
  const auto& t = l10n::l10n(this);
  auto* box = new QWidget(parent);
  auto* column =
      sectionColumnOfCheckPanel(box, t.terminal3851e42b7d(), "checkPanelTableTitle");  // "ПЕРЕНЕСТИ ЧЕК НА ДРУГОЙ СТОЛ"
  // The check keeps its table and hall as names, not ids, so the pair is looked up to find the id
  // to highlight. If no table matches, the picker still gets the stored name.
  const auto table = model.getTableByNameAndHallName(_check->tableName.value_or(QString()), _check->hallName.value_or(QString()));
  LongListSelectorOptions options;
  options.items = std::make_shared<const Json>(tablesOfCheckPanel(model));
  options.title = t.terminal10e9b7dbe8();       // "Выбор стола"
  options.placeholder = t.terminal2fb4465c33();  // "Стол"
  options.icon = BarIcon::Table;
  options.showChevron = true;
  if (table) options.selectedItemId = table->id;
  options.selectedItemName = _check->tableName;
  QPointer<CheckDiscountsAndMovePanel> self(this);
  // The panel is reached through a QPointer and the model by plain reference, so the model has to
  // outlive the picker.
  options.onItemSelected = [self, &model](const Json& item) {
    if (!self) return;
    const QString id = json::lenientText(item, "itemId").value_or(QString());
    const auto chosen = model.getTableById(id);
    if (!chosen) return;
    const auto hall = chosen->hallId ? model.getHallById(*chosen->hallId) : nullptr;
    // Read when an item is chosen, not when the picker is built, because switchDiscount can
    // replace _check in between. The local copy then keeps the check alive during the update.
    const CheckPtr check = self->_check;
    const std::optional<QString> name = chosen->name;
    // A table without a known hall passes an empty hall name along with the new table name, rather
    // than the hall of the previous table.
    const std::optional<QString> hallName = hall ? std::optional<QString>(hall->name) : std::nullopt;
    runQuietlyOfCheckPanel([&model, check, name, hallName] { return model.updateCheckTable(check, name, hallName); });
  };
  addPickerOfCheckPanel(column, box, std::move(options), QStringLiteral("checkPanelTablePicker"));
  return box;
}

QWidget* CheckDiscountsAndMovePanel::_buildStaffPicker(QWidget* parent) {
  AppStateModel& model = _editor->editorState().model();
  const auto& t = l10n::l10n(this);
  auto* box = new QWidget(parent);
  auto* column =
      sectionColumnOfCheckPanel(box, t.terminal529182281d(), "checkPanelStaffTitle");  // "ПЕРЕДАТЬ ЧЕК СОТРУДНИКУ"
  Json items = Json::array();
  for (const auto& staff : model.staffMembers())
    if (staff) items.push_back(staff->toItemMap());
  LongListSelectorOptions options;
  options.items = std::make_shared<const Json>(std::move(items));
  options.title = t.terminal17e66727e4();        // "Выбор сотрудника"
  options.placeholder = t.terminalfb26b422fa();  // "Сотрудник"
  options.icon = BarIcon::Person;
  options.showChevron = true;
  options.selectedItemId = _check->openedById;
  options.selectedItemName = _check->openedBy;
  QPointer<CheckDiscountsAndMovePanel> self(this);
  // An item that is not an object is ignored. A missing id or name is passed on as an empty
  // optional, and a refused update is only logged.
  options.onItemSelected = [self, &model](const Json& item) {
    if (!self || !item.is_object()) return;
    const std::optional<QString> id = json::lenientText(item, "itemId");
    const std::optional<QString> name = json::lenientText(item, "itemName");
    const CheckPtr check = self->_check;
    runQuietlyOfCheckPanel([&model, check, name, id] { return model.updateCheckOpenedBy(check, name, id); });
  };
  addPickerOfCheckPanel(column, box, std::move(options), QStringLiteral("checkPanelStaffPicker"));
  return box;
}

QWidget* CheckDiscountsAndMovePanel::_buildMoveSection(QWidget* parent) {
  CurrentCheckWidgetState& state = _editor->editorState();
  AppStateModel& model = state.model();
  CheckPanelMoveState& move = CheckPanelMoveState::of(state);
  const auto& t = l10n::l10n(this);
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("checkPanelMove"));
  auto* column =
      sectionColumnOfCheckPanel(box, t.terminal18ea66ae49(), "checkPanelMoveTitle");  // "ПЕРЕНЕСТИ ПОЗ-ИИ В ДРУГОЙ ЧЕК"
  auto* kindRow = new QWidget(box);
  auto* kind = new QHBoxLayout(kindRow);
  kind->setContentsMargins(0, 0, 0, 0);
  auto* kindLabel = new QLabel(t.terminal7365da74a0(), kindRow);  // "Открыть новый чек"
  kindLabel->setFont(theme::font(15));
  kind->addWidget(kindLabel, 1);
  auto* kindSwitch = new CheckPanelSwitch(move.newCheck, kindRow);
  kindSwitch->setObjectName(QStringLiteral("checkPanelNewCheckSwitch"));
  QPointer<CheckDiscountsAndMovePanel> self(this);
  // The state belongs to the editor state and not to this panel, so handlers change it directly
  // and the rebuilt panel reads the new values.
  CheckPanelMoveState* moveState = &move;
  connect(kindSwitch, &QAbstractButton::toggled, this, [self, moveState](bool on) {
    moveState->newCheck = on;
    // Repainted after the switch's own signal has run.
    QMetaObject::invokeMethod(self, [self] { if (self) self->repaintPanel(); }, Qt::QueuedConnection);
  });
  kind->addWidget(kindSwitch, 0, Qt::AlignVCenter);
  column->addWidget(kindRow);

  LongListSelectorOptions options;
  options.showChevron = true;
  // The two modes store their targets in separate fields: a table for a new check, a technical
  // name for an existing one. Flipping the switch back and forth therefore loses neither choice.
  if (move.newCheck) {
    options.items = std::make_shared<const Json>(tablesOfCheckPanel(model));
    options.title = t.terminal10e9b7dbe8();       // "Выбор стола"
    options.placeholder = t.terminal2fb4465c33();  // "Стол"
    options.icon = BarIcon::Table;
    options.selectedItemId = move.targetTableId;
    options.selectedItemName = move.targetTableName;
    options.onItemSelected = [self, moveState, &model](const Json& item) {
      const std::optional<QString> id = json::lenientText(item, "itemId");
      // An item without an id leaves the earlier target as it was.
      if (!self || !id) return;
      const auto table = model.getTableById(*id);
      moveState->targetTableId = *id;
      moveState->targetTableName = json::lenientText(item, "itemName");
      const auto hall = table && table->hallId ? model.getHallById(*table->hallId) : nullptr;
      // The hall is set anew with each choice, and cleared when the table or its hall is not
      // found, so it never remains from the table chosen before.
      moveState->targetHallName = hall ? std::optional<QString>(hall->name) : std::nullopt;
      // Queued, because the picker running this callback is part of the content that a rebuild
      // would replace.
      QMetaObject::invokeMethod(self, [self] { if (self) self->repaintPanel(); }, Qt::QueuedConnection);
    };
  } else {
    Json items = Json::array();
    for (const auto& check : model.getOpenLocalChecks())
      if (check) items.push_back(check->toItemMap());
    options.items = std::make_shared<const Json>(std::move(items));
    options.title = t.terminal43000aa939();        // "Выбор чека"
    options.placeholder = t.terminal29effce436();  // "Чек"
    options.icon = BarIcon::Document;
    options.selectedItemId = move.targetCheckTechnicalName;
    options.selectedItemName = move.targetCheckHumanName;
    options.onItemSelected = [self, moveState](const Json& item) {
      const std::optional<QString> id = json::lenientText(item, "itemId");
      if (!self || !id) return;
      moveState->targetCheckTechnicalName = *id;
      moveState->targetCheckHumanName = json::lenientText(item, "itemName");
      QMetaObject::invokeMethod(self, [self] { if (self) self->repaintPanel(); }, Qt::QueuedConnection);
    };
  }
  addPickerOfCheckPanel(column, box, std::move(options),
                        move.newCheck ? QStringLiteral("checkPanelTargetTablePicker")
                                      : QStringLiteral("checkPanelTargetCheckPicker"));
  column->addWidget(buildCheckPositionsSelection(box));
  return box;
}

// Lists the lines to tick, grouped by serving and guest. The grouping comes from the editor's
// check copy, while the lines come from _check, so a line shows up only when both of its numbers
// match a serving and guest of the copy. Without a copy the box stays empty.
QWidget* CheckDiscountsAndMovePanel::buildCheckPositionsSelection(QWidget* parent) {
  CurrentCheckWidgetState& state = _editor->editorState();
  const auto& t = l10n::l10n(this);
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("checkPositionsSelection"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(2);
  const CheckPtr copy = state.checkCopy;
  if (!copy) return box;
  QPointer<CheckDiscountsAndMovePanel> self(this);
  auto repaintLater = [self] {
    // The checkbox or plus button that asks for the repaint belongs to the old content, so its
    // signal is allowed to finish first.
    QMetaObject::invokeMethod(self, [self] { if (self) self->repaintPanel(); }, Qt::QueuedConnection);
  };
  for (const auto& serving : copy->servings) {
    if (!serving) continue;
    auto* servingTitle = new QLabel(t.terminal07a82e80d5(numberTextOfCheckPanel(serving->servingNumber.toDouble())), box);  // "Подача №{0}"
    servingTitle->setObjectName(QStringLiteral("checkPanelServingTitle"));
    servingTitle->setFont(theme::font(15, QFont::Bold));
    servingTitle->setContentsMargins(0, 8, 0, 2);
    column->addWidget(servingTitle);
    for (const sales::Number& guest : *serving->tablePersonsNumbers) {
      std::vector<std::shared_ptr<sales::Product>> lines;
      for (const auto& line : _check->productsOrdered)
        if (line && sameNumberOfCheckPanel(line->servingNumber, serving->servingNumber) &&
            sameNumberOfCheckPanel(line->tablePersonNumber, guest))
          lines.push_back(line);
      // A guest with no lines gets no heading, though the serving's heading stays even when none
      // of its guests have lines.
      if (lines.empty()) continue;
      auto* guestTitle = new QLabel(t.terminalbfb147b398(numberTextOfCheckPanel(guest.toDouble())), box);  // "Гость {0}:"
      guestTitle->setObjectName(QStringLiteral("checkPanelGuestTitle"));
      guestTitle->setFont(theme::font(14));
      guestTitle->setStyleSheet(QStringLiteral("color:%1;").arg(theme::grey.name()));
      column->addWidget(guestTitle);
      for (const auto& line : lines) {
        auto* row = new QWidget(box);
        row->setObjectName(QStringLiteral("checkPanelLineRow"));
        row->setMinimumHeight(40);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        auto* check = new QCheckBox(row);
        check->setObjectName(QStringLiteral("checkPanelLineCheck"));
        // Set before the connection below, so restoring a tick during a rebuild neither resets the
        // selected quantity to 1 nor asks for another repaint.
        check->setChecked(line->selected);
        check->setStyleSheet(QStringLiteral("QCheckBox::indicator{width:24px;height:24px;}"
                                            "QCheckBox::indicator:checked{background:%1;border:2px solid %1;border-radius:4px;}"
                                            "QCheckBox::indicator:unchecked{border:2px solid %2;border-radius:4px;}")
                                 .arg(theme::green.name(), theme::grey.name()));
        // The tick is written into the shared product, which is how it survives the rebuild that
        // follows. With the row as context, the connection ends when the row is deleted.
        connect(check, &QCheckBox::toggled, row, [line, repaintLater](bool on) {
          checkLineOfCheckPanel(*line, on);
          repaintLater();
        });
        layout->addWidget(check);
        // A ticked line names the amount to be moved, such as "2 x " before the product name; an
        // unticked one shows the name alone.
        const QString text = line->selectedQuantity.toDouble() > 0
                                 ? numberTextOfCheckPanel(line->selectedQuantity.toDouble()) + QStringLiteral(" x ") + line->name
                                 : line->name;
        auto* name = new QLabel(text, row);
        name->setObjectName(QStringLiteral("checkPanelLineText"));
        name->setFont(theme::font(15));
        name->setWordWrap(true);
        layout->addWidget(name, 1);
        if (showsPlusOfCheckPanel(*line)) {
          auto* plus = new QPushButton(QStringLiteral("+"), row);
          plus->setObjectName(QStringLiteral("checkPanelLinePlus"));
          plus->setFixedSize(32, 32);
          plus->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:16px;"
                                             "font-size:20px;font-weight:bold;}")
                                  .arg(theme::green.name(), theme::white.name()));
          connect(plus, &QPushButton::clicked, row, [line, repaintLater] {
            addOneOfCheckPanel(*line);
            repaintLater();
          });
          layout->addWidget(plus);
        }
        column->addWidget(row);
      }
    }
  }
  return box;
}

// Builds the row with the move button. With no line ticked the row is left empty; otherwise the
// button appears, but stays disabled until the current mode has its target.
QWidget* CheckDiscountsAndMovePanel::_buildMoveButtonRow(QWidget* parent) {
  CheckPanelMoveState& move = CheckPanelMoveState::of(_editor->editorState());
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 12, 0, 0);
  layout->addStretch(1);
  const bool anySelected = std::any_of(_check->productsOrdered.begin(), _check->productsOrdered.end(),
                                       [](const auto& l) { return l && l->selected; });
  if (!anySelected) return row;
  auto* button = new QPushButton(QStringLiteral("⤓"), row);
  button->setObjectName(QStringLiteral("checkPanelMoveButton"));
  button->setFixedSize(56, 56);
  // Only the target of the current mode counts: a check chosen earlier does not enable the button
  // while a new check is to be opened.
  const bool enabled = move.newCheck ? move.targetTableId.has_value() : move.targetCheckTechnicalName.has_value();
  button->setEnabled(enabled);
  button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:28px;font-size:28px;}"
                                       "QPushButton:disabled{background:%2;}")
                            .arg(theme::green.name(), theme::lightGrey.name(), theme::white.name()));
  connect(button, &QPushButton::clicked, this, [this] { moveProducts(); });
  layout->addWidget(button);
  return row;
}

// Moves the ticked lines to the chosen target. On success it closes the panel and clears the
// page's line selection; on failure it shows the reason and leaves the panel open with its target.
QCoro::Task<void> CheckDiscountsAndMovePanel::moveProducts() {
  if (!_editor) co_return;
  QPointer<CurrentCheckWidget> editor = _editor;
  CurrentCheckWidgetState& state = _editor->editorState();
  CheckPanelMoveState& move = CheckPanelMoveState::of(state);
  // The flag lives in the shared state, so a second click is ignored while a move is running, even
  // if the panel has been rebuilt and the button is a new one.
  if (move.moving) co_return;
  QPointer<CheckPanelMoveState> moveAlive(&move);
  move.moving = true;
  AppStateModel& model = state.model();
  // The selected items are collected before the await and handed over, so the running move does
  // not read this panel's members.
  std::vector<check_editing::SelectedLineItem> items = check_editing::getSelectedItems(state.checkCopy.get(), *_check);
  check_editing::LineMoveTarget where;
  where.newCheck = move.newCheck;
  where.tableId = move.targetTableId;
  where.checkTechnicalName = move.targetCheckTechnicalName;
  std::optional<QString> failure;
  try {
    QCoro::Task<CheckPtr> moving = check_editing::moveProducts(model, std::move(items), where);
    co_await std::move(moving);
  } catch (...) {
    failure = userTextOfCheckPanels(std::current_exception());
  }
  // Cleared after success and failure alike, and before the early return below; a flag left set
  // would block each later move in this editor.
  if (moveAlive) moveAlive->moving = false;
  if (!editor) co_return;
  if (failure) {
    // "Не удалось перенести товары: {0}"
    const QString text = l10n::l10n(editor).terminalf27e4081c5(l10n::localizeTerminalMessage(editor, *failure));
    QCoro::Task<void> shown = DialogManager::showErrorDialog(text);
    co_await std::move(shown);
    co_return;
  }
  // Changed first but announced only by the signal at the end, so listeners see the closed panel
  // and the cleared selection together.
  editor->editorState().discountPanelOpen = false;
  // Clearing the page's selection may lay the page out anew and replace this
  // editor: the callback runs from a copy, and the editor is looked for again.
  const auto select = editor->inputs().onLineSelected;
  if (select) select(std::nullopt, nullptr);
  // The selection callback may have destroyed the editor, in which case there is no state left to
  // announce.
  if (editor) Q_EMIT editor->editorState().changed();
}

}  // namespace zelmora::ui
