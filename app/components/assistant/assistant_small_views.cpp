/*
 * Paints the panel's small widgets by hand and formats the chat times. The sprite and the dots
 * take their phase from the app clock at the moment of painting; their timers merely ask for a
 * repaint, so a late tick skips ahead instead of slowing the motion, and widgets with the same
 * period move in step. The bird is drawn once into a two-frame picture that later paints scale
 * down. A chat row formats its time once, when it is built, and hands clicks to the callback it
 * was given.
 */
#include "components/assistant/assistant_small_views.h"

#include "components/assistant/assistant_theme.h"
#include "components/elided_label.h"
#include "components/theme.h"
#include "l10n/localization.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QVBoxLayout>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <cmath>

namespace zelmora::ui {

namespace {

// The position in the loop, from 0 up to but not including 1: 5000 ms with a period of 4000 gives
// 0.25. The period must not be zero.
double loopPhase(qint64 periodMs) {
  return double(appClock().monotonicMs() % periodMs) / double(periodMs);
}

// Every coordinate is a fraction of the width of `r`, so the bird scales freely, but `r` has to be
// a square. The shapes are laid from back to front, and a later one covers what lies under it.
void drawPelko(QPainter& p, const QRectF& r, bool blink) {
  const double s = r.width();
  // Body: a round green bird.
  p.setPen(Qt::NoPen);
  p.setBrush(theme::green);
  p.drawEllipse(QRectF(r.left() + s * 0.08, r.top() + s * 0.12, s * 0.84, s * 0.8));
  // Belly.
  p.setBrush(assistant_theme::birdBelly);
  p.drawEllipse(QRectF(r.left() + s * 0.26, r.top() + s * 0.45, s * 0.48, s * 0.42));
  // Tuft.
  QPainterPath tuft;
  tuft.moveTo(r.left() + s * 0.45, r.top() + s * 0.14);
  // The control point lies above the square, but the curve itself peaks about 0.03 of the side
  // below the top edge, so the tuft is not cut off.
  tuft.quadTo(r.left() + s * 0.5, r.top() - s * 0.02, r.left() + s * 0.62, r.top() + s * 0.06);
  tuft.quadTo(r.left() + s * 0.55, r.top() + s * 0.1, r.left() + s * 0.56, r.top() + s * 0.16);
  p.setBrush(assistant_theme::birdTuft);
  p.drawPath(tuft);
  // Eyes.
  for (double x : {0.36, 0.64}) {
    const QPointF c(r.left() + s * x, r.top() + s * 0.38);
    if (blink) {
      p.setPen(QPen(assistant_theme::messageInk, std::max(1.0, s * 0.04), Qt::SolidLine, Qt::RoundCap));
      p.drawLine(c - QPointF(s * 0.06, 0), c + QPointF(s * 0.06, 0));
      // Without this the beak, drawn after the eyes, would be outlined with the eyelid's pen.
      p.setPen(Qt::NoPen);
    } else {
      p.setBrush(theme::white);
      p.drawEllipse(c, s * 0.09, s * 0.09);
      p.setBrush(assistant_theme::messageInk);
      p.drawEllipse(c + QPointF(s * 0.015, s * 0.01), s * 0.045, s * 0.045);
    }
  }
  // Beak.
  QPainterPath beak;
  beak.moveTo(r.left() + s * 0.44, r.top() + s * 0.48);
  beak.lineTo(r.left() + s * 0.56, r.top() + s * 0.48);
  beak.lineTo(r.left() + s * 0.5, r.top() + s * 0.58);
  beak.closeSubpath();
  p.setBrush(theme::orange);
  p.drawPath(beak);
}

}  // namespace

// Drawn at the first call, which needs a running QGuiApplication because of QPixmap, and shared
// afterwards. The open eyes lie on the left and the blink on the right, in the order of the
// numbers frameAt() returns.
QPixmap PelkoSprite::sprite() {
  static const QPixmap picture = [] {
    const int side = 180;
    QPixmap pm(side * 2, side);
    pm.fill(theme::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawPelko(p, QRectF(0, 0, side, side), false);
    drawPelko(p, QRectF(side, 0, side, side), true);
    return pm;
  }();
  return picture;
}

// The variable's presence decides, not its value: setting it to 0 stops the motion too.
bool PelkoSprite::reducedMotion() { return qEnvironmentVariableIsSet("ZELMORA_REDUCED_MOTION"); }

// Negative is up, as y grows downwards: phase 0.25 gives -2, phase 0.75 gives +2.
double PelkoSprite::shiftAt(double phase) { return -2.0 * std::sin(2 * M_PI * phase); }

PelkoSprite::PelkoSprite(int size, QWidget* parent) : QWidget(parent), _size(size) {
  // The 4 extra pixels hold the movement: the sprite rests at y 2 and travels between 0 and 4
  // without being clipped.
  setFixedSize(size, size + 4);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (!reducedMotion()) _tick.startPeriodic(50, [this]() { update(); });
}

void PelkoSprite::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const bool still = reducedMotion();
  const double phase = still ? 0 : loopPhase(4000);
  const int frame = still ? 0 : frameAt(phase);
  const double shift = still ? 0 : shiftAt(phase);
  const QPixmap pm = sprite();
  const int side = pm.height();
  // The source rectangle picks the frame: with a side of 180, frame 1 starts at x 180.
  p.drawPixmap(QRectF(0, 2 + shift, _size, _size), pm, QRectF(frame * side, 0, side, side));
}

// A dot rests at 0.4 for half the loop, since the sine's negative half is cut off, and swells to 1
// in the other half. Each dot follows the one before it by an eighth of the loop: the peaks come
// at phases 0.25, 0.375 and 0.5.
double AssistantDots::opacityAt(double phase, int dot) {
  return 0.4 + 0.6 * std::max(0.0, std::sin(2 * M_PI * (phase - 0.125 * dot)));
}

AssistantDots::AssistantDots(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("assistantDots"));
  setFixedSize(30, 10);
  if (!PelkoSprite::reducedMotion()) _tick.startPeriodic(50, [this]() { update(); });
}

void AssistantDots::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double phase = loopPhase(1200);
  for (int i = 0; i < 3; ++i) {
    QColor c = theme::green;
    c.setAlphaF(PelkoSprite::reducedMotion() ? 1.0 : opacityAt(phase, i));
    p.setBrush(c);
    p.drawEllipse(QRectF(2 + i * 10, 2, 6, 6));
  }
}

// `_large` starts as the opposite of the argument so that setLarge() does not return early and
// gives the widget its first fixed size.
AssistantCloseMark::AssistantCloseMark(bool large, QWidget* parent) : QWidget(parent), _large(!large) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setLarge(large);
}

bool AssistantCloseMark::platformAppleStyle() {
#if defined(Q_OS_IOS) || defined(Q_OS_MACOS)
  return true;
#else
  return false;
#endif
}

void AssistantCloseMark::setLarge(bool large) {
  if (large == _large) return;
  _large = large;
  const int side = large ? 30 : 28;
  setFixedSize(side, side);
  update();
}

void AssistantCloseMark::setAppleStyle(bool apple) {
  _apple = apple;
  update();
}

void AssistantCloseMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor cross = theme::green;
  if (_apple) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme::green);
    cross = theme::isDarkMode() ? theme::black : theme::white;
  } else {
    p.setPen(QPen(theme::lightGrey, 1));
    p.setBrush(theme::white);
  }
  // Half a pixel inwards on each side keeps the 1-pixel outline within the widget.
  p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  const double icon = _large ? 20 : 18;
  const QPointF c = QRectF(rect()).center();
  const double h = icon * 0.28;
  p.setPen(QPen(cross, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c + QPointF(-h, -h), c + QPointF(h, h));
  p.drawLine(c + QPointF(-h, h), c + QPointF(h, -h));
}

QString assistantDateTimeText(const QDateTime& at, const QString& localeName) {
  // ICU calls do nothing once the status holds a failure, so one check can cover several calls. On
  // failure the text falls back to the ISO form in local time.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(localeName.toLatin1().constData());
  std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return at.toLocalTime().toString(Qt::ISODate);
  const icu::UnicodeString datePattern = generator->getBestPattern(icu::UnicodeString("yMd"), status);
  // The "j" in the skeleton stands for the hour cycle the locale prefers, so the same request
  // gives 24-hour time in one locale and AM/PM in another.
  const icu::UnicodeString timePattern = generator->getBestPattern(icu::UnicodeString("jm"), status);
  if (U_FAILURE(status)) return at.toLocalTime().toString(Qt::ISODate);
  icu::SimpleDateFormat dateFormat(datePattern, locale, status);
  icu::SimpleDateFormat timeFormat(timePattern, locale, status);
  if (U_FAILURE(status)) return at.toLocalTime().toString(Qt::ISODate);
  const UDate when = UDate(at.toMSecsSinceEpoch());
  icu::UnicodeString date;
  icu::UnicodeString time;
  dateFormat.format(when, date);
  timeFormat.format(when, time);
  // ICU strings and QString both hold UTF-16, so the buffer is copied as it is. The length is
  // passed because the buffer need not end in a zero.
  auto qstr = [](const icu::UnicodeString& s) { return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length()); };
  return qstr(date) + u' ' + qstr(time);
}

AssistantHistoryItem::AssistantHistoryItem(const QString& title, bool selected, const QString& updatedAt,
                                           const QString& localeName, std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), _selected(selected), _onPressed(std::move(onPressed)) {
  setAttribute(Qt::WA_Hover);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 8, 12, 8);
  column->setSpacing(2);
  _title = new ElidedLabel(title);
  _title->setTextFormat(Qt::PlainText);
  _title->setFont(theme::font(14, QFont::DemiBold));
  column->addWidget(_title);
  _time = new QLabel;
  _time->setTextFormat(Qt::PlainText);
  _time->setFont(theme::font(12));
  _time->setStyleSheet(QStringLiteral("color: %1;").arg(theme::secondaryText.name()));
  const QDateTime at = QDateTime::fromString(updatedAt, Qt::ISODateWithMs);
  // An empty or unreadable date hides the line, and timeText() then returns an empty string.
  if (at.isValid()) {
    _time->setText(assistantDateTimeText(at, localeName));
  } else {
    _time->hide();
  }
  column->addWidget(_time);
  // A row without a callback is disabled, which also keeps the hover fill away.
  setEnabled(bool(_onPressed));
  if (_onPressed) setCursor(Qt::PointingHandCursor);
}

QString AssistantHistoryItem::timeText() const { return _time->text(); }

void AssistantHistoryItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = theme::isDarkMode();
  QColor fill = theme::transparent;
  if (_selected) fill = assistant_theme::selectedFill;
  else if (_hover && isEnabled()) fill = dark ? theme::glint(0x1F) : theme::shade(0x0F);
  p.setPen(_selected ? QPen(theme::green, 1) : Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void AssistantHistoryItem::enterEvent(QEnterEvent*) {
  _hover = true;
  update();
}

void AssistantHistoryItem::leaveEvent(QEvent*) {
  _hover = false;
  update();
}

void AssistantHistoryItem::mouseReleaseEvent(QMouseEvent* e) {
  // Letting go outside the row cancels the click, as with an ordinary button.
  if (e->button() == Qt::LeftButton && _onPressed && rect().contains(e->position().toPoint())) _onPressed();
}

}  // namespace zelmora::ui
