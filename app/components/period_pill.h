#pragma once
// One period of a list page's period bar (the online orders', the
// reservations'): its label and, for a count above 0, the count's badge, on
// glass; a tap runs `onTap`. The page sizes it.
//
//   auto* pill = new PeriodPill({.objectName = name, .label = text, .count = 3, .badgeColor = grey, .onTap = select});
//
// A bar kept across notices puts each pill through `keepPeriodPill`: a pill
// that already shows its look stays (a finger on it keeps its press), only a
// changed one is made again in its place.

#include "components/tap_key_widget.h"

#include <QColor>
#include <QString>

#include <functional>

class QBoxLayout;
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
  // What a look shows (all of it but the tap).
  struct Shown {
    QString objectName;
    QString label;
    int count = 0;
    QColor badgeColor;
    bool selected = false;
    bool dark = false;
    bool phone = false;
    int sideMargin = 0;
    int labelSize = 0;
    bool operator==(const Shown&) const = default;
  };
  static Shown shownOf(const Look& look);

  explicit PeriodPill(Look look);
  const Shown& shown() const { return _shown; }
  QLabel* label() const { return _label; }
  QLabel* badge() const { return _badge; }
  SimpleGlass* glass() const { return _glass; }

  void tap() override;

 private:
  friend PeriodPill* keepPeriodPill(QBoxLayout*, PeriodPill*, PeriodPill::Look, int);
  std::function<void()> _onTap;
  Shown _shown;
  QLabel* _label = nullptr;
  QLabel* _badge = nullptr;
  SimpleGlass* _glass = nullptr;
};

// `current` when it shows `look` (it takes the look's tap), else a new pill in
// its place in `row` (added at the end when there is none); the old one goes.
PeriodPill* keepPeriodPill(QBoxLayout* row, PeriodPill* current, PeriodPill::Look look, int stretch = 0);

}  // namespace zelmora::ui
