#pragma once
// The reservation editor's prepayment section: a card with every advance of
// the reservation, its state, methods, receipt number, refunds and the
// actions that take, continue, print or refund one. Each action opens the
// payment page for the advance in a sheet and reloads the reservation after.
// Rebuilt from the editor's state at every repaint of the editor.

#include "records/reservation.h"
#include "utils/task_fwd.h"

#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zelmora {
class AppStateModel;
}

namespace zelmora::ui {

class ReservationAddPageState;

class ReservationPrepaymentsSection final : public QWidget {
  Q_OBJECT

 public:
  ReservationPrepaymentsSection(AppStateModel& model, ReservationAddPageState& state, QWidget* parent = nullptr);

  void rebuild();

  // None: a new advance.
  QCoro::Task<void> openPrepayment(sales::ReservationPrepaymentPtr prepayment = nullptr, bool returnPrepayment = false,
                                   std::optional<QString> refundTechnicalName = std::nullopt);

 private:
  QString _money(qint64 cents) const;   // "1 234,50 ₽"
  QString _amount(qint64 cents) const;  // "1 234,50"
  QColor _secondaryTextColor() const;

  AppStateModel& _model;
  ReservationAddPageState& _state;
  QVBoxLayout* _column = nullptr;
  QString _builtKey;
};

}  // namespace zelmora::ui
