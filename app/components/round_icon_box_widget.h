#pragma once
// A round key that shows an icon (the selector's minus and plus): it flashes
// when tapped and calls its action; a disabled key is drawn faded and
// ignores taps.

#include "components/key_flash.h"
#include "components/tap_key_widget.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace zelmora::ui {

class RoundIconBoxWidget final : public TapKeyWidget {
  Q_OBJECT

 public:
  // Paints the icon into the box in the colour given.
  using IconPainter = std::function<void(QPainter&, const QRectF& box, const QColor& color)>;
  static constexpr int outerPadding = 10;

  RoundIconBoxWidget(IconPainter icon, std::function<void()> onTap, int diameter, QColor baseColor,
                     std::vector<KeyShadow> shadows, std::optional<bool> disabled = std::nullopt,
                     QWidget* parent = nullptr);

  bool isDisabled() const { return _disabled; }
  const KeyFlash& flashState() const { return _flash; }
  QColor currentColor() const;
  // The tap, as a touch does.
  void tap() override;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  IconPainter _icon;
  std::function<void()> _onTap;
  int _diameter;
  QColor _base;
  std::vector<KeyShadow> _shadows;
  bool _disabled;
  KeyFlash _flash{this};
};

}  // namespace zelmora::ui
