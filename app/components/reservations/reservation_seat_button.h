#pragma once
// The button that turns a reservation into a check: the guests sit at the
// reserved table, at another free table or join an open check; an order gets
// its check, a seated reservation opens its check again. The choices are
// offered in action sheets; AppStateModel::seatReservation does the work.

#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace zelmora::reservations {
class ReservationsRepository;
}
namespace zelmora::l10n {
class AppLocalizations;
}

namespace zelmora::ui {

class LoadingWidget;
class ReservationGlyphView;

// One choice of a sheet: its id and the name shown (untranslated).
struct SeatEntry {
  QString id;
  QString name;
  bool operator==(const SeatEntry&) const = default;
};

class ReservationSeatButton final : public QWidget {
  Q_OBJECT

 public:
  using ReservationPtr = std::shared_ptr<sales::Reservation>;
  using RepositoryPtr = std::shared_ptr<reservations::ReservationsRepository>;

  struct Options {
    ReservationPtr reservation;
    RepositoryPtr repository;
    bool disabled = false;
    std::function<bool()> preCheck;      // false: seating does not start
    std::function<void(bool)> onBusy;    // true when seating starts, false when it ends
    std::function<void()> onDone;        // after the guests were seated
  };

  ReservationSeatButton(AppStateModel& model, Options options, QWidget* parent = nullptr);

  // Whether a card or the editor shows the button for this reservation.
  static bool shownFor(const AppStateModel& model, const sales::Reservation& reservation);
  static QString label(const l10n::AppLocalizations& t, const sales::Reservation& reservation);

  // The first sheet's entries: "На стол …" (the reserved table, when free),
  // "Выбрать стол" or "Выбрать другой стол", "Привязать к открытому чеку".
  static std::vector<SeatEntry> placeEntries(const l10n::AppLocalizations& t, const sales::Reservation& reservation,
                                             const std::optional<QString>& reservedTableName, bool reservedTableFree);
  // "name · hall" per free table.
  static std::vector<SeatEntry> freeTableEntries(const AppStateModel& model,
                                                 const std::vector<std::shared_ptr<sales::GuestTable>>& tables);
  // "Чек № 12 · 4 · Зал · Анна · 1500.0 ₽" per open check.
  static std::vector<SeatEntry> openCheckEntries(const l10n::AppLocalizations& t, const AppStateModel& model,
                                                 const std::vector<std::shared_ptr<sales::Check>>& checks,
                                                 const std::function<double(const std::shared_ptr<sales::Check>&)>& total,
                                                 const QString& currencySign);

  void setDisabledByOwner(bool disabled);
  void setReservation(ReservationPtr reservation);
  bool isBusy() const { return _busy; }
  bool isActive() const { return !_busy && !_options.disabled; }

  // The whole seating flow (a press runs it).
  QCoro::Task<void> seatReservation();
  // An action sheet with the title (translated), one action per entry and
  // "Отмена"; the chosen entry's id, none when cancelled or dismissed.
  QCoro::Task<std::optional<QString>> selectItem(QString title, std::vector<SeatEntry> entries);

 protected:
  void mousePressEvent(class QMouseEvent* event) override;
  void mouseReleaseEvent(class QMouseEvent* event) override;
  void paintEvent(class QPaintEvent* event) override;

 private:
  void setBusy(bool busy);
  void updateLook();

  AppStateModel& _model;
  Options _options;
  bool _busy = false;
  bool _pressed = false;
  QLabel* _label = nullptr;
  ReservationGlyphView* _icon = nullptr;
  LoadingWidget* _spinner = nullptr;
};

}  // namespace zelmora::ui
