#pragma once
// The selector's marking panel and the list of checked codes, drawn from a
// MarkingCodeCheck. The panel: the status line, the ignore button, the tap
// button of a draught drink, the ignored note, a spinner while a check runs
// and the camera (320 × 220) whose codes go to the check. The list: the
// checked codes with the marking system's badge, and remove buttons in
// marking-only mode.

#include "records/sales_fwd.h"
#include "utils/task_fwd.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelmora::ui {

class CameraScannerView;
class LoadingWidget;
class MarkingCodeCheck;

class MarkingPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit MarkingPanel(MarkingCodeCheck& check, QWidget* parent = nullptr);
  ~MarkingPanel() override;

  void refresh();
  QLabel* statusLine() const { return _status; }
  QPushButton* ignoreButton() const { return _ignore; }
  QPushButton* chooseTapButton() const { return _chooseTap; }
  QLabel* ignoredNote() const { return _ignored; }
  LoadingWidget* progress() const { return _progress; }
  CameraScannerView* camera() const { return _camera; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  MarkingCodeCheck& _check;
  QLabel* _status = nullptr;
  QPushButton* _ignore = nullptr;
  QPushButton* _chooseTap = nullptr;
  QLabel* _ignored = nullptr;
  LoadingWidget* _progress = nullptr;
  CameraScannerView* _camera = nullptr;
};

class CheckedCodesList final : public QWidget {
  Q_OBJECT

 public:
  explicit CheckedCodesList(MarkingCodeCheck& check, QWidget* parent = nullptr);

  void refresh();
  int rowCount() const;
  // The text of row `index` ("<code>, годен до: dd.MM.yy").
  QString rowText(int index) const;
  QPushButton* removeButton(int index) const;

 private:
  MarkingCodeCheck& _check;
  QVBoxLayout* _rows = nullptr;
};

// The marking system's badge on a checked code (drawn, 88 wide).
class MarkingSystemBadge final : public QWidget {
  Q_OBJECT

 public:
  explicit MarkingSystemBadge(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {88, 26}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// "Выберите кран": the taps by name (bold green); the tap picked, or null when dismissed.
QCoro::Task<std::shared_ptr<sales::DraftTap>> chooseTapSheet(QWidget* context,
                                                             std::vector<std::shared_ptr<sales::DraftTap>> taps);

// The expiry as the list shows it: "dd.MM.yy" of the calendar date the text gives.
QString markingExpiryText(const QString& expireDate);

}  // namespace zelmora::ui
