#pragma once
// The framed unit box of a stock form's row; a tap opens the unit sheet.

#include <QWidget>

#include <functional>

namespace zelmora::ui {

class StockUnitBox final : public QWidget {
 public:
  explicit StockUnitBox(std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> _onTap;
};

}  // namespace zelmora::ui
