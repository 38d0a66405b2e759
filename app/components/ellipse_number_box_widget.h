#pragma once
// A rounded-rectangle key that shows a number (the amount keys of the
// payment keypad): it takes its share of the row, flashes when tapped and
// calls its action.

#include "components/key_flash.h"
#include "components/tap_key_widget.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace zelmora::ui {

class EllipseNumberBoxWidget final : public TapKeyWidget {
  Q_OBJECT

 public:
  static constexpr int radius = 12;
  static constexpr int outerPadding = 8;

  EllipseNumberBoxWidget(int number, std::optional<bool> phone, std::function<void()> onTap,
                         QWidget* parent = nullptr);

  int number() const { return _number; }
  const KeyFlash& flashState() const { return _flash; }
  QColor currentColor() const;
  int fontSize() const { return _phone ? 16 : 26; }
  // The inner padding for the phone flag and the screen's layout.
  QMargins innerPadding() const;
  void tap() override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _wideLayout() const;

  int _number;
  bool _phone;
  std::function<void()> _onTap;
  KeyFlash _flash{this};
};

}  // namespace zelmora::ui
