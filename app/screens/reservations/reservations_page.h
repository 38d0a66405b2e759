#pragma once
// The reservations tab ("Брони") and, opened from the settings card "АРХИВ
// БРОНЕЙ", the reservation archive. It frames the reservations list and holds
// what the list loads: the period (today, tomorrow, future; in the archive the
// date bar's), the view (cards or timeline), the hall and the search. The tab
// shows each period's count and offers "+" for a new reservation.

#include "components/list_page_frame.h"
#include "components/page_frame.h"
#include "components/tab_page.h"
#include "state/app_state_model_fwd.h"

#include <QPointer>
#include <QString>

#include <array>
#include <map>
#include <optional>

class QLabel;
class QPushButton;

namespace zelmora::ui {

class PeriodPill;

class ElidedLabel;
class ReservationsList;
class StaffNameLabel;

class ReservationsPage final : public TabPage {
  Q_OBJECT

 public:
  ReservationsPage(AppStateModel& model, RebuildEvents* rebuildEvents, bool isArchive, QWidget* parent = nullptr);
  ~ReservationsPage() override;

  void onTabSelected() override;

  bool isArchive() const { return _isArchive; }
  int period() const { return _period; }
  bool isTimeline() const { return _isTimeline; }
  const std::optional<QString>& selectedHallId() const { return _selectedHallId; }
  const std::map<QString, int>& periodCounts() const { return _periodCounts; }

  // The bars' actions (taps run them).
  void _selectTimeRange(int period);
  void setTimeline(bool timeline);
  void onStaffNameTapped();
  void openNewReservation();

  ReservationsList* list() const { return _list; }
  MenuBottomLiquid* menuBottom() const { return _listFrame.bottomBar(); }
  MenuTop* menuTop() const { return _listFrame.dateBar(); }
  QWidget* periodBar() const { return _periodBar; }
  QWidget* periodButton(int period) const;
  // The count badge of a period's button, none while the count is 0.
  QLabel* periodBadge(int period) const;
  QPushButton* addButton() const { return _addButton; }
  ElidedLabel* staffName() const;
  AppBar* appBar() const { return _frame.appBar(); }

 protected:
  void rebuild() override;
  void paintEvent(QPaintEvent*) override { PageFrame::paintBackground(this); }

 private:
  bool allowAllOrganizations() const;
  void _buildTimeBar();
  void showBottomBar();
  void passInputs();
  void layoutBody();

  AppStateModel& _model;
  const bool _isArchive;
  PageFrame _frame;
  ListPageFrame _listFrame;
  ReservationsList* _list = nullptr;
  QWidget* _periodBar = nullptr;
  StaffNameLabel* _staffName = nullptr;
  QPushButton* _addButton = nullptr;

  bool _isDark = false;
  int _period = 0;
  bool _isTimeline = false;
  std::optional<QString> _selectedHallId;
  std::map<QString, int> _periodCounts;
  // What the period bar shows: the same again builds no pill anew.
  struct BarShown {
    QString mode;
    int period = 0;
    std::array<int, 3> counts{};
    bool dark = false;
    const void* texts = nullptr;
    bool operator==(const BarShown&) const = default;
  };
  std::optional<BarShown> _barShown;
  std::array<PeriodPill*, 3> _periodButtons{};
};

}  // namespace zelmora::ui
