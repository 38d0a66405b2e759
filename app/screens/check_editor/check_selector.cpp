/*
 * Builds the header row of the check editor and carries out what staff choose in it. The widget
 * takes a snapshot of the offered checks, the edited check and the editor's flags when it is
 * built, and lays out its row once from them. The list button opens a sheet whose row index comes
 * back through the route's result and goes to choose(), which either switches checks or creates
 * one. Leaving a table and switching checks are coroutines that may outlive the header, so they
 * work on copies of the callbacks. A factory registered at static initialisation connects all this
 * to the editor.
 */
#include "screens/check_editor/check_selector.h"

#include "components/account_currency.h"
#include "components/bottom_sheet.h"
#include "components/dialog_manager.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/discount_description.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "screens/check_editor/check_editor_style.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/check_editor/current_check_widget_state.h"
#include "services/checks/check_guards.h"
#include "services/pricing/pricing_engine.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <functional>

namespace zelmora::ui {

namespace style = check_editor_style;

namespace {

// A small table seen from the side: the chip's icon.
void paintSelectorTableIcon(QPainter& p, const QRectF& box, const QColor& colour) {
  // The strokes scale with the box: in a 20 pixel box the pen is 2 wide, the table top runs from x
  // 2 to 18 at y 7, and the slanted legs end at y 17.
  p.setPen(QPen(colour, box.width() / 10.0, Qt::SolidLine, Qt::RoundCap));
  const double x = box.left(), y = box.top(), w = box.width(), h = box.height();
  p.drawLine(QPointF(x + w * 0.1, y + h * 0.35), QPointF(x + w * 0.9, y + h * 0.35));
  p.drawLine(QPointF(x + w * 0.25, y + h * 0.35), QPointF(x + w * 0.2, y + h * 0.85));
  p.drawLine(QPointF(x + w * 0.75, y + h * 0.35), QPointF(x + w * 0.8, y + h * 0.85));
}

// The same pixmap for every header of one size and colour: an icon made of a
// new pixmap at each repaint of the editor puts one more entry into the
// application's pixmap cache every time, where it stays after the header goes.
QIcon selectorIcon(const char* kind, int side, const QColor& colour, const std::function<void(QPainter&)>& paint) {
  // The kind belongs in the key because the list and back icons share one size and colour; without
  // it the second one asked for would get the first one's picture.
  const QString key = QStringLiteral("zelmora-selector:%1:%2:%3").arg(QLatin1String(kind)).arg(side).arg(colour.rgba(), 8, 16, QChar(u'0'));
  QPixmap pm;
  if (!QPixmapCache::find(key, &pm)) {
    pm = QPixmap(side, side);
    pm.fill(theme::transparent);
    {
      // The inner block ends the painter before the pixmap is copied into the cache and the icon;
      // a pixmap should not be shared while it is still being painted on.
      QPainter p(&pm);
      p.setRenderHint(QPainter::Antialiasing);
      paint(p);
    }
    QPixmapCache::insert(key, pm);
  }
  return QIcon(pm);
}

// Three lines with dots: the list icon that opens the sheet.
QIcon selectorListIcon(int side, const QColor& colour) {
  return selectorIcon("list", side, colour, [&](QPainter& p) {
    p.setPen(QPen(colour, side / 11.0, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
      // The rows sit at 0.28, 0.50 and 0.72 of the side, so at 26 pixels they are at about 7.3, 13
      // and 18.7, evenly spaced around the middle.
      const double y = side * (0.28 + 0.22 * i);
      p.drawPoint(QPointF(side * 0.18, y));
      p.drawLine(QPointF(side * 0.36, y), QPointF(side * 0.85, y));
    }
  });
}

QIcon selectorBackIcon(int side, const QColor& colour) {
  return selectorIcon("back", side, colour, [&](QPainter& p) {
    p.setPen(QPen(colour, side / 10.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath arrow;
    arrow.moveTo(side * 0.6, side * 0.2);
    arrow.lineTo(side * 0.3, side * 0.5);
    arrow.lineTo(side * 0.6, side * 0.8);
    p.drawPath(arrow);
  });
}

// The button has the same fixed size as the slots at both ends of the header, so it fills its slot
// without needing a layout there.
QToolButton* selectorSlotButton(const QIcon& icon, const QString& name, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(icon);
  b->setIconSize(QSize(26, 26));
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setFixedSize(style::selectorSlot, 40);
  return b;
}

}  // namespace

// Table mode alone is not enough: without a current table the staff member's checks are offered. A
// table without a current hall is looked up with an empty hall name.
SelectorCheckList offeredChecks(AppStateModel& model) {
  const auto& table = model.getCurrentTable();
  if (model.tableModeOn() && table) {
    const auto& hall = model.getCurrentHall();
    return model.getLocalChecksByTable(table->name, hall ? hall->name : QString());
  }
  return model.getLocalChecksByStaffId();
}

// The amount has two decimals and a point whatever the system locale, because QString::number
// formats in the C locale: 12.5 becomes "12.50".
QString checkSheetRowText(const QObject* context, const sales::Check& check, double amountToPay,
                          const QString& currencySymbol) {
  // "Чек №{0}: {1} {2}"
  return l10n::l10n(context).terminal360c29f89a(check.checkHumanName, QString::number(amountToPay, 'f', 2),
                                                currencySymbol);
}

// The list and the name are taken by value so that the coroutine frame owns them while it is
// suspended. Null entries are skipped, and a name that matches nothing leaves the current check as
// it was.
QCoro::Task<void> chooseOfferedCheck(AppStateModel& model, SelectorCheckList offered, QString checkTechnicalName) {
  // By the technical name: two open checks may share a display number.
  for (const auto& check : offered) {
    if (check && check->checkTechnicalName == checkTechnicalName) {
      auto making = model.setCurrentCheck(check);
      co_await std::move(making);
      co_return;
    }
  }
}

// An empty result means that creation returned no check; exceptions pass through to the caller,
// and choose() relies on that to show a refusal.
QCoro::Task<SelectorCheckPtr> openNewCheckFromSelector(AppStateModel& model) {
  auto creating = model.createNewCheck();
  SelectorCheckPtr created = co_await std::move(creating);
  if (!created) co_return SelectorCheckPtr{};
  // Creation made it current; a display number shared with another check must not pull that one in.
  SelectorCheckPtr stored = model.getLocalCheckByTechnicalName(created->checkTechnicalName);
  // The current check is set again only when it is not the created one, compared by technical
  // name, so the usual case makes no second switch.
  const SelectorCheckPtr current = model.getCurrentCheck();
  if (stored && (!current || current->checkTechnicalName != created->checkTechnicalName)) {
    auto making = model.setCurrentCheck(stored);
    co_await std::move(making);
  }
  // The model's stored object is preferred over the returned one; the returned one serves when the
  // lookup finds nothing.
  co_return stored ? stored : created;
}

// The table, serving and guest selections are cleared before the check, and the page's callbacks
// run only after the check change has finished, so they see the final state. The inputs are a copy
// because the header that started this may be gone by then.
QCoro::Task<void> leaveTable(AppStateModel& model, CheckSelectorInputs inputs) {
  model.setCurrentTable(nullptr);
  model.setSelectedServingNumber(std::nullopt);
  model.setSelectedTablePersonNumber(std::nullopt);
  auto clearing = model.setCurrentCheck(nullptr);
  co_await std::move(clearing);
  if (inputs.selectLine) inputs.selectLine(std::nullopt, nullptr);
  if (inputs.showMenu) inputs.showMenu();
}

// The name is put in capitals once here, so sizeHint() measures the same text that paintEvent()
// draws. The Maximum policy lets the chip shrink but not grow past its hint, which leaves the
// spare width to the title.
TableChip::TableChip(const QString& tableName, QWidget* parent) : QWidget(parent), _text(tableName.toUpper()) {
  setObjectName(QStringLiteral("tableChip"));
  setCursor(Qt::PointingHandCursor);
  setFont(theme::font(14, QFont::DemiBold));
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize TableChip::sizeHint() const {
  const QFontMetrics fm(font());
  // The sum is left padding, icon, gap, text and right padding: an 80 pixel name gives 132. Names
  // wider than 148 reach the cap of 200 and may be cut with an ellipsis when painted.
  return {std::min(200, 12 + 20 + 6 + fm.horizontalAdvance(_text) + 14), 34};
}

QSize TableChip::minimumSizeHint() const { return {70, 34}; }

void TableChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF chip = QRectF(rect()).adjusted(1, 2, -1, -2);
  p.setPen(Qt::NoPen);
  p.setBrush(style::chipBackground);
  p.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
  // Painting is not mirrored by Qt, so the right-to-left places of icon and text are worked out
  // here: the icon moves to the right end and the text ends 6 pixels before it.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const QRectF icon(rtl ? chip.right() - 12 - 20 : chip.left() + 12, chip.center().y() - 10, 20, 20);
  paintSelectorTableIcon(p, icon, theme::green);
  p.setPen(theme::green.darker(130));
  p.setFont(font());
  const QRectF text = rtl ? QRectF(chip.left() + 10, chip.top(), icon.left() - 6 - chip.left() - 10, chip.height())
                          : QRectF(icon.right() + 6, chip.top(), chip.right() - 10 - icon.right() - 6, chip.height());
  p.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
             fontMetrics().elidedText(_text, Qt::ElideRight, int(text.width())));
}

// Accepting the press makes this widget receive the matching release; an ignored press would go on
// to the parent and no tap would follow.
void TableChip::mousePressEvent(QMouseEvent* event) { event->accept(); }

void TableChip::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // A release outside the chip cancels the tap, as with an ordinary button.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tapped();
}

CheckSheet::CheckSheet(const QString& title, const QStringList& rows, const QString& newCheckRow, QWidget* parent)
    : QWidget(parent), _rows(rows) {
  setObjectName(QStringLiteral("checkSheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(8);
  auto* label = new QLabel(title, this);
  label->setObjectName(QStringLiteral("checkSheetTitle"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setFont(theme::font(14));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::grey.name()));
  column->addWidget(label);
  const QString buttonStyle = QStringLiteral(
      "QPushButton { color: %1; background: %2; border: none; border-radius: 10px; padding: 14px; }"
      " QPushButton:pressed { background: %3; }");
  // Builds one row button and ties it to its index by value; the index is what chosen() reports,
  // so the text of a row plays no part in the choice.
  auto add = [&](const QString& text, int index, bool isDefault) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(isDefault ? QStringLiteral("newCheckRow") : QStringLiteral("checkRow"));
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(theme::font(18, isDefault ? QFont::DemiBold : QFont::Normal));
    b->setStyleSheet(buttonStyle.arg(theme::green.name(), theme::plainButtonFill.name(), theme::plainButtonPressed.name()));
    column->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, index] { Q_EMIT chosen(index); });
  };
  for (int i = 0; i < rows.size(); ++i) add(rows[i], i, false);
  column->addSpacing(6);
  // The new-check row takes the index just past the last check: with three checks the rows report
  // 0, 1 and 2, and this one reports 3. choose() depends on this numbering.
  add(newCheckRow, int(rows.size()), true);
}

CheckSelector::CheckSelector(AppStateModel& model, SelectorCheckList offered, SelectorCheckPtr edited,
                             CheckSelectorInputs inputs, QWidget* parent)
    : QWidget(parent), _model(model), _offered(std::move(offered)), _edited(std::move(edited)),
      _inputs(std::move(inputs)) {
  setObjectName(QStringLiteral("checkSelector"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(4);
  const QColor iconColour = theme::isDarkMode() ? theme::white : theme::black;
  // A table name that is present but empty counts as no table, so such a check gets the blank slot
  // and not an empty chip.
  const bool tableCheck = _edited && _edited->tableName && !_edited->tableName->isEmpty();
  // The leading place holds the back arrow while the discount panel is open, the chip for a table
  // check, and otherwise a blank slot. The blank slot balances the one at the end and keeps the
  // title centred.
  if (!_edited || !tableCheck || _inputs.discountPanelOpen) {
    auto* slot = new QWidget(this);
    slot->setFixedSize(style::selectorSlot, 40);
    if (_inputs.discountPanelOpen) {
      _back = selectorSlotButton(selectorBackIcon(26, iconColour), QStringLiteral("selectorBack"), slot);
      connect(_back, &QToolButton::clicked, this, [this] {
        if (_inputs.closeDiscountPanel) _inputs.closeDiscountPanel();
      });
    }
    row->addWidget(slot);
  }
  if (tableCheck && !_inputs.discountPanelOpen) {
    _chip = new TableChip(*_edited->tableName, this);
    connect(_chip, &TableChip::tapped, this, [this] {
      // Dropping the task does not stop the work: a QCoro coroutine starts at the call and runs on
      // after its Task object is destroyed. leaveTable() has its own copy of the inputs by then.
      auto task = leaveTable(_model, _inputs);
      Q_UNUSED(task);
    });
    row->addWidget(_chip);
  }
  _title = buildSelectedDropdownItem(title(), this);
  row->addWidget(_title, 1);
  // The end slot is added even when it has no list button, so the title does not shift while the
  // discount panel is open.
  auto* end = new QWidget(this);
  end->setFixedSize(style::selectorSlot, 40);
  if (!_inputs.discountPanelOpen) {
    _list = selectorSlotButton(selectorListIcon(26, iconColour), QStringLiteral("selectorList"), end);
    connect(_list, &QToolButton::clicked, this, [this] {
      auto task = openCheckSheet();
      Q_UNUSED(task);
    });
  }
  row->addWidget(end);
}

CheckSelector::~CheckSelector() = default;

QLabel* CheckSelector::buildSelectedDropdownItem(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("selectorTitle"));
  label->setAlignment(Qt::AlignCenter);
  label->setFont(theme::font(style::selectorTitleSize));
  label->setMinimumWidth(40);
  // The Ignored policy keeps a long title from widening the whole editor; the label takes the
  // width the row leaves it, but at least 40 pixels.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

// Comment editing takes precedence over the check, so the number is hidden while a comment is
// being typed, even when a check is being edited.
QString CheckSelector::title() const {
  const auto& t = l10n::l10n(this);
  if (_inputs.commentEditing) return t.terminalfbd7d2cde7();  // "Комментарий к чеку"
  if (!_edited) return t.terminal64c0343576();                // "Выберите чек"
  return t.terminal225541a679(_edited->checkHumanName);      // "Чек №{0}"
}

QStringList CheckSelector::sheetRows() const {
  const auto engine = _model.checkEditingPricingEngine();
  // The scope needs a name so that it lasts through the loop; an unnamed temporary would end
  // before the first total is worked out.
  const auto scope = engine.rememberCheckQuotes();
  const QString symbol = accountCurrencySymbol(_model);
  QStringList rows;
  for (const auto& check : _offered) {
    if (check) rows << checkSheetRowText(this, *check, engine.getCheckTotal(check), symbol);
  }
  return rows;
}

QCoro::Task<void> CheckSelector::openCheckSheet() {
  QPointer<CheckSelector> self(this);
  QPointer<Navigator> nav = Navigator::of(this);
  // The nearest navigator is preferred and the root one is the fallback; with neither, no sheet is
  // created.
  if (!nav) nav = Navigator::root();
  if (!nav) co_return;
  const auto& t = l10n::l10n(this);
  // "Выберите чек", "+ Открыть новый чек"
  auto* sheet = new CheckSheet(t.terminal64c0343576(), sheetRows(), t.terminal5ebdfb0845());
  // The sheet is connected before its route exists, so the handler gets a shared holder that is
  // filled once the route has been opened. Until then a choice finds it empty and does nothing.
  auto route = std::make_shared<QPointer<Route>>();
  connect(sheet, &CheckSheet::chosen, sheet, [nav, route](int index) {
    if (nav && *route) nav->popRoute(*route, index);
  });
  Route* opened = showModalBottomSheet(nav, sheet, {.fullHeight = false, .dismissible = true});
  *route = opened;
  const QVariant value = co_await opened->result();
  // The header may have been destroyed while the sheet was open, and an invalid value means that
  // the sheet closed without a choice. In both cases nothing is changed.
  if (!self || !value.isValid()) co_return;
  const int index = value.toInt();
  auto choosing = self->choose(index);
  co_await std::move(choosing);
}

// Everything needed later is copied into locals before the first wait, because switching or
// creating a check can rebuild the editor and destroy this header. After a wait the code must use
// these locals and no members.
QCoro::Task<void> CheckSelector::choose(int index) {
  QPointer<CheckSelector> self(this);
  AppStateModel& model = _model;
  const CheckSelectorInputs inputs = _inputs;
  // With three offered checks, 0 to 2 switch to a check, 3 goes on to create one, and -1 or 4 does
  // nothing.
  if (index >= 0 && index < int(_offered.size())) {
    const SelectorCheckList offered = _offered;
    const QString name = offered[std::size_t(index)]->checkTechnicalName;
    auto switching = chooseOfferedCheck(model, offered, name);
    co_await std::move(switching);
    if (inputs.endCommentEditing) inputs.endCommentEditing();
    if (inputs.clearSelection) inputs.clearSelection();
    co_return;
  }
  if (index != int(_offered.size())) co_return;
  // The editor owns the creating flag: it outlives this header, which it rebuilds.
  if (inputs.setCreating) inputs.setCreating(true);
  if (inputs.endCommentEditing) inputs.endCommentEditing();
  // The refusal is kept until after the handlers because C++ does not allow co_await inside a
  // catch block, and showing the dialog has to be awaited.
  std::optional<QString> refusal;
  try {
    auto opening = openNewCheckFromSelector(model);
    const SelectorCheckPtr created = co_await std::move(opening);
    if (created && inputs.repaint) inputs.repaint();
    if (inputs.clearSelection) inputs.clearSelection();
  } catch (const checks::CheckBlockedException& e) {
    refusal = e.userText();
  } catch (const std::exception& e) {
    // Other failures go to the debug log only; the dialog is kept for refusals that carry a text
    // for the user.
    debugLog(QStringLiteral("Could not open a new check from the check selector: ") + QString::fromUtf8(e.what()));
  }
  // This runs after success and after both kinds of caught failure, and before the dialog, so the
  // creating state does not stay on while the user reads the message.
  if (inputs.setCreating) inputs.setCreating(false);
  if (refusal) {
    auto telling = DialogManager::showErrorDialog(*refusal);
    co_await std::move(telling);
  }
}

namespace {

// The editor's header: its flags and the page's callbacks, each guarding the
// editor, which may be rebuilt away while a choice is carried out.
const bool checkSelectorPartRegistered = [] {
  // The initialiser runs during static initialisation and stores the factory in the editor's
  // parts, so no explicit set-up call is needed in this source.
  CurrentCheckWidget::parts().checkSelector = [](CurrentCheckWidget& editor, const CurrentCheckWidget::CheckList& checks,
                                                 CurrentCheckWidget::CheckPtr edited) -> QWidget* {
    CurrentCheckWidgetState& state = editor.editorState();
    // The widget and its state are guarded separately because either may be gone when a callback
    // runs late; each callback checks the one it uses.
    QPointer<CurrentCheckWidget> guard(&editor);
    QPointer<CurrentCheckWidgetState> stateGuard(&state);
    const CurrentCheckWidgetInputs& page = editor.inputs();
    CheckSelectorInputs in;
    // The flags are copied, so a header shows the state at the moment it was built, while the
    // callbacks reach the live state through the guard.
    in.commentEditing = state.commentEditing;
    in.discountPanelOpen = state.discountPanelOpen;
    in.clearSelection = page.clearSelection;
    in.selectLine = page.onLineSelected;
    in.showMenu = page.showMenu;
    in.closeDiscountPanel = [stateGuard] {
      if (!stateGuard) return;
      stateGuard->discountPanelOpen = false;
      Q_EMIT stateGuard->changed();
    };
    in.endCommentEditing = [stateGuard] {
      // The signal is sent only when comment editing was really on, which spares listeners a
      // needless change after an ordinary switch of checks.
      if (!stateGuard || !stateGuard->commentEditing) return;
      stateGuard->commentEditing = false;
      Q_EMIT stateGuard->changed();
    };
    in.setCreating = [stateGuard](bool on) {
      if (!stateGuard) return;
      stateGuard->creating = on;
      Q_EMIT stateGuard->changed();
    };
    in.repaint = [guard] {
      if (guard) guard->repaintNow();
    };
    return new CheckSelector(state.model(), checks, std::move(edited), std::move(in), &editor);
  };
  return true;
}();

}  // namespace

// Naming the constant does no work at run time. A call from elsewhere makes the linker keep this
// object file when it comes from a static library, and with it the initialiser above.
void CheckSelector::registerPart() { (void)checkSelectorPartRegistered; }

}  // namespace zelmora::ui
