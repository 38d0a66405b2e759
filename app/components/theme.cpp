/*
 * Builds the theme's fonts and scroll curve and picks the page background from the system palette.
 */
#include "components/theme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointF>

namespace zelmora::ui::theme {

QStringList fontFamilies() {
  return {QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"), QStringLiteral("DejaVu Sans"),
          QStringLiteral("Noto Color Emoji")};
}

QFont font(int pixelSize, QFont::Weight weight) {
  QFont f;
  f.setFamilies(fontFamilies());
  f.setPixelSize(pixelSize);
  f.setWeight(weight);
  return f;
}

QEasingCurve easeOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

bool isDarkMode() {
  const QColor window = QGuiApplication::palette().color(QPalette::Window);
  // Lightness runs from 0 to 255, so a window colour in the darker half counts as dark: #202020
  // (32) does, #F0F0F0 (240) does not.
  return window.lightness() < 128;
}

QColor pageBackground() { return isDarkMode() ? darkBackground : lightBackground; }

void applyApplicationFont() { QGuiApplication::setFont(font(bodyTextSize)); }

}  // namespace zelmora::ui::theme
