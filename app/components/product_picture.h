#pragma once
// A product's picture on a card (an online order's line, a reservation's
// pre-order line): the picture through the product-image cache (decoded once
// at 256 × 256), fading in over 200 ms while the placeholder bowl fades out
// over 300 ms; the bowl alone while loading, on error and without a link. A
// badge (a constructor's multiplier) sits at its lower right corner.

#include "components/kitchen_item/kitchen_card_paint.h"
#include "components/kitchen_item/kitchen_item_images.h"
#include "components/theme.h"
#include "utils/clock.h"

#include <QPainter>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace zelmora::ui {

class ProductPicture final : public QWidget {
 public:
  static constexpr int side = 46;

  ProductPicture(QString url, bool dark, QString badge = {}, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool fadeDone() const;
  void startFade();

  QString _url;
  bool _dark;
  QString _badge;
  ClockTimer _frames;
};

inline ProductPicture::ProductPicture(QString url, bool dark, QString badge, QWidget* parent)
    : QWidget(parent), _url(std::move(url)), _dark(dark), _badge(std::move(badge)) {
  setFixedSize(side, side);
  if (!_url.isEmpty()) {
    connect(&KitchenItemImages::instance(), &KitchenItemImages::imageReady, this, [this](const QString& url) {
      if (url == _url) startFade();
    });
  }
}

inline void ProductPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal dpr = devicePixelRatioF();
  const QImage image = _url.isEmpty() ? QImage() : KitchenItemImages::instance().imageFor(_url);
  const QRectF r(0, 0, side, side);
  if (image.isNull()) {
    p.drawImage(r, kitchen_card::roundedPicture({}, QImage(), side, _dark, dpr));
  } else {
    const qint64 arrived = KitchenItemImages::instance().arrivedMs(_url);
    const qint64 since = arrived ? appClock().monotonicMs() - arrived : KitchenItemImages::fadeOutMs;
    const double out = 1.0 - std::clamp(double(since) / double(KitchenItemImages::fadeOutMs), 0.0, 1.0);
    if (out > 0) {
      p.setOpacity(out);
      p.drawImage(r, kitchen_card::roundedPicture({}, QImage(), side, _dark, dpr));
    }
    p.setOpacity(std::clamp(double(since) / double(KitchenItemImages::fadeInMs), 0.0, 1.0));
    p.drawImage(r, kitchen_card::roundedPicture(_url, image, side, _dark, dpr));
    p.setOpacity(1);
  }
  if (!_badge.isEmpty()) {
    p.setFont(theme::font(11, QFont::Bold));
    const int w = std::max(20, p.fontMetrics().horizontalAdvance(_badge) + 8);
    const QRectF badge(side - w, side - 18, w, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::green);
    p.drawRoundedRect(badge, 9, 9);
    p.setPen(theme::white);
    p.drawText(badge, Qt::AlignCenter, _badge);
  }
}

inline bool ProductPicture::fadeDone() const {
  const qint64 arrived = KitchenItemImages::instance().arrivedMs(_url);
  return !arrived || appClock().monotonicMs() - arrived >= KitchenItemImages::fadeOutMs;
}

inline void ProductPicture::startFade() {
  update();
  if (fadeDone() || _frames.isActive()) return;
  // Frames on the app's clock until the fade is over; the timer goes with the picture.
  _frames.startPeriodic(16, [this] {
    update();
    if (fadeDone()) _frames.stop();
  });
}

}  // namespace zelmora::ui
