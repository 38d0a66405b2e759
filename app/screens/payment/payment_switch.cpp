/*
 * Paints an on/off switch and pairs it with a tappable label in a row. Taps on the switch and on
 * the label both end in tap(), which flips the state and reports it through onToggled. Setting the
 * state from code only repaints, so a refresh from the payment state does not call the handler
 * back.
 */
#include "screens/payment/payment_switch.h"

#include "components/theme.h"
#include "screens/payment/payment_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace zelmora::ui {

PaymentSwitch::PaymentSwitch(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

QSize PaymentSwitch::sizeHint() const { return {int(52 * _scale), int(32 * _scale)}; }

void PaymentSwitch::setOn(bool on) {
  if (_on == on) return;
  _on = on;
  update();
}

void PaymentSwitch::setInert(bool inert) {
  if (_inert == inert) return;
  _inert = inert;
  setCursor(inert ? Qt::ArrowCursor : Qt::PointingHandCursor);
  update();
}

// The fixed size must be set again because it is computed from the scale: 1.5 gives 78 by 48.
void PaymentSwitch::setScale(double scale) {
  _scale = scale;
  setFixedSize(sizeHint());
  update();
}

void PaymentSwitch::tap() {
  // Checked here rather than in the mouse handlers, so an inert switch ignores label taps too.
  if (_inert) return;
  _on = !_on;
  update();
  if (onToggled) {
    // Calls a copy, so the handler may replace onToggled while it runs; no member is touched after
    // the call.
    auto fn = onToggled;
    fn(_on);
  }
}

void PaymentSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (_inert) p.setOpacity(0.45);
  const QRectF track = QRectF(rect()).adjusted(2, 2, -2, -2);
  const qreal r = track.height() / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(_on ? theme::green : payment_theme::switchTrackOff);
  p.drawRoundedRect(track, r, r);
  const qreal knob = track.height() - 4;
  // At scale 1 the track is 48 by 28 and the knob 24 wide, so its left edge is at 4 when off and
  // 24 when on.
  const qreal x = _on ? track.right() - knob - 2 : track.left() + 2;
  p.setBrush(theme::white);
  p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

void PaymentSwitch::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Releasing outside the switch cancels the tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

PaymentSwitchRow::PaymentSwitchRow(const QString& objectName, const QString& label, int fontSize, QWidget* parent)
    : QWidget(parent), _switch(new PaymentSwitch(this)), _label(new QLabel(label, this)) {
  setObjectName(objectName);
  _switch->setObjectName(objectName + QStringLiteral("Switch"));
  _label->setObjectName(objectName + QStringLiteral("Label"));
  _label->setFont(theme::font(fontSize));
  _label->setWordWrap(true);
  // The label has no click signal of its own, so the row watches its mouse events.
  _label->installEventFilter(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(8);
  row->addWidget(_switch, 0, Qt::AlignVCenter);
  row->addWidget(_label, 1, Qt::AlignVCenter);
}

bool PaymentSwitchRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _label && event->type() == QEvent::MouseButtonRelease) {
    _switch->tap();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora::ui
