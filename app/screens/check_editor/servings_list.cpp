/*
 * Builds the scrolling list of a check's servings, with guests inside servings and product lines
 * inside guests. The tree is built once in the constructor from the check and the selection of
 * that moment, and single lines can later be rebuilt through a callback registered with the
 * editor. Taps, swipes, drops and button clicks change nothing here themselves; they are passed to
 * a copyable actions object that the handlers capture by value. Builder functions for the list and
 * its add button are registered with the editor during static initialisation.
 */
#include "screens/check_editor/servings_list.h"

#include "components/drop_highlight_frame.h"
#include "components/long_press_drag.h"
#include "components/swipe_action_row.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "records/product.h"
#include "records/serving.h"
#include "screens/check_editor/check_editor_style.h"
#include "screens/check_editor/check_footer.h"
#include "screens/check_editor/current_check_item_widget.h"
#include "screens/check_editor/current_check_widget_state.h"
#include "state/app_state_model.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// Shared by the painting and by the block's margin, so the content stays clear of the bar.
constexpr int servingBarWidthOfList = 6;

// A block that reports a tap on itself (not on a child that took the press).
class ServingBlockOfServingsList final : public QWidget {
 public:
  ServingBlockOfServingsList(QColor bar, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), _bar(std::move(bar)), _onTap(std::move(onTap)) {
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, check_editor_style::lineBackground);
    setPalette(white);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The bar sits on the leading edge: on the left normally, on the right in a right-to-left
    // layout.
    painter.fillRect(QRect(rtl ? width() - servingBarWidthOfList : 0, 0, servingBarWidthOfList, height()), _bar);
  }
  // Accepting the press makes this widget receive the matching release, and stops the press from
  // travelling on to a parent. QWidget's default handler would ignore it.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Only a left release inside the block counts, so sliding off before letting go cancels the
    // tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
  }

 private:
  QColor _bar;
  std::function<void()> _onTap;
};

// The same tap rule for a guest, on a frame that can also take drops. Because it accepts the
// press, a tap on a guest does not also reach the serving block around it.
class GuestBlockOfServingsList final : public DropHighlightFrame {
 public:
  GuestBlockOfServingsList(std::function<void()> onTap, QWidget* parent)
      : DropHighlightFrame(parent), _onTap(std::move(onTap)) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
  }

 private:
  std::function<void()> _onTap;
};

QLabel* textOfServingsList(QWidget* parent, const QString& text, int size, bool bold, const char* name,
                           const QColor& colour = QColor()) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(theme::font(size, bold ? QFont::Bold : QFont::Normal));
  label->setWordWrap(true);
  // The default argument is an invalid colour, which leaves the label with its inherited one.
  if (colour.isValid()) label->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
  return label;
}

QPushButton* addButtonOfServingsList(QWidget* parent, const char* name, const QString& text, const QColor& face,
                                     int radius) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setMinimumHeight(40);
  button->setCursor(Qt::PointingHandCursor);
  const QColor textColour = theme::isDarkMode() ? theme::black : theme::white;
  button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:%3px;"
                                       "padding:0 22px;font-weight:bold;font-size:14px;}")
                            .arg(face.name(), textColour.name(), QString::number(radius)));
  return button;
}

// The dragged copy: at most 360 pixels wide, at 90 % opacity.
QPixmap dragPictureOfServingsList(QWidget* line) {
  // Renders the line with its children as it looks now. A 500 pixel wide picture is scaled down to
  // 360, while a 300 pixel one keeps its size.
  QPixmap grabbed = line->grab();
  if (grabbed.width() > 360) grabbed = grabbed.scaledToWidth(360, Qt::SmoothTransformation);
  QPixmap picture(grabbed.size());
  picture.setDevicePixelRatio(grabbed.devicePixelRatio());
  // A new pixmap has undefined content, so it is cleared before the translucent copy is drawn on
  // it.
  picture.fill(theme::transparent);
  QPainter painter(&picture);
  painter.setOpacity(0.9);
  painter.drawPixmap(0, 0, grabbed);
  return picture;
}

// The initialiser runs for its side effect of filling the editor's part table; the bool exists
// only to trigger it.
const bool servingsListPartsRegistered = [] {
  CurrentCheckWidget::Parts& parts = CurrentCheckWidget::parts();
  parts.servingsList = [](CurrentCheckWidget& editor, std::shared_ptr<sales::Check> check) -> QWidget* {
    // The constructor dereferences the check, so a null one has to be stopped here.
    if (!check) return nullptr;
    return new ServingsList(editor, std::move(check), &editor);
  };
  parts.addServingButton = [](CurrentCheckWidget& editor, std::shared_ptr<sales::Check> check) -> QWidget* {
    return ServingsList::_buildAddServingButton(editor, std::move(check), &editor);
  };
  return true;
}();

}  // namespace

// Does no work when called. A reference to it makes the linker take this object file from a static
// library, and with it the initialiser that registers the parts.
void ServingsList::registerParts() { (void)servingsListPartsRegistered; }

ServingsList::ServingsList(CurrentCheckWidget& editor, std::shared_ptr<sales::Check> check, QWidget* parent)
    : QScrollArea(parent), _editor(editor), _actions(editor.editorState(), check, editor.inputs()) {
  setObjectName(QStringLiteral("servingsList"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette white = palette();
  white.setColor(QPalette::Window, check_editor_style::lineBackground);
  viewport()->setAutoFillBackground(true);
  viewport()->setPalette(white);
  // Has to be set before the blocks are built, since they read it for their bars, swipes and add
  // buttons. It is not refreshed afterwards, so a new selection shows only when the list is built
  // again.
  _selection = _actions.selection();

  auto* body = new QWidget(this);
  body->setAutoFillBackground(true);
  body->setPalette(white);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 90);  // room for the floating buttons
  column->setSpacing(10);
  // Groups the product lines by serving and guest once, so each guest block needs a single lookup
  // instead of a pass over the whole check.
  const auto index = servings::_buildServingTablePersonProductsIndex(*check);
  for (const auto& serving : check->servings)
    if (serving) column->addWidget(_buildServingBlock(serving, index, body));
  // The builder returns null for a check with a printed precheck, and this test keeps that null
  // out of the layout.
  if (!check->precheckPrintedDateTime)
    column->addWidget(_buildAddServingButton(editor, check, body), 0, Qt::AlignHCenter);
  // Takes up the spare height, so a few servings stay at the top instead of being spread out.
  column->addStretch(1);
  setWidget(body);
}

// Static because it also serves as a separate editor part, where no list exists. It returns null
// for a missing check or a printed precheck, so callers must expect that.
QWidget* ServingsList::_buildAddServingButton(CurrentCheckWidget& editor, std::shared_ptr<sales::Check> check,
                                              QWidget* parent) {
  if (!check || check->precheckPrintedDateTime) return nullptr;
  auto* button = addButtonOfServingsList(parent, "addServingButton",
                                         l10n::l10n(parent).terminalf0d5f7fbcf(),  // "+ Добавить подачу"
                                         theme::green, 10);
  const ServingsListActions actions(editor.editorState(), std::move(check), editor.inputs());
  // The actions are copied into the handler, and the button is the connection's context, so the
  // connection ends with the button.
  QObject::connect(button, &QPushButton::clicked, button, [actions] { actions.addServing(); });
  return button;
}

// Returns the swipe row that wraps the block, not the block itself. The serving's
// tablePersonsNumbers must be set, as it is dereferenced without a test.
QWidget* ServingsList::_buildServingBlock(const servings::ServingPtr& serving,
                                          const std::map<QString, std::vector<servings::LinePtr>>& index,
                                          QWidget* parent) {
  const auto& t = l10n::l10n(this);
  const sales::Check& check = *_actions.check();
  const double number = serving->servingNumber.toDouble();
  const bool selected = _selection.serving == number;
  // A serving whose sent flag is unset counts as not sent.
  const bool sent = serving->sentToKitchen.value_or(false);
  const ServingsListActions actions = _actions;

  // An unselected serving gets a transparent bar of the same width, so selecting it does not shift
  // the content.
  auto* block = new ServingBlockOfServingsList(selected ? theme::green : theme::transparent,
                                               [actions, number] { actions.selectServing(number); }, nullptr);
  block->setObjectName(QStringLiteral("serving_") + serving->servingNumber.toString());
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(servingBarWidthOfList + 10, 8, 10, 8);
  column->setSpacing(6);

  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  header->addWidget(textOfServingsList(block, t.terminal07a82e80d5(serving->servingNumber.toString()), 16, true,  // "Подача №{0}"
                                       "servingTitle"));  // "Подача №{0}"
  header->addStretch(1);
  // The staff's access right is one input of this rule, so the button depends on who is working as
  // well as on the serving.
  if (servings::showsReopenButton(check, *serving, _editor.editorState().model().staffHasAccessToKassaDangerous()))
    header->addWidget(_buildEditServingButton(serving, block));
  if (CheckFooter::showsServingCall(check, *serving))
    header->addWidget(CheckFooter::buildNotifyServingShouldBeStartedButton(_editor.editorState(), serving, block));
  column->addLayout(header);

  for (const auto& guestNumber : *serving->tablePersonsNumbers) {
    const double guest = guestNumber.toDouble();
    const auto found = index.find(servings::servingTablePersonKey(number, guest));
    // One shared empty vector lets both branches below yield a reference, so no lines are copied
    // and the reference stays valid for a guest without products.
    static const std::vector<servings::LinePtr> none;
    QWidget* guestBlock = _buildGuestBlock(serving, guest, found == index.end() ? none : found->second, block);
    auto* row = new SwipeActionRow(guestBlock, 0.3, theme::orange, block);
    row->setObjectName(QStringLiteral("guestRow_") + serving->servingNumber.toString() + u'_' + guestNumber.toString());
    // The row is created for each guest, but swiping is switched on only where the rule allows
    // deleting.
    row->setSwipeEnabled(servings::guestCanBeSwiped(check, *serving, guest, _selection));
    const servings::ServingPtr target = serving;
    QObject::connect(row, &SwipeActionRow::actionTriggered, row,
                     [actions, target, guest] { actions.deleteTablePerson(target, guest); });
    column->addWidget(row);
  }
  if (serving->tablePersonsNumbers->empty())
    column->addWidget(textOfServingsList(block, t.terminal53a3cb2ca0(), 13, false, "addGuestPlaceholder",  // "Добавьте гостя в подачу."
                                         check_editor_style::secondaryText));  // "Добавьте гостя в подачу."
  // Guests can be added only to the selected serving, and only until the precheck is printed.
  if (selected && !check.precheckPrintedDateTime)
    column->addWidget(_buildAddTablePersonButton(serving, block), 0, Qt::AlignLeft);

  // The effect covers the block with all its children, so a sent serving is dimmed as a whole,
  // header buttons included. The block takes ownership of the effect.
  if (sent) {
    auto* half = new QGraphicsOpacityEffect(block);
    half->setOpacity(0.5);
    block->setGraphicsEffect(half);
  }

  // This outer row deletes the whole serving, while the guest rows nested inside it delete one
  // guest.
  auto* row = new SwipeActionRow(block, 0.2, theme::green, parent);
  row->setObjectName(QStringLiteral("servingRow_") + serving->servingNumber.toString());
  row->setSwipeEnabled(servings::servingCanBeSwiped(*serving, _selection));
  const servings::ServingPtr target = serving;
  QObject::connect(row, &SwipeActionRow::actionTriggered, row, [actions, target] { actions.deleteServing(target); });
  return row;
}

QWidget* ServingsList::_buildGuestBlock(const servings::ServingPtr& serving, double guest,
                                        const std::vector<servings::LinePtr>& lines, QWidget* parent) {
  const auto& t = l10n::l10n(this);
  const double number = serving->servingNumber.toDouble();
  const ServingsListActions actions = _actions;
  auto* frame = new GuestBlockOfServingsList([actions, number, guest] { actions.selectTablePerson(number, guest); },
                                             parent);
  frame->setObjectName(QStringLiteral("guest_") + serving->servingNumber.toString() + u'_' +
                       sales::quantityNumber(guest).toString());
  // Both numbers must match, as guest numbers repeat between servings. With serving 2 and guest 1
  // selected, guest 1 of serving 2 gets the orange bar and guest 1 of serving 1 does not.
  frame->setBarColour(_selection.serving == number && _selection.guest == guest ? theme::orange
                                                                                : theme::transparent);
  const std::shared_ptr<sales::Check> check = _actions.check();
  // The first handler carries out a drop and the second says whether one is accepted. Both decode
  // the dragged text themselves, so a text that does not decode is refused and would also move
  // nothing.
  frame->setDropHandlers(
      [actions, number, guest](const QString& data) {
        if (const auto dragged = servings::DraggedCheckProduct::decode(data))
          actions.moveProductToTablePerson(*dragged, number, guest);
      },
      [check, number, guest](const QString& data) {
        const auto dragged = servings::DraggedCheckProduct::decode(data);
        return dragged && servings::acceptsDroppedLine(*check, *dragged, number, guest);
      });
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(DropHighlightFrame::barWidth + 8, 6, 4, 6);
  column->setSpacing(2);
  column->addWidget(textOfServingsList(frame, t.terminalbfb147b398(sales::quantityNumber(guest).toString()), 14, true,  // "Гость {0}:"
                                       "guestTitle"));  // "Гость {0}:"
  if (lines.empty()) {
    column->addWidget(textOfServingsList(frame, t.terminal58ccc62d1d(), 13, false, "addLinesToGuestPlaceholder",  // "Добавьте позиции гостю."
                                         check_editor_style::secondaryText));  // "Добавьте позиции гостю."
  }
  // Counts from 0 within this guest, not across the check. It marks the first line and helps to
  // name lines without an id.
  int position = 0;
  for (const auto& line : lines) column->addWidget(_buildLine(serving, guest, line, position++, frame));
  return frame;
}

// Also called again later to replace a single line, so everything a line needs is set up here,
// including its registration and drag handling.
QWidget* ServingsList::_buildLine(const servings::ServingPtr& serving, double guest, const servings::LinePtr& line,
                                  int position, QWidget* parent) {
  const CurrentCheckWidgetInputs& page = _editor.inputs();
  const ServingsListActions actions = _actions;
  CurrentCheckItemInputs in;
  in.line = line;
  in.serving = serving;
  in.guestNumber = guest;
  in.firstLine = position == 0;
  in.selectedLineId = page.selectedLineId;
  // Only preorder mode passes the page's own check and marks whether this serving and guest are
  // the ones selected on the page.
  if (_actions.preorderMode()) {
    in.ownCheck = page.ownCheck;
    in.ownSelection = page.selectedServingNumber == serving->servingNumber.toDouble() && page.selectedGuestNumber == guest;
  }
  // The arguments handed to the callback are ignored; the captured line is the one acted on.
  in.onTap = [actions, line](std::optional<QString>, std::shared_ptr<sales::Product>) { actions.lineTapped(line); };
  in.engine = _editor.listEngine();
  auto* view = new CurrentCheckItemWidget(_editor.editorState().model(), std::move(in), parent);
  // A later repaint that changes only this line builds it again in its place.
  QPointer<ServingsList> list(this);
  // The callback can outlive the list, so it checks the guarded pointer and returns null once the
  // list is gone. The new view is built from the line passed in, with the serving, guest, position
  // and parent of the old one.
  _editor.registerLineView(view, [list, serving, guest, position, parent](std::shared_ptr<sales::Product> now) {
    return list ? qobject_cast<CurrentCheckItemWidget*>(list->_buildLine(serving, guest, now, position, parent))
                : nullptr;
  });
  // Uses the unique id when there is one. Otherwise the position keeps equal products apart: two
  // lines with id "tea" at positions 0 and 1 become "tea_0" and "tea_1".
  view->setObjectName(line->uniqueIdInCheck && !line->uniqueIdInCheck->isEmpty()
                          ? *line->uniqueIdInCheck
                          : line->id + u'_' + QString::number(position));
  // A line that may not be dragged is complete here; its taps still work through onTap.
  if (!servings::canStartLineDrag(*_actions.check(), *line)) return view;

  // Dereferences the unique id, so this relies on canStartLineDrag() having refused lines without
  // one. The serving and guest stored here tell the drop target where the line comes from.
  const servings::DraggedCheckProduct dragged{*line->uniqueIdInCheck, serving->servingNumber.toDouble(), guest};
  const QString payload = dragged.encode();
  auto data = [payload] { return payload; };
  auto* drag = new LongPressDrag(view, data);
  QPointer<CurrentCheckItemWidget> guarded(view);
  // The view may be replaced or destroyed during a drag, so the picture is empty once it has gone.
  drag->setFeedback([guarded] { return guarded ? dragPictureOfServingsList(guarded) : QPixmap(); });
  new DropHoverFollower(drag, data);
  // Taps reported by the drag helper lead to the same action as onTap.
  QObject::connect(drag, &LongPressDrag::tapped, view, [actions, line] { actions.lineTapped(line); });
  QObject::connect(drag, &LongPressDrag::dragStarted, view, [guarded] {
    if (!guarded) return;
    auto* faded = new QGraphicsOpacityEffect(guarded);
    faded->setOpacity(0.35);
    // Fades the line left in the list while its copy is dragged. The view owns the effect.
    guarded->setGraphicsEffect(faded);
  });
  QObject::connect(drag, &LongPressDrag::dragEnded, view, [guarded](QPoint) {
    // Clearing the effect deletes it and brings back full opacity, whatever the drag led to.
    if (guarded) guarded->setGraphicsEffect(nullptr);
  });
  return view;
}

QWidget* ServingsList::_buildAddTablePersonButton(const servings::ServingPtr& serving, QWidget* parent) {
  auto* button = addButtonOfServingsList(parent, "addTablePersonButton",
                                         l10n::l10n(this).terminal4494067ced(),  // "+ Добавить гостя"
                                         theme::orange, 20);
  const ServingsListActions actions = _actions;
  const servings::ServingPtr target = serving;
  // The handler holds its own shared pointer to the serving, so the serving stays alive as long as
  // the button can be clicked.
  QObject::connect(button, &QPushButton::clicked, button, [actions, target] { actions.addTablePerson(target); });
  return button;
}

QWidget* ServingsList::_buildEditServingButton(const servings::ServingPtr& serving, QWidget* parent) {
  auto* button = new QPushButton(QStringLiteral("✎"), parent);
  button->setObjectName(QStringLiteral("editServingButton"));
  button->setFixedSize(40, 40);
  button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;"
                                       "font-size:20px;}")
                            .arg(check_editor_style::indigo.name(), theme::white.name()));
  const ServingsListActions actions = _actions;
  const servings::ServingPtr target = serving;
  // The pencil button does not open an editor of its own; it asks the actions object to reopen the
  // serving.
  QObject::connect(button, &QPushButton::clicked, button, [actions, target] { actions.reopenServing(target); });
  return button;
}

}  // namespace zelmora::ui
