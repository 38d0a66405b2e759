#pragma once
// The separator key of the payment keypad: a circular key showing ".", with
// the same flash as the digit keys, calling its action on every tap.

#include "components/key_flash.h"
#include "components/tap_key_widget.h"

#include <QWidget>

#include <functional>

namespace zelmora::ui {

class DecimalSeparatorBoxWidget final : public TapKeyWidget {
  Q_OBJECT

 public:
  DecimalSeparatorBoxWidget(bool mobileMode, std::function<void()> onTap, int width, int height,
                            QWidget* parent = nullptr);
  int fontSize() const { return _mobile ? 22 : 36; }
  const KeyFlash& flashState() const { return _flash; }
  QSize sizeHint() const override { return {_w, _h}; }
  void tap() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _mobile;
  std::function<void()> _onTap;
  int _w;
  int _h;
  KeyFlash _flash{this};
};

}  // namespace zelmora::ui
