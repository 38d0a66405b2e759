/*
 * Lays out the payment keys and passes their taps to the actions given by the owner. Two rows of
 * quick amounts stand over the digits 1 to 9, and the last row holds clear, 0, the separator and
 * backspace. Taps on these keys go through _run(), where the lock is checked. The clear and
 * backspace keys are painted here, while the others are shared widgets.
 */
#include "screens/payment/payment_keypad.h"

#include "components/decimal_separator_box_widget.h"
#include "components/ellipse_number_box_widget.h"
#include "components/round_number_box_widget.h"
#include "components/theme.h"

#include <QHBoxLayout>

#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zelmora::ui {

PaymentKeypad::PaymentKeypad(int keySide, bool mobileMode, PaymentKeypadActions actions, QWidget* parent,
                             int maxWidth)
    : QWidget(parent), _keySide(keySide), _actions(std::move(actions)) {
  int quickWidth = keySide * 3 / 2;
  // With keySide 80 the width starts at 120. A maxWidth of 300 cuts it to 100, and one of 120
  // would give 40, which is raised to 48. Zero or less means no limit.
  if (maxWidth > 0) quickWidth = std::max(48, std::min(quickWidth, maxWidth / 3));
  setObjectName(QStringLiteral("paymentKeypad"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Adds only the left stretch; each row needs a matching one after its last key, or the keys end
  // up at the right edge.
  auto centredRow = [&]() {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    column->addLayout(row);
    return row;
  };
  for (int line = 0; line < 2; ++line) {
    auto* row = centredRow();
    for (int i = 0; i < 3; ++i) {
      // Runs over indexes 0 to 5, so quickAmounts must hold at least six values.
      const int value = quickAmounts[line * 3 + i];
      auto* key = new EllipseNumberBoxWidget(value, mobileMode, [this, value] {
        _run([this, value] {
          // _run() sees only the wrapping lambda, which is never empty, so an unset action has to
          // be tested here. Clear, separator and backspace are passed to it directly and need no
          // test of their own.
          if (_actions.quickAmount) _actions.quickAmount(value);
        });
      }, this);
      key->setObjectName(QStringLiteral("quickAmount%1").arg(value));
      key->setFixedWidth(quickWidth);
      row->addWidget(key);
    }
    row->addStretch(1);
  }
  column->addSpacing(mobileMode ? keySide / 8 : keySide / 5);
  auto digitKey = [&](int d) {
    return new RoundNumberBoxWidget(d, [this, d] {
      _run([this, d] {
        if (_actions.digit) _actions.digit(d);
      });
    }, keySide, keySide, this, mobileMode);
  };
  for (int line = 0; line < 3; ++line) {
    auto* row = centredRow();
    for (int i = 1; i <= 3; ++i) row->addWidget(digitKey(line * 3 + i));
    row->addStretch(1);
  }
  auto* last = centredRow();
  auto* clear = new PaymentIconKey(PaymentIconKey::Kind::clear, keySide, [this] { _run(_actions.clear); }, this);
  last->addWidget(clear);
  last->addWidget(digitKey(0));
  last->addWidget(new DecimalSeparatorBoxWidget(mobileMode, [this] { _run(_actions.separator); }, keySide, keySide,
                                                this));
  last->addWidget(
      new PaymentIconKey(PaymentIconKey::Kind::backspace, keySide, [this] { _run(_actions.backspace); }, this));
  last->addStretch(1);
}

// The lock is read at the moment of the tap, so locking needs no change to the keys.
void PaymentKeypad::_run(const std::function<void()>& fn) const {
  if (_locked || !fn) return;
  fn();
}

PaymentIconKey::PaymentIconKey(Kind kind, int side, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _kind(kind), _onTap(std::move(onTap)) {
  setObjectName(kind == Kind::clear ? QStringLiteral("clearKey") : QStringLiteral("backspaceKey"));
  setFixedSize(side, side);
  setCursor(Qt::PointingHandCursor);
}

void PaymentIconKey::tap() {
  if (_onTap) {
    // The handler may destroy this key and _onTap with it; the copy keeps the running function
    // alive.
    auto fn = _onTap;
    fn();
  }
}

void PaymentIconKey::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The drawing keeps its 40 pixel box, centred, whatever the side of the key.
  const qreal s = 40;
  const QRectF box((width() - s) / 2, (height() - s) / 2, s, s);
  const QColor ink = theme::isDarkMode() ? theme::white : theme::darkControl;
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  QPen cross(theme::isDarkMode() ? theme::black : theme::white, 3.2, Qt::SolidLine, Qt::RoundCap);
  if (_kind == Kind::clear) {
    p.drawEllipse(box.adjusted(3, 3, -3, -3));
    p.setPen(cross);
    const QPointF c = box.center();
    p.drawLine(c + QPointF(-7, -7), c + QPointF(7, 7));
    p.drawLine(c + QPointF(7, -7), c + QPointF(-7, 7));
    return;
  }
  // A filled key pointing left with a cross in it.
  QPainterPath shape;
  const QRectF body = box.adjusted(2, 8, -2, -8);
  shape.moveTo(body.left(), body.center().y());
  shape.lineTo(body.left() + 12, body.top());
  shape.lineTo(body.right() - 3, body.top());
  shape.quadTo(body.right(), body.top(), body.right(), body.top() + 3);
  shape.lineTo(body.right(), body.bottom() - 3);
  shape.quadTo(body.right(), body.bottom(), body.right() - 3, body.bottom());
  shape.lineTo(body.left() + 12, body.bottom());
  shape.closeSubpath();
  p.drawPath(shape);
  p.setPen(cross);
  // The pointed tip takes the left 12 pixels of the body, so the cross moves 5 to the right to
  // look centred.
  const QPointF c(body.center().x() + 5, body.center().y());
  p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
  p.drawLine(c + QPointF(5, -5), c + QPointF(-5, 5));
}

void PaymentIconKey::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Sliding off the key before letting go cancels the tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

}  // namespace zelmora::ui
