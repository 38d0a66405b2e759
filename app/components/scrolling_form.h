#pragma once
// A scrolling column centred in its page, as the sign-in pages lay out their
// forms: the column takes `wideFraction` of the page's width on a wide screen
// (shortest side above 1000, or wider than high) and `narrowFraction` otherwise.

#include <QScrollArea>

class QVBoxLayout;

namespace zelmora::ui {

class ScrollingForm final : public QScrollArea {
  Q_OBJECT

 public:
  ScrollingForm(double wideFraction, double narrowFraction, QWidget* parent = nullptr);
  QVBoxLayout* column() const { return _column; }
  QWidget* columnWidget() const { return _columnWidget; }
  // Scrolls to the end (the form's button and footer), decelerating.
  void scrollToEnd();
  bool isScrollable() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitColumn();
  double _wide;
  double _narrow;
  QWidget* _columnWidget;
  QVBoxLayout* _column;
};

}  // namespace zelmora::ui
