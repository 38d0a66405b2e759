#pragma once
// One period of a list page's period bar (the online orders', the
// reservations'): its label and, for a count above 0, the count's badge, on
// glass; a tap runs `onTap`. The page sizes it.
//
//   auto* pill = new PeriodPill({.objectName = name, .label = text, .count = 3, .badgeColor = grey, .onTap = select});

#include "components/tap_key_widget.h"

#include <QColor>
#include <QString>

#include <functional>

class QLabel;

namespace zelmora::ui {

class SimpleGlass;

class PeriodPill final : public TapKeyWidget {
 public:
  struct Look {
    QString objectName;
    QString label;
    int count = 0;
    QColor badgeColor;
    bool selected = false;
    bool dark = false;
    bool phone = false;
    int sideMargin = 12;  // of the label and the badge inside the glass
    int labelSize = 11;
    std::function<void()> onTap;
  };

  explicit PeriodPill(Look look);
  QLabel* label() const { return _label; }
  QLabel* badge() const { return _badge; }
  SimpleGlass* glass() const { return _glass; }

  void tap() override;

 private:
  std::function<void()> _onTap;
  QLabel* _label = nullptr;
  QLabel* _badge = nullptr;
  SimpleGlass* _glass = nullptr;
};

}  // namespace zelmora::ui
