#pragma once
// The separator key of the payment keypad: a circular key showing ".", with
// the same flash as the digit keys, calling its action on every tap.

#include "components/key_flash.h"
#include "components/release_tap.h"

#include <QWidget>

#include <functional>

namespace zelmora::ui {

class DecimalSeparatorBoxWidget final : public QWidget {
  Q_OBJECT

 public:
  DecimalSeparatorBoxWidget(bool mobileMode, std::function<void()> onTap, int width, int height,
                            QWidget* parent = nullptr);
  int fontSize() const { return _mobile ? 22 : 36; }
  const KeyFlash& flashState() const { return _flash; }
  QSize sizeHint() const override { return {_w, _h}; }
  void tap();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool _mobile;
  std::function<void()> _onTap;
  int _w;
  int _h;
  ReleaseTap _tap;
  KeyFlash _flash{this};
};

}  // namespace zelmora::ui
