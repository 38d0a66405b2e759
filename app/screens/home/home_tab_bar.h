#pragma once
// The home's bottom navigation bar: one item per usable tab with its icon,
// its label (always shown) and a badge over the icon. Visible badges flicker,
// except the reservations badge.

#include "components/direct_frames.h"
#include "components/icons.h"

#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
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
  // Flicker frames shown without a paint of the bar (benchmarks and tests count them).
  const DirectFrames& directFrames() const { return _direct; }
  // Where item `index` lies (tests tap there).
  QRect itemRect(int index) const;
  QSize sizeHint() const override;

 Q_SIGNALS:
  void tapped(int index);
  // The bar was shown or hidden (also by a page laid over the home).
  void shownChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // Item `index` at full opacity, in a box of `size`.
  QPixmap drawItem(int index, QSize size, bool dark, qreal ratio) const;
  // Item `index` laid over the bar's background at the flicker's opacity: a frame is one opaque copy.
  const QPixmap& flickerFrame(int index, const QRect& box, bool dark);
  // Drops the pictures drawn for another mode, pixel ratio, direction or set of items.
  void keepPicturesCurrent();

  int itemAt(QPoint at) const;
  QStringList labels() const;

  std::vector<HomeTabItem> _items;
  // The item under the finger when it came down, and the bar's tabs then.
  struct Pressed {
    QString label;
    QStringList labels;
  };
  std::optional<Pressed> _pressed;
  // Each item's picture, drawn once for its content, size, mode and pixel ratio.
  std::vector<QPixmap> _pictures;
  // Per item, its frames by opacity in thousandths (the flicker has a few levels).
  std::vector<std::map<int, QPixmap>> _frames;
  bool _picturesDark = false;
  qreal _picturesRatio = 0;
  Qt::LayoutDirection _picturesDirection = Qt::LeftToRight;
  int _current = 0;
  double _flicker = 1.0;
  DirectFrames _direct;
};

}  // namespace zelmora::ui
