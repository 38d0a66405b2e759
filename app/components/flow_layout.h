#pragma once
// A layout that places its items in rows, left to right, starting a new row
// when the next item does not fit (a card's facts, actions, prices and pills).
//
//   auto* flow = new FlowLayout(box, 10, 6, FlowLayout::ItemHeight::ForWidth);

#include <QLayout>

#include <vector>

namespace zelmora::ui {

class FlowLayout final : public QLayout {
 public:
  // How tall an item stands: as its size hint says, or as it asks to be at the
  // width it gets (a wrapping text grows as the row narrows).
  enum class ItemHeight { SizeHint, ForWidth };

  FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing, ItemHeight itemHeight);
  ~FlowLayout() override;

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

  std::vector<QLayoutItem*> _items;
  int _h;
  int _v;
  ItemHeight _itemHeight;
};

}  // namespace zelmora::ui
