#pragma once
// The card of one reservation in the reservations list. Collapsed: when it is,
// its status (or that it is time to seat the guests), the table, the guest,
// the comments, a synchronisation error and a row of facts. Expanded: the
// preorder and the actions: seat (ReservationSeatButton), open the editor,
// cancel and no-show, the last two after a confirmation, through the store.
// The list keys a card by the reservation id and hands it each repaint's
// record, so a card keeps its flags across repaints.

#include "components/reservations/reservation_card_rules.h"
#include "components/reservations/reservation_seat_button.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class QVBoxLayout;

namespace zelmora::reservations {
class ReservationsRepository;
}

namespace zelmora::ui {

class ReservationSeatButton;
class ReservationCardHeader;

class ReservationListItem final : public QWidget {
  Q_OBJECT

 public:
  using ReservationPtr = std::shared_ptr<sales::Reservation>;
  using RepositoryPtr = std::shared_ptr<reservations::ReservationsRepository>;

  // `openEditor`: the editor for this reservation (the list's seam to it);
  // `changed`: the list reloads.
  ReservationListItem(AppStateModel& model, ReservationPtr reservation, std::function<void()> openEditor,
                      std::function<void()> changed, RepositoryPtr repository, QWidget* parent = nullptr);
  ~ReservationListItem() override;

  const ReservationPtr& reservation() const { return _reservation; }
  // The list's repaint: the card builds its parts again when the record changed.
  void setReservation(ReservationPtr reservation);
  // Builds again now (the app's state around the record changed).
  void refresh();

  bool isExpanded() const { return _expanded; }
  void setExpanded(bool expanded);
  bool cancelling() const { return _cancelling; }
  bool markingNoShow() const { return _noShow; }
  bool seating() const { return _seating; }
  bool busy() const { return _cancelling || _noShow || _seating; }

  // Sets the status through the store; answers nothing.
  QCoro::Task<void> changeReservationStatus(QString status);
  // The buttons' taps: a confirmation, then the status change.
  QCoro::Task<void> onCancelTapped();
  QCoro::Task<void> onNoShowTapped();

  // What the card reads of the app now.
  reservation_card::CardInputs inputs() const;
  ReservationCardHeader* header() const { return _header; }
  ReservationSeatButton* seatButton() const { return _seatButton; }
  QAbstractButton* editorButton() const { return _editorButton; }
  QAbstractButton* cancelButton() const { return _cancelButton; }
  QAbstractButton* noShowButton() const { return _noShowButton; }
  QWidget* preorder() const { return _preorder; }
  // The shown texts, top to bottom (tests read them).
  QStringList shownTexts() const;
  int buildCount() const { return _builds; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void build();
  void updateBusy();
  QWidget* buildActions(QWidget* parent);

  AppStateModel& _model;
  ReservationPtr _reservation;
  std::function<void()> _openEditor;
  std::function<void()> _changed;
  RepositoryPtr _repository;
  bool _dark = false;
  bool _expanded = false;
  bool _cancelling = false;
  bool _noShow = false;
  bool _seating = false;
  bool _due = false;
  QColor _colour;
  bool _pending = false;
  QVBoxLayout* _column = nullptr;
  QWidget* _content = nullptr;
  ReservationCardHeader* _header = nullptr;
  QPointer<ReservationSeatButton> _seatButton;
  QAbstractButton* _editorButton = nullptr;
  QAbstractButton* _cancelButton = nullptr;
  QAbstractButton* _noShowButton = nullptr;
  QWidget* _preorder = nullptr;
  int _builds = 0;
};

}  // namespace zelmora::ui
