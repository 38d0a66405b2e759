#pragma once
// A circular key that shows a number (the PIN keypad and number pads): a tap
// flashes the key (120 ms to the pressed grey, back 120 ms after the tap)
// and calls onTap.

#include "components/key_flash.h"
#include "components/tap_key_widget.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace zelmora::ui {

class RoundNumberBoxWidget final : public TapKeyWidget {
  Q_OBJECT

 public:
  // `phone` absent counts as false: the large digits.
  RoundNumberBoxWidget(int number, std::function<void()> onTap, int width, int height, QWidget* parent = nullptr,
                       std::optional<bool> phone = std::nullopt);
  int number() const { return _number; }
  bool isFlashing() const { return _flash.value() > 0; }
  const KeyFlash& flashState() const { return _flash; }
  QColor currentColor() const;
  int fontSize() const { return _phone ? 22 : 36; }
  QSize sizeHint() const override { return {_w, _h}; }
  // The tap, as a touch does.
  void tap() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _number;
  std::function<void()> _onTap;
  int _w;
  int _h;
  bool _phone;
  KeyFlash _flash{this};
};

}  // namespace zelmora::ui
