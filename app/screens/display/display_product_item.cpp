/*
 * Draws one product as a rounded card with its picture and a label over it. The constructor and
 * setLine both go through _applyLine, which writes the label and, when the link changed, asks the
 * image loader for the picture. A picture that arrives later comes in through the loader's signal
 * and _takeImage; paintEvent only reads the state these leave behind. The label is a child widget
 * that paints itself, so the fade drives two opacities: the painter's and that of the effect on
 * the glass panel.
 */
#include "screens/display/display_product_item.h"

#include "components/simple_glass.h"
#include "records/product.h"
#include "screens/display/display_image_loader.h"
#include "screens/display/display_theme.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace zelmora::ui::display {

namespace {
constexpr int kCardRadius = 12;
constexpr int kPictureRadius = 10;
constexpr int kLabelRadius = 14;
constexpr int kFadeMs = 300;
constexpr int kInset = 6;

// Whole numbers lose their decimals: 3.0 gives "3", while 2.5 stays "2.5". The 1e15 limit keeps
// the cast to qint64 in range.
QString quantityText(double q) {
  if (std::floor(q) == q && std::abs(q) < 1e15) return QString::number(qint64(q));
  return QString::number(q, 'g', 10);
}
}  // namespace

DisplayProductItem::DisplayProductItem(std::shared_ptr<sales::Product> line, const DisplayTheme& theme,
                                       QWidget* parent)
    : QWidget(parent), _line(std::move(line)), _theme(theme) {
  _label = new QLabel;
  _label->setAlignment(Qt::AlignCenter);
  _label->setWordWrap(true);
  _label->setTextFormat(Qt::RichText);
  _label->setContentsMargins(10, 6, 10, 6);
  _glass = new SimpleGlass(_label, kLabelRadius, theme.dark, false, this);
  _applyLine();
  connect(&DisplayImageLoader::instance(), &CoverImageLoader::imageReady, this, [this](const QString& url) {
    // The loader is shared, so the signal may be for another tile's link. Comparing with the
    // current _url also drops a late picture for a link that setLine has since replaced.
    if (url == _url) _takeImage();
  });
  _fade = new QVariantAnimation(this);
  _fade->setDuration(kFadeMs);
  _fade->setEasingCurve(QEasingCurve::InQuad);
  _fade->setStartValue(0.0);
  _fade->setEndValue(1.0);
  connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _opacity = v.toReal();
    // Looked up at each step rather than captured, because the finished handler removes the effect
    // and Qt deletes it then.
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(_glass->graphicsEffect())) effect->setOpacity(_opacity);
    update();
  });
  connect(_fade, &QVariantAnimation::finished, this, [this] {
    _opacity = 1;
    _glass->setGraphicsEffect(nullptr);  // a shown tile paints without an effect
    update();
  });
  auto* effect = new QGraphicsOpacityEffect(_glass);
  effect->setOpacity(0);
  _glass->setGraphicsEffect(effect);
  ++_fadeStarts;
  _fade->start();
}

DisplayProductItem::~DisplayProductItem() = default;

bool DisplayProductItem::isFading() const { return _fade->state() == QAbstractAnimation::Running; }

QString DisplayProductItem::labelHtml(const sales::Product& line) {
  // The label shows rich text, so a name with "<" or "&" has to be escaped or it would be read as
  // markup.
  const QString name = line.name.toHtmlEscaped();
  const double q = line.quantityValue();
  if (q > 1) return u"<b>" + quantityText(q) + u" x </b>" + name;
  return name;
}

QString DisplayProductItem::labelText() const { return _label->text(); }

void DisplayProductItem::setLine(std::shared_ptr<sales::Product> line, const DisplayTheme& theme) {
  _line = std::move(line);
  _theme = theme;
  _applyLine();
}

void DisplayProductItem::_applyLine() {
  QColor tint = _theme.theme;
  tint.setAlphaF(0.9f);
  _label->setFont(displayFont(_theme, 17));
  _label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, %5); border-radius: %6px; }")
                            .arg(_theme.background.name())
                            .arg(tint.red())
                            .arg(tint.green())
                            .arg(tint.blue())
                            .arg(tint.alphaF(), 0, 'f', 2)
                            .arg(kLabelRadius));
  const QString html = labelHtml(*_line);
  if (_label->text() != html) _label->setText(html);
  const QString url = _line->imageLink.value_or(QString()).trimmed();
  // An unchanged link keeps the picture and the failure mark. For a new link the old picture goes
  // first, so the tile does not show the previous product's image while it waits.
  if (url != _url) {
    _url = url;
    _image = QImage();
    _imageFailed = false;
    _takeImage();
  }
  _placeLabel();
  update();
}

void DisplayProductItem::_takeImage() {
  if (_url.isEmpty()) return;
  DisplayImageLoader& loader = DisplayImageLoader::instance();
  _image = loader.imageFor(_url);
  // A null image can mean a failure or a picture still on its way; only a failure gets the
  // placeholder.
  _imageFailed = _image.isNull() && loader.hasFailed(_url);
  update();
}

void DisplayProductItem::resizeEvent(QResizeEvent*) { _placeLabel(); }

void DisplayProductItem::_placeLabel() {
  // A tile of 200 × 200 gives a width of 200 - 12 - 12 = 176, centred at x = 12. The height
  // follows the wrapped text but stops at half the tile, here 100.
  const int width = std::max(40, this->width() - 2 * kInset - 12);
  const int height = std::min(_label->heightForWidth(width), std::max(30, this->height() / 2));
  _glass->setGeometry((this->width() - width) / 2, this->height() - kInset - 6 - height, width, height);
}

void DisplayProductItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(_opacity);
  const QRectF card = QRectF(rect()).adjusted(3, 2, -3, -4);
  // A soft shadow under the card.
  for (int i = 3; i >= 1; --i) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme::shade(10 * (4 - i)));
    p.drawRoundedRect(card.translated(0, i), kCardRadius + i, kCardRadius + i);
  }
  p.setBrush(_theme.dark ? display::tileDark : _theme.background);
  p.drawRoundedRect(card, kCardRadius, kCardRadius);
  // Without a link the tile stays a plain card. With a link but neither picture nor failure yet,
  // the frame below stays empty too.
  if (_url.isEmpty()) return;
  const QRectF frame = card.adjusted(kInset, kInset, -kInset, -kInset);
  QPainterPath clip;
  clip.addRoundedRect(frame, kPictureRadius, kPictureRadius);
  p.setClipPath(clip);
  if (!_image.isNull()) {
    // Cover fit of the square picture into the frame.
    const qreal side = std::max(frame.width(), frame.height());
    // A frame of 170 × 120 gives a side of 170, so the picture overhangs by 25 above and below and
    // the clip path cuts that off.
    const QRectF target(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, _image);
  } else if (_imageFailed) {
    // The cache's error placeholder: a grey field with a crossed frame.
    p.fillRect(frame, theme::shade(18));
    p.setPen(QPen(theme::shade(60), 2));
    const QPointF c = frame.center();
    p.drawRect(QRectF(c.x() - 18, c.y() - 14, 36, 28));
    p.drawLine(QPointF(c.x() - 18, c.y() - 14), QPointF(c.x() + 18, c.y() + 14));
  }
}

}  // namespace zelmora::ui::display
