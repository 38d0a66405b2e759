/*
 * Paints a translucent rounded panel in three layers and builds a tappable pill on it, with a
 * label and optional icon and arrow. GlassPill makes its widgets once, in the constructor, and
 * afterwards only the label's text changes, shortened again on each resize. The paddings, icon
 * sizes and gaps set there are repeated as numbers in sizeHint() and updateLabel(), so the three
 * must change together. A press is remembered and the action runs on the release.
 */
#include "components/simple_glass.h"

#include "components/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zelmora::ui {

namespace {
constexpr int kPillPadding = 10;  // left and right inside a pill
}

SimpleGlass::SimpleGlass(QWidget* child, double radius, bool dark, bool selected, QWidget* parent)
    : QWidget(parent), _child(child), _radius(radius), _dark(dark), _selected(selected) {
  setObjectName(QStringLiteral("simpleGlass"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (child) layout->addWidget(child);
}

QColor SimpleGlass::fillColor(bool dark, bool selected) {
  if (selected) return theme::glassSelected;
  return dark ? theme::glassDark : theme::glassLight;
}

void SimpleGlass::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The shadow sits 1 px lower, so the panel needs that pixel inside its box.
  const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -1);
  // Half the box is the upper limit: a 50 px high pill with radius 50 has a 49 px box, so r is
  // 24.5 and its ends are half circles.
  const double r = std::min({_radius, box.width() / 2, box.height() / 2});
  QPainterPath shape;
  shape.addRoundedRect(box, r, r);
  p.setPen(Qt::NoPen);
  // Adding 0.5 rounds the fraction to the nearest level: 0.09 * 255 + 0.5 = 23.45, so 23.
  p.fillPath(shape.translated(0, 1), theme::shade(int(0.09 * 255 + 0.5)));
  p.fillPath(shape, fillColor(_dark, _selected));
  QLinearGradient highlight(box.topLeft(), box.bottomRight());
  highlight.setColorAt(0, theme::glint(int((_dark ? 0.10 : 0.20) * 255 + 0.5)));
  highlight.setColorAt(1, theme::glint(0));
  p.fillPath(shape, highlight);
}

GlassPill::GlassPill(GlassPillOptions options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
  setObjectName(QStringLiteral("glassPill"));
  auto* content = new QWidget;
  // Presses on the label or icons pass through to the glass, which ignores them, and so reach the
  // pill's own handlers.
  content->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(kPillPadding, 0, kPillPadding, 0);
  row->setSpacing(0);
  row->addStretch(1);
  if (_options.icon) {
    _icon = new BarIconView(*_options.icon, 15, _options.textColor);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    row->addSpacing(5);
  }
  _label = new QLabel;
  _label->setObjectName(QStringLiteral("glassPillLabel"));
  _label->setFont(theme::font(_options.fontSize, QFont::Medium));
  _label->setAlignment(Qt::AlignCenter);
  _label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(_options.textColor.name(QColor::HexArgb)));
  // Eliding needs a single line, so the label wraps only when no maxWidth is set.
  _label->setWordWrap(!_options.maxWidth);
  row->addWidget(_label, 0, Qt::AlignVCenter);
  if (_options.arrowUp) {
    row->addSpacing(4);
    _arrow = new BarIconView(BarIcon::ArrowUp, 14, _options.textColor);
    _arrow->setAccessibleName(_options.arrowAccessibleName);
    row->addWidget(_arrow, 0, Qt::AlignVCenter);
  }
  row->addStretch(1);
  _glass = new SimpleGlass(content, 50, _options.dark, _options.selected, this);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_glass);
  setFixedHeight(_options.height);
  setCursor(Qt::PointingHandCursor);
  updateLabel();
}

QSize GlassPill::sizeHint() const {
  const QFontMetrics fm(_label->font());
  // The 2 spare pixels keep rounding from cutting a text that fits. With a 60 px text, icon and
  // arrow the width is 60 + 20 + 2 + 20 + 18 = 120, and updateLabel() then has 62 px of room.
  int natural = fm.horizontalAdvance(_options.text) + 2 * kPillPadding + 2;
  if (_icon) natural += 15 + 5;
  if (_arrow) natural += 4 + 14;
  int width = std::max(natural, _options.minWidth);
  if (_options.fixedWidth) width = _options.minWidth;
  // Applied last, so maxWidth wins over fixedWidth. The inner max keeps the bounds in order, as
  // std::clamp requires: minWidth 94 with maxWidth 80 gives 94.
  if (_options.maxWidth) width = std::clamp(natural, _options.minWidth, std::max(_options.minWidth, *_options.maxWidth));
  return {width, _options.height};
}

QString GlassPill::shownText() const { return _label->text(); }

void GlassPill::updateLabel() {
  if (!_options.maxWidth) {
    _label->setText(_options.text);
    return;
  }
  int room = width() - 2 * kPillPadding;
  if (_icon) room -= 15 + 5;
  if (_arrow) room -= 4 + 14;
  // A pill with no width yet is measured at the width it asks for.
  if (width() <= 0) room = sizeHint().width() - 2 * kPillPadding - (_icon ? 20 : 0) - (_arrow ? 18 : 0);
  _label->setText(QFontMetrics(_label->font()).elidedText(_options.text, Qt::ElideRight, std::max(0, room)));
}

void GlassPill::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateLabel();
}

void GlassPill::mousePressEvent(QMouseEvent* event) {
  event->accept();
  _pressed = event->button() == Qt::LeftButton;
}

void GlassPill::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const bool tap = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Cleared before the action runs, since the action may destroy this pill and no member may be
  // touched after it.
  _pressed = false;
  if (!tap) return;
  // Asked at the release, so the answer is the one that holds at the moment of the tap.
  if (_options.takesTaps && !_options.takesTaps()) return;
  // The copy keeps the action alive while it rebuilds the bar that holds this pill.
  if (auto fn = _options.onTap) fn();
}

}  // namespace zelmora::ui
