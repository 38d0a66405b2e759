#pragma once
// The queue of operations this terminal still has to deliver, newest first,
// with each one's readable type, status and creation time; whether the cloud
// answered at the last check, how many data loads run, and a button that
// restarts the synchronisation. Follows every notice of the state object (the
// count of running loads moves with every area's loaders), and sets again only
// what changed: the counter in place, the rows when the operations change.

#include "components/page_screen.h"

#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace zelmora {
class AppStateModel;
class PendingOperation;
}  // namespace zelmora

namespace zelmora::ui {

// One row: id, type, status and time on a rounded card.
class PendingOperationItem final : public QWidget {
  Q_OBJECT

 public:
  // `type`: the operation's readable type, in the screen's language.
  PendingOperationItem(const QString& id, const QString& type, const std::optional<QString>& status,
                       std::optional<qint64> createdUs, bool tablet, QWidget* parent = nullptr);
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

  int bodyBuildCount() const { return _bodyBuilds; }

 protected:
  void rebuild() override;

 private:
  struct OperationShown {
    QString id;
    QString type;
    std::optional<QString> status;
    std::optional<qint64> createdUs;
    bool operator==(const OperationShown&) const = default;
  };
  // The rows and what they are drawn with; the counter's figures apart.
  struct RowsShown {
    std::vector<OperationShown> operations;
    bool emptyAlive = false;  // the empty view's icon and message
    bool tablet = false;
    bool dark = false;
    const void* texts = nullptr;  // the language's texts
    bool operator==(const RowsShown&) const = default;
  };
  struct CounterShown {
    int jobs = 0;
    bool alive = false;
    bool operator==(const CounterShown&) const = default;
  };
  void buildBody(const RowsShown& rows, const CounterShown& counter);
  void showCounter(const CounterShown& counter);

  AppStateModel& _model;
  std::optional<RowsShown> _rowsShown;
  std::optional<CounterShown> _counterShown;
  QPointer<QScrollArea> _scroll;
  int _bodyBuilds = 0;
  QPushButton* _close;
  QLabel* _counter = nullptr;
  QLabel* _message = nullptr;
  QPushButton* _reset = nullptr;
};

}  // namespace zelmora::ui
