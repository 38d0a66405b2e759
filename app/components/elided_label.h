#pragma once
// A one-line label that cuts its text with an ellipsis when it is too long.

#include <QLabel>

namespace zelmora::ui {

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
  // The whole text (QLabel::text() is the whole text too; this is what is drawn).
  QString shownText() const;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zelmora::ui
