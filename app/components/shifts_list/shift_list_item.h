#pragma once
// The card of one cash shift in the finances tab's shift list. Collapsed: the
// state badge, the title with the shift's number, "Открыта" or "Закрыта", a
// red dot for a cash difference at opening and a grey line with the
// organization and the times. A tap expands it to the totals, the payment
// table and the result; an open shift then fetches its current totals from
// the cloud (a failed fetch shows the stored ones). The card reads the state
// and never changes it.

#include "records/sales_fwd.h"
#include "services/sales_reports/shift_card_figures.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QFrame>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace zelmora::shifts {
class ShiftsRepository;
}

namespace zelmora::ui {

class ShiftListItem final : public QFrame {
  Q_OBJECT

 public:
  ShiftListItem(AppStateModel& model, std::shared_ptr<sales::Shift> shift, QWidget* parent = nullptr);
  ~ShiftListItem() override;

  const std::shared_ptr<sales::Shift>& shift() const { return _shift; }
  // The list hands a newer copy of the same shift; the card keeps its state.
  void setShift(std::shared_ptr<sales::Shift> shift);
  bool expanded() const { return _expanded; }
  bool isLoading() const { return _isLoading; }
  const std::optional<Json>& shiftInformation() const { return _shiftInformation; }
  // The figures the card shows now.
  sales_reports::ShiftCardFigures figures() const;

  // What a tap does: expands or collapses; an open shift being expanded fetches its totals.
  QCoro::Task<void> onTap();
  // Builds the card again from the state when what it shows changed (the
  // list calls it on its own rebuild); otherwise leaves every widget as it is.
  void repaint();
  int buildCount() const { return _builds; }

  // "HH:mm, dd.MM" in the device's local time.
  static QString timeText(const DateTime& instant);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // What the card shows: a repaint that finds the same builds nothing.
  struct Shown {
    Json shift;
    QString organization;
    QString currency;
    bool dark = false;
    bool phone = false;
    bool rightToLeft = false;
    const void* texts = nullptr;  // the language's texts
    bool expanded = false;
    bool loading = false;
    std::optional<Json> information;
    // Expanded only: the payment rows and the methods' names.
    bool bankIntegration = false;
    std::vector<sales_reports::ShiftCardPaymentRow> paymentRows;
    std::vector<QString> methodNames;
    bool operator==(const Shown&) const = default;
  };
  Shown shown() const;
  void build();
  QString money(double amount) const;

  AppStateModel& _model;
  std::shared_ptr<sales::Shift> _shift;
  bool _isDark = false;
  bool _expanded = false;
  bool _isLoading = false;
  bool _pressed = false;
  std::optional<Json> _shiftInformation;
  // Shared with a fetch still running, which may outlive the card.
  std::shared_ptr<shifts::ShiftsRepository> _shiftsRepository;
  QVBoxLayout* _column = nullptr;
  QWidget* _content = nullptr;
  Shown _shown;
  int _builds = 0;
};

}  // namespace zelmora::ui
