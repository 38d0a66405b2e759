#pragma once
// The translucent rounded panel behind every button of the list pages' bars,
// and a pill button drawn on it.

#include "components/list_bar_icons.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace zelmora::ui {

class SimpleGlass final : public QWidget {
  Q_OBJECT

 public:
  // Takes `child` (may be null) into the panel.
  SimpleGlass(QWidget* child, double radius, bool dark, bool selected = false, QWidget* parent = nullptr);

  QWidget* child() const { return _child; }
  double radius() const { return _radius; }
  bool isDark() const { return _dark; }
  bool isSelected() const { return _selected; }
  // Selected: translucent green; else translucent dark grey (dark mode) or white.
  static QColor fillColor(bool dark, bool selected);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* _child;
  double _radius;
  bool _dark;
  bool _selected;
};

// A pill of the bars: a label (with an optional icon before and arrow after it) on a SimpleGlass.
struct GlassPillOptions {
  QString text;                 // shown as given
  int fontSize = 12;
  QColor textColor;
  bool dark = false;
  bool selected = false;
  int height = 50;
  int minWidth = 94;            // the pill never gets narrower
  bool fixedWidth = false;      // exactly minWidth wide, the label wraps
  std::optional<int> maxWidth;  // set: the label stays on one line and ends in "…"
  std::optional<BarIcon> icon;  // 15 px, 5 px before the label
  bool arrowUp = false;         // 14 px, 4 px after the label
  QString arrowAccessibleName;
  std::function<void()> onTap;
  std::function<bool()> takesTaps;  // none: always
};

class GlassPill final : public QWidget {
  Q_OBJECT

 public:
  explicit GlassPill(GlassPillOptions options, QWidget* parent = nullptr);
  const GlassPillOptions& options() const { return _options; }
  // What the label shows (cut off with "…" when one line is too short).
  QString shownText() const;
  SimpleGlass* glass() const { return _glass; }
  BarIconView* iconView() const { return _icon; }
  BarIconView* arrowView() const { return _arrow; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void updateLabel();
  GlassPillOptions _options;
  SimpleGlass* _glass = nullptr;
  QLabel* _label = nullptr;
  BarIconView* _icon = nullptr;
  BarIconView* _arrow = nullptr;
  bool _pressed = false;
};

}  // namespace zelmora::ui
