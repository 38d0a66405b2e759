#pragma once
// The details page of one online order, in a modal sheet at its natural
// height: the time by which it must be ready, the delivery address with its
// details, the comment and the guest's marks, held on the page until
// "СОХРАНИТЬ" sends them; the readiness of the order's cooking places and the
// manual completion, which act at once. Opened from an order card ("recent",
// with the card's period) or from the archive ("archive": the order's fields
// are read-only, only the guest marks change and the save sends nothing but
// them).
//
// The page changes the order it was given (the card's record) only after the
// cloud took a change; requests it started finish their bookkeeping in the
// app state even when the page was closed meanwhile.

#include "records/order.h"
#include "state/app_state_model_fwd.h"
#include "utils/date_time.h"
#include "utils/task_fwd.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::guests {
class GuestsRepository;
}
namespace zelmora::orders {
class OrdersRepository;
struct OrderPageFacts;
}
namespace zelmora::keyboard {
class KeyboardTextController;
class VirtualKeyboardTextField;
}

namespace zelmora::ui {

class AppBar;
class DateTimeWheelPicker;

class OrderMenuPage final : public QWidget {
  Q_OBJECT

 public:
  enum class Field { comment, address, flat, entrance, floor, intercom };

  OrderMenuPage(AppStateModel& model, std::shared_ptr<sales::Order> order, QString mode, std::optional<int> period,
                QWidget* parent = nullptr);
  ~OrderMenuPage() override;

  // Opens the page in a modal sheet on the navigator of `context`.
  static OrderMenuPage* open(QWidget* context, AppStateModel& model, std::shared_ptr<sales::Order> order,
                             QString mode, std::optional<int> period);

  const std::shared_ptr<sales::Order>& order() const { return _order; }
  const QString& mode() const { return _mode; }
  bool isBusy() const { return _busy; }
  bool isUnchanged() const { return _unchanged; }
  bool hardGuestMark() const { return _hardGuest; }
  bool blacklistMark() const { return _blacklist; }
  const std::optional<DateTime>& makeUntil() const { return _makeUntil; }
  const std::optional<QDateTime>& pickedTime() const { return _pickedTime; }
  keyboard::KeyboardTextController* controller(Field field) const;
  keyboard::VirtualKeyboardTextField* field(Field field) const;
  AppBar* appBar() const { return _appBar; }
  QPushButton* saveButton() const { return _save; }
  QScrollArea* addressDetailsScroll() const { return _detailsScroll; }

  // The section conditions as the page reads them now.
  orders::OrderPageFacts facts() const;
  bool canShowReadinessRecovery() const;
  bool canShowManualClose() const;
  bool canShowManualNotify() const;

  // The user's actions.
  QCoro::Task<void> save();
  QCoro::Task<void> markCookingPlaceReady(QString cookingPlaceId);
  QCoro::Task<void> manuallyCompleteOrder();
  void chooseAsSoonAsPossible();
  void setHardGuestMark(bool mark);
  void setBlacklistMark(bool mark);
  // The picker sheet; its "OK" hands back the time last turned to on this page.
  void openTimePicker();
  void onWheelTurned(const QDateTime& at);
  void onPickerClosed(std::optional<QDateTime> picked);
  // Where the wheel starts: the make-until time, else now plus 300 s (local).
  QDateTime pickerStart() const;

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _initOrderState(const sales::Order& order);
  void _buildFields();
  void rebuild();
  // The start of a step that sends the order: the page busy, the update time now.
  void beginBusyStep();
  // The end of a busy step: its failure said, the page (when still there) free again.
  static void endBusyStep(const QPointer<OrderMenuPage>& self, const std::optional<QString>& failure);
  void _edited();
  void _closePage();
  QString _deviceMode() const;
  QWidget* _renderMakeUntilDateTime(const QString& deviceMode);
  QWidget* _renderAddress();
  QWidget* _renderAddressDetails();
  QWidget* _renderAddressDetail(Field field, int glyph, const QString& label);
  QWidget* _renderComments();
  QWidget* _buildReadinessRecovery();
  QWidget* _buildManualCompletionActions();
  QWidget* _buildHardGuestNote();
  QWidget* _buildBlacklistNote();
  QWidget* _buildGuestMarkNote(const char* name, int glyph, const QColor& colour, const QString& text,
                               void (*unmarkPage)(OrderMenuPage&));
  QWidget* _buildGuestFlagsButtons(const QString& deviceMode);
  bool _guestMarksShown() const;

  AppStateModel& _model;
  std::shared_ptr<sales::Order> _order;
  QString _mode;
  std::optional<int> _period;
  bool _busy = false;
  bool _unchanged = true;
  bool _dark = false;
  bool _hardGuest = false;
  bool _blacklist = false;
  // The marks the order had when the page opened (or as last sent): a save
  // sends only a mark the page changed from these.
  bool _sentHardGuest = false;
  bool _sentBlacklist = false;
  std::optional<DateTime> _makeUntil;
  std::optional<QDateTime> _pickedTime;
  QString _builtMode;
  // Shared with the requests, which may outlive the page.
  std::shared_ptr<guests::GuestsRepository> _guestsRepository;
  std::shared_ptr<orders::OrdersRepository> _ordersRepository;
  keyboard::KeyboardTextController* _controllers[6] = {};
  keyboard::VirtualKeyboardTextField* _fields[6] = {};

  AppBar* _appBar = nullptr;
  QPushButton* _save = nullptr;
  QScrollArea* _scroll = nullptr;
  QWidget* _column = nullptr;
  QScrollArea* _detailsScroll = nullptr;
  QWidget* _makeUntilHolder = nullptr;
  QWidget* _readinessHolder = nullptr;
  QWidget* _completionHolder = nullptr;
  QWidget* _guestHolder = nullptr;
};

// The picker sheet: a title, the date-and-time wheel and "OK".
class OrderTimePickerSheet final : public QWidget {
  Q_OBJECT

 public:
  OrderTimePickerSheet(const QString& deviceMode, QDateTime start, std::function<void(QDateTime)> onWheel,
                       std::function<void()> onOk, QWidget* parent = nullptr);
  DateTimeWheelPicker* wheel() const { return _wheel; }
  QPushButton* okButton() const { return _ok; }

 private:
  DateTimeWheelPicker* _wheel;
  QPushButton* _ok;
};

}  // namespace zelmora::ui
