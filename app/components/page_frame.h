#pragma once
// The layout every full page shares: the green app bar above one body, on the
// page background. A page widget holds one frame and calls
// `PageFrame::paintBackground` from its paintEvent.
//
//   PageFrame _frame{this};
//   _frame.appBar()->setTitle(...);
//   _frame.setBody(new QLabel(...));

class QVBoxLayout;
class QWidget;

namespace zelmora::ui {

class AppBar;

class PageFrame final {
 public:
  explicit PageFrame(QWidget* page);
  PageFrame(const PageFrame&) = delete;
  PageFrame& operator=(const PageFrame&) = delete;

  AppBar* appBar() const { return _appBar; }
  // The body below the bar (replaces and deletes the previous one).
  void setBody(QWidget* body);
  QWidget* body() const { return _body; }

  static void paintBackground(QWidget* page);

 private:
  QVBoxLayout* _column;
  AppBar* _appBar;
  QWidget* _body = nullptr;
};

}  // namespace zelmora::ui
