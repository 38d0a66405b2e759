#pragma once
// The check's comment and identifier: the check editor's two fields behind
// its comment button (saved through updateCheckCommentAndBadge), and the small
// comment sheet the kitchen screen opens for a check. The editor's parts
// register themselves from here.

#include "keyboard/keyboard_fwd.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace zelmora::ui {

class CurrentCheckWidget;
class CurrentCheckWidgetState;
class LoadingButton;
class Route;

// The editor's comment and identifier texts; they live as long as the editor state.
class CheckCommentFields final : public QObject {
  Q_OBJECT

 public:
  explicit CheckCommentFields(QObject* parent);
  keyboard::KeyboardTextController* comment() const { return _comment; }
  keyboard::KeyboardTextController* badge() const { return _badge; }
  // The editor state's fields, made on first use.
  static CheckCommentFields& of(CurrentCheckWidgetState& state);

 private:
  keyboard::KeyboardTextController* _comment;
  keyboard::KeyboardTextController* _badge;
};

// The editor's comment field (six lines) and identifier field (one line).
QWidget* _renderCheckComments(CurrentCheckWidget& editor);
QWidget* _renderCheckBadgeString(CurrentCheckWidget& editor);

// The comment button: loads both fields from the check, or saves them.
// A refused save leaves the editing on with the texts as typed.
QCoro::Task<void> toggleCheckComment(QPointer<CurrentCheckWidget> editor);

// Makes sure the editor asks for the comment parts (the registration runs once).
void registerCheckCommentParts();

// The comment sheet of one check: a title, the comment field and the save button.
class CheckCommentSheet final : public QWidget {
  Q_OBJECT

 public:
  CheckCommentSheet(AppStateModel& model, std::shared_ptr<sales::Check> check, QWidget* parent = nullptr);
  ~CheckCommentSheet() override;

  bool saving() const { return _saving; }
  keyboard::KeyboardTextController* field() const { return _field; }
  LoadingButton* saveButton() const { return _save; }
  // The save button's action.
  QCoro::Task<void> save();

 private:
  void _repaintSave();
  // A refused save: the form is usable again (while shown) and the refusal is told.
  static QCoro::Task<void> _refuseSave(QPointer<CheckCommentSheet> sheet, QString text);
  void _close();

  AppStateModel& _model;
  std::shared_ptr<sales::Check> _check;
  keyboard::KeyboardTextController* _field;
  LoadingButton* _save = nullptr;
  bool _saving = false;
};

// Shows the sheet for `check` as a bottom sheet not expanded to full height.
Route* showCheckCommentSheet(QWidget* context, AppStateModel& model, std::shared_ptr<sales::Check> check);

}  // namespace zelmora::ui
