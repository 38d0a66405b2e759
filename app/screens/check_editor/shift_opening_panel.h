#pragma once
// The shift-opening column of the check editor: the button that opens the
// panel, the cash field, cancel and open, the checklist warning, and the list
// of business units without an open shift. Its state lives with the editor
// (`ShiftOpeningState`, one per editor) and the panel widget is kept across
// the editor's repaints, so typing in the cash field never loses its focus.

#include "keyboard/keyboard_fwd.h"
#include "records/number.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace zelmora::ui {

class CurrentCheckWidget;
class LoadingWidget;
class ShiftOpeningPanel;

class ShiftOpeningState final : public QObject {
  Q_OBJECT

 public:
  // The state of `editor`, made on first use.
  static ShiftOpeningState& of(CurrentCheckWidget& editor);

  bool openingPanel = false;
  std::optional<sales::Number> enteredAmount;
  bool openingValid = false;
  bool checklistWarning = false;
  QString chosenUnitName;
  keyboard::KeyboardTextController* cashText() const { return _cashText; }

  // The cash field's text changed: the amount and the valid flag follow it.
  void setCashText(const QString& text);
  // "ОТКРЫТЬ КАССОВУЮ СМЕНУ".
  void showPanel();
  // "ОТКРЫТЬ СМЕНУ" may be pressed.
  bool canOpen() const;
  // "ОТКРЫТЬ СМЕНУ": the opening under the editor's guarded runner.
  QCoro::Task<void> open();
  // "ОТКРЫТЬ СМЕНУ" or cancel closed it: flags off, field emptied.
  void closePanel();
  // A business unit picked in the list (the offered unit's id).
  void chooseBusinessUnit(const QString& id, const QString& name);

  // The text as a number: none for an empty or unreadable text ("," reads as ".").
  static std::optional<sales::Number> readAmount(const QString& text);
  // The selected unit when it is still without an open shift, else none: a
  // unit whose shift is open is never offered as the one to open.
  static std::optional<QString> offeredSelection(const AppStateModel& model);

  ShiftOpeningPanel* panel();

 private:
  explicit ShiftOpeningState(CurrentCheckWidget& editor);
  void _changedPanel();
  void _repaintEditor();
  void _stampLocalEdit();

  CurrentCheckWidget& _editor;
  keyboard::KeyboardTextController* _cashText;
  QPointer<ShiftOpeningPanel> _panel;
};

class ShiftOpeningPanel final : public QWidget {
  Q_OBJECT

 public:
  ShiftOpeningPanel(CurrentCheckWidget& editor, ShiftOpeningState& state);
  // Shows what the state says (and the editor's loading flag).
  void refresh();
  void removeFocus();
  keyboard::VirtualKeyboardTextField* cashField() const { return _cashField; }

 private:
  CurrentCheckWidget& _editor;
  ShiftOpeningState& _state;
  keyboard::VirtualKeyboardTextField* _cashField = nullptr;
  QWidget* _buttons = nullptr;
  QPushButton* _open = nullptr;
  LoadingWidget* _spinner = nullptr;
  QFrame* _warning = nullptr;
  QPushButton* _showPanel = nullptr;
};

// The drop-down list of the business units without an open shift.
QWidget* buildBusinessUnitsDropdown(CurrentCheckWidget& editor);

}  // namespace zelmora::ui
