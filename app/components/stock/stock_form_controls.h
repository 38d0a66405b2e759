#pragma once
// The shared controls of the stock document forms (transfer, realization,
// production, write-off, shipment):
//
// - StockDocumentDateTimePicker: "Дата и время *", a date wheel and below it
//   the hour and minute fields (at most two digits each). Every change reports the
//   chosen day at the typed hour and minute, or none when that is not a whole
//   time of the last 365 days (see isValid).
//     new StockDocumentDateTimePicker({.initialDateTime = now, .isCompact = true,
//                                      .onChanged = [](std::optional<DateTime> at) { ... }});
// - StockWarehouseSelector: the warehouse field of a form that works in one
//   organization; no space below two warehouses. It reports only the user's
//   picks, never its preset.
//     new StockWarehouseSelector(model, organizationId, warehouseId, [](const QString& id) { ... });
// - StockChoiceBox: a tappable box showing a choice (icon, name greyed while
//   nothing is chosen, chevron) that opens a bottom sheet of named choices.
// - stockRequiredLabel: a label with the red " *".

#include "components/list_bar_icons.h"
#include "keyboard/keyboard_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/date_time.h"

#include <QColor>
#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;

namespace zelmora::ui {

class DateWheelPicker;
class LongListSelectorWidget;
class Route;

// The icons of the stock forms beyond the list bars' set, drawn on a 24-unit grid.
enum class StockIcon { House, Truck, Clock, UpDown };
class StockIconView final : public QWidget {
  Q_OBJECT

 public:
  StockIconView(StockIcon icon, int size, const QColor& color, QWidget* parent = nullptr);
  StockIcon icon() const { return _icon; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  StockIcon _icon;
  QColor _color;
};

QLabel* stockRequiredLabel(const QString& text, bool required = true);
// Its rich text.
QString stockRequiredLabelText(const QString& text, bool required = true);

struct StockDocumentDateTimePickerOptions {
  DateTime initialDateTime;
  bool isDarkMode = false;
  bool isEditable = true;
  // Time fields 38 pixels high with a small grey clock (transfer, realization,
  // production); else of natural height with a larger green clock (write-off).
  bool isCompact = false;
  std::function<void(std::optional<DateTime>)> onChanged;
};

class StockDocumentDateTimePicker final : public QWidget {
  Q_OBJECT

 public:
  explicit StockDocumentDateTimePicker(StockDocumentDateTimePickerOptions options, QWidget* parent = nullptr);
  ~StockDocumentDateTimePicker() override;

  // Not later than now and not earlier than 365 days before now (the app's clock).
  static bool isValid(const DateTime& value);

  // While false the wheel and the fields take no input.
  void setEditable(bool editable);
  bool isEditable() const { return _options.isEditable; }
  QDate date() const { return _date; }
  QString hourText() const;
  QString minuteText() const;
  // What the change step reports now.
  std::optional<DateTime> selected() const;
  DateWheelPicker* wheel() const { return _wheel; }
  keyboard::VirtualKeyboardTextField* hourField() const { return _hourField; }
  keyboard::VirtualKeyboardTextField* minuteField() const { return _minuteField; }
  keyboard::KeyboardTextController* hourController() const { return _hourController; }
  keyboard::KeyboardTextController* minuteController() const { return _minuteController; }
  QLabel* label() const { return _label; }
  QLabel* hourLabel() const { return _hourLabel; }
  QLabel* minuteLabel() const { return _minuteLabel; }
  // False once the picker is narrower than the two fields: the minute field is then below the hour.
  bool fieldsSideBySide() const { return _sideBySide; }
  QSize minimumSizeHint() const override;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void changed();
  void placeFields();
  // The texts and the month names in the language of the window the picker is in.
  void retranslate();
  keyboard::VirtualKeyboardTextField* timeField(keyboard::KeyboardTextController* controller, QLabel** label,
                                                const char* name);

  StockDocumentDateTimePickerOptions _options;
  QDate _date;
  keyboard::KeyboardTextController* _hourController;
  keyboard::KeyboardTextController* _minuteController;
  DateWheelPicker* _wheel = nullptr;
  keyboard::VirtualKeyboardTextField* _hourField = nullptr;
  keyboard::VirtualKeyboardTextField* _minuteField = nullptr;
  QWidget* _fields = nullptr;
  QLabel* _label = nullptr;
  QLabel* _hourLabel = nullptr;
  QLabel* _minuteLabel = nullptr;
  QGridLayout* _fieldGrid = nullptr;
  bool _sideBySide = true;
};

class StockWarehouseSelector final : public QWidget {
  Q_OBJECT

 public:
  StockWarehouseSelector(AppStateModel& model, QString organizationId, std::optional<QString> warehouseId,
                         std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
  // The form's current warehouse (the selector shows it, or the preset).
  void setWarehouseId(std::optional<QString> warehouseId);
  LongListSelectorWidget* selector() const { return _selector; }

 private:
  void rebuild();

  AppStateModel& _model;
  QString _organizationId;
  std::optional<QString> _warehouseId;
  std::function<void(const QString&)> _onChanged;
  QPointer<LongListSelectorWidget> _selector;
};

struct StockChoice {
  QString id;
  QString name;
};

struct StockChoiceBoxOptions {
  StockIcon icon = StockIcon::House;
  QString sheetTitle;
  bool openable = true;
  // Asked at each tap, so the sheet lists what is loaded then.
  std::function<std::vector<StockChoice>()> choices;
  std::function<void(const StockChoice&)> onChosen;
};

class StockChoiceBox final : public QWidget {
  Q_OBJECT

 public:
  explicit StockChoiceBox(StockChoiceBoxOptions options, QWidget* parent = nullptr);
  // The shown name; greyed while nothing is chosen.
  void setShown(const QString& name, bool chosen);
  void setOpenable(bool openable);
  bool isOpenable() const { return _options.openable; }
  QString shownText() const;
  Route* openSheet();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  StockChoiceBoxOptions _options;
  QLabel* _name = nullptr;
  QWidget* _chevron = nullptr;
};

}  // namespace zelmora::ui
