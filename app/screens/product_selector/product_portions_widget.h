#pragma once
// The portion circles of a product sold by parts: 1/2, 1/4 and 1/8 of a unit
// and a last circle for another quantity. Each circle is a ring filled to
// its fraction, green while selected. A second tap on the selected portion
// returns to a whole unit; the last circle asks for a typed quantity.

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zelmora::ui {

class PortionCircle final : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr double side = 43.5;
  static constexpr double ringWidth = 4.5;

  // `fraction` fills the ring; `label` empty draws the pencil.
  PortionCircle(double fraction, QString label, bool selected, bool dark, QWidget* parent = nullptr);
  double fraction() const { return _fraction; }
  QString label() const { return _label; }
  bool isSelected() const { return isChecked(); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void nextCheckState() override {}

 private:
  double _fraction;
  QString _label;
  bool _dark;
};

class ProductPortionsWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int spacing = 30;
  static constexpr int runSpacing = 15;
  static constexpr int topGap = 20;

  ProductPortionsWidget(double quantity, bool dark, std::function<void(double)> onPortion,
                        std::function<void()> onCustom, bool enabled, QWidget* parent = nullptr);

  // The three portion circles, then the custom one.
  const std::vector<PortionCircle*>& circles() const { return _circles; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _place(int width);

  std::vector<PortionCircle*> _circles;
};

}  // namespace zelmora::ui
