#pragma once
// The on/off switch of the payment screen's options, with its label; a tap
// on the label flips it as the switch does.

#include <QWidget>

#include <functional>

class QLabel;

namespace zelmora::ui {

class PaymentSwitch final : public QWidget {
  Q_OBJECT

 public:
  explicit PaymentSwitch(QWidget* parent = nullptr);
  bool isOn() const { return _on; }
  void setOn(bool on);
  bool isInert() const { return _inert; }
  // Disabled: drawn faded, taps do nothing.
  void setInert(bool inert);
  void setScale(double scale);
  // Called with the new value on every tap while not inert.
  std::function<void(bool)> onToggled;
  void tap();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool _on = false;
  bool _inert = false;
  double _scale = 1.0;
};

// A switch and its label in a row; the label is tappable.
class PaymentSwitchRow final : public QWidget {
  Q_OBJECT

 public:
  PaymentSwitchRow(const QString& objectName, const QString& label, int fontSize, QWidget* parent = nullptr);
  PaymentSwitch* toggle() const { return _switch; }
  QLabel* label() const { return _label; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  PaymentSwitch* _switch;
  QLabel* _label;
};

}  // namespace zelmora::ui
