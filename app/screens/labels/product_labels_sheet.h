#pragma once
// The sheet that prints a set of label jobs and, when a printer failed, lists
// the failures and offers a retry. Calls of show() are chained, so a sheet
// opens only after the one before it has closed.

#include "components/screen.h"
#include "utils/task_fwd.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelmora::ui {

class LoadingWidget;

class ProductLabelsSheet final : public Screen {
  Q_OBJECT

 public:
  static constexpr int kHeight = 370;

  // Prints the jobs of `keys` that are not already scheduled, in a sheet of
  // their own behind every earlier one; completes when this call's sheet has
  // closed (at once when nothing is left to show). Never fails.
  static QCoro::Task<void> show(QWidget* context, QStringList keys);
  // Keys handed to a show() that has not ended.
  static bool isScheduled(const QString& key);

  explicit ProductLabelsSheet(QStringList keys, QWidget* parent = nullptr);
  ~ProductLabelsSheet() override;

  struct Failure {
    QString label;
    QString error;
  };
  bool printing() const { return _printing; }
  const QString& progress() const { return _progress; }
  const std::vector<Failure>& errors() const { return _errors; }
  // Completes when the sheet has closed.
  QCoro::Task<void> closed();

  // The stored failure text without its "Exception: " or "TimeoutException: ".
  static QString cleanError(const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QCoro::Task<void> _print();
  void rebuildBody();
  void applyTexts();
  void close_();

  QStringList _keys;
  bool _printing = true;
  bool _started = false;
  bool _closed = false;
  QString _progress;
  std::vector<Failure> _errors;
  struct Private;
  std::unique_ptr<Private> _d;
};

}  // namespace zelmora::ui
