/*
 * Paints the order grid's cells with QPainter and hands their taps to callbacks. A category or
 * product is built up in layers: the shadowed body, the picture clipped to rounded corners, a
 * glass strip sized to the wrapped name, then the text. Each layer covers part of the one before,
 * so their order matters. Pictures come through the context's callbacks, and a cell whose picture
 * isn't there yet simply shows its body. The barcode cell draws a vector icon instead, and its tap
 * goes through an opener shared by the process.
 */
#include "screens/order_menu/menu_tiles.h"

#include "components/simple_glass.h"
#include "components/theme.h"
#include "records/product.h"
#include "records/product_category.h"
#include "screens/order_menu/order_menu_rules.h"
#include "screens/order_menu/order_menu_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace zelmora::ui {

namespace omt = order_menu_theme;

namespace {

// Up to `maxLines` lines of `text` within `width`, the last one ending in "…" when cut.
QStringList menuTileWrappedLines(const QString& text, const QFont& font, qreal width, int maxLines) {
  QStringList lines;
  QTextLayout layout(text, font);
  layout.beginLayout();
  int consumed = 0;
  while (lines.size() < maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // Setting the width is what breaks the line, so the line's length can be read only after this.
    line.setLineWidth(width);
    consumed = line.textStart() + line.textLength();
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  if (!lines.isEmpty() && consumed < text.size()) {
    const QFontMetricsF m(font);
    // elidedText() adds "…" only to a string that is too wide, so the last line gets the uncut
    // rest of the text back first.
    lines.back() = m.elidedText(lines.back() + text.mid(consumed), Qt::ElideRight, width);
  }
  return lines;
}

void paintMenuTilePicture(QPainter& p, const QRectF& box, const QString& url, const MenuTileContext& context) {
  if (url.isEmpty() || !context.image) return;
  const QImage image = context.image(url);
  if (image.isNull()) return;
  // Without a fade callback the picture is fully opaque; a value outside 0..1 is clamped.
  const double opacity = context.fade ? std::clamp(context.fade(url), 0.0, 1.0) : 1.0;
  if (opacity <= 0) return;
  p.save();
  QPainterPath clip;
  clip.addRoundedRect(box, omt::imageRadius, omt::imageRadius);
  p.setClipPath(clip);
  // Multiplies the opacity already set instead of replacing it, so an unavailable product stays
  // dimmed: 0.5 with a fade of 0.4 gives 0.2.
  p.setOpacity(p.opacity() * opacity);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Cover fit: the decoded picture is square.
  const qreal side = std::max(box.width(), box.height());
  // The longer side sets the scale and the clip cuts the excess: a 200 × 150 box gets a 200 × 200
  // picture, losing 25 at the top and 25 at the bottom.
  p.drawImage(QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), image);
  p.restore();
}

// The glass strip at the bottom of a tile; answers its box.
QRectF paintMenuTileNameBar(QPainter& p, const QRectF& box, qreal height, bool dark) {
  const QRectF bar(box.left(), box.bottom() - height, box.width(), height);
  QPainterPath path;
  path.addRoundedRect(box, omt::tileRadius, omt::tileRadius);
  QPainterPath strip;
  strip.addRect(bar);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(SimpleGlass::fillColor(dark, false));
  // Intersecting with the whole tile's outline rounds the strip's lower corners like the tile and
  // leaves its top edge straight.
  p.drawPath(path.intersected(strip));
  p.restore();
  return bar;
}

QColor menuTileTextColor(bool dark) { return dark ? theme::white : theme::black; }

}  // namespace

void paintTileBody(QPainter& p, const QRectF& box, bool dark) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(omt::tileShadow);
  // The shadow is the body's own shape moved down by 1. It must come first, so that the body
  // leaves just its lower edge visible.
  p.drawRoundedRect(box.translated(0, 1), omt::tileRadius, omt::tileRadius);
  p.setBrush(dark ? omt::tileDark : omt::tileLight);
  p.drawRoundedRect(box, omt::tileRadius, omt::tileRadius);
  p.restore();
}

void paintViewfinderIcon(QPainter& p, const QRectF& box, const QColor& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = std::min(box.width(), box.height());
  const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
  // All sizes follow the shorter side. At 80 the pen is 6.4 wide, an arm is 22.4 long and the
  // frame sits 8 inside the box, which keeps the stroke from crossing its edge.
  const qreal w = s * 0.08, arm = s * 0.28, in = s * 0.1;
  QPen pen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  const QRectF f = r.adjusted(in, in, -in, -in);
  const QPointF corners[4] = {f.topLeft(), f.topRight(), f.bottomRight(), f.bottomLeft()};
  // The signs point both arms inward: at the top right corner dx is -1 and dy is 1, so they run
  // left and down.
  const int dx[4] = {1, -1, -1, 1}, dy[4] = {1, 1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    const QPointF c = corners[i];
    p.drawLine(c, c + QPointF(dx[i] * arm, 0));
    p.drawLine(c, c + QPointF(0, dy[i] * arm));
  }
  // The bars of a barcode inside the frame.
  pen.setCapStyle(Qt::FlatCap);
  const qreal top = f.top() + f.height() * 0.3, bottom = f.bottom() - f.height() * 0.3;
  const qreal widths[] = {0.05, 0.025, 0.06, 0.025, 0.04, 0.025, 0.06};
  qreal x = f.left() + f.width() * 0.24;
  for (qreal bw : widths) {
    pen.setWidthF(s * bw * 0.6);
    p.setPen(pen);
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
    // The step uses the full bar width plus a gap, while the pen drew 0.6 of it. At 80 the first
    // bar is 2.4 thick and the next one lies 6.4 further on.
    x += s * (bw + 0.03);
  }
  p.restore();
}

// ---- CategoryItem ----------------------------------------------------------

CategoryItem::CategoryItem(std::shared_ptr<sales::ProductCategory> category,
                           std::function<void(std::shared_ptr<sales::ProductCategory>)> onPicked)
    : _category(std::move(category)), _onPicked(std::move(onPicked)) {}

QString CategoryItem::key() const { return _category->id.value_or(QString()); }

void CategoryItem::paint(QPainter& p, const QRectF& box, const MenuTileContext& context) const {
  paintTileBody(p, box, context.dark);
  paintMenuTilePicture(p, box, _category->imageLink.value_or(QString()), context);
  QFont font = theme::font(context.landscapeDeviceMode ? 13 : 12, QFont::DemiBold);
  const qreal lineHeight = QFontMetricsF(font).lineSpacing();
  // The 12 matches the 6 left free on each side when the text is drawn below; change both
  // together.
  const QStringList lines = menuTileWrappedLines(_category->name, font, box.width() - 12, 2);
  const QRectF bar = paintMenuTileNameBar(p, box, std::max<qreal>(lines.size(), 1) * lineHeight + 12, context.dark);
  p.save();
  p.setFont(font);
  p.setPen(menuTileTextColor(context.dark));
  p.drawText(bar.adjusted(6, 0, -6, 0), Qt::AlignCenter, lines.join(u'\n'));
  p.restore();
}

void CategoryItem::tap() const {
  if (_onPicked) _onPicked(_category);
}

// ---- ProductItem -------------------------------------------------------------

ProductItem::ProductItem(std::shared_ptr<sales::Product> product, bool available, ProductPickedCallback onPicked)
    : _product(std::move(product)), _available(available), _onPicked(std::move(onPicked)) {}

// Only an absent realId falls back to the name; one that is present but empty is used as it is.
QString ProductItem::key() const { return _product->realId ? *_product->realId : _product->name; }

void ProductItem::paint(QPainter& p, const QRectF& box, const MenuTileContext& context) const {
  p.save();
  // Set before the first layer, so body, picture, strip and text all dim together.
  if (!_available) p.setOpacity(0.5);
  paintTileBody(p, box, context.dark);
  paintMenuTilePicture(p, box, _product->imageLink.value_or(QString()), context);
  const int size = context.landscapeDeviceMode ? 12 : 11;
  const QFont nameFont = theme::font(size, QFont::Normal);
  const QFont priceFont = theme::font(size, QFont::ExtraBold);
  const std::optional<QString> org =
      context.organizationId ? context.organizationId : std::optional<QString>(context.terminalOrganizationId);
  const QString price = order_menu::productPriceText(*_product, org, context.currencySign);
  // The price takes at most 45% of the tile, so a long one is elided below instead of pushing the
  // name out.
  const qreal priceWidth = std::min(QFontMetricsF(priceFont).horizontalAdvance(price) + 4, box.width() * 0.45);
  // 16 is 6 at each edge and 4 between the texts. With a width of 200 and a price of 54, the name
  // runs from 6 to 136 and the price from 140 to 194.
  const qreal nameWidth = box.width() - priceWidth - 16;
  const QStringList lines = menuTileWrappedLines(_product->name, nameFont, nameWidth, 2);
  const qreal lineHeight = QFontMetricsF(nameFont).lineSpacing();
  const QRectF bar = paintMenuTileNameBar(p, box, std::max<qreal>(lines.size(), 1) * lineHeight + 12, context.dark);
  p.setPen(menuTileTextColor(context.dark));
  p.setFont(nameFont);
  p.drawText(QRectF(bar.left() + 6, bar.top(), nameWidth, bar.height()), Qt::AlignCenter, lines.join(u'\n'));
  p.setFont(priceFont);
  const QFontMetricsF pm(priceFont);
  p.drawText(QRectF(bar.right() - 6 - priceWidth, bar.top(), priceWidth, bar.height()), Qt::AlignCenter,
             pm.elidedText(price, Qt::ElideRight, priceWidth));
  p.restore();
}

void ProductItem::tap() const {
  if (_available && _onPicked) _onPicked(_product, std::nullopt, false);
}

// ---- BarcodeItem ---------------------------------------------------------------

BarcodeItem::CameraSheetOpener& BarcodeItem::cameraScanSheetOpener() {
  // One opener for the process, returned by reference so that it can be installed by assignment.
  // While it is empty, tap() does nothing.
  static CameraSheetOpener opener;
  return opener;
}

void BarcodeItem::paint(QPainter& p, const QRectF& box, const MenuTileContext& context) const {
  paintTileBody(p, box, context.dark);
  // 60% of the shorter side, but at most 80: a side of 100 gives 60, a side of 200 gives 80.
  const qreal side = std::min<qreal>(80, std::min(box.width(), box.height()) * 0.6);
  paintViewfinderIcon(p, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side),
                      context.dark ? theme::white : theme::black);
}

void BarcodeItem::tap(QWidget* context) const {
  if (auto& opener = cameraScanSheetOpener()) opener(context, _onPicked);
}

}  // namespace zelmora::ui
