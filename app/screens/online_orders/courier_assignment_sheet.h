#pragma once
// The sheet in which a staff member picks one of the couriers for a delivery
// order and assigns it in the cloud. It writes the courier and the cloud's
// time into the order record it was given (the one the card shows) and closes
// on the cloud's reply; without a connection it stays open with its choice.

#include "records/order.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;

namespace zelmora::orders {
class OrdersRepository;
}

namespace zelmora::ui {

class LongListSelectorWidget;
class LoadingWidget;

class CourierAssignmentSheet final : public QWidget {
  Q_OBJECT

 public:
  // `written` runs after the assignment was written into the order (the card repaints).
  CourierAssignmentSheet(AppStateModel& model, std::shared_ptr<sales::Order> order, std::function<void()> written,
                         QWidget* parent = nullptr);
  ~CourierAssignmentSheet() override;

  static CourierAssignmentSheet* open(QWidget* context, AppStateModel& model, std::shared_ptr<sales::Order> order,
                                      std::function<void()> written);

  bool isFormValid() const;
  bool isBusy() const { return _busy; }
  const QString& selectedCourierId() const { return _selectedId; }
  const QString& selectedCourierName() const { return _selectedName; }
  LongListSelectorWidget* selector() const { return _selector; }
  QPushButton* assignButton() const { return _assign; }
  // A choice of the selector (an item {"itemId", "itemName", "type"}).
  void select(const Json& item);
  QCoro::Task<void> assign();

 private:
  void rebuild();

  AppStateModel& _model;
  std::shared_ptr<sales::Order> _order;
  std::function<void()> _written;
  // Shared with a running assignment: its request may outlive the sheet.
  std::shared_ptr<orders::OrdersRepository> _ordersRepository;
  QString _selectedId;
  QString _selectedName;
  bool _busy = false;
  QWidget* _body = nullptr;
  LongListSelectorWidget* _selector = nullptr;
  QPushButton* _assign = nullptr;
};

}  // namespace zelmora::ui
