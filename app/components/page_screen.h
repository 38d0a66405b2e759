#pragma once
// A screen laid out as a full page: the green app bar above a body, on the
// page background. Screens with state (timers, subscriptions, a running
// request) derive from it; stateless pages use `Page`.

#include "components/screen.h"

class QVBoxLayout;

namespace zelmora::ui {

class AppBar;

class PageScreen : public Screen {
  Q_OBJECT

 public:
  explicit PageScreen(QWidget* parent = nullptr);
  AppBar* appBar() const { return _appBar; }
  // The body below the bar (replaces and deletes the previous one).
  void setBody(QWidget* body);
  QWidget* body() const { return _body; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* _column;
  AppBar* _appBar;
  QWidget* _body = nullptr;
};

}  // namespace zelmora::ui
