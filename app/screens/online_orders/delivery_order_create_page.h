#pragma once
// The couriers' page, opened from the settings card "КУРЬЕРЫ": how many
// deliveries each courier made in the top bar's period at the selected
// organization and what they earned, and, for staff who are not couriers,
// the form of an internal delivery order (the venue itself the client). The
// first press builds the order and keeps it: a press after a failed send
// sends that same order again under the same request id, whatever was typed
// since. Without a signed-in staff member the order cannot be built (it
// takes the staff member's cloud prefix) and the button stays disabled.

#include "components/page_frame.h"
#include "components/screen.h"
#include "keyboard/keyboard_fwd.h"
#include "records/order.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace zelmora::ui {

class LoadingButton;
class LoadingWidget;
class MenuBottomLiquid;

class DeliveryOrderCreatePage final : public Screen {
  Q_OBJECT

 public:
  explicit DeliveryOrderCreatePage(AppStateModel& model, QWidget* parent = nullptr);
  ~DeliveryOrderCreatePage() override;

  QCoro::Task<void> loadArchiveOrders();
  QCoro::Task<void> _placeInternalOrder();

  bool isBusy() const { return _busy; }
  bool addressValid() const { return _addressValid; }
  const sales::OrderList& archiveOrders() const { return _archiveOrders; }
  const std::optional<sales::Order>& internalOrder() const { return _internalOrder; }
  LoadingButton* confirmButton() const { return _confirm; }
  keyboard::VirtualKeyboardTextField* addressField() const { return _addressField; }
  keyboard::VirtualKeyboardTextField* commentField() const { return _commentField; }
  keyboard::KeyboardTextController* addressText() const { return _addressText; }
  keyboard::KeyboardTextController* commentText() const { return _commentText; }
  QWidget* statsCard() const { return _stats; }
  // The couriers' rows as shown: name, count, earnings.
  QStringList courierRows() const;

 protected:
  void rebuild() override;
  void paintEvent(QPaintEvent*) override { PageFrame::paintBackground(this); }

 private:
  // What the couriers' table shows: it is built again only when this changes.
  struct CourierRow {
    QString name;
    qint64 deliveries = 0;
    QString salary;
    bool operator==(const CourierRow&) const = default;
  };
  struct CouriersShown {
    bool busy = false;
    bool anyCourier = false;
    QString date;
    QString language;
    std::vector<CourierRow> rows;
    bool operator==(const CouriersShown&) const = default;
  };
  CouriersShown _couriersShown() const;
  void _buildCourierStatsBlock();
  void _buildCouriersGroupedTable(QVBoxLayout* column, const CouriersShown& shown);
  void _setBusy(bool busy);

  AppStateModel& _model;
  PageFrame _frame;
  bool _busy = false;
  bool _addressValid = false;
  sales::OrderList _archiveOrders;
  std::optional<sales::Order> _internalOrder;
  QString _currencySymbol;
  std::optional<CouriersShown> _shownCouriers;
  keyboard::KeyboardTextController* _addressText;
  keyboard::KeyboardTextController* _commentText;
  keyboard::VirtualKeyboardTextField* _addressField = nullptr;
  keyboard::VirtualKeyboardTextField* _commentField = nullptr;
  QWidget* _stats = nullptr;
  QLabel* _heading = nullptr;
  QLabel* _organizationName = nullptr;
  QPointer<MenuBottomLiquid> _organizationBar;
  QWidget* _organizationBox = nullptr;
  QWidget* _form = nullptr;
  LoadingButton* _confirm = nullptr;
};

}  // namespace zelmora::ui
