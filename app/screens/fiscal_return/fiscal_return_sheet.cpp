/*
 * Builds one row per returnable line of the check and keeps the widgets in step with the
 * selection. Taps and typed quantities change the line objects first, and the widgets are then
 * refreshed from them, so the lines are the single source of truth. The state object is shared: it
 * emits changed() to ask for a refresh, and it can outlive the sheet while a return is still
 * running. For that reason the sheet detaches itself from the state when it goes away.
 */
#include "screens/fiscal_return/fiscal_return_sheet.h"

#include "components/account_currency.h"
#include "components/loading_button.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/app_localizations.h"
#include "l10n/localization.h"
#include "records/business_unit.h"
#include "screens/fiscal_return/fiscal_sheet_frame.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <limits>

namespace zelmora::fiscal_return {

namespace {

QString returnSheetCurrency(const AppStateModel& model) { return ui::accountCurrencySymbol(model); }

QPushButton* returnSheetRoundButton(const QString& text, const char* name) {
  auto* b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(name));
  b->setFixedSize(40, 40);
  b->setFont(ui::theme::font(20, QFont::DemiBold));
  // A radius of half the fixed 40 pixel side turns the square button into a circle.
  b->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:20px;background:%1;color:%2;}")
                       .arg(ui::theme::green.name(), ui::theme::white.name()));
  return b;
}

QLabel* returnSheetHeader(const QString& text, int size) {
  auto* label = new QLabel(text);
  label->setObjectName(QStringLiteral("fiscalReturnHeader"));
  label->setFont(ui::theme::font(size, QFont::DemiBold));
  label->setContentsMargins(4, 10, 4, 2);
  return label;
}

}  // namespace

FiscalReturnSheet::FiscalReturnSheet(AppStateModel& model, std::shared_ptr<sales::Check> check,
                                     FiscalFlowHooks hooks, QWidget* parent)
    : Screen(parent), _state(std::make_shared<FiscalReturnSheetState>(model, std::move(check), std::move(hooks))) {
  setObjectName(QStringLiteral("fiscalReturnSheet"));
  _currency = returnSheetCurrency(model);
  const auto& t = l10n::l10n(this);
  auto* listBox = new QWidget;
  auto* list = new QVBoxLayout(listBox);
  list->setContentsMargins(16, 4, 16, 4);
  list->setSpacing(2);
  // Has to run before the frame is laid out, because the size passed there is counted from the
  // rows and headers it creates.
  buildRows(list);
  list->addStretch(1);
  // The size grows by 56 per row or header up to a cap: 3 rows and 2 headers give 60 + 56 * 5 =
  // 340, while 6 rows and 1 header would give 452 and are held at 420.
  const FiscalSheetFrame frame = layOutFiscalSheet(
      this, t.terminal50961c80ea(), listBox,  // "Возврат чека"
      std::min<int>(420, 60 + 56 * int(_rows.size() + _headers.size())), "fiscalReturnButton", [this] { pressReturn(); });
  frame.scroll->setObjectName(QStringLiteral("fiscalReturnList"));
  _button = frame.button;

  connect(_state.get(), &FiscalReturnSheetState::changed, this, [this] { rebuild(); });
  _state->closeSheet = fiscalSheetCloser(this);
  // The handler holds its own reference to the state, so it works whatever has become of the
  // sheet's members by then.
  state().onRelease([st = _state] { st->detachFromSheet(); });
  rebuild();
}

// A running return keeps the state alive through shared pointers; detaching tells it not to touch
// or close a sheet that no longer exists.
FiscalReturnSheet::~FiscalReturnSheet() { _state->detachFromSheet(); }

// Walks the lines once and puts a header in front of a line whenever its serving, guest or fiscal
// group differs from the last one seen. Lines are not sorted here, so a header appears again if
// the same value returns after another one.
void FiscalReturnSheet::buildRows(QVBoxLayout* list) {
  const auto& t = l10n::l10n(this);
  const auto& model = _state->model();
  // NaN: no header yet (it differs from every number).
  const double none = std::numeric_limits<double>::quiet_NaN();
  double lastServing = none, lastGuest = none, lastGroup = none;
  for (const auto& line : linesOfferedForReturn(*_state->checkCopyForSelection())) {
    if (line->servingNumber && line->servingNumber->toDouble() != lastServing) {
      lastServing = line->servingNumber->toDouble();
      // A new serving forgets the guest and the group, so both headers are shown again below it:
      // guest 2 of serving 1 and guest 2 of serving 2 each get their own.
      lastGuest = none;
      lastGroup = none;
      auto* h = returnSheetHeader(t.terminal07a82e80d5(line->servingNumber->toString()), 18);  // "Подача №{0}"
      _headers.push_back(h);
      list->addWidget(h);
    }
    if (line->tablePersonNumber && line->tablePersonNumber->toDouble() != lastGuest) {
      lastGuest = line->tablePersonNumber->toDouble();
      lastGroup = none;
      // Guests are stored counting from zero, so a stored 0 is shown as guest 1.
      auto* h = returnSheetHeader(t.terminalbfb147b398(QString::number(line->tablePersonNumber->toInt() + 1)),  // "Гость {0}:"
                                  16);  // "Гость {0}:"
      _headers.push_back(h);
      list->addWidget(h);
    }
    // A line without a group number counts as group 1, and so shares a header with neighbours that
    // carry the number 1.
    const double group = line->fiscalGroupNumber ? line->fiscalGroupNumber->toDouble() : 1.0;
    if (group != lastGroup) {
      lastGroup = group;
      const auto fiscalGroup = getFiscalGroupForProduct(*_state->checkCopyForSelection(), *line);
      const auto unit = fiscalGroup && fiscalGroup->businessUnitId
                            ? model.getBusinessUnitById(*fiscalGroup->businessUnitId)
                            : nullptr;
      // The generic label stands in when the group, its business unit or the unit's name is
      // missing.
      const QString name = unit && !unit->name.isEmpty() ? unit->name : t.terminal76f196c802();  // "Юрлицо"
      auto* h = returnSheetHeader(name, 15);
      h->setStyleSheet(QStringLiteral("color:%1;").arg(ui::theme::grey.name()));
      _headers.push_back(h);
      list->addWidget(h);
    }

    LineRow row;
    row.line = line;
    row.row = new QWidget;
    row.row->setObjectName(QStringLiteral("fiscalReturnLine"));
    auto* h = new QHBoxLayout(row.row);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(8);
    row.check = new QCheckBox;
    row.check->setObjectName(QStringLiteral("fiscalReturnLineCheck"));
    row.check->setFocusPolicy(Qt::NoFocus);
    h->addWidget(row.check);
    row.quantity = new keyboard::KeyboardTextController(QStringLiteral("0"), row.row);
    keyboard::VirtualKeyboardTextFieldOptions o;
    o.controller = row.quantity;
    o.numberInputRegex = quantityInputPattern(*line);
    o.textAlign = Qt::AlignCenter;
    o.showClearButton = false;
    o.fontSize = 16;
    QPointer<FiscalReturnSheet> self(this);
    // The callbacks keep the row's index, not a reference, because the vector moves its elements
    // as later rows are added. The index is valid once this row is pushed further down.
    const std::size_t index = _rows.size();
    o.onChanged = [self, index](const QString& text, const keyboard::TextValue&) {
      // The field may still call back when the sheet is gone or before the row is in the list;
      // both cases are ignored.
      if (!self || index >= self->_rows.size()) return;
      const LineRow& r = self->_rows[index];
      // The text is rewritten only when the helper asks for it; otherwise the user's typing and
      // cursor stay as they are.
      if (applyTypedQuantity(*r.line, text)) self->updateQuantityText(r);
      self->updateRow(r);
      self->rebuild();
    };
    o.onClear = [] {};
    o.onKeyboardShown = [self, index] {
      if (!self || index >= self->_rows.size()) return;
      auto* c = self->_rows[index].quantity;
      c->setSelection(0, int(c->text().size()));
    };
    // Leaving the field settles the entry on the line, then always rewrites the text, so the field
    // ends up showing the quantity that will really be returned.
    o.onKeyboardHidden = [self, index] {
      if (!self || index >= self->_rows.size()) return;
      const LineRow& r = self->_rows[index];
      finishQuantityEntry(*r.line);
      self->updateQuantityText(r);
      self->updateRow(r);
      self->rebuild();
    };
    row.quantityField = new keyboard::VirtualKeyboardTextField(std::move(o));
    row.quantityField->setObjectName(QStringLiteral("fiscalReturnQuantity"));
    row.quantityField->setFixedWidth(96);
    h->addWidget(row.quantityField);
    row.times = new QLabel(QStringLiteral("×"));
    row.times->setFont(ui::theme::font(16));
    h->addWidget(row.times);
    row.name = new QPushButton(line->name);
    row.name->setObjectName(QStringLiteral("fiscalReturnLineName"));
    row.name->setFlat(true);
    row.name->setFont(ui::theme::font(16));
    row.name->setStyleSheet(QStringLiteral("QPushButton{text-align:left;border:none;padding:6px 0;}"));
    row.name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    h->addWidget(row.name, 1);
    row.plus = returnSheetRoundButton(QStringLiteral("+"), "fiscalReturnPlus");
    row.minus = returnSheetRoundButton(QStringLiteral("−"), "fiscalReturnMinus");
    h->addWidget(row.minus);
    h->addWidget(row.plus);
    list->addWidget(row.row);
    _rows.push_back(row);

    // clicked comes from the user only, not from setChecked, so the refresh in updateRow cannot
    // toggle the line a second time. These handlers index the list unchecked, which holds since
    // the row was pushed above and rows are never removed.
    connect(row.check, &QCheckBox::clicked, this, [this, index] { toggle(_rows[index]); });
    connect(row.name, &QPushButton::clicked, this, [this, index] { toggle(_rows[index]); });
    connect(row.plus, &QPushButton::clicked, this, [this, index] { plus(_rows[index]); });
    connect(row.minus, &QPushButton::clicked, this, [this, index] { minus(_rows[index]); });
    updateRow(row);
  }
}

// Writes the line's selected quantity into the field and puts the cursor behind the last
// character.
void FiscalReturnSheet::updateQuantityText(const LineRow& row) {
  const QString text = quantityFieldText(row.line->selectedQuantity.toDouble());
  row.quantity->setValue(keyboard::TextValue::withCursor(text, int(text.size())));
}

// Copies the line's state to its widgets without touching the quantity text, which makes it fit to
// call while the user is typing. The quantity shows only for a selected line, and plus and minus
// only where a step in that direction is possible.
void FiscalReturnSheet::updateRow(const LineRow& row) {
  const bool busy = _state->busy();
  row.check->setChecked(row.line->selected);
  row.check->setEnabled(!busy);
  row.name->setEnabled(!busy);
  row.quantityField->setVisible(row.line->selected);
  row.quantityField->setEnabled(!busy);
  row.times->setVisible(row.line->selected);
  row.plus->setVisible(canIncreaseQuantity(*row.line));
  row.minus->setVisible(canDecreaseQuantity(*row.line));
  row.plus->setEnabled(!busy);
  row.minus->setEnabled(!busy);
}

// Flips the line's selection unless a return is running, since the groups of that run were already
// built from the old selection.
void FiscalReturnSheet::toggle(const LineRow& row) {
  if (_state->busy()) return;
  toggleLineSelection(*row.line);
  showChangedRow(row);
}

void FiscalReturnSheet::plus(const LineRow& row) {
  // Repeats the limit that hides the button, because this method is public and can be called
  // without a visible button.
  if (_state->busy() || !canIncreaseQuantity(*row.line)) return;
  increaseQuantity(*row.line);
  showChangedRow(row);
}

void FiscalReturnSheet::minus(const LineRow& row) {
  if (_state->busy() || !canDecreaseQuantity(*row.line)) return;
  decreaseQuantity(*row.line);
  showChangedRow(row);
}

// The text needs its own update here, as neither updateRow nor rebuild writes it.
void FiscalReturnSheet::showChangedRow(const LineRow& row) {
  updateQuantityText(row);
  updateRow(row);
  rebuild();
}

// The total always has two decimals, so 1250.5 is shown as 1250.50, followed by the account's
// currency.
QString FiscalReturnSheet::returnButtonText() const {
  return l10n::l10n(this).terminal141e37e841(QString::number(_state->getSelectedReturnTotal(), 'f', 2),  // "ВЕРНУТЬ {0} {1}"
                                            _currency);  // "ВЕРНУТЬ {0} {1}"
}

void FiscalReturnSheet::pressReturn() {
  if (!_state->canReturn()) return;
  // The task is not awaited: a QCoro task starts at once and runs on after its handle is dropped.
  // Its progress comes back through changed().
  auto run = _state->performFiscalReturn(ui::Navigator::of(this));
  Q_UNUSED(run);
}

// Runs after each change of a line and on changed() from the state. It refreshes every row, since
// busy affects them all, then the button's total, its loading look and whether it can be pressed.
void FiscalReturnSheet::rebuild() {
  for (const auto& row : _rows) updateRow(row);
  _button->setFont(ui::theme::font(17, QFont::DemiBold));
  _button->setState(returnButtonText(), _state->busy());
  _button->setEnabled(_state->canReturn());
}

}  // namespace zelmora::fiscal_return
