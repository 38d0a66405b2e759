/*
 * Turns an excise mark into a DataMatrix image and draws it over a small bottle, alone, or
 * enlarged in a dialog. Images come from egaisDataMatrix, which keeps them by text for all
 * bottles, while each bottle keeps a pixmap of its own shape. The constructor settles once whether
 * the bottle has a code, and that answer governs cursor, focus, press feedback and the dialog.
 * State and mark are fixed at construction here, so a change means a new widget.
 */
#include "components/dialog_surface_card.h"
#include "components/egais/egais_bottle.h"

#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "utils/debug_log.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

// The same 1:2 shape as the 20 x 40 drawing grid, so the bottle scales evenly by 1.4.
constexpr int egaisGlyphWidth = 28;
constexpr int egaisGlyphHeight = 56;
constexpr int egaisCodeOnlySide = 56;
constexpr int egaisMaxCachedCodes = 20000;

struct EgaisMatrixCache {
  bool enabled = true;
  QHash<QString, QImage> codes;
};

// One cache for the whole process, made on first use. The hash has no lock, so its callers must
// share one thread.
EgaisMatrixCache& egaisMatrixCache() {
  static EgaisMatrixCache cache;
  return cache;
}

// Gives a null image for an empty text or a failed encoding, and callers read null as "no code".
// Size 0 x 0 asks the writer for its smallest matrix; the white border is left to the painting,
// which takes its own margin.
QImage egaisEncodeDataMatrix(const QString& text) {
  if (text.isEmpty()) return {};
  try {
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::DataMatrix);
    writer.setMargin(0);
    const ZXing::BitMatrix matrix = writer.encode(text.toStdWString(), 0, 0);
    if (matrix.width() <= 0 || matrix.height() <= 0) return {};
    QImage image(matrix.width(), matrix.height(), QImage::Format_RGB32);
    image.fill(theme::white);
    for (int y = 0; y < matrix.height(); ++y)
      for (int x = 0; x < matrix.width(); ++x)
        if (matrix.get(x, y)) image.setPixel(x, y, theme::black.rgba());
    return image;
  } catch (const std::exception&) {
    return {};  // a text the symbology cannot hold
  }
}

// The enlarged code inside the dialog. It holds its own image, so clearing the cache or deleting
// the bottle does not affect it.
class EgaisMatrixView final : public QWidget {
 public:
  EgaisMatrixView(QImage matrix, int side, double margin) : _matrix(std::move(matrix)), _margin(margin) {
    setObjectName(QStringLiteral("egaisMarkCode"));
    setFixedSize(side, side);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintEgaisDataMatrix(p, _matrix, QRectF(rect()), _margin);
  }

 private:
  QImage _matrix;
  double _margin;
};

}  // namespace

QImage egaisDataMatrix(const QString& text) {
  EgaisMatrixCache& cache = egaisMatrixCache();
  if (!cache.enabled) return egaisEncodeDataMatrix(text);
  const auto it = cache.codes.constFind(text);
  // Null images are stored too, so a text that cannot be encoded is tried once and not on every
  // paint.
  if (it != cache.codes.constEnd()) return *it;
  // A full cache is emptied as a whole instead of tracking which entries are old. Images already
  // handed out stay valid, because QImage shares its data by reference count.
  if (cache.codes.size() >= egaisMaxCachedCodes) cache.codes.clear();
  QImage image = egaisEncodeDataMatrix(text);
  cache.codes.insert(text, image);
  return image;
}

// Switching off also drops what was kept; after switching on again the cache refills from empty.
void setEgaisDataMatrixCacheEnabled(bool on) {
  egaisMatrixCache().enabled = on;
  if (!on) egaisMatrixCache().codes.clear();
}

void clearEgaisDataMatrixCache() { egaisMatrixCache().codes.clear(); }

void paintEgaisDataMatrix(QPainter& painter, const QImage& matrix, const QRectF& box, double margin) {
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(theme::white);
  painter.drawRect(box);
  // A null matrix leaves just the white box.
  if (!matrix.isNull()) {
    const QRectF inner = box.adjusted(margin, margin, -margin, -margin);
    // The code stays square and centred in whatever room the margin leaves: a 56-pixel box with
    // margin 4 gives a side of 48.
    const double side = std::min(inner.width(), inner.height());
    const QRectF target(inner.center().x() - side / 2, inner.center().y() - side / 2, side, side);
    // Smoothing would blur the module edges into grey when the tiny image is enlarged.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, matrix);
  }
  painter.restore();
}

void paintEgaisBottleShape(QPainter& p, const QRectF& box, const QColor& color, bool unmarked, bool writtenOff) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(box.topLeft());
  p.scale(box.width() / 20.0, box.height() / 40.0);
  // An unmarked bottle's neck starts at 6 to leave room for the cap drawn from 2 to 6; otherwise
  // the neck reaches up to 2 and a line marks the closure.
  const double t = unmarked ? 6 : 2;
  QPainterPath body;
  body.moveTo(7, t);
  body.lineTo(13, t);
  body.lineTo(13, 11);
  body.cubicTo(13, 14, 17, 15, 17, 19);
  body.lineTo(17, 36);
  body.quadTo(17, 38, 15, 38);
  body.lineTo(5, 38);
  body.quadTo(3, 38, 3, 36);
  body.lineTo(3, 19);
  body.cubicTo(3, 15, 7, 14, 7, 11);
  body.closeSubpath();
  QPen outline(color, 1.6, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
  p.setPen(outline);
  p.setBrush(writtenOff ? color : theme::white);
  p.drawPath(body);
  if (unmarked) {
    QPainterPath cap;
    cap.moveTo(6, 2);
    cap.lineTo(14, 2);
    cap.lineTo(15, 6);
    cap.lineTo(5, 6);
    cap.closeSubpath();
    // The cap uses the body's pen and brush, so it is filled along with the body when written off.
    p.drawPath(cap);
  } else {
    p.drawLine(QPointF(7, 6), QPointF(13, 6));
  }
  // Drawn last, in white, to stand out on the filled body. A written-off bottle has no code in
  // EgaisBottle, so nothing covers the tick.
  if (writtenOff) {
    p.setPen(QPen(theme::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(6, 25), QPointF(9, 28), QPointF(14, 22)}));
  }
  p.restore();
}

QColor egaisBottleColor(egais::EgaisBottleState state) {
  switch (state) {
    case egais::EgaisBottleState::rejected: return theme::red;
    case egais::EgaisBottleState::waiting: return theme::grey;
    case egais::EgaisBottleState::accepted:
    case egais::EgaisBottleState::writtenOff: return theme::green;
  }
  return theme::grey;
}

void _BottlePainter::paint(QPainter& painter, const QRectF& box, const QColor& color, bool unmarked, bool writtenOff) {
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  // Any difference in look or size redraws the pixmap; otherwise a repaint only copies it.
  if (_cache.isNull() || _color != color || _unmarked != unmarked || _writtenOff != writtenOff || _size != box.size()) {
    _color = color;
    _unmarked = unmarked;
    _writtenOff = writtenOff;
    _size = box.size();
    // The pixmap is sized in device pixels, 56 x 112 for a 28 x 56 box at ratio 2. Its ratio is
    // set before painting so that the shape can still be drawn in logical units, and it is cleared
    // because a new pixmap has undefined content.
    _cache = QPixmap((box.size() * ratio).toSize());
    _cache.setDevicePixelRatio(ratio);
    _cache.fill(theme::transparent);
    QPainter p(&_cache);
    paintEgaisBottleShape(p, QRectF(QPointF(0, 0), box.size()), color, unmarked, writtenOff);
    ++_paints;
  }
  painter.drawPixmap(box.topLeft(), _cache);
}

EgaisBottle::EgaisBottle(QString mark, QString name, bool unmarked, bool codeOnly, egais::EgaisBottleState state,
                         QWidget* parent)
    : QWidget(parent), _mark(std::move(mark)), _name(std::move(name)), _unmarked(unmarked), _codeOnly(codeOnly),
      _state(state) {
  setObjectName(QStringLiteral("egaisBottle"));
  // The cheap tests come first, so only a mark that may be shown is encoded. With the cache on,
  // this also prepares the image that paintEvent fetches later.
  _hasCode = !_unmarked && _state != egais::EgaisBottleState::writtenOff && !_mark.isEmpty() &&
             !egaisDataMatrix(_mark).isNull();
  if (_hasCode && !_codeOnly) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(l10n::l10n(this).egaisShowMark());  // "Показать марку"
  } else {
    // Nothing to offer: no name, no focus.
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
  }
  const QSize size = sizeHint();
  setFixedSize(size);
}

QSize EgaisBottle::sizeHint() const {
  if (_codeOnly) return {egaisCodeOnlySide, egaisCodeOnlySide};
  return {egaisGlyphWidth + 8, egaisGlyphHeight};  // 4 points on either side
}

void EgaisBottle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The code-only form has no bottle and no press feedback; a mark without a code is written out
  // as text, and an empty one as a dash.
  if (_codeOnly) {
    if (_hasCode) {
      paintEgaisDataMatrix(p, egaisDataMatrix(_mark), QRectF(rect()), 4);
    } else {
      p.setPen(theme::isDarkMode() ? theme::white : theme::ink);
      p.setFont(theme::font(9));
      p.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextWrapAnywhere, _mark.isEmpty() ? QStringLiteral("—") : _mark);
    }
    return;
  }
  // Painted before the glyph so that the highlight lies behind it.
  if (_pressed && _hasCode) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme::shade(25));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
  }
  const QRectF glyph(4, 0, egaisGlyphWidth, egaisGlyphHeight);
  _painter.paint(p, glyph, egaisBottleColor(_state), _unmarked, _state == egais::EgaisBottleState::writtenOff);
  if (_hasCode) {
    // On the bottle's grid this is the 12 x 12 square at (4, 21), times 1.4: 5.6, 29.4 and 16.8.
    // It fits inside the straight part of the body, which spans 3 to 17 across and 19 to 36 down.
    paintEgaisDataMatrix(p, egaisDataMatrix(_mark), QRectF(glyph.left() + 5.6, 29.4, 16.8, 16.8), 1);
  }
}

void EgaisBottle::mousePressEvent(QMouseEvent* event) {
  if (_hasCode && !_codeOnly && event->button() == Qt::LeftButton) {
    _pressed = true;
    update();
  }
  QWidget::mousePressEvent(event);
}

// The press is cleared before the dialog opens, so the bottle does not stay highlighted behind it.
// Releasing outside the bottle cancels the tap.
void EgaisBottle::mouseReleaseEvent(QMouseEvent* event) {
  const bool wasPressed = _pressed;
  _pressed = false;
  update();
  if (wasPressed && rect().contains(event->position().toPoint())) showMarkDialog();
  QWidget::mouseReleaseEvent(event);
}

void EgaisBottle::showMarkDialog() {
  // Needed although a tap already requires a code, because the method is public.
  if (!_hasCode) return;
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  const auto& t = l10n::l10n(this);
  const bool dark = theme::isDarkMode();
  const QString textColor = dark ? theme::white.name() : theme::black.name();
  auto* card = new DialogSurfaceCard(QStringLiteral("egaisMarkDialog"));  // the dialog card of the enlarged mark
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 24, 16, 12);
  column->setSpacing(14);
  auto* title = new QLabel(t.egaisMark());  // "Марка"
  title->setObjectName(QStringLiteral("dialogTitle"));
  title->setFont(theme::font(theme::dialogTitleSize));
  title->setStyleSheet(QStringLiteral("color:%1;").arg(textColor));
  column->addWidget(title);
  if (!_name.isEmpty()) {
    auto* name = new QLabel(_name);
    name->setObjectName(QStringLiteral("egaisMarkName"));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    name->setFont(theme::font(15, QFont::DemiBold));
    name->setStyleSheet(QStringLiteral("color:%1;").arg(textColor));
    column->addWidget(name);
  }
  int screenWidth = window() ? window()->width() : 0;
  if (screenWidth <= 0)
    if (const QScreen* screen = QGuiApplication::primaryScreen()) screenWidth = screen->size().width();
  // Leaves 104 pixels beside the code and holds the side between 80 and 320: a width of 300 gives
  // 196, 1000 gives 320 and 150 gives 80.
  const int side = std::max(80, std::min(screenWidth - 104, 320));
  column->addWidget(new EgaisMatrixView(egaisDataMatrix(_mark), side, 10), 0, Qt::AlignHCenter);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* close = new QPushButton(t.closeAction());  // "Закрыть"
  close->setObjectName(QStringLiteral("egaisMarkClose"));
  close->setFlat(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setFont(theme::font(16, QFont::DemiBold));
  close->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;padding:10px 14px;}")
                           .arg(theme::green.name()));
  buttons->addWidget(close);
  column->addLayout(buttons);
  nav->push(card, {.kind = RouteKind::Dialog, .barrierDismissible = false});
  // The lambda captures the card and not the bottle, since the bottle may be rebuilt away while
  // its dialog is open. With the card as context, the connection ends when the card does.
  connect(close, &QPushButton::clicked, card, [card] {
    if (Navigator* n = Navigator::of(card))
      if (Route* r = n->routeOf(card)) n->popRoute(r);
  });
}

}  // namespace zelmora::ui
