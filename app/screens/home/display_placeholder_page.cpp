/*
 * Fills the whole widget with the theme's green on each paint and draws the logo centred on it.
 */
#include "screens/home/display_placeholder_page.h"

#include "components/leading_logo.h"
#include "components/theme.h"

#include <QPainter>

namespace zelmora::ui {

DisplayPlaceholderPage::DisplayPlaceholderPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("displayPage"));
}

void DisplayPlaceholderPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::green);
  const LeadingLogo logo;
  const QImage image = logo.renderLogo(devicePixelRatioF());
  // The image is measured in device pixels, centring in logical ones: 400 pixels at ratio 2 count
  // as 200.
  const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
  p.drawImage(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), image);
}

}  // namespace zelmora::ui
