/*
 * Builds a row of checkable ring buttons from one quantity, paints them and wraps them by hand.
 * The quantity is read once in the constructor, which sets the checked circle and is captured by
 * the tap handlers, and the class has no setter for it. A tap therefore changes nothing here: it
 * only reports through the callbacks. Position comes from the resize event, while the height for a
 * width is computed separately with the same per-row arithmetic, so the two must change together.
 */
#include "screens/product_selector/product_portions_widget.h"

#include "components/key_flash.h"
#include "components/theme.h"
#include "screens/product_selector/product_selector_rules.h"
#include "screens/product_selector/selector_icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace zelmora::ui {

namespace {
constexpr int kPortionSide = 44;  // 43.5 rounded up to whole pixels
constexpr double kPortionLabelSize = 12.75;
constexpr double kCustomLabelPadding = 5.25;
constexpr double kPencilSize = 16.5;
}  // namespace

PortionCircle::PortionCircle(double fraction, QString label, bool selected, bool dark, QWidget* parent)
    : QAbstractButton(parent), _fraction(fraction), _label(std::move(label)), _dark(dark) {
  // Checkable only so that isChecked() can hold the selection. nextCheckState() is empty, so a
  // click emits clicked() without toggling the ring.
  setCheckable(true);
  setChecked(selected);
  setFixedSize(kPortionSide, kPortionSide);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(_label.isEmpty() ? QStringLiteral("custom") : _label);
}

QSize PortionCircle::sizeHint() const { return {kPortionSide, kPortionSide}; }

void PortionCircle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF outer((width() - side) / 2, (height() - side) / 2, side, side);
  // A pen straddles its path, so the ring is inset by half its width to keep the stroke inside:
  // 43.5 - 4.5 gives a ring 39 across.
  const QRectF ring = outer.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(_dark ? keycolors::grey700 : keycolors::grey100, ringWidth));
  p.drawEllipse(ring);
  if (_fraction > 0) {
    const QColor fill = isChecked() ? theme::green : theme::grey;
    p.setPen(QPen(fill, ringWidth, Qt::SolidLine, Qt::FlatCap));
    // Qt counts arc angles in sixteenths of a degree, from three o'clock and counter-clockwise.
    // Starting at 90 degrees puts the start at the top, and the minus sign runs it clockwise: 0.25
    // spans -1440, a quarter turn. The cap at 1.0 stops at one full turn.
    p.drawArc(ring, 90 * 16, -int(std::lround(std::min(1.0, _fraction) * 360 * 16)));
  }
  const QColor text = _dark ? theme::white : theme::black;
  if (_label.isEmpty()) {
    const QRectF box(outer.center().x() - kPencilSize / 2, outer.center().y() - kPencilSize / 2, kPencilSize,
                     kPencilSize);
    paintSelectorIcon(p, SelectorIcon::pencil, box, theme::grey);
    return;
  }
  QFont font = theme::font(int(std::lround(kPortionLabelSize)), QFont::Bold);
  // The clear width inside the stroke, less padding on both sides: 39 - 4.5 - 10.5 = 24.
  const double room = ring.width() - ringWidth - 2 * kCustomLabelPadding;
  // Scaled down to fit the inside of the ring.
  QFontMetricsF fm(font);
  const double w = fm.horizontalAdvance(_label);
  // A 13 pixel font whose text is 30 wide drops to floor(13 * 24 / 30) = 10. Below 6 it shrinks no
  // further.
  if (w > room && room > 0) font.setPixelSize(std::max(6, int(std::floor(font.pixelSize() * room / w))));
  p.setFont(font);
  p.setPen(text);
  p.drawText(outer, Qt::AlignCenter, _label);
}

ProductPortionsWidget::ProductPortionsWidget(double quantity, bool dark, std::function<void(double)> onPortion,
                                             std::function<void()> onCustom, bool enabled, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("productPortions"));
  int index = 0;
  for (const selector::Portion& portion : selector::productPortions) {
    // The exact comparison works because 1/2, 1/4 and 1/8 have exact binary values. Each circle is
    // a child of this widget, so Qt deletes it and the vector only refers to it.
    auto* circle = new PortionCircle(portion.value, QString::fromLatin1(portion.label), quantity == portion.value, dark,
                                     this);
    circle->setObjectName(QStringLiteral("portion%1").arg(index++));
    const double value = portion.value;
    connect(circle, &QAbstractButton::clicked, this, [quantity, value, onPortion] {
      if (onPortion) onPortion(selector::portionTapResult(quantity, value));
    });
    circle->setEnabled(enabled);
    _circles.push_back(circle);
  }
  const bool custom = selector::isCustomPortion(quantity);
  // For 0.3 the last circle is selected and filled to 0.3. For 1 or 0.5 it gets fraction 0 and an
  // empty label, which paints the pencil.
  auto* last = new PortionCircle(custom ? quantity : 0.0, custom ? sales::quantityNumber(quantity).toString() : QString(),
                                 custom, dark, this);
  last->setObjectName(QStringLiteral("portionCustom"));
  connect(last, &QAbstractButton::clicked, this, [onCustom] {
    if (onCustom) onCustom();
  });
  last->setEnabled(enabled);
  _circles.push_back(last);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int ProductPortionsWidget::heightForWidth(int width) const {
  // The last circle in a row needs no gap after it, hence the added spacing: at width 200, 230 /
  // 74 gives 3 per row. Four circles then take 2 rows and 20 + 88 + 15 = 123 pixels. At least one
  // per row avoids dividing by zero.
  const int perRow = std::max(1, (width + spacing) / (kPortionSide + spacing));
  const int rows = (int(_circles.size()) + perRow - 1) / perRow;
  return topGap + rows * kPortionSide + (rows - 1) * runSpacing;
}

QSize ProductPortionsWidget::sizeHint() const {
  const int n = int(_circles.size());
  return {n * kPortionSide + (n - 1) * spacing, topGap + kPortionSide};
}

void ProductPortionsWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _place(event->size().width());
}

void ProductPortionsWidget::_place(int width) {
  const int n = int(_circles.size());
  const int perRow = std::max(1, std::min(n, (width + spacing) / (kPortionSide + spacing)));
  int y = topGap;
  for (int start = 0; start < n; start += perRow) {
    const int inRow = std::min(perRow, n - start);
    // Each row is centred by its own length: at width 200 a row of three is 192 wide and starts at
    // 4, and a single circle left over starts at 78.
    const int rowWidth = inRow * kPortionSide + (inRow - 1) * spacing;
    int x = (width - rowWidth) / 2;
    for (int i = 0; i < inRow; ++i) {
      _circles[size_t(start + i)]->move(x, y);
      x += kPortionSide + spacing;
    }
    y += kPortionSide + runSpacing;
  }
}

}  // namespace zelmora::ui
