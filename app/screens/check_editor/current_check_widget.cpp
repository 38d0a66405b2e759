/*
 * Shows the check editor's side panel: rebuild() picks one content from the inputs and the app
 * state (reservation print buttons, pending payment, preorder, blocked check, shift opening, empty
 * editor or the check itself) and swaps it in under _root. Model selections and the state object's
 * changed signal lead back to rebuild(), which first lets _refreshInPlace() replace just the line
 * views that differ. For that, a full build records what it showed, in _frameShown and _lineViews.
 * The builders read _state->editedCheck, so it has to be set before they run. Other screens fill
 * slots through the shared parts(); an empty slot gets a plain fallback or is left out.
 */
#include "screens/check_editor/current_check_widget.h"

#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/loading_widget.h"
#include "components/theme.h"
#include "components/wrapping_wheel_picker.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/check.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "records/product.h"
#include "records/serving.h"
#include "records/staff_member.h"
#include "screens/bank/pending_check_payment.h"
#include "screens/check_editor/check_editor_style.h"
#include "screens/check_editor/check_footer.h"
#include "screens/check_editor/current_check_widget_blocked.h"
#include "screens/check_editor/current_check_widget_payment_route.h"
#include "screens/check_editor/current_check_widget_state.h"
#include "screens/check_editor/editor_button.h"
#include "services/checks/check_guards.h"
#include "services/pricing/pricing_engine.h"
#include "state/app_state_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <set>

namespace zelmora::ui {

namespace {

// The values current-check mode repaints on.
struct CurrentCheckSelection {
  // Shared pointers compare by address here: another list of checks counts as a change, an edit
  // inside one of these checks does not. Such edits show through lastEditUs.
  std::vector<std::shared_ptr<sales::Check>> selectorChecks;
  std::shared_ptr<sales::Check> current;
  qint64 appliedGiftCents = 0;
  // Time of the last edit in microseconds since the epoch. It makes two selections differ when a
  // check was changed in place and current still points to the same object.
  std::optional<qint64> lastEditUs;
  bool allShiftsOpen = false;
  std::optional<checks::CheckIssue> issue;
  bool operator==(const CurrentCheckSelection&) const = default;
};

// The name is set as the object name only when given. Long text wraps, so a caller need not limit
// its length.
QLabel* labelOfEditor(QWidget* parent, const QString& text, int size, bool bold, const char* name = nullptr) {
  auto* label = new QLabel(text, parent);
  if (name) label->setObjectName(QString::fromLatin1(name));
  label->setFont(theme::font(size, bold ? QFont::Bold : QFont::Normal));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

QPushButton* buttonOfEditor(QWidget* parent, const char* name, const QColor& colour, const QString& text, bool spinning,
                          bool enabled) {
  QPushButton* button = editorButton(parent, name, colour, text, spinning, enabled, 18);
  button->setMinimumWidth(180);
  return button;
}

// Keeps the two round buttons 110 px above the bottom, 20 px in from the sides.
class FloatingButtonsHostOfEditor final : public QWidget {
 public:
  using QWidget::QWidget;
  // Both stay null until a button is placed; resizeEvent() skips a null one. The buttons are
  // children of this host but not in its layout, which is why they are positioned by hand.
  QPushButton* left = nullptr;
  QPushButton* right = nullptr;

 protected:
  // Worked example: in a host of 400 x 800 a 56 px button on the right lands at x = 400 - 20 - 56
  // = 324 and y = 800 - 110 - 56 = 634. raise() keeps it above the check stack, a sibling that
  // fills the whole host.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (left) {
      left->move(20, height() - 110 - left->height());
      left->raise();
    }
    if (right) {
      right->move(width() - 20 - right->width(), height() - 110 - right->height());
      right->raise();
    }
  }
};

// Adds only the upper stretch. The caller puts its widgets into *column and must end with a
// stretch of its own, or the content sinks to the bottom instead of standing in the middle.
QWidget* centredColumnOfEditor(QWidget* parent, QVBoxLayout** column) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(12);
  layout->addStretch(1);
  *column = layout;
  return box;
}

}  // namespace

// One registry for all editors of the process, handed out by mutable reference. A slot may be
// empty and some slot functions may return null, so the builders test for these. Filling a slot
// does not repaint an editor that is already built.
CurrentCheckWidget::Parts& CurrentCheckWidget::parts() {
  static Parts registered;
  return registered;
}

CurrentCheckWidget::CurrentCheckWidget(AppStateModel& model, CurrentCheckWidgetInputs inputs, QWidget* parent)
    : Screen(parent), _model(model), _inputs(std::move(inputs)), _state(new CurrentCheckWidgetState(model, this)) {
  setObjectName(QStringLiteral("currentCheckWidget"));
  // The layout has to exist before rebuild() at the end of the constructor, which adds the content
  // to it.
  _root = new QVBoxLayout(this);
  _root->setContentsMargins(0, 0, 0, 0);
  // The state object gets its mode and callbacks before the first build, because the builders and
  // the footer work from it. setInputs() repeats these three assignments; a new input that the
  // state needs belongs in both places.
  _state->preorderMode = bool(_inputs.ownCheck);
  _state->resetMenu = _inputs.resetMenu;
  _state->clearSelection = _inputs.clearSelection;
  connect(_state, &CurrentCheckWidgetState::changed, this, [this] { markNeedsRebuild(); });
  _subscribe();
  rebuild();
}

CurrentCheckWidget::~CurrentCheckWidget() = default;

void CurrentCheckWidget::setInputs(CurrentCheckWidgetInputs inputs) {
  _inputs = std::move(inputs);
  // The counter is part of FrameShown. After a change of inputs the frames differ, so
  // _refreshInPlace() gives up and the whole content is built with the new callbacks and selected
  // line.
  ++_inputsGeneration;  // the lists hold the old callbacks: build them anew
  _state->preorderMode = bool(_inputs.ownCheck);
  _state->resetMenu = _inputs.resetMenu;
  _state->clearSelection = _inputs.clearSelection;
  markNeedsRebuild();
}

// With table mode on and a table chosen, these are the local checks of that table, looked up by
// table and hall name, with an empty hall name if there is no hall. In table mode without a table
// the list falls back to the staff member's checks, as it does outside table mode.
CurrentCheckWidget::CheckList CurrentCheckWidget::selectorChecks() const {
  if (_model.tableModeOn() && _model.getCurrentTable()) {
    const auto& hall = _model.getCurrentHall();
    return _model.getLocalChecksByTable(_model.getCurrentTable()->name, hall ? hall->name : QString());
  }
  return _model.getLocalChecksByStaffId();
}

// Two selections with separate jobs: the first covers the payment of whichever check is shown, the
// second covers current-check mode. Anything rebuild() newly depends on in the model must be added
// to one of them, or the panel keeps showing the old value.
void CurrentCheckWidget::_subscribe() {
  // The pending payment of the shown check.
  select<bool>(_model, [this]() {
    // The print buttons do not depend on a payment, so this mode yields a constant.
    if (_inputs.reservationPrint) return false;
    const CheckPtr check = _inputs.ownCheck ? _inputs.ownCheck : _model.getCurrentCheck();
    return check ? _model.isCheckPaymentPending(check->checkTechnicalName) : false;
  });
  select<CurrentCheckSelection>(_model, [this]() {
    CurrentCheckSelection s;
    // With a reservation or an own check the default value is returned each time. It compares
    // equal to itself, so edits of the current check do not disturb these modes.
    if (_inputs.reservationPrint || _inputs.ownCheck) return s;
    s.selectorChecks = selectorChecks();
    s.current = _model.getCurrentCheck();
    s.appliedGiftCents = s.current ? s.current->appliedGiftCents : 0;
    if (const auto& at = _model.lastCheckEditTime()) s.lastEditUs = at->microsecondsSinceEpoch();
    s.allShiftsOpen = _model.areShiftsForAllBusinessUnitsOpened();
    // Must ask the same question as rebuild(): the issue of the open check, or, with none open,
    // the issue that stands in the way of creating one.
    s.issue = s.current ? _model.getCheckIssue(*s.current) : _model.getCheckCreationIssue();
    return s;
  });
}

bool CurrentCheckWidget::_isPhone() const { return isShownOnPhone(*this); }

// Looks at the size of the list only, so a null entry counts as a product here, while the builders
// of rows skip it.
bool CurrentCheckWidget::checkHasProducts() const {
  return _state->editedCheck && !_state->editedCheck->productsOrdered.empty();
}

// All the check stack shows but its lines goes into the frame; each line's
// fields are kept apart, so a repaint can tell which lines changed.
CurrentCheckWidget::CheckShown CurrentCheckWidget::_shownOf(const sales::Check& check) const {
  CheckShown out;
  out.lines = std::make_shared<std::map<QString, Json>>();
  // Clearing the lines touches this copy alone; the check passed in keeps its own list. What
  // remains describes the check without its lines, so a changed comment, for instance, alters the
  // frame and leads to a full build.
  sales::Check shell = check;
  shell.productsOrdered.clear();
  FrameShown& frame = out.frame;
  frame.check = shell.toJson();
  for (const auto& line : check.productsOrdered) {
    if (!line) continue;
    // A line without an id, with an empty one or with an id already seen cannot be matched to a
    // view later. With ids "a", "b", "a" the second emplace of "a" fails and complete turns false,
    // which rules out refreshing in place for this content.
    if (!line->uniqueIdInCheck || line->uniqueIdInCheck->isEmpty() ||
        !out.lines->emplace(*line->uniqueIdInCheck, line->toJson()).second) {
      out.complete = false;
      continue;
    }
    // The lines map is sorted by id and so says nothing about order. places keeps it: swapping two
    // lines, or moving one to another serving or guest, changes the frame although each line's own
    // fields may be equal. -1.0 stands for no number.
    frame.places.push_back({*line->uniqueIdInCheck, line->servingNumber ? line->servingNumber->toDouble() : -1.0,
                           line->tablePersonNumber ? line->tablePersonNumber->toDouble() : -1.0});
  }
  // Ids and shown names of the checks on offer, so that a new, removed or renamed check rebuilds
  // the selector.
  for (const auto& c : selectorChecks())
    if (c) frame.offered.emplace_back(c->checkTechnicalName, c->checkHumanName);
  const auto staff = _model.getAuthenticatedStaffMember();
  // From here on come the values outside the check that shape the layout. A builder that starts to
  // depend on another such value needs it in FrameShown too, or a refresh in place would leave the
  // old look standing.
  frame.commentEditing = _state->commentEditing;
  frame.discountPanelOpen = _state->discountPanelOpen;
  frame.creating = _state->creating;
  frame.phone = _isPhone();
  frame.tableMode = _model.tableModeOn();
  frame.selectedServing = _model.getSelectedServingNumber().value_or(-1.0);
  frame.selectedPerson = _model.getSelectedTablePersonNumber().value_or(-1.0);
  frame.staffId = staff ? staff->id : QString();
  frame.inputsGeneration = _inputsGeneration;
  return out;
}

// Takes a view into the list that _refreshInPlace() works on, together with the factory that can
// make it again. It has effect only while rebuild() holds _buildingLines; preorder rows, built
// outside that span, are not recorded. A line that is not in the map is ignored, and the differing
// counts then force a full build next time.
void CurrentCheckWidget::registerLineView(CurrentCheckItemWidget* view, LineViewFactory rebuildView) {
  if (_refreshing || !_buildingLines || !view || !view->inputs().line) return;
  const auto& id = view->inputs().line->uniqueIdInCheck;
  if (!id) return;
  const auto found = _buildingLines->find(*id);
  if (found == _buildingLines->end()) return;
  const bool highlighted = _inputs.selectedLineId == id;
  _lineViews.push_back({view, *id, LineShown{found->second, highlighted}, std::move(rebuildView)});
  ++_lineViewsBuilt;
}

// Replaces the views of changed lines and the footer, keeping the other widgets and the scroll
// area. It returns false before touching anything if the content is not the same check in the same
// frame; rebuild() then does the full work. Example: of three lines the second goes from quantity
// 1 to 2, so one view is made anew and _lineViewsBuilt ends at 1.
bool CurrentCheckWidget::_refreshInPlace() {
  if (_content != Content::check || !_stackCheck || !_shown || _inputs.reservationPrint || _inputs.ownCheck)
    return false;
  const CheckPtr current = _model.getCurrentCheck();
  // _stackCheck is known to be set at this point, so passing this test also proves that current is
  // not null.
  if (current != _stackCheck) return false;
  // These are the conditions under which rebuild() would choose a different content for the same
  // check.
  if (_model.isCheckPaymentPending(current->checkTechnicalName) || !_model.areShiftsForAllBusinessUnitsOpened() ||
      _model.getCheckIssue(*current))
    return false;
  const CheckShown next = _shownOf(*current);
  // Equal frames mean the same ids in the same order, and equal counts mean no line lacks its
  // view. The lookups by key below rely on this, as does the row index kept inside each factory.
  if (!next.complete || next.frame != _frameShown || _lineViews.size() != next.lines->size()) return false;
  for (const auto& e : _lineViews)
    if (!e.view || !e.view->parentWidget() || !e.view->parentWidget()->layout()) return false;
  // The id can be read without a test because next.complete has shown that every line that is not
  // null has one.
  std::map<QString, std::shared_ptr<sales::Product>> byKey;
  for (const auto& line : current->productsOrdered)
    if (line) byKey.emplace(*line->uniqueIdInCheck, line);

  const auto engine = _model.checkEditingPricingEngine();
  const auto quotes = engine.rememberCheckQuotes();
  // Points to a local object, so it is set only while views are being built and cleared before the
  // function returns. The factories pass it on, which lets all new views share one engine and its
  // remembered quotes.
  _listEngine = &engine;
  // Keeps registerLineView() from adding entries to _lineViews while the loop below walks through
  // it.
  _refreshing = true;
  _lineViewsBuilt = 0;
  for (auto& e : _lineViews) {
    const auto& line = byKey.at(e.key);
    const bool highlighted = _inputs.selectedLineId == e.key;
    LineShown shown{next.lines->at(e.key), highlighted};
    // Equal fields are not enough: if the check now holds a different Product object under the
    // same id, the old view would go on reading the former one when it paints.
    if (shown == e.shown && line == e.view->inputs().line) continue;
    CurrentCheckItemWidget* old = e.view;
    CurrentCheckItemWidget* fresh = e.rebuild(line);
    // Without a new view the entry keeps its old view and old shown values, so the next refresh
    // tries the line again.
    if (!fresh) continue;
    // replaceWidget() returns the layout item that held the old view and leaves it to the caller,
    // hence the delete; the view itself is not freed by it. The new view takes over the old
    // position in the layout.
    delete old->parentWidget()->layout()->replaceWidget(old, fresh, Qt::FindChildrenRecursively);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    fresh->show();
    // Hidden at once, because deleteLater() frees the view only when control is back in the event
    // loop and it would otherwise be drawn over the new one.
    old->hide();
    old->deleteLater();
    e.view = fresh;
    e.shown = std::move(shown);
    ++_lineViewsBuilt;
  }
  _refreshing = false;
  _listEngine = nullptr;
  // The amounts and buttons below the lines follow every change.
  if (_footer && _footer->parentWidget() && _footer->parentWidget()->layout()) {
    QWidget* old = _footer;
    // The footer is replaced even if no line changed. It was built as a child of this editor, so
    // it moves to the old footer's parent before it enters that layout.
    QWidget* fresh = _buildCheckFooter(current);
    fresh->setParent(old->parentWidget());
    delete old->parentWidget()->layout()->replaceWidget(old, fresh, Qt::FindChildrenRecursively);
    fresh->show();
    old->hide();
    old->deleteLater();
    _footer = fresh;
  }
  _lastInPlace = true;
  return true;
}

// The order of the tests decides what wins: reservation print, then a pending payment, then the
// own check, and for the current check an issue before closed shifts before no check at all. The
// new content is complete before the old one is removed.
void CurrentCheckWidget::rebuild() {
  if (_refreshInPlace()) return;
  _lastInPlace = false;
  // Entries of the former content must go before anything is built, since registerLineView()
  // appends to this list during the build.
  _lineViews.clear();
  _lineViewsBuilt = 0;
  // Stays empty unless the check stack is built below with complete line data, so no other content
  // is ever refreshed in place.
  _stackCheck.reset();
  _footer = nullptr;
  QWidget* next = nullptr;
  if (_inputs.reservationPrint) {
    _content = Content::reservationPrint;
    next = _buildReservationPrint();
  } else {
    const CheckPtr shownCheck = _inputs.ownCheck ? _inputs.ownCheck : _model.getCurrentCheck();
    if (shownCheck && _model.isCheckPaymentPending(shownCheck->checkTechnicalName)) {
      _content = Content::pendingPayment;
      next = new bank::PendingCheckPayment(this);
    } else if (_inputs.ownCheck) {
      _content = Content::preorder;
      _state->editedCheck = _inputs.ownCheck;
      next = _buildPreorder();
    } else {
      const CheckList selector = selectorChecks();
      const CheckPtr current = _model.getCurrentCheck();
      _state->editedCheck = current;
      const bool allShiftsOpen = _model.areShiftsForAllBusinessUnitsOpened();
      const std::optional<checks::CheckIssue> issue =
          current ? _model.getCheckIssue(*current) : _model.getCheckCreationIssue();
      if (issue) {
        _content = Content::blocked;
        // Only an open check can be left. If the issue concerns creating a check, the callback
        // stays empty.
        std::function<void()> back;
        if (current) back = [this] { _leaveBlockedCheck(); };
        next = new BlockedCheck(_model, current, *issue, std::move(back), this);
      } else {
        auto* panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("currentCheckPanel"));
        panel->setStyleSheet(QStringLiteral("#currentCheckPanel{background:%1;border-top-left-radius:12px;"
                                            "border-top-right-radius:12px;}").arg(theme::white.name()));
        auto* holder = new QVBoxLayout(panel);
        holder->setContentsMargins(0, 0, 0, 0);
        QWidget* inner = nullptr;
        if (!allShiftsOpen) {
          _content = Content::shiftOpening;
          inner = _buildShiftOpeningColumn();
        } else if (!current) {
          _content = Content::emptyEditor;
          inner = _buildEmptyEditor(selector);
        } else {
          _content = Content::check;
          // One engine and one pricing of the check for all line views of this repaint.
          const CheckShown shown = _shownOf(*current);
          const auto engine = _model.checkEditingPricingEngine();
          const auto quotes = engine.rememberCheckQuotes();
          _listEngine = &engine;
          // Opens the span in which views are registered; the reset after the build closes it, so
          // rows made at other times do not get into _lineViews.
          _buildingLines = shown.lines;
          inner = _buildCurrentCheckStack(selector);
          _buildingLines.reset();
          _listEngine = nullptr;
          // With incomplete data _stackCheck remains null and each later rebuild() is a full one.
          if (shown.complete) {
            _stackCheck = current;
            _frameShown = shown.frame;
          }
        }
        // The builders create their widgets as children of the editor; here the finished piece
        // moves into the white panel.
        inner->setParent(panel);
        holder->addWidget(inner);
        next = panel;
      }
    }
  }
  if (_shown) {
    _root->removeWidget(_shown);
    _shown->hide();
    // Must not be a plain delete: _openDiscountPanel() calls rebuild() from the click of a button
    // inside this very content, which has to outlive that handler.
    _shown->deleteLater();
  }
  _shown = next;
  _root->addWidget(_shown);
  _shown->show();
}

QWidget* CurrentCheckWidget::_buildReservationPrint() {
  // While a print runs the spinner takes the place of both buttons, so no second print can be
  // started from here.
  if (_state->loading()) {
    auto* box = new QWidget(this);
    auto* l = new QHBoxLayout(box);
    l->addWidget(new LoadingWidget(20, 0, theme::green, box), 0, Qt::AlignCenter);
    return box;
  }
  const auto& t = l10n::l10n(this);
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  auto* kitchen = buttonOfEditor(row, "reservationKitchenButton", theme::orange, t.terminale074d44219(), false,  // "ОТПРАВИТЬ НА КУХНЮ"
                               !_inputs.printDisabled);  // "ОТПРАВИТЬ НА КУХНЮ"
  auto* bill = buttonOfEditor(row, "reservationPrecheckButton", check_editor_style::indigo, t.terminal7bdb3d0f7b(), false,  // "ПРЕЧЕК"
                            !_inputs.printDisabled);  // "ПРЕЧЕК"
  layout->addWidget(kitchen);
  layout->addWidget(bill);
  layout->addStretch(1);
  connect(kitchen, &QPushButton::clicked, this,
          [this] { printReservation(QStringLiteral("PRINT_RESERVATION_PREORDER")); });
  connect(bill, &QPushButton::clicked, this,
          [this] { printReservation(QStringLiteral("PRINT_RESERVATION_PRECHECK")); });
  return row;
}

// Asks the reservation screen for its check, then hands it to the printing service, all under the
// loading flag. The action is taken by value because the coroutine still needs it after its caller
// has returned. Nothing happens while another job is loading, with printing disabled or without
// the callback.
QCoro::Task<void> CurrentCheckWidget::printReservation(QString action) {
  if (_state->loading() || _inputs.printDisabled || !_inputs.reservationPrint) co_return;
  QPointer<CurrentCheckWidget> alive(this);
  CurrentCheckWidgetState* state = _state;
  // A copy, so new inputs arriving during the wait cannot pull the callback away.
  auto ask = _inputs.reservationPrint;
  AppStateModel& model = _model;
  std::function<QCoro::Task<void>()> job = [alive, state, ask, action, &model]() -> QCoro::Task<void> {
    auto asking = ask(action);
    CheckPtr check = co_await std::move(asking);
    // No check means there is nothing to print. The state object is a child of the editor, so
    // alive has to be tested before state is used again.
    if (!check || !alive) co_return;
    state->editedCheck = check;
    auto& printing = model.kitchenPrinting();
    // The printing service may not be set up; the user then gets an error dialog instead of a call
    // through an empty function.
    if (!printing.printReservation) {
      auto dialog = DialogManager::showErrorDialog(QString::fromUtf8(CurrentCheckWidgetState::printingMissingText()));
      co_await std::move(dialog);
      co_return;
    }
    auto run = printing.printReservation;
    auto printed = run(check, action);
    co_await std::move(printed);
  };
  auto guarded = state->_runWithLoading(std::move(job));
  co_await std::move(guarded);
}

QWidget* CurrentCheckWidget::_buildMobileViewChoiceButton(std::function<void()> action) {
  const QString text = l10n::localizeTerminalMessage(this, QStringLiteral("ПОКАЗАТЬ МЕНЮ")).toUpper();
  auto* b = new QPushButton(this);
  b->setObjectName(QStringLiteral("showMenuButton"));
  b->setMinimumHeight(40);
  b->setMaximumWidth(180);
  b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;"
                                  "padding:0 14px;font-weight:bold;}")
                       .arg(theme::green.name(), theme::white.name()));
  // The cap of 180 px less 14 px padding on each side leaves 152 px; the text is cut with an
  // ellipsis at 140 px to stay within that.
  b->setText(b->fontMetrics().elidedText(text, Qt::ElideRight, 140));
  connect(b, &QPushButton::clicked, this, [action] {
    if (action) action();
  });
  return b;
}

// Has the same line area and footer as the current check, but neither the selector nor the round
// buttons. Its footer is not kept in _footer, since this content is always built as a whole.
QWidget* CurrentCheckWidget::_buildPreorder() {
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("preorderPanel"));
  box->setAutoFillBackground(true);
  QPalette white = box->palette();
  white.setColor(QPalette::Window, check_editor_style::lineBackground);
  box->setPalette(white);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (_isPhone()) column->addWidget(_buildMobileViewChoiceButton(_inputs.showMenu), 0, Qt::AlignHCenter);
  auto* title = labelOfEditor(box, _inputs.title, 16, true, "preorderTitle");
  column->addSpacing(15);
  column->addWidget(title);
  column->addSpacing(15);
  const CheckPtr check = _state->editedCheck;
  column->addWidget(_buildLineArea(check), 1);
  auto* border = new QFrame(box);
  border->setFrameShape(QFrame::HLine);
  border->setStyleSheet(QStringLiteral("color:%1;").arg(theme::divider.name(QColor::HexArgb)));
  column->addWidget(border);
  column->addWidget(_buildCheckFooter(check));
  return box;
}

QWidget* CurrentCheckWidget::_buildShiftOpeningColumn() {
  QVBoxLayout* column = nullptr;
  QWidget* box = centredColumnOfEditor(this, &column);
  box->setObjectName(QStringLiteral("shiftOpeningColumn"));
  const Parts& p = parts();
  // Open only if the slot is filled and says so. An open panel hides the show-menu button on
  // phones and brings in the list of business units.
  const bool panelOpen = p.shiftOpeningPanelOpen && p.shiftOpeningPanelOpen(*this);
  if (_isPhone() && !panelOpen) column->addWidget(_buildMobileViewChoiceButton(_inputs.showMenu), 0, Qt::AlignHCenter);
  if (_model.getCurrentTable()) {
    QWidget* name = p.tableName ? p.tableName(*this) : nullptr;
    if (!name) name = labelOfEditor(box, _model.getCurrentTable()->name, 18, true, "tableNameBlock");
    column->addWidget(name);
  }
  column->addWidget(labelOfEditor(box, l10n::l10n(this).terminal70eef95292(), theme::bodyTextSize, false,  // "Откройте кассовые смены для всех юрлиц."
                                "shiftOpeningText"));  // "Откройте кассовые смены для всех юрлиц."
  if (panelOpen && p.businessUnitList) {
    if (QWidget* list = p.businessUnitList(*this)) column->addWidget(list);
  }
  // Staff without access to the cash desk administration see the text alone, with no panel for
  // opening shifts.
  if (_model.staffHasAccessToKassaAdmin()) {
    QWidget* opening = p.shiftOpening ? p.shiftOpening(*this) : nullptr;
    if (!opening) {
      // The shift-opening panel's place until it is built.
      auto* frame = new QFrame(box);
      frame->setObjectName(QStringLiteral("shiftOpeningSlot"));
      frame->setFrameShape(QFrame::StyledPanel);
      frame->setMinimumHeight(120);
      frame->setStyleSheet(QStringLiteral("#shiftOpeningSlot{border:1px solid %1;border-radius:10px;}")
                               .arg(theme::lightGrey.name()));
      opening = frame;
    }
    column->addWidget(opening);
  }
  column->addStretch(1);
  return box;
}

QWidget* CurrentCheckWidget::_buildEmptyEditor(const CheckList& selector) {
  const auto& t = l10n::l10n(this);
  QVBoxLayout* column = nullptr;
  QWidget* box = centredColumnOfEditor(this, &column);
  box->setObjectName(QStringLiteral("emptyEditor"));
  const Parts& p = parts();
  if (_isPhone()) column->addWidget(_buildMobileViewChoiceButton(_inputs.showMenu), 0, Qt::AlignHCenter);
  const bool tableMode = _model.tableModeOn();
  // The table's name appears only when it has no checks; otherwise the selector stands in this
  // place.
  if (tableMode && selector.empty() && _model.getCurrentTable()) {
    QWidget* name = p.tableName ? p.tableName(*this) : nullptr;
    if (!name) name = labelOfEditor(box, _model.getCurrentTable()->name, 18, true, "tableNameBlock");
    column->addWidget(name);
  }
  if (!selector.empty()) {
    if (_state->creating) {
      column->addWidget(new LoadingWidget(20, 0, theme::green, box), 0, Qt::AlignHCenter);
    } else if (p.checkSelector) {
      // The null check tells the selector that none of the offered checks is open.
      if (QWidget* s = p.checkSelector(*this, selector, nullptr)) column->addWidget(s);
    }
  }
  column->addWidget(labelOfEditor(box, t.terminal033dcba554(), 18, true, "openCheckText"));  // "Откройте кассовый чек."
  if (tableMode) {
    column->addWidget(labelOfEditor(box, t.terminal3dbf16b8eb(), theme::bodyTextSize, false,  // "Кол-во гостей:"
                                  "guestsLabel"));  // "Кол-во гостей:"
    // The wheel starts at 1 each time; the count keeps the last pick.
    auto* wheel = new WrappingWheelPicker(1, 15, 1, box);
    wheel->setObjectName(QStringLiteral("guestsWheel"));
    connect(wheel, &WrappingWheelPicker::valueChanged, this, [this](int v) { _state->guestsForNewCheck = v; });
    column->addWidget(wheel, 0, Qt::AlignHCenter);
  }
  // While an action is loading the button spins and is disabled, so a second click cannot open
  // another check.
  auto* open = buttonOfEditor(box, "openCheckButton", theme::green, t.terminal9cb83db24f(), _state->loading(),  // "ОТКРЫТЬ ЧЕК"
                            !_state->loading());  // "ОТКРЫТЬ ЧЕК"
  column->addWidget(open, 0, Qt::AlignHCenter);
  QPointer<CurrentCheckWidgetState> state(_state);
  connect(open, &QPushButton::clicked, this, [state] {
    if (!state) return;
    std::function<QCoro::Task<void>()> action = [state]() { return state->openNewCheck(); };
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on
    // without an owner.
    state->_runWithLoading(std::move(action));
  });
  column->addStretch(1);
  return box;
}

// Expects editedCheck to be set, which rebuild() does before calling it. Comment editing and the
// discount panel each take the room of the lines and the footer, which is why their flags are
// tested in several steps below.
QWidget* CurrentCheckWidget::_buildCurrentCheckStack(const CheckList& selector) {
  const CheckPtr check = _state->editedCheck;
  const auto& t = l10n::l10n(this);
  const Parts& p = parts();
  auto* stack = new QWidget(this);
  stack->setObjectName(QStringLiteral("currentCheckStack"));
  auto* column = new QVBoxLayout(stack);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // 1. Show-menu button on phones.
  if (_isPhone()) column->addWidget(_buildMobileViewChoiceButton(_inputs.showMenu), 0, Qt::AlignHCenter);
  // 2. The check selector, or a spinner while a new check is created.
  if (_state->creating) {
    column->addWidget(new LoadingWidget(20, 0, theme::green, stack), 0, Qt::AlignHCenter);
  } else {
    // A null result from the slot is treated like an empty slot: the check's name is shown as a
    // plain heading.
    QWidget* header = p.checkSelector ? p.checkSelector(*this, selector, check) : nullptr;
    if (!header) {
      auto* label = labelOfEditor(stack, t.terminal77ed661fc3(check->checkHumanName), 16, true,  // "Чек № {0}"
                                "checkHeader");  // "Чек № {0}"
      label->setContentsMargins(12, 10, 12, 10);
      header = label;
    }
    column->addWidget(header);
  }
  // 3. The comment.
  if (check->comments && !check->comments->isEmpty() && !_state->commentEditing) {
    auto* comment = new QLabel(t.terminal3a1208cf64(*check->comments), stack);  // "Комментарий: {0}"
    comment->setObjectName(QStringLiteral("checkComment"));
    comment->setFont(theme::font(12));
    comment->setWordWrap(true);
    comment->setContentsMargins(12, 0, 12, 4);
    column->addWidget(comment);
  }
  // 4. The lines.
  // Hidden lines leave their room to the fields or the panel below.
  column->addWidget(_buildLineArea(check), _state->commentEditing || _state->discountPanelOpen ? 0 : 1);
  // 5. The identifier field (a check without servings).
  if (_state->commentEditing && check->servings.empty() && p.badgeField)
    if (QWidget* w = p.badgeField(*this, check)) column->addWidget(w);
  // 6. The comment field.
  if (_state->commentEditing && p.commentField)
    if (QWidget* w = p.commentField(*this, check)) column->addWidget(w);
  // 7. The discount-and-move panel.
  if (_state->discountPanelOpen && p.discountsAndCheckMove)
    if (QWidget* w = p.discountsAndCheckMove(*this, check)) column->addWidget(w, 1);
  // 8. The footer.
  if (!_state->commentEditing && !_state->discountPanelOpen && checkHasProducts()) {
    auto* border = new QFrame(stack);
    border->setFrameShape(QFrame::HLine);
    border->setStyleSheet(QStringLiteral("color:%1;").arg(theme::divider.name(QColor::HexArgb)));
    column->addWidget(border);
    // Remembered so that _refreshInPlace() can exchange it. Without products there is no footer
    // and the pointer stays null.
    _footer = _buildCheckFooter(check);
    column->addWidget(_footer);
  }
  return _buildFloatingButtons(stack, check);
}

// Returns the stack itself if neither button applies, otherwise a host that contains it; the
// caller must go on with the returned widget.
QWidget* CurrentCheckWidget::_buildFloatingButtons(QWidget* stack, const CheckPtr& check) {
  const Parts& p = parts();
  const bool hasLines = checkHasProducts();
  // Both buttons open parts other screens fill; without them there is nothing to open.
  const bool comment = hasLines && !_state->discountPanelOpen && p.commentField;
  // Not offered once the precheck is printed or for a check marked online. The comment button has
  // no such limit and stays during comment editing, where its tick closes the field.
  const bool panel = hasLines && !_state->commentEditing && !check->precheckPrintedDateTime && check->online != true &&
                     !_state->discountPanelOpen && p.discountsAndCheckMove;
  if (!comment && !panel) return stack;
  auto* host = new FloatingButtonsHostOfEditor(this);
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(stack);
  // Parent and size are set before the host is first shown. The button therefore appears along
  // with it, and the first resizeEvent() already knows the final 56 px, twice the corner radius
  // that makes it round.
  auto place = [host](QPushButton* b, bool right) {
    b->setParent(host);
    b->setFixedSize(56, 56);
    (right ? host->right : host->left) = b;
  };
  if (comment) {
    auto* b = new QPushButton(_state->commentEditing ? QStringLiteral("✓") : QStringLiteral("💬"));
    b->setObjectName(QStringLiteral("commentButton"));
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:28px;font-size:24px;}")
                         .arg(theme::orange.name(), theme::white.name()));
    connect(b, &QPushButton::clicked, this, [this] {
      // A registered toggle replaces the default entirely and is then responsible for the flag and
      // the repaint itself.
      if (const auto& toggle = parts().commentToggle) return toggle(*this);
      _state->commentEditing = !_state->commentEditing;
      markNeedsRebuild();
    });
    place(b, true);
  }
  if (panel) {
    auto* b = new QPushButton(QStringLiteral("⋯"));
    b->setObjectName(QStringLiteral("panelButton"));
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:28px;font-size:28px;}")
                         .arg(check_editor_style::indigo.name(), theme::white.name()));
    connect(b, &QPushButton::clicked, this, [this] { _openDiscountPanel(); });
    place(b, false);
  }
  return host;
}

// Shows the panel first and saves the check afterwards, so the user does not wait for the save.
// The local shared pointer keeps the check alive during the wait even if the editor moves on to
// another one.
QCoro::Task<void> CurrentCheckWidget::_openDiscountPanel() {
  const CheckPtr check = _state->editedCheck;
  if (!check) co_return;
  QPointer<CurrentCheckWidget> alive(this);
  _state->discountPanelOpen = true;
  for (const auto& line : check->productsOrdered) {
    if (!line) continue;
    // Marks left on the lines are cleared, so the panel starts with nothing picked and a picked
    // quantity of zero.
    line->selected = false;
    line->selectedQuantity = 0;
  }
  // Built at once rather than just marked. The changed discountPanelOpen makes the frames differ,
  // so this is a full build.
  rebuild();
  AppStateModel& model = _model;
  auto saved = model.setCurrentCheck(check);
  co_await std::move(saved);
  if (!alive) co_return;
  // Taken after the save, so the copy holds the check as it stood when setCurrentCheck() had
  // finished.
  _state->checkCopy = check->makeCopy();
  markNeedsRebuild();
}

// Drops the current check first and clears the selection only once that is done. The editor may be
// gone by then, hence the test in between.
QCoro::Task<void> CurrentCheckWidget::_leaveBlockedCheck() {
  QPointer<CurrentCheckWidget> alive(this);
  AppStateModel& model = _model;
  auto cleared = model.setCurrentCheck(nullptr);
  co_await std::move(cleared);
  if (!alive) co_return;
  // A copy: clearing the selection hands this editor new inputs.
  if (const auto clear = _inputs.clearSelection) clear();
}

QWidget* CurrentCheckWidget::_buildLineArea(const CheckPtr& check) {
  // The line area builders return an empty widget rather than null, because callers add the result
  // to a layout without testing it.
  if (!check) return new QWidget(this);
  return check->tableName ? _buildTableCheckMode(check) : _buildQuickCheckMode(check);
}

QWidget* CurrentCheckWidget::_buildQuickCheckMode(const CheckPtr& check) {
  if (_state->commentEditing || _state->discountPanelOpen) return new QWidget(this);
  if (!check->productsOrdered.empty()) return _buildProductRows(check);
  auto* placeholder = labelOfEditor(this, l10n::l10n(this).terminale9aec161ad(), 20, false,  // "Добавьте позиции в чек."
                                  "addLinesPlaceholder");  // "Добавьте позиции в чек."
  placeholder->setContentsMargins(40, 40, 40, 40);
  return placeholder;
}

// With servings the list comes from the slot, or from plain product rows if the slot gives none.
// Without servings only a hint to add one is shown, and nothing at all after the precheck.
// Products of such a check get no views here, so the counts in _refreshInPlace() differ and it
// falls back to a full build.
QWidget* CurrentCheckWidget::_buildTableCheckMode(const CheckPtr& check) {
  const Parts& p = parts();
  if (_state->commentEditing || _state->discountPanelOpen) return new QWidget(this);
  if (!check->servings.empty()) {
    QWidget* list = p.servingsList ? p.servingsList(*this, check) : nullptr;
    return list ? list : _buildProductRows(check);
  }
  if (check->precheckPrintedDateTime) return new QWidget(this);
  QVBoxLayout* column = nullptr;
  QWidget* box = centredColumnOfEditor(this, &column);
  column->addWidget(labelOfEditor(box, l10n::l10n(this).terminal4a51a40f70(), 20, false,  // "Добавьте подачу в чек."
                                "addServingPlaceholder"));  // "Добавьте подачу в чек."
  if (p.addServingButton)
    if (QWidget* add = p.addServingButton(*this, check)) column->addWidget(add, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return box;
}

QWidget* CurrentCheckWidget::_buildProductRows(const CheckPtr& check) {
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("checkLines"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(true);
  QPalette white = scroll->viewport()->palette();
  white.setColor(QPalette::Window, check_editor_style::lineBackground);
  scroll->viewport()->setPalette(white);
  auto* body = new QWidget(scroll);
  body->setAutoFillBackground(true);
  body->setPalette(white);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 30);
  column->setSpacing(0);
  int index = 0;
  QPointer<CurrentCheckWidget> self(this);
  // Used for the first build and again by _refreshInPlace(). It holds body as a raw pointer, which
  // is sound because rebuild() empties _lineViews, and the factories with it, before the old
  // content is released.
  const auto build = [self, body](const std::shared_ptr<sales::Product>& line, int at) -> CurrentCheckItemWidget* {
    if (!self) return nullptr;
    CurrentCheckItemInputs in;
    in.line = line;
    // Only the first row draws the column header.
    in.firstLine = at == 0;
    in.selectedLineId = self->_inputs.selectedLineId;
    in.ownCheck = self->_inputs.ownCheck;
    in.onTap = self->_inputs.onLineSelected;
    // Null outside the two spans that set it, for example in a preorder; the line then takes the
    // state object's engine.
    in.engine = self->_listEngine;
    auto* row = new CurrentCheckItemWidget(self->_model, std::move(in), body);
    // Lines without an id are named after the product and position, so "p7" at index 2 becomes
    // "p7_2".
    row->setObjectName(line->uniqueIdInCheck ? *line->uniqueIdInCheck : line->id + u'_' + QString::number(at));
    return row;
  };
  for (const auto& line : check->productsOrdered) {
    // Skipped without advancing index: for a list of null, A, B the rows get 0 and 1, and A still
    // draws the header.
    if (!line) continue;
    auto* row = build(line, index);
    column->addWidget(row);
    // The factory keeps the row's index. That holds because a refresh in place happens only while
    // the order of the lines is unchanged.
    registerLineView(row, [build, index](std::shared_ptr<sales::Product> now) { return build(now, index); });
    ++index;
  }
  column->addStretch(1);
  scroll->setWidget(body);
  return scroll;
}

QWidget* CurrentCheckWidget::_buildCheckFooter(const CheckPtr& check) {
  if (!check) return new QWidget(this);
  CheckFooter::PreorderInputs in;
  in.saving = _inputs.preorderSaving;
  in.onSave = _inputs.onSavePreorder;
  QPointer<CurrentCheckWidget> self(this);
  // The callback lives in the footer and reaches the editor through a guarded pointer, so a late
  // call after the editor's end does nothing.
  in.onPay = [self](CheckPtr c) {
    if (self) self->openPayment(std::move(c));
  };
  return new CheckFooter(*_state, check, std::move(in), this);
}

// Opens the payment page, waits until its task ends and then resets the editor: first the selected
// line, then the menu, then the owner's own follow-up.
QCoro::Task<void> CurrentCheckWidget::openPayment(CheckPtr check) {
  if (!check) co_return;
  QPointer<CurrentCheckWidget> alive(this);
  const QString method = _state->startingPaymentMethod(*check);
  auto route = paymentPageRoute();
  auto shown = route(this, check, method);
  co_await std::move(shown);
  if (!alive) co_return;
  // Copies: each of them may hand this editor new inputs, which frees the callback still running.
  const auto onLineSelected = _inputs.onLineSelected;
  const auto resetMenu = _inputs.resetMenu;
  const auto afterPayment = _inputs.afterPayment;
  if (onLineSelected) onLineSelected(std::nullopt, nullptr);
  // Each callback may also destroy the editor, so alive is tested again before the next one.
  if (alive && resetMenu) resetMenu();
  if (alive && afterPayment) afterPayment();
}

}  // namespace zelmora::ui
