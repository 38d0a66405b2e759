/*
 * Paints the payment rows, one kind for a tender and one for the bonus balance, through shared
 * helpers that run in a fixed order: the card sets up the painter and returns its frame, the top
 * line is cut from that frame, and the icon, name and amount field are placed against it. A tender
 * row reads its amount from the shared tender at paint time and remembers the text, so a later
 * check can skip needless repaints. Selection and the disabled state are fixed at construction,
 * and taps go to the callback given there.
 */
#include "components/payment_method_item.h"

#include "components/payment_method_theme.h"
#include "components/theme.h"
#include "records/payment_method.h"
#include "utils/money.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zelmora::ui {

namespace {

// Also sets the room above the frame, see pmiPaintCard; a taller badge makes the frame shorter.
constexpr int pmiBadgeHeight = 22;
constexpr int pmiRadius = 12;

// The tender kinds' small pictures, drawn here.
void pmiPaintTenderIcon(QPainter& p, const QString& icon, const QRectF& box, const QColor& color) {
  // Shapes are fractions of `box`, so they scale with it. An unknown icon name draws nothing. The
  // save and restore keep the pen and brush from leaking into the rest of the row.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // A box 24 wide gives a pen of about 1.7; below 21 the minimum of 1.5 holds.
  QPen pen(color, std::max(1.5, box.width() / 14));
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const qreal w = box.width();
  const qreal h = box.height();
  const qreal x = box.x();
  const qreal y = box.y();
  if (icon == QLatin1String("credit_card")) {
    const QRectF card(x + w * 0.08, y + h * 0.22, w * 0.84, h * 0.56);
    p.drawRoundedRect(card, w * 0.08, w * 0.08);
    p.drawLine(QPointF(card.left(), card.top() + card.height() * 0.3),
               QPointF(card.right(), card.top() + card.height() * 0.3));
    p.drawLine(QPointF(card.left() + w * 0.1, card.bottom() - h * 0.12),
               QPointF(card.left() + w * 0.35, card.bottom() - h * 0.12));
  } else if (icon == QLatin1String("qr_code")) {
    const qreal s = w * 0.3;
    for (const QPointF corner : {QPointF(x + w * 0.1, y + h * 0.1), QPointF(x + w * 0.6, y + h * 0.1),
                                 QPointF(x + w * 0.1, y + h * 0.6)}) {
      p.drawRect(QRectF(corner, QSizeF(s, s)));
    }
    // The finder squares above are outlines; the brush is set only now so that the two small dots
    // come out solid.
    p.setBrush(color);
    p.drawRect(QRectF(x + w * 0.62, y + h * 0.62, w * 0.1, h * 0.1));
    p.drawRect(QRectF(x + w * 0.8, y + h * 0.8, w * 0.1, h * 0.1));
  } else if (icon == QLatin1String("gift")) {
    const QRectF boxBody(x + w * 0.14, y + h * 0.42, w * 0.72, h * 0.48);
    p.drawRect(boxBody);
    p.drawRect(QRectF(x + w * 0.08, y + h * 0.28, w * 0.84, h * 0.14));
    p.drawLine(QPointF(x + w * 0.5, y + h * 0.28), QPointF(x + w * 0.5, y + h * 0.9));
    p.drawEllipse(QRectF(x + w * 0.3, y + h * 0.1, w * 0.2, h * 0.18));
    p.drawEllipse(QRectF(x + w * 0.5, y + h * 0.1, w * 0.2, h * 0.18));
  } else if (icon == QLatin1String("phone")) {
    const QRectF body(x + w * 0.28, y + h * 0.08, w * 0.44, h * 0.84);
    p.drawRoundedRect(body, w * 0.08, w * 0.08);
    p.drawLine(QPointF(x + w * 0.44, y + h * 0.8), QPointF(x + w * 0.56, y + h * 0.8));
  } else if (icon == QLatin1String("banknotes")) {
    const QRectF note(x + w * 0.06, y + h * 0.28, w * 0.88, h * 0.46);
    p.drawRoundedRect(note, w * 0.05, w * 0.05);
    p.drawEllipse(note.center(), w * 0.1, w * 0.1);
    p.drawLine(QPointF(x + w * 0.14, y + h * 0.84), QPointF(x + w * 0.86, y + h * 0.84));
  } else if (icon == QLatin1String("heart")) {
    QPainterPath heart;
    // Two mirrored curves, from the bottom tip up to the notch and back down.
    heart.moveTo(x + w * 0.5, y + h * 0.86);
    heart.cubicTo(x + w * 0.05, y + h * 0.55, x + w * 0.1, y + h * 0.12, x + w * 0.5, y + h * 0.3);
    heart.cubicTo(x + w * 0.9, y + h * 0.12, x + w * 0.95, y + h * 0.55, x + w * 0.5, y + h * 0.86);
    p.setBrush(color);
    p.drawPath(heart);
  }
  p.restore();
}

// The frame of a row: a glow in `accent` when selected, else a thin grey border.
void pmiPaintFrame(QPainter& p, const QRectF& frame, bool selected, const QColor& accent) {
  const bool dark = theme::isDarkMode();
  QPainterPath shape;
  shape.addRoundedRect(frame, pmiRadius, pmiRadius);
  if (selected) {
    // Whole rounded shapes are filled over each other, the widest first: alpha runs from 0.07 at 6
    // pixels out to 0.42 at 1 pixel out, so the glow grows denser towards the frame.
    for (int i = 6; i >= 1; --i) {
      QColor glow = accent;
      glow.setAlphaF(0.07 * (7 - i));
      QPainterPath ring;
      ring.addRoundedRect(frame.adjusted(-i, -i, i, i), pmiRadius + i, pmiRadius + i);
      p.fillPath(ring, glow);
    }
  }
  // Painted after the glow, whose shapes also cover the inside of the frame.
  p.fillPath(shape, dark ? theme::darkBackground : theme::white);
  if (!selected) {
    p.setPen(QPen(payment_method_theme::border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
  }
}

void pmiPaintAmountField(QPainter& p, const QRectF& field, const QString& text) {
  const bool dark = theme::isDarkMode();
  QPainterPath shape;
  shape.addRoundedRect(field, 8, 8);
  p.fillPath(shape, dark ? payment_method_theme::amountFieldDark : payment_method_theme::amountField);
  p.setPen(dark ? theme::white : theme::black);
  p.setFont(theme::font(18, QFont::DemiBold));
  p.drawText(field, Qt::AlignCenter, text);
}

// Sets the painter up for a row and paints its frame, which it gives.
QRectF pmiPaintCard(QPainter& p, const QRect& rect, bool disabled, bool selected, const QColor& accent) {
  p.setRenderHint(QPainter::Antialiasing);
  // The opacity stays on the painter, so the name, amount and badge painted later fade too.
  if (disabled) p.setOpacity(0.3);
  // In a row 104 high the frame runs from y 13 (22 / 2 + 2) to y 98. The margin of 6 at the sides
  // and bottom is just what the widest glow ring needs.
  const QRectF frame = QRectF(rect).adjusted(6, pmiBadgeHeight / 2.0 + 2, -6, -6);
  pmiPaintFrame(p, frame, selected, accent);
  return frame;
}

// The line of a row's icon and name.
QRectF pmiTopLine(const QRectF& frame) { return QRectF(frame.left() + 10, frame.top() + 8, frame.width() - 20, 28); }

// The name on the top line from `textLeft`, and the amount field under the line.
void pmiPaintNameAndAmount(QPainter& p, const QRectF& frame, const QRectF& top, qreal textLeft, const QColor& ink,
                           const QString& name, const QString& amount) {
  p.setPen(ink);
  p.setFont(theme::font(15, QFont::Medium));
  const QRectF nameBox(textLeft, top.top(), top.right() - textLeft, top.height());
  p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
             p.fontMetrics().elidedText(name, Qt::ElideRight, int(nameBox.width())));
  // With the frame at 13 to 98 the top line ends at 49, so the field starts at 55 and is 35 high,
  // ending 8 above the frame's bottom.
  const QRectF field(frame.left() + 10, top.bottom() + 6, frame.width() - 20, frame.bottom() - top.bottom() - 14);
  pmiPaintAmountField(p, field, amount);
}

}  // namespace

QString moneyTwoDecimals(double amount) {
  // An amount that gives no cents value shows as 0.00.
  const qint64 cents = money::toCents(amount).value_or(0);
  const qint64 whole = std::llabs(cents) / 100;
  const qint64 part = std::llabs(cents) % 100;
  // The sign is written apart because whole units alone can lose it: -5 cents has whole 0 and part
  // 5, giving "-0.05". The part is padded to two digits.
  return QStringLiteral("%1%2.%3")
      .arg(cents < 0 ? QStringLiteral("-") : QString())
      .arg(whole)
      .arg(part, 2, 10, QLatin1Char('0'));
}

QColor tenderAccentColor(const QString& colorName) {
  if (colorName == QLatin1String("purple")) return payment_method_theme::accentPurple;
  if (colorName == QLatin1String("blue")) return payment_method_theme::accentBlue;
  if (colorName == QLatin1String("pink")) return payment_method_theme::accentPink;
  if (colorName == QLatin1String("orange")) return theme::orange;
  if (colorName == QLatin1String("green")) return theme::green;
  return theme::lightGrey;
}

// `tender` is moved into _tender first, so the later initializers must read the member. This
// relies on _tender being declared before _selected. A null tender gives an unselected row without
// a name.
PaymentMethodItem::PaymentMethodItem(std::shared_ptr<sales::PaymentMethod> tender,
                                     const QString& selectedTechnicalName,
                                     std::function<void(std::shared_ptr<sales::PaymentMethod>)> onTap,
                                     double appliedTotal, double payableTotal, bool disabled, int width,
                                     QWidget* parent)
    : TapKeyWidget(parent),
      _tender(std::move(tender)),
      _selected(_tender && _tender->technicalName == selectedTechnicalName),
      _onTap(std::move(onTap)),
      _appliedTotal(appliedTotal),
      _payableTotal(payableTotal),
      _disabled(disabled),
      _w(width) {
  setObjectName(QStringLiteral("paymentMethod_%1").arg(_tender ? _tender->technicalName : QString()));
  setFixedSize(width, rowHeight);
  if (!_disabled) setCursor(Qt::PointingHandCursor);
  // The tender's own name stands until setTexts replaces it.
  if (_tender) _name = _tender->name;
}

void PaymentMethodItem::setTexts(const QString& name, const QString& changeText) {
  _name = name;
  _changeText = changeText;
  update();
}

QString PaymentMethodItem::amountText() const {
  // A missing amount reads "0", while an applied zero reads "0.00".
  if (!_tender || !_tender->appliedAmount) return QStringLiteral("0");
  return moneyTwoDecimals(_tender->appliedAmount->toDouble());
}

double PaymentMethodItem::_countChange() const {
  // Matches the technical name, not the shown one, which may be localized.
  if (!_tender || _tender->technicalName != QLatin1String("cash")) return 0;
  // With 50 applied to 42.50 payable the change is 7.50; with 40 applied it is clamped to 0, and
  // changeText() then hides the badge.
  double change = _appliedTotal - _payableTotal;
  if (change < 0) change = 0;
  return money::roundToCents(change);
}

void PaymentMethodItem::tap() {
  if (_disabled || !_onTap) return;
  // Called through a copy, so the function outlives the call even if the callback deletes this
  // row.
  auto fn = _onTap;
  fn(_tender);
}

void PaymentMethodItem::refreshAmount() {
  // Before the first paint _paintedAmount is empty and differs from any text, so an update is
  // requested.
  if (_paintedAmount != amountText()) update();
}

void PaymentMethodItem::paintEvent(QPaintEvent*) {
  // Recorded at paint time, since the shared tender can change between paints.
  _paintedAmount = amountText();
  QPainter p(this);
  const QRectF frame =
      pmiPaintCard(p, rect(), _disabled, _selected, tenderAccentColor(_tender ? _tender->color : QString()));
  const QColor ink = theme::isDarkMode() ? theme::white : theme::black;
  // Icon and name, one line.
  const int iconSide = 24;
  const QRectF top = pmiTopLine(frame);
  qreal textLeft = top.left();
  if (_tender && !_tender->icon.isEmpty()) {
    pmiPaintTenderIcon(p, _tender->icon, QRectF(top.left(), top.center().y() - iconSide / 2.0, iconSide, iconSide),
                       ink);
    // The name moves right by 30 for any non-empty icon name, even one that draws nothing.
    textLeft += iconSide + 6;
  }
  pmiPaintNameAndAmount(p, frame, top, textLeft, ink, _name, amountText());
  // The change badge sits on the top edge.
  const QString change = changeText();
  if (!change.isEmpty()) {
    p.setFont(theme::font(12, QFont::DemiBold));
    // The 16 is 8 of padding on each side of the text.
    const int textWidth = p.fontMetrics().horizontalAdvance(change) + 16;
    // A long text is capped at the frame's width less 8 and then elided below.
    const qreal badgeWidth = std::min<qreal>(textWidth, frame.width() - 8);
    // The badge spans y 1 to 23, across the frame's top edge at 13.
    const QRectF badge(frame.center().x() - badgeWidth / 2, 1, badgeWidth, pmiBadgeHeight);
    QPainterPath pill;
    pill.addRoundedRect(badge, pmiBadgeHeight / 2.0, pmiBadgeHeight / 2.0);
    p.fillPath(pill, theme::green);
    p.setPen(theme::white);
    p.drawText(badge, Qt::AlignCenter, p.fontMetrics().elidedText(change, Qt::ElideRight, int(badge.width() - 8)));
  }
}

PaymentMethodItemBonuses::PaymentMethodItemBonuses(double bonusesAmount, const QString& selectedTechnicalName,
                                                   std::function<void(QString)> onTap, bool disabled, int width,
                                                   const QString& label, QWidget* parent)
    : TapKeyWidget(parent),
      _amount(bonusesAmount),
      _selected(selectedTechnicalName == QLatin1String("bonuses")),
      _onTap(std::move(onTap)),
      _disabled(disabled),
      _w(width),
      _label(label) {
  setObjectName(QStringLiteral("paymentMethod_bonuses"));
  setFixedSize(width, PaymentMethodItem::rowHeight);
  if (!_disabled) setCursor(Qt::PointingHandCursor);
}

QSize PaymentMethodItemBonuses::sizeHint() const { return {_w, PaymentMethodItem::rowHeight}; }

// The amount is the one given at construction; unlike a tender row it does not follow later
// changes.
QString PaymentMethodItemBonuses::amountText() const { return moneyTwoDecimals(_amount); }

void PaymentMethodItemBonuses::tap() {
  if (_disabled || !_onTap) return;
  // Copied for the same reason as in the tender row.
  auto fn = _onTap;
  fn(QStringLiteral("bonuses"));
}

void PaymentMethodItemBonuses::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF frame = pmiPaintCard(p, rect(), _disabled, _selected, payment_method_theme::accentPink);
  const QRectF top = pmiTopLine(frame);
  pmiPaintTenderIcon(p, QStringLiteral("heart"), QRectF(top.left(), top.center().y() - 12, 24, 24), payment_method_theme::accentPink);
  // The 30 is the icon's 24 plus a gap of 6, which lines the name up with tender rows that have an
  // icon.
  pmiPaintNameAndAmount(p, frame, top, top.left() + 30, theme::isDarkMode() ? theme::white : theme::black, _label,
                        amountText());
}

}  // namespace zelmora::ui
