#pragma once
// A row whose content slides towards its leading edge when swiped from the
// trailing edge, revealing one action (a delete icon on a colour) that takes a
// share of the row. Tapping the action closes the row, then reports it.

#include <QColor>
#include <QWidget>

class QPushButton;

namespace zelmora::ui {

class SwipeActionRow final : public QWidget {
  Q_OBJECT

 public:
  // `actionShare`: the part of the row's width the revealed action takes (0.3 is 30 %).
  SwipeActionRow(QWidget* content, double actionShare, QColor actionColour, QWidget* parent = nullptr);
  QWidget* content() const { return _content; }
  QPushButton* actionButton() const { return _action; }
  // A row that may not be swiped closes at once and ignores swipes.
  void setSwipeEnabled(bool enabled);
  bool swipeEnabled() const { return _enabled; }
  bool isOpen() const { return _offset > 0; }
  int actionWidth() const;
  void open();
  void close();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 Q_SIGNALS:
  void actionTriggered();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void watch(QObject* object);
  void setOffset(int offset);
  void place();

  QWidget* _content;
  QPushButton* _action;
  double _share;
  QColor _colour;
  bool _enabled = true;
  int _offset = 0;  // pixels the content has moved towards the leading edge
  int _startOffset = 0;
  QPointF _pressPos;
  bool _pressed = false;
  bool _swiping = false;
};

}  // namespace zelmora::ui
