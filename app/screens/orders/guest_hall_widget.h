#pragma once
// One hall tab of the floor plan's hall row: the hall name in upper case,
// darker for the current hall. A tap makes the hall current; on the current
// tab a cash-desk administrator also gets the delete button, which asks for
// confirmation and deletes the hall in the cloud.

#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace zelmora::ui {

class GuestHallWidget final : public QWidget {
  Q_OBJECT

 public:
  using HallPtr = std::shared_ptr<sales::GuestHall>;
  GuestHallWidget(AppStateModel& model, HallPtr hall, QWidget* parent = nullptr);

  const HallPtr& hall() const { return _hall; }
  // Reads the current hall and the rights afresh.
  void refresh();
  bool isCurrent() const { return _current; }
  QLabel* nameLabel() const { return _name; }
  // Repaints asked for by refreshes that found something changed.
  int repaintRequests() const { return _repaints; }
  // Null when the tab shows none.
  QPushButton* deleteButton() const { return _delete->isVisibleTo(this) ? _delete : nullptr; }

  // Deletes the hall in the cloud, then from the state (clearing it as the
  // current hall); a failure shows the error and changes nothing.
  static QCoro::Task<void> deleteHall(AppStateModel& model, bool isCurrent, HallPtr hall);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<void> confirmAndDelete();

  AppStateModel& _model;
  HallPtr _hall;
  QLabel* _name;
  QPushButton* _delete;
  bool _refreshed = false;
  bool _current = false;
  bool _dark = false;
  bool _canDelete = false;
  int _repaints = 0;
};

}  // namespace zelmora::ui
