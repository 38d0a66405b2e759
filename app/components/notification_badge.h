#pragma once
// A count bubble over a child: with a count of 0 or less the child alone;
// otherwise a red pill whose top edge lies `top` below the child's top and
// whose right edge lies `right` inside the child's right edge (negative values
// put it outside the child), at least minWidth x minHeight, 5 free beside the
// text, the count white and bold at `textSize`. The widget grows by the part
// of the pill that sticks out, so nothing is clipped.

#include <QWidget>

namespace zelmora::ui {

class NotificationBadge final : public QWidget {
  Q_OBJECT

 public:
  NotificationBadge(qint64 count, QWidget* child, qreal top, qreal right, qreal minWidth, qreal minHeight,
                    qreal textSize, QWidget* parent = nullptr);
  void setCount(qint64 count);
  qint64 count() const { return _count; }
  bool isBubbleShown() const { return _count > 0; }
  QString bubbleText() const { return _count > 0 ? QString::number(_count) : QString(); }
  // The pill in this widget's coordinates (empty when not shown).
  QRectF bubbleRect() const;
  QWidget* child() const { return _child; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QSizeF pillSize() const;
  void relayout();
  qint64 _count;
  QWidget* _child;
  qreal _top, _right, _minWidth, _minHeight, _textSize;
  QWidget* _bubble = nullptr;
};

}  // namespace zelmora::ui
