#pragma once
// The frame the taps page, the tap form and the tap history share: the page
// with its title and action buttons, and the failure block with Retry.

#include "components/page_screen.h"

#include <functional>

class QLabel;
class QPushButton;

namespace zelmora::ui {

// A page with a title bar (title and action buttons) over a body.
class _TapScaffold : public PageScreen {
  Q_OBJECT

 public:
  explicit _TapScaffold(QWidget* parent = nullptr);
  void setTapTitle(const QString& title);
  // Replaces the action buttons (none when null).
  void setTapActions(QWidget* actions);
  QWidget* tapActions() const { return _actions; }

 private:
  QWidget* _actions = nullptr;
};

// A failure: the text in red, centred, over a Retry button that is
// disabled without a retry callback.
class _TapError final : public QWidget {
  Q_OBJECT

 public:
  _TapError(const QString& text, std::function<void()> retry, QWidget* parent = nullptr);
  QString text() const;
  QPushButton* retryButton() const { return _retry; }

 private:
  QLabel* _text;
  QPushButton* _retry;
};

}  // namespace zelmora::ui
