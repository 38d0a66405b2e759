#pragma once
// The reservation editor: the full page on which a table reservation or an
// order for a time is created, or an existing one is viewed, edited, given a
// preorder, seated and its history read. `ReservationAddPageState` decides;
// this page lays it out and repaints on each notice of it.
//
//   ReservationAddPage::open(navigator, model, {.reservationId = id, .onChanged = reload});

#include "components/page_screen.h"
#include "screens/reservation_add/reservation_add_page_state.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace zelmora::keyboard {
class VirtualKeyboardTextField;
}

namespace zelmora::ui {

class ReservationPrepaymentsSection;

class CurrentCheckWidget;
class LoadingButton;
class Navigator;
class PullToRefresh;
class Route;
class SegmentedControl;

// What the seat button of the editor is given; the seat button itself is
// made by `reservationSeatButtonMaker` once its owner installs one.
struct ReservationSeatButtonInputs {
  std::shared_ptr<sales::Reservation> reservation;
  std::shared_ptr<reservations::ReservationsRepository> repository;
  bool disabled = false;
  std::function<bool()> beforeSeating;      // false: seating does not start
  std::function<void(bool busy)> onBusy;    // true when seating starts, false when it ends
  std::function<void()> onSeated;           // after a successful seating
};
std::function<QWidget*(ReservationSeatButtonInputs)>& reservationSeatButtonMaker();


class ReservationAddPage final : public PageScreen {
  Q_OBJECT

 public:
  ReservationAddPage(AppStateModel& model, ReservationAddInputs inputs, QWidget* parent = nullptr);
  ~ReservationAddPage() override;

  // Pushes the editor ("/reservationAdd") for a reservation (`inputs.reservationId`) or a new one.
  static Route* open(Navigator* navigator, AppStateModel& model, ReservationAddInputs inputs);

  ReservationAddPageState& editorState() const { return *_state; }
  ReservationPrepaymentsSection* prepaymentsSection() const { return _prepaymentsSection; }
  QString title() const;

  // The seat button's hooks, as the seat button calls them.
  bool beforeSeating();
  void seatingBusy(bool busy);
  void seated();

  // Actions of the controls (tests call them as taps do).
  QCoro::Task<void> chooseOrganization();
  QCoro::Task<void> chooseTable();
  QCoro::Task<void> pickDateTime(bool isStart);
  QCoro::Task<void> openPreorder();
  void save();

  // Parts, for tests.
  QWidget* generalSection() const { return _general; }
  SegmentedControl* typeControl() const { return _type; }
  QPushButton* organizationTile() const { return _organization; }
  QPushButton* startButton() const { return _startButton; }
  QPushButton* endButton() const { return _endButton; }
  QPushButton* allDayToggle() const { return _allDay; }
  QPushButton* tableButton() const { return _table; }
  keyboard::VirtualKeyboardTextField* phoneField() const { return _phone; }
  keyboard::VirtualKeyboardTextField* nameField() const { return _name; }
  keyboard::VirtualKeyboardTextField* countField() const { return _count; }
  keyboard::VirtualKeyboardTextField* commentsField() const { return _comments; }
  QWidget* suggestionsBox() const { return _suggestions; }
  QWidget* detailsCard() const { return _details; }
  QWidget* historyBox() const { return _history; }
  QWidget* preorderBox() const { return _preorder; }
  QPushButton* preorderButton() const { return _preorderButton; }
  CurrentCheckWidget* printButtons() const { return _print; }
  QLabel* saveErrorBanner() const { return _saveError; }
  LoadingButton* sendButton() const { return _send; }
  QLabel* loadErrorLabel() const { return _loadError; }
  PullToRefresh* loadErrorRefresh() const { return _refresh.get(); }

 protected:
  void rebuild() override;

 private:
  void buildForm(QVBoxLayout* column);
  void buildGeneral(QVBoxLayout* column);
  void rebuildSuggestions();
  void rebuildDetails();
  void rebuildHistory();
  void rebuildPreorder();
  void rebuildSeat();
  QWidget* historyBlock();
  QWidget* preorderRow(const std::shared_ptr<sales::Product>& line, bool inGroup);
  QWidget* priceCell(const std::shared_ptr<sales::Product>& line,
                     const std::shared_ptr<sales::ModifierOption>& option);
  QString priceText(double unit, double multiplier, bool byWeight) const;
  void closeKeyboards();
  void showError(const QString& message);

  AppStateModel& _model;
  std::unique_ptr<ReservationAddPageState> _state;
  QStackedLayout* _stack = nullptr;
  QWidget* _spinnerPage = nullptr;
  QWidget* _errorPage = nullptr;
  QWidget* _formPage = nullptr;
  QLabel* _loadError = nullptr;
  std::unique_ptr<PullToRefresh> _refresh;

  QWidget* _general = nullptr;
  SegmentedControl* _type = nullptr;
  QPushButton* _organization = nullptr;
  QLabel* _startLabel = nullptr;
  QPushButton* _startButton = nullptr;
  QWidget* _endColumn = nullptr;
  QPushButton* _endButton = nullptr;
  QPushButton* _allDay = nullptr;
  QLabel* _endBeforeStart = nullptr;
  keyboard::VirtualKeyboardTextField* _phone = nullptr;
  keyboard::VirtualKeyboardTextField* _name = nullptr;
  QWidget* _phoneMarker = nullptr;
  QWidget* _nameMarker = nullptr;
  QWidget* _suggestions = nullptr;
  QWidget* _countRow = nullptr;
  keyboard::VirtualKeyboardTextField* _count = nullptr;
  QPushButton* _table = nullptr;
  keyboard::VirtualKeyboardTextField* _comments = nullptr;
  QWidget* _details = nullptr;
  QWidget* _history = nullptr;
  QWidget* _preorder = nullptr;
  QWidget* _preorderRows = nullptr;
  QPushButton* _preorderButton = nullptr;
  CurrentCheckWidget* _print = nullptr;
  QWidget* _prepayments = nullptr;
  ReservationPrepaymentsSection* _prepaymentsSection = nullptr;
  QLabel* _saveError = nullptr;
  QWidget* _buttons = nullptr;
  LoadingButton* _send = nullptr;
  QWidget* _seatSlot = nullptr;
  QWidget* _seat = nullptr;

  std::vector<QBoxLayout*> _rows;
  // What the rebuilt parts were last built from.
  // What each part shows: a part is built again only when its own changes.
  struct DetailsShown {
    bool shown = false;
    Json reservation;
    bool due = false;
    bool historyLoading = false;
    std::optional<Json> history;
    bool dark = false;
    const void* texts = nullptr;
    bool operator==(const DetailsShown&) const = default;
  };
  struct HistoryShown {
    bool shown = false;
    bool loading = false;
    std::optional<Json> history;
    bool operator==(const HistoryShown&) const = default;
  };
  struct PreorderShown {
    // The lines themselves: an edited line is a new record.
    std::vector<ReservationAddPageState::ProductPtr> lines;
    bool editable = false;
    bool priceInput = false;
    QString deviceMode;
    bool operator==(const PreorderShown&) const = default;
  };
  struct SeatShown {
    bool shown = false;
    Json reservation;
    bool saving = false;
    bool operator==(const SeatShown&) const = default;
  };
  std::optional<std::vector<Json>> _suggestionsShown;
  std::optional<DetailsShown> _detailsShown;
  std::optional<HistoryShown> _historyShown;
  std::optional<PreorderShown> _preorderShown;
  std::optional<SeatShown> _seatShown;
};

}  // namespace zelmora::ui
