#pragma once
// A layout that places its items in rows, left to right, starting a new row
// when the next item does not fit (facts and actions of a card).

#include <QLayout>
#include <QList>

namespace zelmora::ui {

class WrapLayout final : public QLayout {
 public:
  WrapLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent = nullptr);
  ~WrapLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(_items.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  QSize minimumSize() const override;
  QSize sizeHint() const override { return minimumSize(); }
  void setGeometry(const QRect& rect) override;

 private:
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> _items;
  int _h;
  int _v;
};

}  // namespace zelmora::ui
