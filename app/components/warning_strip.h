#pragma once
// A full-width orange strip with a white centred message (shown through the
// message translation).

#include <QColor>
#include <QWidget>

class QLabel;

namespace zelmora::ui {

class WarningStrip final : public QWidget {
  Q_OBJECT

 public:
  explicit WarningStrip(const QString& text, QWidget* parent = nullptr);
  QLabel* label() const { return _label; }
  // Orange unless set (the shift's 24-hour warnings are red).
  void setColor(const QColor& color);
  QColor color() const { return _color; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* _label;
  QColor _color;
};

}  // namespace zelmora::ui
