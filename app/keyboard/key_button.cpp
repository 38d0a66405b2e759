/*
 * Turns a press, by touch or left mouse button, into an immediate tap callback and then, for a key
 * with a repeat callback, into timed repeats until the key is released or hidden. Press and
 * release also move one value, _pressLook, between 0 and 1, which painting reads to fade and
 * shrink the face. The rest of the look comes from the key and the KeyFace given to setFace(). A
 * tap may replace the whole panel, so callbacks run through copies.
 */
#include "keyboard/key_button.h"

#include "components/theme.h"
#include "keyboard/keyboard_style.h"
#include "l10n/localization.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>

namespace zelmora::keyboard {

using A = VirtualKeyboardKeyAction;

KeyboardKeyButton::KeyboardKeyButton(VirtualKeyboardKey key, QWidget* parent) : QWidget(parent), _key(std::move(key)) {
  setAttribute(Qt::WA_AcceptTouchEvents);
  // Without this a press would take the focus from the field being typed into.
  setFocusPolicy(Qt::NoFocus);
  setObjectName(QStringLiteral("keyboardKey"));
}

KeyboardKeyButton::~KeyboardKeyButton() = default;

void KeyboardKeyButton::setFace(const KeyFace& face) {
  _face = face;
  // The language key is drawn as an icon and has an empty label, so its spoken name comes from the
  // localization.
  setAccessibleName(_key.isAction(A::switchLanguage) ? l10n::l10n(this).keyboardSwitchLanguage() : face.label);
  update();
}

void KeyboardKeyButton::press() {
  if (!_onTap) return;
  _pressed = true;
  animatePress();
  // Hold on to ourselves: the press may rebuild the panel.
  auto onTap = _onTap;
  onTap();
  // Checked after the tap on purpose: if the tap rebuilt the panel, this button is hidden and its
  // repeat callback is already cleared, so no timer starts on it.
  if (_onRepeat) {
    _delayTimer.stop();
    _repeatTimer.stop();
    _delayTimer.startSingleShot(style::repeatDelayMs, [this] {
      auto repeat = _onRepeat;
      if (repeat) repeat();
      _repeatTimer.startPeriodic(style::repeatIntervalMs, [this] {
        auto r = _onRepeat;
        if (r) r();
      });
    });
  }
}

// Does no harm when the key is not pressed, so the mouse, touch and hide paths can call it in any
// order.
void KeyboardKeyButton::release() {
  _delayTimer.stop();
  _repeatTimer.stop();
  if (_pressed) {
    _pressed = false;
    animatePress();
  }
}

// Starts from the look the key has now, not from 0 or 1, so a quick release does not jump.
// Released at 0.4, the look is 0.4 + (0 - 0.4) * 0.5 = 0.2 halfway through.
void KeyboardKeyButton::animatePress() {
  _pressLookFrom = _pressLook;
  _pressLookStartMs = appClock().monotonicMs();
  _pressLookTimer.startPeriodic(15, [this] {
    const double target = _pressed ? 1.0 : 0.0;
    const double t =
        std::clamp(double(appClock().monotonicMs() - _pressLookStartMs) / style::pressAnimationMs, 0.0, 1.0);
    _pressLook = _pressLookFrom + (target - _pressLookFrom) * t;
    if (t >= 1.0) {
      _pressLook = target;
      _pressLookTimer.stop();
    }
    update();
  });
  update();
}

// Accepting TouchBegin brings the rest of the touch to this widget and keeps Qt from making mouse
// events out of it, which would press the key twice. A second finger on the same key arrives as
// TouchUpdate and does not press again. TouchCancel has to release too, or the repeat would go on.
bool KeyboardKeyButton::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::TouchBegin:
      press();
      e->accept();
      return true;
    case QEvent::TouchUpdate:
      e->accept();
      return true;
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      release();
      e->accept();
      return true;
    default:
      return QWidget::event(e);
  }
}

void KeyboardKeyButton::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() == Qt::LeftButton) press();
}

void KeyboardKeyButton::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  release();
}

// A hidden key may get no release event, so hiding stops its timers here.
// VirtualKeyboard::rebuildKeys() relies on this when it retires buttons.
void KeyboardKeyButton::hideEvent(QHideEvent* e) {
  release();
  QWidget::hideEvent(e);
}

void KeyboardKeyButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The margins shrink the drawing only; a press in the gap around the face still lands on this
  // widget.
  QRectF face = QRectF(rect()).marginsRemoved(_face.margins);
  if (face.width() <= 0 || face.height() <= 0) return;
  if (_pressLook > 0) {
    // Opacity changes evenly, the scale eases out.
    static const QEasingCurve easeOut(QEasingCurve::OutCubic);
    // While the key is held the scale runs ahead of the opacity; at _pressLook 0.5 the curve gives
    // 1 - 0.5^3 = 0.875. On the way back both follow _pressLook evenly.
    const double scaleStep = _pressed ? easeOut.valueForProgress(_pressLook) : _pressLook;
    const double scale = 1.0 - (1.0 - style::pressedScale) * scaleStep;
    p.setOpacity(1.0 - (1.0 - style::pressedOpacity) * _pressLook);
    const QPointF c = face.center();
    face = QRectF(c.x() - face.width() * scale / 2, c.y() - face.height() * scale / 2, face.width() * scale,
                  face.height() * scale);
  }

  const bool character = _key.keyType == VirtualKeyboardKeyType::string;
  QColor fill;
  if (character || _key.isAction(A::space)) {
    fill = QColor::fromRgba(_face.dark ? style::characterFaceDark : style::characterFaceLight);
  } else if (_key.isAction(A::enter)) {
    fill = ui::theme::green;
  } else {
    fill = QColor::fromRgba(_face.dark ? style::actionFaceDark : style::actionFaceLight);
  }
  // Raised look: a soft shadow just under the face.
  p.setPen(Qt::NoPen);
  p.setBrush(ui::theme::shade(40));
  p.drawRoundedRect(face.translated(0, style::faceElevation), style::faceRadius, style::faceRadius);
  p.setBrush(fill);
  p.drawRoundedRect(face, style::faceRadius, style::faceRadius);

  const bool labelled = character || _key.isAction(A::switchNumeric) || _key.isAction(A::switchSymbols);
  if (!labelled) {
    QRectF area = face;
    // Off the phone a face 50 high leaves 22 for the icon, and paintIcon() then draws it 18 high.
    if (!_face.phone) area = face.adjusted(0, 14, 0, -14);
    paintIcon(p, area);
    return;
  }

  QFont font = this->font();
  if (character) {
    font.setPixelSize(int(_face.phone ? (_face.phoneLandscape ? 20 : 22) : _face.letterSize));
    font.setWeight(QFont::Medium);
  } else {
    font.setPixelSize(_face.phone ? 16 : 15);
    font.setLetterSpacing(QFont::AbsoluteSpacing, _face.phone ? 0 : 2);
  }
  // Scaled down to fit the face.
  QFontMetricsF metrics(font);
  const double textWidth = metrics.horizontalAdvance(_face.label);
  const double room = face.width() - 4;
  // A label 60 wide at 22 px with 40 of room becomes int(22 * 40 / 60) = 14 px. On a very narrow
  // face the room can be negative; the floor of 6 keeps the font size valid.
  if (textWidth > room && textWidth > 0) {
    font.setPixelSize(std::max(6, int(font.pixelSize() * room / textWidth)));
  }
  // Measured again because the width step may already have made the font smaller.
  const double lineHeight = QFontMetricsF(font).height();
  if (lineHeight > face.height() && lineHeight > 0) {
    font.setPixelSize(std::max(6, int(font.pixelSize() * face.height() / lineHeight)));
  }
  p.setFont(font);
  p.setPen(_face.textColor);
  p.drawText(face, Qt::AlignCenter, _face.label);
}

void KeyboardKeyButton::paintIcon(QPainter& p, const QRectF& area) {
  if (!_key.action) return;
  // The icon is a square between 4 and 26 on a side, and the shapes below are fractions of it, so
  // they scale together.
  const double side = std::max(4.0, std::min({area.width() - 4, area.height() - 4, 26.0}));
  const QPointF c = area.center();
  const QRectF box(c.x() - side / 2, c.y() - side / 2, side, side);
  QColor color = _face.textColor;
  QPen pen(color, std::max(1.5, side / 12));
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  p.setBrush(Qt::NoBrush);
  switch (*_key.action) {
    case A::backspace: {
      QPainterPath path;
      const double h = box.height() * 0.7;
      const double top = c.y() - h / 2;
      path.moveTo(box.left(), c.y());
      path.lineTo(box.left() + box.width() * 0.3, top);
      path.lineTo(box.right(), top);
      path.lineTo(box.right(), top + h);
      path.lineTo(box.left() + box.width() * 0.3, top + h);
      path.closeSubpath();
      p.setPen(pen);
      p.drawPath(path);
      const double x0 = box.left() + box.width() * 0.5;
      const double d = h * 0.22;
      // The cross sits right of the centre because the left 30 % of the outline is its pointed
      // tip. With a side of 26, h is 18.2, d about 4, and the cross is centred about 17 from the
      // left edge.
      const double xc = x0 + d;
      p.drawLine(QPointF(xc - d, c.y() - d), QPointF(xc + d, c.y() + d));
      p.drawLine(QPointF(xc - d, c.y() + d), QPointF(xc + d, c.y() - d));
      break;
    }
    case A::enter: {
      // The enter face is green in both light and dark mode, so its icon ignores the text colour.
      pen.setColor(ui::theme::white);
      p.setPen(pen);
      QPainterPath path;
      path.moveTo(box.right() - side * 0.1, box.top() + side * 0.2);
      path.lineTo(box.right() - side * 0.1, c.y() + side * 0.1);
      path.lineTo(box.left() + side * 0.15, c.y() + side * 0.1);
      p.drawPath(path);
      p.drawLine(QPointF(box.left() + side * 0.15, c.y() + side * 0.1),
                 QPointF(box.left() + side * 0.38, c.y() - side * 0.12));
      p.drawLine(QPointF(box.left() + side * 0.15, c.y() + side * 0.1),
                 QPointF(box.left() + side * 0.38, c.y() + side * 0.32));
      break;
    }
    case A::shift: {
      // Caps lock picks the colour and shiftOn picks the fill, independently. The colour has to be
      // settled first because the fill below uses it too.
      if (_face.capsLock) color = ui::theme::green;
      pen.setColor(color);
      p.setPen(pen);
      QPainterPath path;
      const double w = side * 0.8;
      const double l = c.x() - w / 2;
      path.moveTo(c.x(), box.top() + side * 0.1);
      path.lineTo(l + w, c.y() + side * 0.05);
      path.lineTo(c.x() + w * 0.22, c.y() + side * 0.05);
      path.lineTo(c.x() + w * 0.22, box.bottom() - side * 0.1);
      path.lineTo(c.x() - w * 0.22, box.bottom() - side * 0.1);
      path.lineTo(c.x() - w * 0.22, c.y() + side * 0.05);
      path.lineTo(l, c.y() + side * 0.05);
      path.closeSubpath();
      if (_face.shiftOn) p.setBrush(color);
      p.drawPath(path);
      break;
    }
    case A::space: {
      p.setPen(pen);
      QPainterPath path;
      // Follows the key's width up to a limit: an area 200 wide asks for 60, but an icon side of
      // 26 allows 41.6.
      const double w = std::min(area.width() * 0.3, side * 1.6);
      path.moveTo(c.x() - w / 2, c.y() - side * 0.12);
      path.lineTo(c.x() - w / 2, c.y() + side * 0.15);
      path.lineTo(c.x() + w / 2, c.y() + side * 0.15);
      path.lineTo(c.x() + w / 2, c.y() - side * 0.12);
      p.drawPath(path);
      break;
    }
    case A::switchLanguage: {
      // Multiplied, so the dimming adds to the fade of a press. The face is already painted and
      // keeps its own opacity.
      if (_face.dimmed) p.setOpacity(p.opacity() * 0.35);
      const double g = std::min(21.0, side);
      const QRectF globe(c.x() - g / 2, c.y() - g / 2, g, g);
      pen.setWidthF(1.5);
      p.setPen(pen);
      p.drawEllipse(globe);
      p.drawEllipse(globe.adjusted(g * 0.28, 0, -g * 0.28, 0));
      p.drawLine(QPointF(globe.left(), c.y()), QPointF(globe.right(), c.y()));
      p.drawLine(QPointF(c.x(), globe.top()), QPointF(c.x(), globe.bottom()));
      break;
    }
    // The numeric and symbols keys carry labels, so paintEvent() does not send them here.
    default:
      break;
  }
}

}  // namespace zelmora::keyboard
