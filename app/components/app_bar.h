#pragma once
// The green app bar of the full pages: an optional leading element, a title in
// light weight (cut with an ellipsis) and an optional row of actions. `Page`
// puts an app bar above a body on the page background.

#include "components/page_frame.h"

#include <QWidget>

class QHBoxLayout;

namespace zelmora::ui {

class ElidedLabel;

class AppBar final : public QWidget {
  Q_OBJECT

 public:
  explicit AppBar(QWidget* parent = nullptr);
  void setLeading(QWidget* leading);  // replaces (and deletes) the previous one
  void setTitle(const QString& title);
  void setActions(QWidget* actions);  // replaces (and deletes) the previous one
  QWidget* leading() const { return _leading; }
  QWidget* actions() const { return _actions; }
  QString title() const;
  ElidedLabel* titleLabel() const { return _title; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QHBoxLayout* _row;
  QWidget* _leading = nullptr;
  ElidedLabel* _title;
  QWidget* _actions = nullptr;
};

class Page : public QWidget {
  Q_OBJECT

 public:
  explicit Page(QWidget* parent = nullptr) : QWidget(parent), _frame(this) {}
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
