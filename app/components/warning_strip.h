#pragma once
// A full-width orange strip with a white centred message (shown through the
// message translation).

#include <QWidget>

class QLabel;

namespace zelmora::ui {

class WarningStrip final : public QWidget {
  Q_OBJECT

 public:
  explicit WarningStrip(const QString& text, QWidget* parent = nullptr);
  QLabel* label() const { return _label; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* _label;
};

}  // namespace zelmora::ui
