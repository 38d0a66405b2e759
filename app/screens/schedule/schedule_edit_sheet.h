#pragma once
// The sheet that edits every selected cell of the schedule grid at once:
// the venue, the start and end times, the cooking place, the leader and
// leave switches, SAVE and the delete action. It sends the changed cells
// with a repository of its own and hands them to the grid only once the
// cloud kept them; otherwise it stays open with its values and says so.

#include "components/screen.h"
#include "keyboard/keyboard_fwd.h"
#include "records/schedule_item.h"
#include "services/staff/schedule_rules.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace zelmora::staff {
class ScheduleRepository;
}

namespace zelmora::ui {

class LoadingButton;
class PaymentSwitch;

inline constexpr int scheduleEditSheetHeight = 540;

class ScheduleEditSheet final : public Screen {
  Q_OBJECT

 public:
  using ChangedCallback = std::function<void(const std::vector<staff::ScheduleChangedCell>&)>;
  // The text the error dialog shows when the cloud did not keep a save or a clear.
  static const char* const saveFailedText;

  ScheduleEditSheet(AppStateModel& model, std::vector<staff::ScheduleSelectedCell> cells, ChangedCallback onChanged,
                    QWidget* parent = nullptr);
  ~ScheduleEditSheet() override;

  bool formValid() const { return staff::scheduleFormValid(_form); }
  // Sends the cells of a save (or of a clear); answers them when the cloud
  // kept them, none otherwise.
  QCoro::Task<std::optional<std::vector<staff::ScheduleChangedCell>>> saveChanges();
  QCoro::Task<std::optional<std::vector<staff::ScheduleChangedCell>>> clearShiftAndSaveChanges();

  const staff::ScheduleForm& form() const { return _form; }
  bool saving() const { return _saving; }
  QString title() const;
  // Venue and cooking place as chosen from their popups.
  void chooseOrganization(const QString& id);
  void chooseCookingPlace(const QString& id);
  void setLeader(bool on);
  void setVacation(bool on);

  QPushButton* saveButton() const;
  QPushButton* deleteButton() const { return _delete; }
  QPushButton* organizationChooser() const { return _organizationChooser; }
  QPushButton* cookingPlaceChooser() const { return _cookingPlaceChooser; }
  // Start hour, start minute, end hour, end minute.
  keyboard::VirtualKeyboardTextField* timeField(int index) const { return _fields[std::size_t(index)]; }
  keyboard::KeyboardTextController* timeController(int index) const { return _controllers[std::size_t(index)]; }
  PaymentSwitch* leaderSwitch() const { return _leader; }
  PaymentSwitch* vacationSwitch() const { return _vacation; }
  QScrollArea* formScroll() const { return _scroll; }
  QSize sizeHint() const override;

 protected:
  void rebuild() override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // What the sheet's bar, choosers and buttons show: a notice that changes none of it sets nothing.
  struct Shown {
    QString title;
    QString venue;
    QString place;
    bool saving = false;
    bool valid = false;
    bool dark = false;
    const void* texts = nullptr;  // the language's texts
    bool operator==(const Shown&) const = default;
  };
  std::optional<Shown> _shown;
  void _build();
  QCoro::Task<std::optional<std::vector<staff::ScheduleChangedCell>>> _send(std::vector<staff::ScheduleChangedCell> cells);
  QCoro::Task<void> _pickOrganization();
  QCoro::Task<void> _pickCookingPlace();
  void _readFields();
  void _keyboardInset(int height, int field);
  void _keepFieldInSight();
  void _close();

  AppStateModel& _model;
  std::vector<staff::ScheduleSelectedCell> _cells;
  ChangedCallback _onChanged;
  // ScheduleEditSheetState
  bool _saving = false;
  bool _dark = false;
  bool _built = false;
  int _inset = 0;
  std::array<int, 4> _panelHeights{};  // each time field's open panel
  int _keyboardField = -1;             // the time field whose panel opened last
  staff::ScheduleForm _form;
  std::shared_ptr<staff::ScheduleRepository> _repository;

  QLabel* _title = nullptr;
  QScrollArea* _scroll = nullptr;
  QPushButton* _delete = nullptr;
  QPushButton* _organizationChooser = nullptr;
  QPushButton* _cookingPlaceChooser = nullptr;
  std::vector<keyboard::KeyboardTextController*> _controllers;
  std::vector<keyboard::VirtualKeyboardTextField*> _fields;
  PaymentSwitch* _leader = nullptr;
  PaymentSwitch* _vacation = nullptr;
  LoadingButton* _save = nullptr;
  std::vector<QLabel*> _labels;
};

}  // namespace zelmora::ui
