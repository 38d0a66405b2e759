#pragma once
// The payment screen's keypad: two rows of quick amounts, three rows of
// digits and a row of clear, 0, the separator and backspace. Keys are as
// wide as a tenth of the screen height.

#include <QWidget>

#include <functional>

namespace zelmora::ui {

struct PaymentKeypadActions {
  std::function<void(int)> digit;
  std::function<void(int)> quickAmount;
  std::function<void()> separator;
  std::function<void()> backspace;
  std::function<void()> clear;
};

class PaymentKeypad final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int quickAmounts[] = {100, 200, 500, 1000, 2000, 5000};

  // `maxWidth` bounds the rows of quick amounts.
  PaymentKeypad(int keySide, bool mobileMode, PaymentKeypadActions actions, QWidget* parent = nullptr,
                int maxWidth = 0);
  // While locked every key is ignored.
  void setLocked(bool locked) { _locked = locked; }
  bool locked() const { return _locked; }
  int keySide() const { return _keySide; }

 private:
  void _run(const std::function<void()>& fn) const;

  int _keySide;
  PaymentKeypadActions _actions;
  bool _locked = false;
};

// The clear and backspace keys: an icon in place of a number.
class PaymentIconKey final : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { clear, backspace };
  PaymentIconKey(Kind kind, int side, std::function<void()> onTap, QWidget* parent = nullptr);
  void tap();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Kind _kind;
  std::function<void()> _onTap;
};

}  // namespace zelmora::ui
