#pragma once
// The small icons of the list pages' bars and the searchable picker, drawn with QPainter.

#include <QColor>
#include <QWidget>

class QPainter;

namespace zelmora::ui {

enum class BarIcon { BulletList, BarChart, House, Grid, Document, Person, Search, ArrowUp, Check, Table, Trash, ChevronDown };

void paintBarIcon(QPainter& painter, BarIcon icon, const QRectF& box, const QColor& color);

// One icon at a fixed size; tests read what it shows.
class BarIconView final : public QWidget {
  Q_OBJECT

 public:
  BarIconView(BarIcon icon, int size, const QColor& color, QWidget* parent = nullptr);
  BarIcon icon() const { return _icon; }
  QColor color() const { return _color; }
  QSize sizeHint() const override { return {_size, _size}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BarIcon _icon;
  int _size;
  QColor _color;
};

}  // namespace zelmora::ui
