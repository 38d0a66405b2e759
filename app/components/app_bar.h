#pragma once
// The green app bar of the full pages: an optional leading element, a title in
// light weight (cut with an ellipsis) and an optional row of actions.
// `PageScreen` puts an app bar above a body on the page background.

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

}  // namespace zelmora::ui
