#pragma once
// A screen laid out as a full page: the green app bar above a body, on the
// page background. Every full page derives from it; a page without timers,
// subscriptions or requests simply leaves its state empty.

#include "components/page_frame.h"
#include "components/screen.h"

namespace zelmora::ui {

class AppBar;

class PageScreen : public Screen {
  Q_OBJECT

 public:
  explicit PageScreen(QWidget* parent = nullptr) : Screen(parent), _frame(this) {}
  AppBar* appBar() const { return _frame.appBar(); }
  // The body below the bar (replaces and deletes the previous one).
  void setBody(QWidget* body) { _frame.setBody(body); }
  QWidget* body() const { return _frame.body(); }

 protected:
  void paintEvent(QPaintEvent*) override { PageFrame::paintBackground(this); }

 private:
  PageFrame _frame;
};

}  // namespace zelmora::ui
