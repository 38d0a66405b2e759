/*
 * Builds the check editor's comment and identifier fields and the separate comment sheet, and
 * saves what is typed in them. The editor gets its three hooks from the parts table filled during
 * static initialization. The typed texts sit in controllers owned by the editor state, so the
 * field widgets can be rebuilt without losing them, and one toggle loads them from the check or
 * writes them back. The sheet has its own controller and save path: it checks that editing is
 * allowed, queues an operation, stores the check locally, then starts delivery. Both saves are
 * coroutines, so the widgets are checked again after a wait.
 */
#include "screens/check_editor/check_comment.h"

#include "components/bottom_sheet.h"
#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/loading_button.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "records/pending_operation.h"
#include "screens/check_editor/check_panel_errors.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/check_editor/current_check_widget_state.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// A speech bubble, drawn here.
class CommentBubbleIcon final : public QWidget {
 public:
  // The size is fixed here because the drawing is scaled from the widget's own width and height.
  explicit CommentBubbleIcon(int size, QColor color) : _color(std::move(color)) { setFixedSize(size, size); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width(), h = height();
    QPainterPath path;
    // The shape is given in fractions of the widget. At size 24 the body runs from y 2.88 to
    // 17.28, with a corner radius of 4.32.
    path.addRoundedRect(QRectF(w * 0.08, h * 0.12, w * 0.84, h * 0.6), w * 0.18, w * 0.18);
    QPainterPath tail;
    // The tail starts inside the body, at y 16.32 and 16.8 for size 24, while the body ends at
    // 17.28. This overlap lets the two outlines merge; its tip reaches y 22.08.
    tail.moveTo(w * 0.28, h * 0.68);
    tail.lineTo(w * 0.22, h * 0.92);
    tail.lineTo(w * 0.5, h * 0.7);
    tail.closeSubpath();
    p.setPen(QPen(_color, 1.8));
    p.setBrush(Qt::NoBrush);
    // Uniting the paths first drops the edges inside the overlap, so a single outline is stroked
    // and no line crosses the bubble where the tail joins.
    p.drawPath(path.united(tail));
  }

 private:
  QColor _color;
};

QLabel* hashIconOfComment() {
  auto* label = new QLabel(QStringLiteral("#"));
  label->setFont(theme::font(20, QFont::Bold));
  label->setStyleSheet(QStringLiteral("color:%1;").arg(theme::grey.name()));
  label->setFixedWidth(24);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// Shared by the two editor fields and the sheet. The clear handler captures the raw controller
// pointer, so the controller has to outlive the field.
keyboard::VirtualKeyboardTextField* commentFieldOf(keyboard::KeyboardTextController* controller, QWidget* prefix,
                                                   const QString& placeholder, int lines, QMargins margin) {
  keyboard::VirtualKeyboardTextFieldOptions options;
  options.controller = controller;
  options.prefix = prefix;
  options.placeholder = placeholder;
  // Equal limits keep the line count from following the text.
  options.minLines = lines;
  options.maxLines = lines;
  options.margin = margin;
  options.fontSize = 16;
  // The field keeps the controller's text and selection as typed.
  options.onChanged = [](const QString&, const keyboard::TextValue&) {};
  options.onClear = [controller] { controller->clear(); };
  return new keyboard::VirtualKeyboardTextField(std::move(options));
}

// The lambda runs once, when this translation unit's statics are initialized; the bool exists to
// give that run something to initialize. It writes into the table returned by parts(), which the
// editor class shares between its instances.
const bool checkCommentPartsRegistered = [] {
  CurrentCheckWidget::Parts& parts = CurrentCheckWidget::parts();
  parts.commentField = [](CurrentCheckWidget& editor, std::shared_ptr<sales::Check>) -> QWidget* {
    return _renderCheckComments(editor);
  };
  parts.badgeField = [](CurrentCheckWidget& editor, std::shared_ptr<sales::Check>) -> QWidget* {
    return _renderCheckBadgeString(editor);
  };
  // The reference becomes a QPointer here, because the coroutine may still be waiting when the
  // editor is destroyed. The returned task is dropped: a QCoro task starts at once and runs on
  // without its handle.
  parts.commentToggle = [](CurrentCheckWidget& editor) { toggleCheckComment(QPointer<CurrentCheckWidget>(&editor)); };
  return true;
}();

}  // namespace

// Reading the constant does no work. The call gives other code a reference into this translation
// unit, which keeps a linker from leaving it, and its registration, out of a static library.
void registerCheckCommentParts() { (void)checkCommentPartsRegistered; }

// Both controllers are children of this object, which is itself a child of the editor state, so
// they are deleted together with the state.
CheckCommentFields::CheckCommentFields(QObject* parent)
    : QObject(parent),
      _comment(new keyboard::KeyboardTextController(this)),
      _badge(new keyboard::KeyboardTextController(this)) {
  // of() finds the object by this name. If the two strings differed, each call would make a new
  // pair of empty controllers.
  setObjectName(QStringLiteral("checkCommentFields"));
}

// The lookup covers direct children only, so an object of the same name deeper in the tree is not
// taken. The first call creates the pair, and later calls return the same one.
CheckCommentFields& CheckCommentFields::of(CurrentCheckWidgetState& state) {
  auto* fields = state.findChild<CheckCommentFields*>(QStringLiteral("checkCommentFields"), Qt::FindDirectChildrenOnly);
  if (!fields) fields = new CheckCommentFields(&state);
  return *fields;
}

// Makes new widgets on each call and attaches them to the lasting controllers, so a rebuild in the
// middle of typing shows the text again.
QWidget* _renderCheckComments(CurrentCheckWidget& editor) {
  CheckCommentFields& fields = CheckCommentFields::of(editor.editorState());
  const bool dark = theme::isDarkMode();
  auto* box = new QFrame;
  box->setObjectName(QStringLiteral("checkCommentBox"));
  // The selector names this one frame, so the background and the rounding do not spread to the
  // widgets inside it.
  box->setStyleSheet(QStringLiteral("QFrame#checkCommentBox{background:%1;border-radius:12px;}")
                         .arg(dark ? theme::darkBackground.name() : theme::white.name()));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* field = commentFieldOf(fields.comment(), new CommentBubbleIcon(24, theme::grey),
                               l10n::l10n(&editor).terminal829038c9ec(),  // "Комментарий"
                               6, QMargins());
  field->setObjectName(QStringLiteral("checkCommentField"));
  layout->addWidget(field);
  // The field sits at the top of the room the hidden lines leave; the rest stays empty.
  auto* outer = new QWidget;
  outer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  auto* around = new QVBoxLayout(outer);
  around->setContentsMargins(15, 15, 15, 15);
  around->addWidget(box);
  around->addStretch(1);
  return outer;
}

QWidget* _renderCheckBadgeString(CurrentCheckWidget& editor) {
  CheckCommentFields& fields = CheckCommentFields::of(editor.editorState());
  auto* outer = new QWidget;
  // Maximum keeps this block at its size hint, while the comment block is Expanding and takes the
  // spare height.
  outer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* around = new QVBoxLayout(outer);
  around->setContentsMargins(15, 15, 15, 0);
  auto* field = commentFieldOf(fields.badge(), hashIconOfComment(),
                               l10n::l10n(&editor).terminal754cbaf529(),  // "Идентификатор"
                               1, QMargins());
  field->setObjectName(QStringLiteral("checkBadgeField"));
  around->addWidget(field);
  return outer;
}

// Works in two directions, chosen by commentEditing. When it is off, the texts are loaded from the
// check and editing opens; when it is on, they are saved, cleared and editing closes. The flag
// flips at the very end, so a path that returns early leaves the mode as it was.
QCoro::Task<void> toggleCheckComment(QPointer<CurrentCheckWidget> editor) {
  if (!editor) co_return;
  CurrentCheckWidgetState& state = editor->editorState();
  CheckCommentFields& fields = CheckCommentFields::of(state);
  // The fields are a child of the state, so this pointer also turns null when the state is
  // destroyed during the wait.
  QPointer<CheckCommentFields> alive(&fields);
  const std::shared_ptr<sales::Check> check = state.editedCheck;
  if (state.commentEditing) {
    if (check) {
      // The texts go into the check first, because the save below is given the check and not the
      // texts.
      check->comments = fields.comment()->text();
      check->badgeString = fields.badge()->text();
      // A preorder is not saved through the model here; its owner is told through onChange, if one
      // is set.
      if (!state.preorderMode) {
        try {
          QCoro::Task<void> saving = state.model().updateCheckCommentAndBadge(check);
          co_await std::move(saving);
        } catch (...) {
          // A refused save keeps the editing on with the texts as typed; no message.
          debugLog(QStringLiteral("Could not save the check comment: ") + errorText(std::current_exception()));
          // Returning here skips both the clearing and the flip of the flag.
          co_return;
        }
        // The wait may have outlasted the editor or its state, and everything below uses both.
        if (!editor || !alive) co_return;
      } else if (editor->inputs().onChange) {
        editor->inputs().onChange();
      }
    }
    // Reached after a save, after a preorder change, and also when there is no check, in which
    // case nothing was written.
    fields.comment()->clear();
    fields.badge()->clear();
  } else {
    // A missing check or a missing text loads as an empty string, which replaces whatever the
    // controller held before.
    fields.comment()->setText(check && check->comments ? *check->comments : QString());
    fields.badge()->setText(check && check->badgeString ? *check->badgeString : QString());
  }
  CurrentCheckWidgetState& now = editor->editorState();
  now.commentEditing = !now.commentEditing;
  // Announced after the flip, so listeners read the new mode.
  Q_EMIT now.changed();
}

// ---- The comment sheet -----------------------------------------------------------

CheckCommentSheet::CheckCommentSheet(AppStateModel& model, std::shared_ptr<sales::Check> check, QWidget* parent)
    : QWidget(parent), _model(model), _check(std::move(check)), _field(new keyboard::KeyboardTextController(this)) {
  setObjectName(QStringLiteral("checkCommentSheet"));
  // A null check is accepted: the field starts empty, the title gets an empty name, and save()
  // returns at once.
  _field->setText(_check && _check->comments ? *_check->comments : QString());
  setFixedHeight(270);
  const auto& t = l10n::l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QLabel(t.terminal193ef27228(_check ? _check->checkHumanName : QString()));  // "Комментарий к чеку №{0}"
  bar->setObjectName(QStringLiteral("checkCommentSheetTitle"));
  bar->setFont(theme::font(18, QFont::Light));
  bar->setAlignment(Qt::AlignCenter);
  bar->setFixedHeight(56);
  bar->setStyleSheet(QStringLiteral("background:%1;color:%2;border-top-left-radius:12px;border-top-right-radius:12px;")
                         .arg(theme::green.name(), theme::white.name()));
  column->addWidget(bar);

  auto* rows = new QVBoxLayout;
  rows->setContentsMargins(15, 16, 15, 16);
  rows->setSpacing(16);
  auto* field = commentFieldOf(_field, new CommentBubbleIcon(24, theme::grey),
                               t.terminalfbd7d2cde7(),  // "Комментарий к чеку"
                               1, QMargins());
  field->setObjectName(QStringLiteral("checkCommentSheetField"));
  rows->addWidget(field);
  _save = new LoadingButton("checkCommentSheetSave");
  _save->setMinimumHeight(50);
  const bool phonePortrait = windowDeviceMode(*this) == u"phonePortrait";
  _save->setFont(theme::font(phonePortrait ? 14 : 17, QFont::DemiBold));
  _save->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:6px;}")
                           .arg(theme::green.name(), theme::white.name()));
  // The click drops the task; save() handles its own failures and guards against a second press.
  connect(_save, &QPushButton::clicked, this, [this] { save(); });
  rows->addWidget(_save);
  rows->addStretch(1);
  column->addLayout(rows, 1);
  // Sets the button's text and state for the first time, so it has to come after the button is
  // created.
  _repaintSave();
}

CheckCommentSheet::~CheckCommentSheet() = default;

void CheckCommentSheet::_repaintSave() {
  _save->setState(l10n::l10n(this).terminal4864057d62(), _saving);  // "Сохранить"
  _save->setEnabled(!_saving);
}

// Does nothing when the sheet is in no navigator or has no route there.
void CheckCommentSheet::_close() {
  if (Navigator* nav = Navigator::of(this)) {
    if (Route* route = nav->routeOf(this)) nav->popRoute(route);
  }
}

// Static and holding a QPointer, so the refusal is still told after the sheet is gone. The text is
// taken by value because the coroutine keeps it across the wait.
QCoro::Task<void> CheckCommentSheet::_refuseSave(QPointer<CheckCommentSheet> sheet, QString text) {
  if (sheet) {
    sheet->_saving = false;
    sheet->_repaintSave();
  }
  QCoro::Task<void> shown = DialogManager::showErrorDialog(text);
  co_await std::move(shown);
}

QCoro::Task<void> CheckCommentSheet::save() {
  if (_saving || !_check) co_return;
  QPointer<CheckCommentSheet> alive(this);
  // The model and the check are copied to locals, since the members are gone if the sheet is
  // closed during a wait.
  AppStateModel& model = _model;
  const std::shared_ptr<sales::Check> check = _check;
  // Set before the first wait, so a second click meets the guard at the top and returns.
  _saving = true;
  _repaintSave();
  // Failures are noted here and reported after the try blocks, because C++ does not allow co_await
  // inside a catch handler.
  std::optional<QString> refused;
  try {
    model.ensureCheckCanBeEdited(*check);
  } catch (...) {
    refused = userTextOfCheckPanels(std::current_exception());
  }
  // Nothing is queued for a check that cannot be edited.
  if (!refused) {
    // Each queued change takes the next number: a check without one gets 1, a check at 4 gets 5.
    const qint64 next = (check->checkOperationNumber ? check->checkOperationNumber->toInt() : 0) + 1;
    check->checkOperationNumber = sales::Number(next);
    check->comments = _field->text();
    Json data = Json::object();
    // Serialized after the number and the comment are set, so the queued copy of the check carries
    // both.
    data["check"] = check->toJson();
    data["checkTechnicalName"] = u8(check->checkTechnicalName);
    data["comments"] = u8(*check->comments);
    const PendingOperation operation = PendingOperation::generateNewPendingOperationV3(
        check->checkHumanName, check->checkOperationNumber, check->checkTechnicalName, data, model.getTerminalId(),
        QStringLiteral("UPDATE_CHECK_COMMENT"));
    try {
      {
        // Queued before anything is stored locally: if queueing throws, the two local updates
        // below are skipped.
        QCoro::Task<void> queued = model.addToPendingOperations(operation);
        co_await std::move(queued);
      }
      // What is queued is also what the terminal keeps: the check is stored, as current only when it is.
      const std::shared_ptr<sales::Check> current = model.getCurrentCheck();
      // Compared by technical name, because the current check may be a different object for the
      // same check.
      const bool isCurrent = current && current->checkTechnicalName == check->checkTechnicalName;
      {
        QCoro::Task<void> stored = model.updateInLocalChecks(check);
        co_await std::move(stored);
      }
      if (isCurrent) {
        QCoro::Task<void> made = model.setCurrentCheck(check);
        co_await std::move(made);
      }
    } catch (...) {
      refused = userTextOfCheckPanels(std::current_exception());
    }
  }
  if (refused) {
    QCoro::Task<void> told = _refuseSave(alive, *refused);
    co_await std::move(told);
    co_return;
  }
  // Started before the test for the sheet, so a saved comment is sent on even if the sheet was
  // closed meanwhile.
  model.startPendingOperationsDelivery();
  if (!alive) co_return;
  _saving = false;
  check->comments = _field->text();
  _repaintSave();
  _close();
}

Route* showCheckCommentSheet(QWidget* context, AppStateModel& model, std::shared_ptr<sales::Check> check) {
  auto* sheet = new CheckCommentSheet(model, std::move(check));
  // Without a context widget the root navigator shows the sheet. It can be dismissed at any
  // moment, also during a save.
  return showModalBottomSheet(context ? Navigator::of(context) : Navigator::root(), sheet,
                              {.fullHeight = false, .dismissible = true});
}

}  // namespace zelmora::ui
