#pragma once
// The reservations tab until its list exists: today's reservations of the
// venue, as the floor plan loads them, one card each, newest load first
// reloaded when the tab is opened and after a card changed its reservation.
// The list with its periods, search and timeline replaces this page.

#include "components/page_frame.h"
#include "components/tab_page.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::reservations {
class ReservationsRepository;
}

namespace zelmora::ui {

class AppBar;
class ReservationListItem;

class ReservationCardsPage final : public TabPage {
  Q_OBJECT

 public:
  ReservationCardsPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);
  ~ReservationCardsPage() override;

  // How a card opens the reservation editor (ReservationAddPage); `changed`
  // runs when the editor changed the reservation.
  using OpenEditor = std::function<void(QWidget* context, AppStateModel& model, std::shared_ptr<sales::Reservation>,
                                        std::function<void()> changed)>;
  static OpenEditor& openReservationEditor();

  void onTabSelected() override;
  ReservationListItem* card(const QString& reservationId) const;
  int cardCount() const { return int(_cards.size()); }
  AppBar* appBar() const { return _frame.appBar(); }
  // Reloads today's reservations (the tab's selection and a card's change run it).
  void reload();

 protected:
  void rebuild() override;
  void paintEvent(QPaintEvent*) override { PageFrame::paintBackground(this); }

 private:
  AppStateModel& _model;
  PageFrame _frame;
  std::shared_ptr<reservations::ReservationsRepository> _repository;
  QScrollArea* _scroll = nullptr;
  QWidget* _listBox = nullptr;
  QVBoxLayout* _list = nullptr;
  QLabel* _empty = nullptr;
  std::map<QString, ReservationListItem*> _cards;
  int _reloads = 0;
};

}  // namespace zelmora::ui
