#pragma once
// What the reservation editor decides, without a widget: the values of a new
// or loaded reservation, the rules that check and save them, the guest search,
// the preorder lines and the history. `ReservationAddPage` draws it and
// repaints on each notice.
//
// Times are kept on the venue's wall clock (a UTC value whose fields are that
// clock, as salesReportTime gives it): what is picked is what the venue sees,
// on a device in any zone. Only saving turns them into instants.
//
//   ReservationAddPageState state(model, {.reservationId = id});
//   state.start();
//   co_await state.loadReservation();

#include "keyboard/text_value.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/change_notifier.h"
#include "utils/clock.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::guests {
class GuestsRepository;
}
namespace zelmora::reservations {
class ReservationsRepository;
}
namespace zelmora::keyboard {
class KeyboardTextController;
}
namespace zelmora::l10n {
class AppLocalizations;
}

namespace zelmora::ui {

// What an opener gives the editor; every field is optional.
struct ReservationAddInputs {
  std::function<void()> onCreated;
  std::function<void()> onChanged;
  std::optional<QString> reservationId;  // none: a new reservation
  // Proposals for a new reservation (instants: the editor reads them on the venue's clock).
  std::optional<QString> organizationId;
  std::optional<QString> tableId;
  std::optional<DateTime> initialStartDateTime;
  std::optional<DateTime> initialEndDateTime;
  // Given: the opener's, never closed here. None: the editor's own.
  std::shared_ptr<reservations::ReservationsRepository> reservationsRepository;
  bool prepaymentsOnly = false;
};

// The national part of a Russian phone number in "(###) ###-##-##".
struct PhoneMask {
  static constexpr int maxDigits = 10;
  // The digits written into the mask; a separator only once the digit after it is there.
  static QString format(const QString& digits);
  static QString digitsOf(const QString& text);
  // The phone field's formatter: the value the field takes when `next`
  // follows `last`; `last` itself when the change is refused.
  static keyboard::TextValue apply(const keyboard::TextValue& last, const keyboard::TextValue& next);
};

class ReservationAddPageState final : public ChangeNotifier {
  Q_OBJECT

 public:
  using ReservationPtr = std::shared_ptr<sales::Reservation>;
  using ProductPtr = std::shared_ptr<sales::Product>;
  using CheckPtr = std::shared_ptr<sales::Check>;
  using RepositoryPtr = std::shared_ptr<reservations::ReservationsRepository>;

  static constexpr qint64 defaultLengthSeconds = 7200;
  static constexpr qint64 proposalOffsetSeconds = 600;
  static constexpr qint64 searchDelayMs = 500;
  static constexpr int searchMinDigits = 3;

  ReservationAddPageState(AppStateModel& model, ReservationAddInputs inputs, QObject* parent = nullptr);
  ~ReservationAddPageState() override;

  // The initial values; a loaded reservation is read by loadReservation.
  void start();
  // The end of the page: timers stopped, own clients closed, later answers dropped.
  void dispose();
  bool disposed() const { return _disposed; }
  void repaint() { notifyListeners(); }

  const ReservationAddInputs& inputs() const { return _inputs; }
  AppStateModel& model() const { return _model; }
  reservations::ReservationsRepository& reservationsRepository() const { return *_reservationsRepository; }
  const RepositoryPtr& reservationsRepositoryPtr() const { return _reservationsRepository; }
  bool ownsReservationsRepository() const { return !_inputs.reservationsRepository; }

  // ---- Loading and the edit rule ----
  QCoro::Task<void> loadReservation();
  bool canEditReservation() const;
  bool isNew() const { return !reservationId; }

  // ---- Organization, type, times ----
  bool organizationHasTables() const;
  QString defaultReservationType() const;
  // Whether the organization may be chosen on this device.
  bool canChooseOrganization() const;
  // Picking `id` for a new reservation with preorder lines asks first.
  bool organizationChangeNeedsConfirmation(const QString& id) const;
  void selectOrganization(const QString& id);
  void setAllDayEnd();
  // The wall-clock value the date-time sheet opens at.
  DateTime pickerInitialValue(bool isStart) const;
  void applyPickedStart(const DateTime& wallClock);
  void applyPickedEnd(const DateTime& wallClock);
  void toggleAllDay();
  // False when the choice is ignored.
  bool chooseType(const QString& type);
  // A new reservation whose type nobody chose takes the default again once the tables, the venues
  // or the session come: an editor opened before the tables loaded proposes an order otherwise.
  void followDefaultType();
  void selectTable(const std::optional<QString>& tableId);
  // The closed look of the table picker and the sheet's choices ({id or none, label}).
  QString tableText(const QString& noTable) const;
  struct TableChoice {
    std::optional<QString> id;
    QString label;
  };
  std::vector<TableChoice> tableChoices(const QString& noTable) const;
  // The venue's zone of the chosen organization (none: UTC).
  std::optional<QString> venueZone() const;
  // A stored instant on the chosen venue's clock, and back.
  DateTime wallClockOf(const DateTime& instant) const;
  DateTime instantOf(const DateTime& wallClock) const;

  // ---- Rules ----
  bool isReservationValid() const;
  bool hasReservationChanges() const;
  bool endBeforeStart() const;
  // The general section ignores touches.
  bool formLocked() const { return isSaving || isSeating || pendingReservation != nullptr; }
  bool sendEnabled() const;

  // ---- Saving ----
  // The record the next create or save sends.
  ReservationPtr reservationToSend() const;
  QCoro::Task<void> createReservation();

  // ---- Guests ----
  // The phone field's controller changed (typing, paste or the program).
  void phoneChanged();
  void clearPhone();
  void searchGuests(bool fromPhone);
  QCoro::Task<void> chooseSuggestion(Json suggestion);
  QString phoneDigits() const;

  // ---- Seat button hooks ----
  // None: seating may start; else the refusal to show.
  std::optional<QString> seatingRefusal() const;
  void setSeating(bool seating);

  // ---- Preorder ----
  void loadPreorderProducts();
  // The preorder the lines come from (the loaded reservation's, else the pending one).
  const Json* preorderSource() const;
  bool hasPreorderMap() const;
  bool preorderButtonDisabled() const { return isSaving || isSeating || pendingReservation != nullptr; }
  // None: the preorder page may open; else the error dialog's text.
  std::optional<QString> preorderRefusal() const;
  // What the preorder page edits.
  ReservationPtr reservationForPreorderPage() const;
  // The preorder page closed with `saved`.
  void applyPreorderResult(const ReservationPtr& saved);
  bool showsPrintButtons() const;
  bool printDisabled() const { return formLocked() || hasReservationChanges(); }
  QCoro::Task<CheckPtr> recordPreorderPrinting(QString action);
  // A new price of a line, or of an applied option of one of its groups.
  void setLinePrice(const ProductPtr& line, double value);
  void setOptionPrice(const std::shared_ptr<sales::ModifierOption>& option, double value);
  bool priceInputEnabled() const { return !isSaving && !isSeating && !pendingReservation; }
  // Lines without a constructor, and the constructor groups in order of their first line.
  std::vector<ProductPtr> plainLines() const;
  std::vector<std::pair<QString, std::vector<ProductPtr>>> getGroupedConstructorProducts() const;
  static std::optional<QString> productQuantityLabel(const sales::Product& line);
  static std::vector<std::shared_ptr<sales::ModifierOption>> appliedModifierOptions(const sales::Product& line);

  // ---- History ----
  QCoro::Task<void> loadHistory();
  // The entries in the language of `catalog` (Russian when null).
  std::vector<Json> historyEntries(const l10n::AppLocalizations* catalog) const;

  // ---- Values ----
  std::optional<QString> reservationId;
  ReservationPtr reservation;
  QString reservationType = QStringLiteral("reservation");
  std::optional<QString> selectedOrganizationId;
  std::optional<QString> selectedTableId;
  std::optional<DateTime> startDateTime;  // wall clock
  std::optional<DateTime> endDateTime;    // wall clock
  bool isAllDay = false;
  std::shared_ptr<const Json> preorder;  // the pending preorder of a new reservation
  std::vector<ProductPtr> productsOrdered;
  bool preorderChanged = false;

  bool isSaving = false;
  bool isSeating = false;
  bool isLoading = false;
  bool isHistoryLoading = false;
  std::optional<Json> reservationHistory;  // none: not loaded
  std::optional<QString> loadError;
  ReservationPtr pendingReservation;
  bool showSaveError = false;
  std::optional<QString> saveError;

  bool isSearchingGuests = false;
  std::optional<bool> guestFound;
  bool searchByPhone = false;
  int searchGeneration = 0;
  std::vector<Json> guestSuggestions;

  keyboard::KeyboardTextController* guestNameController() const { return _guestName; }
  keyboard::KeyboardTextController* guestPhoneController() const { return _guestPhone; }
  keyboard::KeyboardTextController* guestCountController() const { return _guestCount; }
  keyboard::KeyboardTextController* commentsController() const { return _comments; }
  bool searchScheduled() const { return _searchTimer.isActive(); }

  // Asked to drop the keyboard focus (the page closes the on-screen keyboards).
  std::function<void()> dropFocus;

 private:
  QCoro::Task<void> _fetchSuggestions(QString query, int generation);
  void _fillFromReservation(const sales::Reservation& r);
  Json _linesJson() const;
  void _cancelSearch();

  AppStateModel& _model;
  ReservationAddInputs _inputs;
  RepositoryPtr _reservationsRepository;
  std::unique_ptr<guests::GuestsRepository> _guestsRepository;
  keyboard::KeyboardTextController* _guestName;
  keyboard::KeyboardTextController* _guestPhone;
  keyboard::KeyboardTextController* _guestCount;
  keyboard::KeyboardTextController* _comments;
  keyboard::TextValue _lastPhoneValue;
  ClockTimer _searchTimer;
  bool _typeChosen = false;  // by a tap, not by the default
  bool _disposed = false;
};

}  // namespace zelmora::ui
