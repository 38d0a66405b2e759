// An icon is drawn from its strokes once per kind, size, colour and pixel
// ratio; a repaint takes the kept picture.

#include "components/icons.h"
#include "components/theme.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace zelmora::ui {
namespace {

TEST(IconPixmap, TheSameIconIsTheSamePictureAndEveryDifferenceIsAnotherOne) {
  const QPixmap first = iconPixmap(Icon::Calendar, 28, theme::green, 1.0);
  EXPECT_EQ(iconPixmap(Icon::Calendar, 28, theme::green, 1.0).cacheKey(), first.cacheKey()) << "drawn again";
  struct Case {
    Icon icon;
    int size;
    QColor colour;
    qreal ratio;
  };
  const Case others[] = {
      {Icon::Document, 28, theme::green, 1.0},
      {Icon::Calendar, 36, theme::green, 1.0},
      {Icon::Calendar, 28, theme::red, 1.0},
      {Icon::Calendar, 28, theme::green, 2.0},
  };
  for (const Case& c : others) {
    const QPixmap other = iconPixmap(c.icon, c.size, c.colour, c.ratio);
    EXPECT_NE(other.cacheKey(), first.cacheKey()) << int(c.icon) << " " << c.size << " " << c.ratio;
    EXPECT_EQ(other.size(), QSize(c.size, c.size) * c.ratio);
    EXPECT_EQ(other.devicePixelRatio(), c.ratio);
    EXPECT_EQ(iconPixmap(c.icon, c.size, c.colour, c.ratio).cacheKey(), other.cacheKey());
  }
  // The kept picture is the one the strokes draw.
  QImage drawn(QSize(28, 28), QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  {
    QPainter p(&drawn);
    paintIcon(p, Icon::Calendar, QRectF(0, 0, 28, 28), theme::green);
  }
  EXPECT_EQ(first.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), drawn);
}

}  // namespace
}  // namespace zelmora::ui
