#include "components/theme.h"

#include <QGuiApplication>

namespace zelmora::ui::theme {

QStringList fontFamilies() {
  return {QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"), QStringLiteral("DejaVu Sans")};
}

QFont font(int pixelSize, QFont::Weight weight) {
  QFont f;
  f.setFamilies(fontFamilies());
  f.setPixelSize(pixelSize);
  f.setWeight(weight);
  return f;
}

void applyApplicationFont() { QGuiApplication::setFont(font(bodyTextSize)); }

}  // namespace zelmora::ui::theme
