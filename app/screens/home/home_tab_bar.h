#pragma once
// The home's bottom navigation bar: one item per usable tab with its icon,
// its label (always shown) and a badge over the icon. Visible badges flicker,
// except the reservations badge.

#include "components/icons.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace zelmora::ui {

struct HomeTabItem {
  QString label;  // already translated
  Icon icon = Icon::Document;
  int iconSize = 28;
  bool badgeVisible = false;
  QString badgeText;  // the count, or "NEW!"
  int badgeTextSize = 15;
  QColor badgeColour;
  bool flickers = false;
  bool operator==(const HomeTabItem&) const = default;
};

class HomeTabBar final : public QWidget {
  Q_OBJECT

 public:
  explicit HomeTabBar(QWidget* parent = nullptr);
  void setItems(std::vector<HomeTabItem> items, int current);
  const std::vector<HomeTabItem>& items() const { return _items; }
  int currentIndex() const { return _current; }
  // The opacity of flickering items (0.1 … 1.0).
  void setFlickerOpacity(double opacity);
  double flickerOpacity() const { return _flicker; }
  bool hasFlickeringItem() const;
  // Where item `index` lies (tests tap there).
  QRect itemRect(int index) const;
  QSize sizeHint() const override;

 Q_SIGNALS:
  void tapped(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::vector<HomeTabItem> _items;
  int _current = 0;
  double _flicker = 1.0;
};

}  // namespace zelmora::ui
