#pragma once
// The queue of operations this terminal still has to deliver, newest first,
// with each one's readable type, status and creation time; whether the cloud
// answered at the last check, how many data loads run, and a button that
// restarts the synchronisation. Repaints on every notice of the state object.

#include "components/page_screen.h"

class QLabel;
class QPushButton;

namespace zelmora {
class AppStateModel;
class PendingOperation;
}  // namespace zelmora

namespace zelmora::ui {

// One row: id, type, status and time on a rounded card.
class PendingOperationItem final : public QWidget {
  Q_OBJECT

 public:
  PendingOperationItem(const PendingOperation& operation, const QString& currencyCode, bool tablet,
                       QWidget* parent = nullptr);
  QLabel* idLabel() const { return _id; }
  QLabel* typeLabel() const { return _type; }
  QLabel* statusLabel() const { return _status; }
  QLabel* timeLabel() const { return _time; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* _id;
  QLabel* _type;
  QLabel* _status;
  QLabel* _time;
};

class PendingOperationsQueue final : public PageScreen {
  Q_OBJECT

 public:
  explicit PendingOperationsQueue(AppStateModel& model, QWidget* parent = nullptr);

  QList<PendingOperationItem*> items() const;
  QLabel* counterLabel() const { return _counter; }
  QLabel* messageLabel() const { return _message; }
  QPushButton* resetButton() const { return _reset; }
  QPushButton* closeButton() const { return _close; }

 protected:
  void rebuild() override;

 private:
  AppStateModel& _model;
  QPushButton* _close;
  QLabel* _counter = nullptr;
  QLabel* _message = nullptr;
  QPushButton* _reset = nullptr;
};

}  // namespace zelmora::ui
