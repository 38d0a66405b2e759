/*
 * Each paint renders the SVG afresh at the screen's pixel ratio, whitens it through its alpha and
 * draws it vertically centred at the leading edge.
 */
#include "components/leading_logo.h"

#include "components/theme.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace zelmora::ui {

namespace {
constexpr int kLogoWidth = 50;
constexpr int kInset = 15;
}  // namespace

LeadingLogo::LeadingLogo(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("Zelmora"));
  setFixedWidth(kInset + kLogoWidth);
  setMinimumHeight(24);
}

QSize LeadingLogo::sizeHint() const { return {kInset + kLogoWidth, theme::appBarHeight}; }

QImage LeadingLogo::renderLogo(qreal devicePixelRatio) const {
  QSvgRenderer svg(QStringLiteral(":/") + assetPath());
  // An SVG that fails to load gives a null image, and paintEvent then draws nothing.
  if (!svg.isValid()) return {};
  const QSizeF natural = svg.defaultSize();
  // Keeps the proportions: a 100 x 40 drawing gets h = 20. A zero width falls back to a square.
  const qreal h = natural.width() > 0 ? kLogoWidth * natural.height() / natural.width() : kLogoWidth;
  // Allocated in device pixels, painted in logical ones: 50 x 20 at ratio 2 is 100 x 40 pixels.
  QImage image(QSize(kLogoWidth, int(std::ceil(h))) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(theme::transparent);
  QPainter p(&image);
  svg.render(&p, QRectF(0, 0, kLogoWidth, h));
  // Tint: keep the shape, paint it white.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(QRectF(0, 0, kLogoWidth, h), theme::white);
  return image;
}

void LeadingLogo::paintEvent(QPaintEvent*) {
  const QImage logo = renderLogo(devicePixelRatioF());
  if (logo.isNull()) return;
  QPainter p(this);
  const QSizeF logical = logo.deviceIndependentSize();
  // At the fixed width of 65 this gives x = 0, which leaves the inset on the right.
  const qreal x = layoutDirection() == Qt::RightToLeft ? width() - kInset - logical.width() : kInset;
  p.drawImage(QPointF(x, (height() - logical.height()) / 2), logo);
}

}  // namespace zelmora::ui
